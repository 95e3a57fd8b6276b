// The luminescence palette's data preview on a generated tomography sequence: the connections
// it makes with each preview, a threshold chosen in the adjustment dialog reaching the run, the
// drawing cleared when the preview opens again and a saved result's mask handed back to it; and a
// sequence edited while an unsaved result is shown.

#if defined(HX_HAVE_TOMO_TABLE) && defined(HX_HAVE_TOMO_GENERATOR)

#include "LumRoadFixture.h"
#include "TomoPaletteChecks.h"
#include "ToolkitTestSupport.h"

#include "hxanalysis/preview/ActiveImageview.h"
#include "hxanalysis/preview/DataAdjustment.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hximage/CILImage.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

#include <vector>

using namespace lumroad;

namespace {

/// The sum and size of a mask image; zero for none.
struct MaskFigures {
    long width = 0, height = 0;
    double sum = 0.0;
    bool operator==(const MaskFigures& o) const { return width == o.width && height == o.height && sum == o.sum; }
};

MaskFigures figuresOf(const CILImage* pMask)
{
    MaskFigures f;
    if (!pMask || !pMask->hasData())
        return f;
    f.width = pMask->getWidth();
    f.height = pMask->getHeight();
    for (long r = 0; r < f.height; ++r)
        for (long c = 0; c < f.width; ++c) {
            float v = 0.0f;
            pMask->getValue(r, c, v);
            f.sum += double(v);
        }
    return f;
}

/// The text of the result row \a strKey; empty without one.
QString resultRow(const QTreeWidget* pResults, const QString& strKey)
{
    for (int i = 0; i < pResults->topLevelItemCount(); ++i)
        if (pResults->topLevelItem(i)->text(0) == strKey)
            return pResults->topLevelItem(i)->text(1);
    return QString();
}

} // namespace

TEST_F(LumTomographyRoad, DataPreview_ConnectionsThresholdReachesTheRunDrawingClearedSavedMaskBack)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    QTreeWidget* pList = palette.m_pSeqWavelengthsLV;
    ASSERT_NO_FATAL_FAILURE(chooseManualRecon());
    palette.onClickRun();
    CHXSAnalysisUserInterface* pPreview = palette.getUniversalAnalysisInterface(palette.m_strSequenceId);
    ASSERT_TRUE(pPreview && pPreview->m_pToolBox);
    ActiveImageview* pActive = pPreview->activeView();
    ASSERT_NE(pActive, nullptr);

    // Every pair the palette makes with its preview reaches a slot.
    const std::vector<tomotest::SignalRow> lstLinks = {
        {pPreview, SIGNAL(_runReconstruction(DataPreviewToReconParams&)), "run request"},
        {pPreview, SIGNAL(_enableReconButtonOnPalette(bool)), "reconstruct button"},
        {&palette, SIGNAL(updateInterfaceImages(CHXSSequenceWindow*)), "preview images"},
        {pActive, SIGNAL(_updateWaveLengthListView(QHash<int,ImageData*>&)), "adjusted thresholds"},
        {&palette, SIGNAL(_SignalCancelDataViewtab()), "cancel"},
        {&palette, SIGNAL(_SignalInterfaceLoadedMask(CILImage&)), "stored mask"},
        {pPreview, SIGNAL(_removeUniversalInterface(QString&)), "forget"},
        {pPreview, SIGNAL(_updatePaletteThreshod(QHash<QString,float>&)), "reset thresholds"},
        {pPreview->m_pToolBox->m_pCopyToClipboardButton, SIGNAL(clicked(bool)), "copy"},
        {pPreview->m_pToolBox->m_pExportGraphicsButton, SIGNAL(clicked(bool)), "export"},
        {&palette, SIGNAL(_SignalUpdateDataPreview(QString&,ImageData&)), "check marks"},
        {pPreview, SIGNAL(_destroyMe(QString&)), "delete"},
    };
    for (const tomotest::SignalRow& r : lstLinks)
        EXPECT_GE(tomotest::receiversOf(r.pSender, r.pszSignal), 1) << r.pszName;

    // Reset Threshold: the list shows the preview's own ranges, by the click of each image.
    QHash<QString, float> oRanges;
    QObject::connect(pPreview, &CHXSAnalysisUserInterface::_updatePaletteThreshod,
                     [&](QHash<QString, float>& o) { oRanges = o; });
    ASSERT_NE(pPreview->m_pResetThresholdBtn, nullptr);
    emit pPreview->m_pResetThresholdBtn->pressed();
    ASSERT_EQ(oRanges.size(), 4);
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pRow = pList->topLevelItem(i);
        const BTOMImageEntry e = palette.getBTOMModule()->m_mapImages.value(pRow->text(0));
        ASSERT_NE(e.dataset, nullptr);
        const float fRange = oRanges.value(e.dataset->getClickNumber());
        ASSERT_GT(fRange, 0.0f) << pRow->text(0).toStdString();
        EXPECT_EQ(pRow->text(1), QString::number(double(e.peakRadiance / fRange), 'e', 2)) << pRow->text(0).toStdString();
        EXPECT_EQ(pRow->text(2), QStringLiteral("   %1").arg(double(100.0f / fRange), 0, 'f', 1)) << pRow->text(0).toStdString();
    }

    // The adjustment dialog of the first image: a threshold of 25 % and a drawn mask (the right
    // tenth of the picture left out), then OK. The list shows the threshold.
    const QStringList lstBefore = column(pList, 2);
    MaskFigures oDrawn;
    hxtoolkittest::whenModalOfTypeShown<DataAdjustment>([&](DataAdjustment* pDialog) {
        pDialog->findChild<QSlider*>(QStringLiteral("m_pThresholdSlider"))->setValue(250);
        CILImage* pMask = pActive->m_pFreeDrawImage;
        if (pMask && pMask->hasData()) {
            const long w = pMask->getWidth(), h = pMask->getHeight();
            std::vector<unsigned char> vecPixels(size_t(w * h), 0);
            for (long r = 0; r < h; ++r)
                for (long c = 0; c < w * 9 / 10; ++c)
                    vecPixels[size_t(r * w + c)] = 1;
            pMask->initWithData(HXS_DT_UINT8, w, h, vecPixels.data());
            oDrawn = figuresOf(pMask);
        }
        pDialog->findChild<QPushButton*>(QStringLiteral("m_pOKbutton"))->click();
    });
    pPreview->onClickAdjustment();
    ASSERT_GT(oDrawn.sum, 0.0);
    int nChanged = -1;
    const QStringList lstAfter = column(pList, 2);
    for (int i = 0; i < lstAfter.size(); ++i)
        if (lstAfter[i] != lstBefore[i]) {
            EXPECT_EQ(nChanged, -1) << "one image was adjusted";
            nChanged = i;
        }
    ASSERT_GE(nChanged, 0) << lstAfter.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lstAfter[nChanged], QStringLiteral("   25.0"));
    const QString strAdjusted = pList->topLevelItem(nChanged)->text(0);

    // Start in the preview: the run uses that threshold.
    pPreview->onClickStart();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(*m_pLog);
    EXPECT_EQ(resultRow(palette.m_pBTOMResultsLV, QStringLiteral("Image Threshold (%1)").arg(strAdjusted)), QStringLiteral("25.0%"));
    EXPECT_EQ(palette.getBTOMModule()->m_oDataPreviewParams.m_hashImages.contains(0), true);

    // Opened again: the same preview, its drawing gone.
    palette.onClickGetConfigTab();
    EXPECT_EQ(palette.getUniversalAnalysisInterface(palette.m_strSequenceId), pPreview);
    EXPECT_EQ(figuresOf(pActive->m_pFreeDrawImage), MaskFigures());

    // Saved, cleared and loaded: the next preview gets the result's mask again.
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    palette.onClickResultsSave();
    ASSERT_FALSE(palette.m_pResultsTabControl->getResultModifiedFlag()) << palette.statusHint().toStdString();
    palette.clear_BTOM_AnalysisResults();
    palette.m_pSavedResultsCB->setCurrentIndex(palette.m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")));
    palette.onClickResultsLoad();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis loaded successfully."));
    palette.onClickGetConfigTab();
    pPreview = palette.getUniversalAnalysisInterface(palette.m_strSequenceId);
    ASSERT_TRUE(pPreview && pPreview->activeView());
    EXPECT_EQ(figuresOf(pPreview->activeView()->m_pFreeDrawImage), oDrawn);

    // Another palette's preview shown in the tab is cancelled when this one opens.
    auto* pOther = new CHXSAnalysisUserInterface(pWindow, pWindow, nullptr, false, Qt::WindowFlags());
    pWindow->removeTabWidget(QStringLiteral("Data Preview"));
    pWindow->addTabWidget(pOther, pOther->m_pToolBox, nullptr, QIcon(), QStringLiteral("Data Preview"), -1, true);
    int nOtherGoes = 0;
    QObject::connect(pOther, &CHXSAnalysisUserInterface::_destroyMe, [&nOtherGoes](QString&) { ++nOtherGoes; });
    palette.onClickGetConfigTab();
    EXPECT_EQ(nOtherGoes, 1);
    SSequenceTab* pTab = pWindow->getTab(QStringLiteral("Data Preview"));
    ASSERT_NE(pTab, nullptr);
    EXPECT_EQ(pTab->pView, pPreview);
    delete pOther;
}

#endif
