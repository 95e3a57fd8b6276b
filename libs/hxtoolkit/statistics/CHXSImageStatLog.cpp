/*
 * Counts images, events and running times in memory and merges them into totals kept in a log file
 * across sessions. beginAcquisitionImageStatLogging() creates the one shared object, the increment
 * methods and addCustomTimeStamp() feed it, and closeAcquisitionImageStatLogging() writes and
 * deletes it. A write loads the stored file into m_pRecord, lets the update methods merge the
 * session's values through updateSectionKeyValuePair(), and saves the record. The load has to come
 * before the updates, because they read the old totals from the record.
 */
#include "hxtoolkit/statistics/CHXSImageStatLog.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

namespace {

// Owned by the begin and close functions below; null before the first and after the second.
CHXSImageStatLog* g_imageStats = nullptr;

// Section names are how stored totals are found again: after a change here, counting would restart
// in a new section.
const QString kHeaderSection = QStringLiteral("Kaltra Statistics");
const QString kImagesSection = QStringLiteral("Acquired Images");
const QString kUsageSection = QStringLiteral("Usage Statistics");
const QString kProgramSection = QStringLiteral("Helvix Statistics");
// Serves both as the timer's name in memory and as its key in the file, so whoever starts the
// session timer must pass exactly this text.
const QString kSessionTimer = QStringLiteral("Previous session Lasted");

// Filter for the names in g_strImages. "Fluorescent" is not in it, because
// updateAcquiredImagesStats() writes that counter separately.
const QStringList& allowedImageKinds()
{
    static const QStringList kinds = {QStringLiteral("Photograph"),      QStringLiteral("Luminescent"),
                                      QStringLiteral("Read Bias"),       QStringLiteral("Background"),
                                      QStringLiteral("Reference"),       QStringLiteral("Structure"),
                                      QStringLiteral("Fluorescent Bkg"), QStringLiteral("FL Reference"),
                                      QStringLiteral("X-Ray")};
    return kinds;
}

} // namespace

CHXSImageStatLog::CHXSImageStatLog(const QString& text)
    : QObject(nullptr), m_strText(text), m_pRecord(std::make_unique<CPLClickInfo>())
{
    // Starting at 0 makes these kinds known before the first image is taken.
    for (const QString& kind : HXSGlobalConstants::g_strImages)
        m_oImageCounters.insert(kind, 0);
    m_oImageCounters.insert(QStringLiteral("Fluorescent"), 0);
}

CHXSImageStatLog::~CHXSImageStatLog() = default;

QString CHXSImageStatLog::statisticsFilePath()
{
    // The name is appended without a separator, so the folder path has to end with one.
    return getHXPath(HX_PROGRAMDATA_PATH, true, nullptr) + QStringLiteral("hxstatistics.log");
}

QString CHXSImageStatLog::nowText()
{
    // Date and time come from one reading of the clock, so they cannot fall on either side of
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    return locale.toString(now.date(), QStringLiteral("ddd, MMM dd, yyyy")) + QStringLiteral(" at ")
           + locale.toString(now.time(), QStringLiteral("hh:mm:ss ap"));
}

// Hours are not turned into days and part seconds are cut off: 90061999 ms gives "25 hrs 1 mins 1
// secs". getTotalTimeFormattedString() reads this text back by word position, so the two must
// change together.
QString CHXSImageStatLog::durationText(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1 hrs %2 mins %3 secs").arg(seconds / 3600).arg((seconds / 60) % 60).arg(seconds % 60);
}

void CHXSImageStatLog::incrementImageStat(const QString& imageKind, int count)
{
    if (count <= 0)
        return;
    // A kind not yet in the map is added and counts from 0, which is how a name outside
    // g_strImages can get a counter.
    m_oImageCounters[imageKind] += count;
}

void CHXSImageStatLog::incrementCustomCounter(const QString& name)
{
    m_oCustomCounters[name] += 1;
}

// Returns the total of the finished intervals only; a running one counts once it is stopped. Runs
// of 5 s and 3 s add up to 8000 more milliseconds. Starting a running timer keeps its first start
// time, and stopping an idle one adds nothing.
qint64 CHXSImageStatLog::addCustomTimeStamp(const QString& timerName, bool start)
{
    SImageTimeStamp& timer = m_oTimeStamps[timerName];
    if (start) {
        if (!timer.m_bRunning) {
            timer.m_oStartTime = QDateTime::currentDateTimeUtc();
            timer.m_bRunning = true;
        }
    } else if (timer.m_bRunning) {
        // UTC keeps daylight saving changes out of the difference, and the lower bound of 0 keeps
        // a clock set back from reducing the total.
        timer.m_nAccumulatedMSecs += qMax<qint64>(0, timer.m_oStartTime.msecsTo(QDateTime::currentDateTimeUtc()));
        timer.m_bRunning = false;
    }
    return timer.m_nAccumulatedMSecs;
}

QString CHXSImageStatLog::getImageLampTimeString(const QString& timerName)
{
    // value() does not insert an unknown timer, so asking for its text does not affect the
    // contains() test in updateAcquisitionLampStats().
    return durationText(m_oTimeStamps.value(timerName).m_nAccumulatedMSecs);
}

// Splits each text into six words and takes the numbers at 0, 2 and 4. "1 hrs 59 mins 30 secs"
// plus "0 hrs 0 mins 45 secs" is 7215 seconds, giving "2 hrs 0 mins 15 secs". Another word count
// gives an empty string, which the caller takes as no sum.
QString CHXSImageStatLog::getTotalTimeFormattedString(const QString& first, const QString& second) const
{
    const QStringList a = first.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList b = second.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (a.size() != 6 || b.size() != 6)
        return QString();
    const qint64 seconds = (a.at(0).toLongLong() + b.at(0).toLongLong()) * 3600
                           + (a.at(2).toLongLong() + b.at(2).toLongLong()) * 60 + a.at(4).toLongLong()
                           + b.at(4).toLongLong();
    return durationText(seconds * 1000);
}

// Merges one session value into the record: \a key names the entry in the file, \a name the
// counter or timer in memory. Counters and timers are added to a readable stored value, while a
// text replaces it. With a null \a section, the one called \a sectionName is looked up or created.
int CHXSImageStatLog::updateSectionKeyValuePair(CPLSection* section, const QString& sectionName, const QString& key,
                                                const QString& name, tag_eLogType type, const QString& text)
{
    if (!m_pRecord || sectionName.isEmpty() || key.isEmpty() || name.isEmpty())
        return 0;
    if (!section) {
        section = (*m_pRecord)[sectionName];
        if (!section) {
            section = new CPLSection(sectionName, QString());
            if (m_pRecord->addSection(section) != HXS_NO_PROBLEM) {
                // Only a section the record did not accept is deleted here; an accepted one stays
                // in use through the record.
                delete section;
                return 0;
            }
        }
    }
    switch (type) {
    case HXS_STAT_IMAGE_COUNTER:
    case HXS_STAT_CUSTOM_COUNTER: {
        QMap<QString, int>& counters = type == HXS_STAT_IMAGE_COUNTER ? m_oImageCounters : m_oCustomCounters;
        const int counter = counters[name];
        int stored = 0;
        // With 40 stored and 3 counted, "43" is written. The sum is formed in 64 bits so that it
        // cannot overflow an int.
        if (section->isKeyPresent(key) && section->getValue(key, &stored) == HXS_NO_PROBLEM)
            section->addKeyValue(key, QString::number(static_cast<qint64>(stored) + counter));
        else
            section->addKeyValue(key, QString::number(counter));
        break;
    }
    case HXS_STAT_TIMER: {
        const QString duration = getImageLampTimeString(name);
        QString stored;
        if (section->isKeyPresent(key) && section->getValue(key, &stored) == HXS_NO_PROBLEM) {
            const QString sum = getTotalTimeFormattedString(stored, duration);
            // A stored text that is no duration is kept rather than replaced by nothing.
            if (!sum.isEmpty())
                section->addKeyValue(key, sum);
        } else {
            section->addKeyValue(key, duration);
        }
        break;
    }
    case HXS_STAT_TEXT:
        // An empty text leaves the stored entry as it is.
        if (!text.isEmpty())
            section->addKeyValue(key, text);
        break;
    }
    return 0;
}

// Expects the stored file to be loaded already, so that an existing header keeps its "Created on"
// time and gets only a new update time.
void CHXSImageStatLog::updateImageStatHeader()
{
    CPLSection* header = (*m_pRecord)[kHeaderSection];
    const QString now = nowText();
    if (header) {
        if (header->isKeyPresent(QStringLiteral("Last updated on")))
            header->setValue(QStringLiteral("Last updated on"), now);
    } else {
        header = new CPLSection(kHeaderSection, QString());
        header->addKeyValue(QStringLiteral("Created on"), now);
        header->addKeyValue(QStringLiteral("Last updated on"), now);
        if (m_pRecord->addSection(header) != HXS_NO_PROBLEM) {
            delete header;
            header = nullptr;
        }
    }
    m_pHeaderSection = header;
}

void CHXSImageStatLog::updateAcquiredImagesStats()
{
    // Indexes g_strImages directly, so the bound must not exceed its length.
    for (int i = 0; i < 13; ++i) {
        const QString kind = HXSGlobalConstants::g_strImages[i];
        if (!allowedImageKinds().contains(kind))
            continue;
        // Only the key in the file gets the longer label; the counter is still looked up as
        // "Reference".
        const QString label = kind == QLatin1String("Reference") ? QStringLiteral("SL Reference") : kind;
        updateSectionKeyValuePair(nullptr, kImagesSection, QStringLiteral("%1 Images").arg(label), kind,
                                  HXS_STAT_IMAGE_COUNTER, QString());
    }
    updateSectionKeyValuePair(nullptr, kImagesSection, QStringLiteral("Fluorescent Images"),
                              QStringLiteral("Fluorescent"), HXS_STAT_IMAGE_COUNTER, QString());
    // Without this test the lookup would create the counter and write a 0 entry for something that
    // was not counted.
    if (m_oCustomCounters.contains(QStringLiteral("Kinetic Stream")))
        updateSectionKeyValuePair(nullptr, kImagesSection, QStringLiteral("Kinetic Stream"),
                                  QStringLiteral("Kinetic Stream"), HXS_STAT_CUSTOM_COUNTER, QString());
    if (m_oImageCounters.contains(QStringLiteral("CT")))
        updateSectionKeyValuePair(nullptr, kImagesSection, QStringLiteral("CT Images"), QStringLiteral("CT"),
                                  HXS_STAT_IMAGE_COUNTER, QString());
}

void CHXSImageStatLog::updateAcquisitionLampStats()
{
    const struct {
        const char* timer;
        const char* key;
    } timers[] = {{"X-Ray", "X-Ray tube usage"},
                  {"Fluorescent", "Fluorescent Lamp usage"},
                  {"Kinetic", "Kinetic Camera usage"}};
    for (const auto& t : timers) {
        const QString timer = QString::fromLatin1(t.timer);
        // A timer not used in this session is skipped, leaving its stored total untouched.
        if (m_oTimeStamps.contains(timer))
            updateSectionKeyValuePair(nullptr, kUsageSection, QString::fromLatin1(t.key), timer, HXS_STAT_TIMER,
                                      QString());
    }
}

void CHXSImageStatLog::updateHelvixStats()
{
    for (const QString& counter : {QStringLiteral("Helvix start count"), QStringLiteral("Kaltra init count")})
        updateSectionKeyValuePair(nullptr, kProgramSection, counter, counter, HXS_STAT_CUSTOM_COUNTER, QString());
    // Written as text, so it replaces the last session's duration instead of adding to it.
    updateSectionKeyValuePair(nullptr, kProgramSection, kSessionTimer, kSessionTimer, HXS_STAT_TEXT,
                              getImageLampTimeString(kSessionTimer));
    if (CPLPreferenceUser* user = CHXPreference::getActiveUser()) {
        QString name;
        if (user->getUserName(&name) == HXS_NO_PROBLEM)
            updateSectionKeyValuePair(nullptr, kProgramSection, QStringLiteral("Last User"),
                                      QStringLiteral("Last User"), HXS_STAT_TEXT, name);
    }
    for (const QString& counter : {QStringLiteral("CT Streams"), QStringLiteral("CT Reconstructions")}) {
        if (m_oCustomCounters.contains(counter))
            updateSectionKeyValuePair(nullptr, kProgramSection, counter, counter, HXS_STAT_CUSTOM_COUNTER,
                                      QString());
    }
}

void CHXSImageStatLog::writeImageStatContents()
{
    if (!m_pRecord)
        return;
    const QString path = statisticsFilePath();
    const QString older = QFileInfo(path).absolutePath() + QStringLiteral("/hxacqimagestat.log");
    // If the older file cannot be moved, nothing is written, so no new file starts from zero while
    // the old totals sit under the other name.
    if (QFileInfo::exists(older) && !QFile::rename(older, path))
        return;
    m_pRecord->clearData();
    // Pointed into the data just cleared; updateImageStatHeader() sets it again.
    m_pHeaderSection = nullptr;
    m_pRecord->loadClickInfo(path, false);
    updateImageStatHeader();
    updateAcquiredImagesStats();
    updateAcquisitionLampStats();
    updateHelvixStats();
    m_pRecord->saveClickInfo(path);
}

void CHXSImageStatLog::endImageStatLog()
{
    writeImageStatContents();
}

CHXSImageStatLog* getImageStatLogObject()
{
    return g_imageStats;
}

// While an object exists, a further call keeps it and does not use the new \a text.
bool beginAcquisitionImageStatLogging(const QString& text)
{
    if (!g_imageStats)
        g_imageStats = new CHXSImageStatLog(text);
    return g_imageStats != nullptr;
}

void closeAcquisitionImageStatLogging()
{
    if (!g_imageStats)
        return;
    // The timer is stopped before the write because only stopped intervals count towards the
    // duration text.
    g_imageStats->addCustomTimeStamp(kSessionTimer, false);
    g_imageStats->writeImageStatContents();
    delete g_imageStats;
    g_imageStats = nullptr;
}
