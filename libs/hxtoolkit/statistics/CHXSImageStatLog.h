#pragma once
/// \brief Instrument statistics accumulated over the life of an installation.
///
/// Counts the images of each kind acquired in a run, times the X-ray tube, the fluorescence lamp
/// and the kinetic camera, counts program starts and instrument initialisations, and adds all of
/// it to "hxstatistics.log" in the program-data folder when the run ends. The acquiring program
/// reports events; one process-wide object lives from beginAcquisitionImageStatLogging to
/// closeAcquisitionImageStatLogging. Durations are written "H hrs M mins S secs" with minutes and
/// seconds carried over and hours that do not wrap at a day. GUI thread only.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class CPLClickInfo;
class CPLSection;

/// One timer: when it was started, the time accumulated so far and whether it runs.
typedef struct tag_sImageTimeStamp {
    QDateTime m_oStartTime;
    qint64 m_nAccumulatedMSecs = 0;
    bool m_bRunning = false;
} SImageTimeStamp;

/// How a value is merged into the file.
typedef enum tag_eLogType {
    HXS_STAT_IMAGE_COUNTER = 0,
    HXS_STAT_CUSTOM_COUNTER = 1,
    HXS_STAT_TIMER = 2,
    HXS_STAT_TEXT = 3
} ELOGTYPE;

class HXTOOLKIT_EXPORT CHXSImageStatLog : public QObject {
    Q_OBJECT
public:
    explicit CHXSImageStatLog(const QString& text);
    ~CHXSImageStatLog() override;

    void incrementImageStat(const QString& imageKind, int count);
    void incrementCustomCounter(const QString& name);
    /// Starts (true) or stops (false) a timer, entering it when new; the accumulated milliseconds.
    qint64 addCustomTimeStamp(const QString& timerName, bool start);
    QString getImageLampTimeString(const QString& timerName);
    QString getTotalTimeFormattedString(const QString& first, const QString& second) const;
    int updateSectionKeyValuePair(CPLSection* section, const QString& sectionName, const QString& key,
                                  const QString& name, tag_eLogType type, const QString& text);
    void writeImageStatContents();
    void endImageStatLog();
    void updateImageStatHeader();
    void updateAcquiredImagesStats();
    void updateAcquisitionLampStats();
    void updateHelvixStats();

    /// "hxstatistics.log" in the program-data folder.
    static QString statisticsFilePath();

private:
    static QString durationText(qint64 milliseconds);
    static QString nowText();

    QString m_strText;
    QMap<QString, int> m_oImageCounters;
    QMap<QString, SImageTimeStamp> m_oTimeStamps;
    QMap<QString, int> m_oCustomCounters;
    std::unique_ptr<CPLClickInfo> m_pRecord;
    CPLSection* m_pHeaderSection = nullptr;
};

extern "C" HXTOOLKIT_EXPORT CHXSImageStatLog* getImageStatLogObject();
HXTOOLKIT_EXPORT bool beginAcquisitionImageStatLogging(const QString& text);
HXTOOLKIT_EXPORT void closeAcquisitionImageStatLogging();
