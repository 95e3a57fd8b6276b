// The main menu bar: loading sequences and building sequences from loaded datasets.

#include "mainmenu/HXSMainMenu.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "workspace/HXSWorkSpace.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QDateTime>

ESTATUS CHXSMainMenu::loadSequenceContinuosly(QString, bool, downloaded_save_data*)
{
    return HXS_NOT_SUPPORTED;
}

ESTATUS CHXSMainMenu::doSequenceLoading(int nPhase, QString strPath, CHXSSequenceDataset* pSequence,
                                        downloaded_save_data* pDownloadInfo)
{
    switch (nPhase) {
    case 0:
        return beginLoadSequence(strPath, pSequence, pDownloadInfo);
    case 1:
        return beginLoadDataset(strPath, pSequence);
    case 2:
        endLoadSequence(strPath, pSequence);
        return HXS_NO_PROBLEM;
    default:
        return HXS_WRONG_INFORMATION;
    }
}

ESTATUS CHXSMainMenu::beginLoadSequence(QString, CHXSSequenceDataset* pSequence, downloaded_save_data*)
{
    return pSequence ? HXS_NO_PROBLEM : HXS_WRONG_INFORMATION;
}

ESTATUS CHXSMainMenu::beginLoadDataset(QString, CHXSSequenceDataset* pSequence)
{
    return pSequence ? HXS_NO_PROBLEM : HXS_WRONG_INFORMATION;
}

ESTATUS CHXSMainMenu::endLoadSequence(QString, CHXSSequenceDataset*)
{
    return HXS_NO_PROBLEM;
}

void CHXSMainMenu::removeObsoleteSpImAndBTOMResultsFilesAndFolders(CHXSSequenceDataset*) {}

void CHXSMainMenu::updateROILineColor(CHXSSequenceDataset*) {}

bool CHXSMainMenu::createSequence(QStringList lstPaths, bool, QString)
{
    return !lstPaths.isEmpty() && false;
}

QString CHXSMainMenu::generateCurrentSeqName()
{
    return CHXUtilityFns::generateCurrentSeqName();
}

bool CHXSMainMenu::create3DSceneSequence(QString)
{
    return false;
}

ESTATUS CHXSMainMenu::loadOneGroupDataset(CHXSSequenceDataset*, const QString&, bool, int)
{
    return HXS_NO_PROBLEM;
}
