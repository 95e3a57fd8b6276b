// Acquisition image statistics: the first write, counters added to stored numbers, durations
// summed with carries, timers, and the older file name.

#include "hxtoolkit/statistics/CHXSImageStatLog.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"

#include "ToolkitTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QThread>

using hxtoolkittest::PreferenceRoot;

namespace {

// Loads the file anew on each call, so the tests see what has reached the disk and not what a log
// object still holds in memory.
QString storedValue(const QString& section, const QString& key)
{
    CPLClickInfo record;
    record.loadClickInfo(CHXSImageStatLog::statisticsFilePath(), false);
    // Preset so that a missing key can be told from a key with an empty value; getValue must leave
    // the text alone when it finds nothing.
    QString value = QStringLiteral("<absent>");
    record.getValue(section, key, &value);
    return value;
}

} // namespace

TEST(ImageStatisticsTest, FirstWrite_NoFile_AllSectionsAndKeys)
{
    PreferenceRoot root;
    root.activate(QStringLiteral("ABC"));
    ASSERT_TRUE(beginAcquisitionImageStatLogging(QStringLiteral("run")));
    ASSERT_NE(getImageStatLogObject(), nullptr);
    closeAcquisitionImageStatLogging();
    EXPECT_EQ(getImageStatLogObject(), nullptr);

    const QString created = storedValue(QStringLiteral("Kaltra Statistics"), QStringLiteral("Created on"));
    // Needed before the next comparison: if both keys were missing, both would read as <absent>
    // and be equal.
    EXPECT_NE(created, QStringLiteral("<absent>"));
    EXPECT_EQ(storedValue(QStringLiteral("Kaltra Statistics"), QStringLiteral("Last updated on")), created);
    for (const char* kind : {"Photograph", "Luminescent", "Read Bias", "Background", "SL Reference", "Structure",
                             "Fluorescent Bkg", "FL Reference", "X-Ray", "Fluorescent"})
        EXPECT_EQ(storedValue(QStringLiteral("Acquired Images"), QString::fromLatin1(kind) + QStringLiteral(" Images")),
                  QStringLiteral("0"))
            << kind;
    // The ten kinds above start with a stored 0, but this kind gets no key before it has been
    // counted.
    EXPECT_EQ(storedValue(QStringLiteral("Acquired Images"), QStringLiteral("Read Sigma Images")), QStringLiteral("<absent>"));
    EXPECT_EQ(storedValue(QStringLiteral("Helvix Statistics"), QStringLiteral("Helvix start count")), QStringLiteral("0"));
    EXPECT_EQ(storedValue(QStringLiteral("Helvix Statistics"), QStringLiteral("Kaltra init count")), QStringLiteral("0"));
    EXPECT_EQ(storedValue(QStringLiteral("Helvix Statistics"), QStringLiteral("Last User")), QStringLiteral("ABC"));
    EXPECT_EQ(storedValue(QStringLiteral("Helvix Statistics"), QStringLiteral("Previous session Lasted")),
              QStringLiteral("0 hrs 0 mins 0 secs"));
}

TEST(ImageStatisticsTest, Counters_StoredValues_Added)
{
    PreferenceRoot root;
    // Gives the counter a stored value to add to, and a section the log knows nothing about, which
    // has to survive the rewriting.
    hxtest::writeFile(CHXSImageStatLog::statisticsFilePath(),
                      "*** Acquired Images:\t\r\nPhotograph Images:\t10\n\n*** Other:\t\r\nkeep:\tme\n\n");
    CHXSImageStatLog log(QStringLiteral("run"));
    log.incrementImageStat(QStringLiteral("Photograph"), 3);
    log.incrementImageStat(QStringLiteral("Photograph"), 0);
    log.incrementImageStat(QStringLiteral("CT"), 2);
    // The counter's name decides its section: this one goes to "Helvix Statistics", while "Kinetic
    // Stream" lands in "Acquired Images", and without the " Images" ending that incrementImageStat
    // keys have.
    log.incrementCustomCounter(QStringLiteral("Helvix start count"));
    log.incrementCustomCounter(QStringLiteral("Kinetic Stream"));
    log.writeImageStatContents();
    // 10 stored + 3 + 0 = 13. The CT counter had no stored value and therefore starts from its own
    // 2.
    EXPECT_EQ(storedValue(QStringLiteral("Acquired Images"), QStringLiteral("Photograph Images")), QStringLiteral("13"));
    EXPECT_EQ(storedValue(QStringLiteral("Acquired Images"), QStringLiteral("CT Images")), QStringLiteral("2"));
    EXPECT_EQ(storedValue(QStringLiteral("Acquired Images"), QStringLiteral("Kinetic Stream")), QStringLiteral("1"));
    EXPECT_EQ(storedValue(QStringLiteral("Helvix Statistics"), QStringLiteral("Helvix start count")), QStringLiteral("1"));
    EXPECT_EQ(storedValue(QStringLiteral("Other"), QStringLiteral("keep")), QStringLiteral("me"));
    log.writeImageStatContents(); // counters are not reset by writing
    // The 3 still held in memory is added again to the 13 now in the file, giving 16.
    EXPECT_EQ(storedValue(QStringLiteral("Acquired Images"), QStringLiteral("Photograph Images")), QStringLiteral("16"));
}

TEST(ImageStatisticsTest, TotalTime_Durations_CarriedWithoutDayWrap)
{
    CHXSImageStatLog log(QStringLiteral("run"));
    // First row: 30 + 40 = 70 seconds gives 10 and carries 1, 50 + 20 + 1 = 71 minutes gives 11
    // and carries 1, and the hours become 2. Hours are not turned into days, so 24 and 150 stay as
    // they are. The last row lacks the seconds part, and the result is an empty text instead of a
    // partial sum.
    const struct {
        const char* a;
        const char* b;
        const char* sum;
    } cases[] = {
        {"1 hrs 50 mins 30 secs", "0 hrs 20 mins 40 secs", "2 hrs 11 mins 10 secs"},
        {"23 hrs 59 mins 30 secs", "0 hrs 0 mins 45 secs", "24 hrs 0 mins 15 secs"},
        {"100 hrs 0 mins 0 secs", "50 hrs 30 mins 0 secs", "150 hrs 30 mins 0 secs"},
        {"1 hrs 2 mins", "0 hrs 0 mins 1 secs", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(log.getTotalTimeFormattedString(QString::fromLatin1(c.a), QString::fromLatin1(c.b)),
                  QString::fromLatin1(c.sum))
            << c.a;
}

TEST(ImageStatisticsTest, Timers_StartTwiceStopOnce_TimeFromFirstStart)
{
    CHXSImageStatLog log(QStringLiteral("run"));
    EXPECT_EQ(log.addCustomTimeStamp(QStringLiteral("X-Ray"), false), 0); // not running: nothing
    log.addCustomTimeStamp(QStringLiteral("X-Ray"), true);
    QThread::msleep(30);
    log.addCustomTimeStamp(QStringLiteral("X-Ray"), true);
    QThread::msleep(30);
    const qint64 total = log.addCustomTimeStamp(QStringLiteral("X-Ray"), false);
    // The two sleeps make about 60 ms. A second start that reset the timer would leave only about
    // 30; the limit of 55 allows for some inaccuracy of the sleeps.
    EXPECT_GE(total, 55);
    // Stopping a stopped timer returns the total so far and adds nothing to it.
    EXPECT_EQ(log.addCustomTimeStamp(QStringLiteral("X-Ray"), false), total);
    // The text has whole seconds only, so these few milliseconds show as 0.
    EXPECT_EQ(log.getImageLampTimeString(QStringLiteral("X-Ray")), QStringLiteral("0 hrs 0 mins 0 secs"));
}

TEST(ImageStatisticsTest, UsageTimers_StoredDuration_Summed)
{
    PreferenceRoot root;
    hxtest::writeFile(CHXSImageStatLog::statisticsFilePath(),
                      "*** Usage Statistics:\t\r\nX-Ray tube usage:\t1 hrs 50 mins 30 secs\n\n");
    CHXSImageStatLog log(QStringLiteral("run"));
    // Started and stopped at once, the timer adds less than a second. The stored 1 hrs 50 mins 30
    // secs must come back unchanged, which shows that it is added to and not replaced by the new,
    // almost empty time.
    log.addCustomTimeStamp(QStringLiteral("X-Ray"), true);
    log.addCustomTimeStamp(QStringLiteral("X-Ray"), false);
    log.addCustomTimeStamp(QStringLiteral("Kinetic"), true);
    log.addCustomTimeStamp(QStringLiteral("Kinetic"), false);
    log.writeImageStatContents();
    EXPECT_EQ(storedValue(QStringLiteral("Usage Statistics"), QStringLiteral("X-Ray tube usage")),
              QStringLiteral("1 hrs 50 mins 30 secs"));
    EXPECT_EQ(storedValue(QStringLiteral("Usage Statistics"), QStringLiteral("Kinetic Camera usage")),
              QStringLiteral("0 hrs 0 mins 0 secs"));
    // A usage key is written only for a timer that was used; the fluorescent lamp was never
    // started here.
    EXPECT_EQ(storedValue(QStringLiteral("Usage Statistics"), QStringLiteral("Fluorescent Lamp usage")),
              QStringLiteral("<absent>"));
}

TEST(ImageStatisticsTest, OlderFile_AloneOrWithNewer_RenamedOrNothingWritten)
{
    PreferenceRoot root;
    const QString folder = QFileInfo(CHXSImageStatLog::statisticsFilePath()).absolutePath();
    // At this point only the older name exists. The file is expected to be taken over under the
    // current name, with its count included: 4 + 1 = 5.
    hxtest::writeFile(folder + QStringLiteral("/hxacqimagestat.log"), "*** Acquired Images:\t\r\nX-Ray Images:\t4\n\n");
    {
        CHXSImageStatLog log(QStringLiteral("run"));
        log.incrementImageStat(QStringLiteral("X-Ray"), 1);
        log.writeImageStatContents();
    }
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/hxacqimagestat.log")));
    EXPECT_EQ(storedValue(QStringLiteral("Acquired Images"), QStringLiteral("X-Ray Images")), QStringLiteral("5"));

    // Now both names exist. The older file's content does not matter, since its presence alone
    // must stop the writing.
    hxtest::writeFile(folder + QStringLiteral("/hxacqimagestat.log"), "old");
    const QByteArray before = hxtest::readFile(CHXSImageStatLog::statisticsFilePath());
    {
        CHXSImageStatLog log(QStringLiteral("run"));
        log.incrementImageStat(QStringLiteral("X-Ray"), 1);
        log.writeImageStatContents();
    }
    // Compared byte for byte, so even a changed time of last update would be noticed, as well as
    // an added count.
    EXPECT_EQ(hxtest::readFile(CHXSImageStatLog::statisticsFilePath()), before);
}
