#pragma once
/// \brief The trans-illumination overview builder: one summed click per excitation/emission
/// filter pair of the active sequence, opened by the host as a dataset (one pair) or as an
/// unsaved overview sequence (several pairs).

#include "hxformats/common/HXSTypes.h"

#include <QObject>
#include <QString>

class CHXSSequenceDataset;
struct downloaded_save_data;

class CHXTransIllumOverview : public QObject {
    Q_OBJECT

public:
    CHXTransIllumOverview();
    ~CHXTransIllumOverview() override;

    /// One complete run on the sequence of the active data window.
    void createOverViewSequence();
    /// Makes the folder \a strName anew inside the sequence folder. 16 without a sequence; 60 when
    /// the name is no single path component, a loaded dataset lives in the folder, or it cannot
    /// be made (each logged).
    ESTATUS createTempOverviewFolder(CHXSSequenceDataset* pSequence, QString strName, bool bUnused);

signals:
    void signalTransIllumOverviewLoadFile(QString strPath, bool bShow, ESTATUS* pStatus,
                                          downloaded_save_data* pDownloadData = nullptr);
};
