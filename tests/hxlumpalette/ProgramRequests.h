#pragma once
/// \brief The two ends of the program that a palette plug-in's Copy and Print requests pass
/// through: the application's request signals and the main menu's print slots, connected to a
/// plug-in's root object by the program's own connection table.

#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace lumtest {

/// The application's side: it asks the palettes to copy or to hand over their print picture,
/// tells them of datasets, sequences, options and scene changes, asks them to save, and hears
/// their validity; a palette's scene change goes out to every palette again, as the program's
/// does.
class ProgramRequests : public QObject {
    Q_OBJECT
public:
    struct Validity {
        QPointer<QWidget> pWidget;
        bool bValid = false;
    };
    QList<Validity> lstValidity;
    QStringList lstSceneChanges;
signals:
    void copyToClipboard(QString strName);
    void getPrintPixmap(bool bPrintPreview);
    void datasetRemoved(CHXSDataset* pDataset);
    void sequenceAdded(CHXSSequenceDataset* pSequence);
    void sequenceChanged(CHXSSequenceDataset* pSequence);
    void sequenceRemoved(CHXSSequenceDataset* pSequence);
    void advancedOptionChanged(bool bAdvanced);
    void askToSaveExistingResults();
    void shoot3DViewChanged(bool bClearResults);
    void shootApplyQuantificationResult(RECONTYPE eType);
    void shoot3DSceneChanged(QString strName);
public slots:
    void onSignalUpdateValidity(QWidget* pWidget, bool bValid) { lstValidity << Validity{pWidget, bValid}; }
    void signal3DSceneChanged(QString strName)
    {
        lstSceneChanges << strName;
        emit shoot3DSceneChanged(strName);
    }
};

/// The main menu's side: it prints or previews what a palette hands over.
class ProgramPrinting : public QObject {
    Q_OBJECT
public:
    QList<QPixmap> lstPrinted;
    QList<QPixmap> lstPreviewed;
    /// The sequences the program was asked to open, with their status and download record.
    struct Load {
        QString strPath;
        bool bShow = false;
        ESTATUS* pStatus = nullptr;
        downloaded_save_data* pDownload = nullptr;
    };
    QList<Load> lstLoads;
public slots:
    void onSignalLoadFile(QString strPath, bool bShow, ESTATUS* pStatus, downloaded_save_data* pDownload)
    {
        lstLoads << Load{strPath, bShow, pStatus, pDownload};
    }
    void printResult(QPixmap oPixmap, bool) { lstPrinted << oPixmap; }
    void onSignalPrintPreview(QPixmap& oPixmap, bool) { lstPreviewed << oPixmap; }
};

} // namespace lumtest
