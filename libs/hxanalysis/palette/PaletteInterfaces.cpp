// The palette base's data-preview interfaces: one per sequence identifier, created, forgotten and
// deleted, and the photo mask handed to the adjustment view of a sequence's interface.

#include "HXSBasePalette.h"

#include "hxanalysis/preview/ActiveImageview.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxanalysis/preview/DataAdjustment.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/log/CHXSLog.h"

bool CHXSBasePalette::generateUniversalInterface(CHXSSequenceWindow* pSeqWindow, QString& strId)
{
    return installUniversalInterface(pSeqWindow, strId,
                                     new CHXSAnalysisUserInterface(pSeqWindow, pSeqWindow, nullptr, false, Qt::WindowFlags()));
}

bool CHXSBasePalette::installUniversalInterface(CHXSSequenceWindow* pSeqWindow, QString& strId,
                                                CHXSAnalysisUserInterface* pInterface)
{
    // The old interface is cut off from this palette first, so that its end does not take the
    // mask loaded for the sequence with it.
    if (CHXSAnalysisUserInterface* pOld = m_oUniversalInterfaces.take(strId)) {
        pOld->disconnect(this);
        pOld->deleteLater();
    }
    pInterface->m_strSequenceId = strId;
    // The window owns the interface: when the window goes first, the table forgets it.
    const QString strKey = strId;
    connect(pInterface, &QObject::destroyed, this, [this, pInterface, strKey]() {
        if (m_oUniversalInterfaces.value(strKey, nullptr) == pInterface)
            m_oUniversalInterfaces.remove(strKey);
    });
    if (pSeqWindow)
        pSeqWindow->activateWindow();
    m_oUniversalInterfaces.insert(strId, pInterface);
    return true;
}

CHXSAnalysisUserInterface* CHXSBasePalette::getUniversalAnalysisInterface(QString& strId)
{
    return m_oUniversalInterfaces.value(strId, nullptr);
}

void CHXSBasePalette::removeUniversalAnalysisInterface(QString& strId)
{
    const QString strKey = strId;
    // An interface that ends after another one took its place forgets nothing of the new one.
    auto* pSender = qobject_cast<CHXSAnalysisUserInterface*>(sender());
    if (pSender && m_oUniversalInterfaces.contains(strKey) && m_oUniversalInterfaces.value(strKey) != pSender)
        return;
    m_oUniversalInterfaces.remove(strKey);
    m_oLoadedMasks.remove(strKey);
}

void CHXSBasePalette::deleteUniversalAnalysisInterface(QString& strId)
{
    // The identifier usually belongs to the interface that sends the signal: copied before the
    // interface goes, and the interface deleted once its signal has returned. What its end would
    // forget (the loaded mask) is forgotten now, and the interface is cut off from the palette, so
    // that its later end cannot reach a new interface of the same sequence.
    const QString strKey = strId;
    if (CHXSAnalysisUserInterface* pInterface = m_oUniversalInterfaces.take(strKey)) {
        m_oLoadedMasks.remove(strKey);
        pInterface->disconnect(this);
        pInterface->deleteLater();
    }
}

void CHXSBasePalette::destroy()
{
    QHash<QString, CHXSAnalysisUserInterface*> oInterfaces;
    oInterfaces.swap(m_oUniversalInterfaces);
    for (CHXSAnalysisUserInterface* pInterface : qAsConst(oInterfaces))
        if (pInterface) {
            pInterface->disconnect(this);
            delete pInterface;
        }
}

void CHXSBasePalette::filterLuminentImageByPhotoMask(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return;
    CHXSDataset* pDataset = nullptr;
    for (CHXSDataset* pCandidate : pSequence->getDatasets()) {
        if (pCandidate && pCandidate->getCoreImage(static_cast<tag_eimagetype>(0))) {
            pDataset = pCandidate;
            break;
        }
    }
    CILImage* pMask = pDataset ? pDataset->getPhotoMask() : nullptr;
    if (!pMask) {
        postLogEntry(QStringLiteral("DataPreview: cannot load the photo mask and filterLuminentImageByPhotoMask failed."), 2);
        return;
    }
    // The interface of the sequence passed in, not whichever sequence the palette shows.
    const QString strId = pSequence->getSequenceID();
    CHXSAnalysisUserInterface* pInterface = m_oUniversalInterfaces.value(strId, nullptr);
    if (!pInterface || !pInterface->m_pDataAdjustment || !pInterface->m_pDataAdjustment->getActiveView()) {
        postLogEntry(QStringLiteral("DataPreview: no data preview of sequence %1 to give the photo mask to.").arg(strId), 2);
        return;
    }
    CILImage oCopy(*pMask);
    CHXSImageDetails* pLuminescent = pDataset->getImage(static_cast<tag_eimagetype>(1));
    CILImage* pImage = pLuminescent ? pLuminescent->getImage() : nullptr;
    if (pImage) {
        const long nWidth = pImage->getWidth();
        const long nHeight = pImage->getHeight();
        if (nWidth < oCopy.getWidth() && nHeight < oCopy.getHeight())
            oCopy.downSample(int(nWidth), int(nHeight), IL_RESAMPLE_NEAREST);
        else if (nWidth > oCopy.getWidth() && nHeight > oCopy.getHeight())
            oCopy.upSample(int(nWidth), int(nHeight), IL_RESAMPLE_NEAREST);
    }
    pInterface->m_pDataAdjustment->getActiveView()->setPhotoMask(&oCopy);
}
