#pragma once
/// \brief The CT page's threshold rules: the default 8-bit threshold of each subject from the
/// volume's base threshold, the per-sequence tables that keep them, the down-sampling factors of
/// the resolution boxes and the magenta preview colour tables.

#include <QHash>
#include <QString>

/// A subject's threshold: the base rule keeps the volume's base threshold.
class VolumeThreshold {
public:
    virtual ~VolumeThreshold() = default;
    virtual void calculatedThresholdForObject(unsigned char nBase) { threshold = nBase; }

    unsigned char threshold = 0;
};

/// Nude and fur mice: 70 % of the base threshold plus one, so that skin is kept.
class VolmeThresholdNudeMouse : public VolumeThreshold {
public:
    void calculatedThresholdForObject(unsigned char nBase) override;
};

/// Phantoms keep the base threshold.
class VolmeThresholdPhantom : public VolumeThreshold {
};

/// The subject thresholds of one sequence, computed once from the base threshold that the volume
/// node had when the table was made. The table owns its objects.
struct VolumeThrsholdDataTable {
    unsigned char nBaseThreshold = 0;
    QHash<QString, VolumeThreshold*> oThresholds;
};

/// What the CT page shows for one sequence: the slider's threshold and the subject row.
struct DataStatusOnTrack {
    unsigned char nThreshold = 0;
    int nSubjectIndex = 0;
};

/// A new threshold object for a subject name: the mouse rule when the name holds "mouse" in any
/// letter case, the phantom rule otherwise; computed for \a nBase.
VolumeThreshold* makeSubjectThreshold(const QString& strSubject, unsigned char nBase);

/// The factor of a resolution box row ("X 1", "X 2", "X 4", "X 8", "Auto"): 2 to the power of the
/// row modulo 16, so "Auto" (row 4) gives 0.
int downsampleFactorOfRow(int nRow);
/// The "Auto" factor of a spacing: 4 up to 0.15 mm, 2 up to 0.3 mm, else 1.
int autoDownsampleFactor(double dSpacing);

/// The preview's volume colour table for threshold \a t: transparent below it, magenta at and
/// above it with the alpha t div 10 + 1.
void previewVolumeTable(unsigned char t, unsigned char aTable[1024]);
/// Marks the entries at and above \a t of a slice colour table magenta, keeping their alpha.
void markSliceTable(unsigned char t, unsigned char aTable[1024]);
