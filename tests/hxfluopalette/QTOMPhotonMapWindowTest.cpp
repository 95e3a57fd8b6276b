// "Photon Density Maps" after a fluorescence run: the map window lists the run's images and marks
// each image's transillumination spot where the spot lies on the subject.

#include "GeneratedFluoSequence.h"

#include "palette/CHXSQTOMPalette.h"

#include "hxanalysis/pdmap/CDLView.h"
#include "hxanalysis/pdmap/CDLWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

TEST(QTOMPhotonMapWindow, AfterARun_EachImagesSpotMarkedAtItsPlaceOnTheSubject)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    hxtest::OpenedSequence oSequence;
    QString strFolder;
    fluotest::openGeneratedSequence(oDir.path(), QStringLiteral("QTOMMAPS"), hxacqgen::FluorescenceTomographySpec(), oSequence,
                                    strFolder);
    ASSERT_FALSE(HasFatalFailure());
    auto pPalette = std::make_unique<CHXSQTOMPalette>(nullptr, nullptr, false, Qt::WindowFlags());
    pPalette->onSequenceAdded(oSequence.pSequence);
    pPalette->onSequenceChanged(oSequence.pSequence);
    pPalette->m_pImageTypecbBox->setCurrentIndex(1); // "NTF Efficiency"
    DataPreviewToReconParams oParams;
    ASSERT_TRUE(pPalette->runReconstructionNow(oParams)) << pPalette->statusHint().toStdString();
    ASSERT_TRUE(pPalette->m_pPhotonDensityMapsBtn->isEnabled());

    // The spot of each image as the window marks it, in the surface's millimetres.
    QStringList lstShown;
    QList<QPointF> lstMarks;
    QString strTitle;
    QTimer oLook;
    oLook.setInterval(20);
    QObject::connect(&oLook, &QTimer::timeout, [&]() {
        auto* pMaps = qobject_cast<CDLWindow*>(QApplication::activeModalWidget());
        if (!pMaps)
            return;
        oLook.stop();
        strTitle = pMaps->windowTitle();
        for (int i = 0; i < pMaps->selector()->count(); ++i) {
            lstShown << pMaps->selector()->itemText(i);
            pMaps->updateTranIllumCrossHairPos(pPalette->m_oQTOMAnalysis.get3DMesh(), i);
            const QList<float>& x = pMaps->view()->m_lstCrossHairX;
            const QList<float>& y = pMaps->view()->m_lstCrossHairY;
            lstMarks << (x.size() == 1 && y.size() == 1 ? QPointF(double(x.first()), double(y.first())) : QPointF(1e9, 1e9));
        }
        pMaps->reject();
    });
    oLook.start();
    pPalette->m_pPhotonDensityMapsBtn->click();
    oLook.stop();
    EXPECT_EQ(strTitle, QStringLiteral("NTF Efficiency Maps"));
    // The run's images, then the entry that shows them all.
    ASSERT_EQ(lstShown, (QStringList{"01", "02", "03", "04", "05", "06", "07", "08", "09", "All Images"}));
    lstShown.removeLast();
    // The generator's spots: a 3 x 3 grid 10 mm apart in x and 5 mm in y about the centre, the
    // first at (-10, -5) mm; each mark within half a pixel (1 mm at 64 pixels over 12.5 cm).
    for (int i = 0; i < lstShown.size(); ++i) {
        const ImageData d = pPalette->m_oQTOMAnalysis.m_imageDataMap.value(i + 1);
        EXPECT_NEAR(lstMarks.at(i).x(), double(d.m_fSourceX), 1.0) << lstShown.at(i).toStdString();
        EXPECT_NEAR(lstMarks.at(i).y(), double(d.m_fSourceY), 1.0) << lstShown.at(i).toStdString();
    }
    EXPECT_NEAR(lstMarks.first().x(), -10.0, 1.0);
    EXPECT_NEAR(lstMarks.first().y(), -5.0, 1.0);
    EXPECT_TRUE(CHXUtilityFns::canClose());
}
