// Window > Close All over sequences whose 3D palettes hold unsaved work, in the program with its
// own multimodality and surface plug-ins: No to All answered at the surface palette's question
// about a CT sequence keeps every file of every sequence folder as it was, also the
// multimodality state the sequence shows, which is stored without a question only once every
// question of its close has been answered; and a Close All that stopped at a window that refused
// leaves no No to All behind, so that the next close of a window asks about its unsaved result.
// A window closed while another one is in front, as a window manager closes it, keeps or asks
// about its own sequence's unsaved multimodality state and writes nothing into the other's folder.

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "AppTestSupport.h"
#include "EndToEndSteps.h"
#include "HXAcquisitionGenerator.h"
#include "HXCTSeriesGenerator.h"
#include "HXFluoTomoGenerator.h"
#include "HXSpectralGenerator.h"
#include "HXStructuredLightGenerator.h"
#include "HXTomographyGenerator.h"
#include "ProgramWithPluginsTest.h"

#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtest/FolderDigests.h"
#include "hxtest/ModalBoxCloser.h"
#include "hxtest/ProgramData.h"
#include "hxformats/util/PLPaths.h"
#include "hxformats/xml/PLSpectralWrapper.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QPluginLoader>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <utility>

namespace {

using hxtest::changedFiles;
using hxtest::folderDigests;
using apptest::fileText;

class CloseWithPaletteWork : public apptest::ProgramWithPluginsTest {
protected:
    void SetUp() override
    {
        apptest::ProgramWithPluginsTest::SetUp();
        // The program data as the first start fills it, with the subject scripts that the surface
        // palette lists when it is made.
        ASSERT_TRUE(hxtest::installProgramData());
        // The palettes come from the program's own plug-in files, in the program's order.
        loadProgramPlugins(pluginFiles());
        // Loading a volume may ask how to render it on a slow GPU: the quality stays. Any other
        // box outside the closes is a fault of the step that brought it.
        m_oAnswer.setInterval(20);
        QObject::connect(&m_oAnswer, &QTimer::timeout, [this] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox || !m_bAnswering)
                return;
            if (pBox->windowTitle().startsWith(QLatin1String("Choose 3D Rendering Mode"))) {
                if (QAbstractButton* pYes = pBox->button(QMessageBox::Yes))
                    pYes->click();
                return;
            }
            m_lstUnexpected << pBox->text();
            pBox->close();
        });
        m_oAnswer.start();
    }
    void TearDown() override
    {
        m_oAnswer.stop();
        EXPECT_TRUE(m_lstUnexpected.isEmpty()) << m_lstUnexpected.join(QLatin1Char('\n')).toStdString();
        apptest::ProgramWithPluginsTest::TearDown();
    }
    /// The program's plug-in files the test loads: the two 3D palettes.
    virtual QStringList pluginFiles() const
    {
        return {QStringLiteral("libhxmultimodal.so"), QStringLiteral("libhxsurfacerecon.so")};
    }
    static QWidget* multimodality() { return paletteNamed(QStringLiteral("3D Multi-Modality Tools")); }
    static QWidget* surface() { return paletteNamed(QStringLiteral("Surface Topography")); }
    /// Opens the sequence record of \a strFolder as File > Open does and shows its window.
    static CHXSSequenceWindow* open(const QString& strFolder)
    {
        CHXSSequenceWindow* pWindow = CHXSSequenceWindow::getSequenceWindow(openRecord(strFolder));
        if (pWindow) {
            getApp()->getWorkSpace()->showWindow(pWindow, false);
            if (!QTest::qWaitForWindowExposed(pWindow, 5000))
                return nullptr;
        }
        return pWindow;
    }
    /// The Window menu's item \a pszName as the user chooses it.
    static void chooseWindowItem(const char* pszName)
    {
        QAction* pAction = CHXUtilityFns::getAction(QString::fromLatin1(pszName));
        ASSERT_NE(pAction, nullptr) << pszName;
        ASSERT_TRUE(pAction->isEnabled()) << pszName;
        pAction->trigger();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    /// Ticks (or unticks) the multimodality palette's "Maximum Intensity Projection (MIP)".
    static void toggleMIP()
    {
        auto* pMIP = multimodality()->findChild<QCheckBox*>(QStringLiteral("m_pMIPCheckBox"));
        ASSERT_NE(pMIP, nullptr);
        ASSERT_TRUE(pMIP->isEnabled());
        pMIP->click();
    }
    /// Whether the multimodality palette offers to save the result it shows.
    static bool multimodalityModified()
    {
        auto* pSave = multimodality()->findChild<QAbstractButton*>(QStringLiteral("m_pSaveResultsBtn"));
        return pSave && pSave->isEnabled();
    }
    /// Generate Surface on the surface palette's CT page, subject "Phantom", the threshold between
    /// air and water; true when the palette then offers to save a surface.
    static bool generateSurface()
    {
        QWidget* pPalette = surface();
        auto* pSubjects = pPalette->findChild<QComboBox*>(QStringLiteral("m_pSciptNameCbx"));
        auto* pThreshold = pPalette->findChild<QAbstractSlider*>(QStringLiteral("m_pVolumeThresholdBar"));
        auto* pGenerate = pPalette->findChild<QAbstractButton*>(QStringLiteral("p_VolumedataSurfaceGen"));
        if (!pSubjects || !pThreshold || !pGenerate || pSubjects->findText(QStringLiteral("Phantom")) < 0) {
            ADD_FAILURE() << "no CT page with the subject Phantom";
            return false;
        }
        pSubjects->setCurrentIndex(pSubjects->findText(QStringLiteral("Phantom")));
        pThreshold->setValue(60);
        QTest::mouseClick(pGenerate, Qt::LeftButton);
        QCoreApplication::processEvents();
        auto* pSave = pPalette->findChild<QAbstractButton*>(QStringLiteral("m_pSaveResultsBtn"));
        return pSave && pSave->isEnabled();
    }

    /// The CT series of the sequences and series the tests open: 40 slices of 40 x 40.
    static hxacqgen::CTSeriesSpec smallSeries()
    {
        hxacqgen::CTSeriesSpec spec;
        spec.nSize = 40;
        spec.nSlices = 40;
        return spec;
    }
    /// Writes the small CT series into \a strFolder and loads it on the multimodality palette, into
    /// the sequence it works on; true when it loaded.
    static bool loadSmallSeries(const QString& strFolder)
    {
        if (hxacqgen::writeCTSeries(strFolder, smallSeries()) != smallSeries().nSize)
            return false;
        QStringList lstSeries;
        for (const QString& strName : QDir(strFolder).entryList(QDir::Files, QDir::Name))
            lstSeries << strFolder + QLatin1Char('/') + strName;
        bool bLoaded = false;
        QMetaObject::invokeMethod(multimodality(), "onLoadVolumeData", Q_RETURN_ARG(bool, bLoaded),
                                  Q_ARG(QStringList, lstSeries), Q_ARG(int, -1), Q_ARG(int, -1));
        return bLoaded;
    }
    /// Runs \a fStep with every box it brings answered \a eAnswer; the boxes' texts.
    QStringList answering(QMessageBox::StandardButton eAnswer, const std::function<void()>& fStep)
    {
        m_bAnswering = false;
        hxtest::ModalBoxCloser answer(eAnswer, true);
        fStep();
        m_bAnswering = true;
        return answer.texts();
    }

    QTimer m_oAnswer;
    /// While set, the timer answers the rendering question and closes any other box as a fault.
    bool m_bAnswering = true;
    QStringList m_lstUnexpected;
};

/// The same program with its analysis palettes as well: luminescence and fluorescence
/// tomography, planar spectral imaging and spectral unmixing.
class CloseWithAnalysisPaletteWork : public CloseWithPaletteWork {
protected:
    QStringList pluginFiles() const override
    {
        return {QStringLiteral("libhxfluopalette.so"), QStringLiteral("libhxlumpalette.so"),
                QStringLiteral("libhxmultimodal.so"),  QStringLiteral("libhxspectral.so"),
                QStringLiteral("libhxsurfacerecon.so"), QStringLiteral("libhxunmixing.so")};
    }

    /// Writes the sequence \a nSequence of a pair below \a strParent and returns its folder.
    using SequenceWriter = std::function<QString(const QString& strParent, int nSequence)>;
    /// The planar spectral sequences <stem>0 and <stem>1 of four filters, each with click numbers
    /// of its own (from prefix number \a nPrefix on).
    static SequenceWriter planar(const QString& strStem, int nPrefix)
    {
        return [strStem, nPrefix](const QString& strParent, int n) {
            hxacqgen::PlanarSpectralSpec spec;
            spec.strClickPrefix = QStringLiteral("SPI0%1").arg(n + nPrefix);
            return hxacqgen::writePlanarSpectralSequence(strParent, strStem + QString::number(n), spec);
        };
    }
    /// Two sequences of a pair, opened one after the other: the first stays behind the second.
    struct BehindAndFront {
        QString strBehindFolder;
        QString strFrontFolder;
        QPointer<CHXSSequenceWindow> pBehind;
        QPointer<CHXSSequenceWindow> pFront;
        bool bOpened = false;
    };
    /// Writes the pair of sequences with \a write below \a strParent and opens them, the
    /// sequence 0 first, so that the sequence 1 is in front.
    static BehindAndFront openBehindAndFront(const QString& strParent, const SequenceWriter& write)
    {
        BehindAndFront o;
        o.strBehindFolder = write(strParent, 0);
        o.strFrontFolder = write(strParent, 1);
        if (o.strBehindFolder.isEmpty() || o.strFrontFolder.isEmpty())
            return o;
        o.pBehind = open(o.strBehindFolder);
        o.pFront = open(o.strFrontFolder);
        o.bOpened = !o.pBehind.isNull() && !o.pFront.isNull();
        return o;
    }
    /// The close that a window manager sends to \a pWindow, which does not make it active first,
    /// every box it brings answered \a eAnswer; the boxes' texts.
    QStringList closeAnswering(CHXSSequenceWindow* pWindow, QMessageBox::StandardButton eAnswer)
    {
        return answering(eAnswer, [pWindow] {
            pWindow->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        });
    }
    /// Leaves the sequences as they are at their closes, also a dataset that an analysis changed
    /// (an ROI drawn): only the palettes ask.
    static void leaveUnmodified(const QList<CHXSSequenceDataset*>& lstSequences)
    {
        for (CHXSSequenceDataset* pSequence : lstSequences) {
            pSequence->setModified(false);
            for (CHXSDataset* pDataset : pSequence->getDatasets())
                pDataset->setModified(false);
        }
    }
    /// Whether the palette \a strPalette offers to save the result it shows (its Save button
    /// \a pszSave is enabled).
    static bool offersSave(const QString& strPalette, const char* pszSave)
    {
        QWidget* pPalette = paletteNamed(strPalette);
        auto* pSave = pPalette ? pPalette->findChild<QAbstractButton*>(QLatin1String(pszSave)) : nullptr;
        return pSave && pSave->isEnabled();
    }
    /// The rows of the result list \a pszList of the palette \a strPalette, each its texts.
    static QStringList resultRows(const QString& strPalette, const char* pszList)
    {
        QStringList lstRows;
        QWidget* pPalette = paletteNamed(strPalette);
        auto* pList = pPalette ? pPalette->findChild<QTreeWidget*>(QLatin1String(pszList)) : nullptr;
        for (int i = 0; pList && i < pList->topLevelItemCount(); ++i) {
            QStringList lstTexts;
            for (int c = 0; c < pList->columnCount(); ++c)
                lstTexts << pList->topLevelItem(i)->text(c);
            lstRows << lstTexts.join(QLatin1Char('\t'));
        }
        return lstRows;
    }
    /// The slot \a pszSlot of the palette \a strPalette, called as its button calls it.
    static void click(const QString& strPalette, const char* pszSlot)
    {
        QWidget* pPalette = paletteNamed(strPalette);
        ASSERT_NE(pPalette, nullptr) << strPalette.toStdString();
        ASSERT_TRUE(QMetaObject::invokeMethod(pPalette, pszSlot)) << pszSlot;
    }
    /// The subject's surface "surface.xmh" of the generated tomography sequence in \a pWindow,
    /// as File > Import > 3D Surface reads it (with the views' matrices).
    static bool importSurface(CHXSSequenceWindow* pWindow)
    {
        CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
        const QString strPath = pSequence->getSequenceInfoPath() + QStringLiteral("surface.xmh");
        C3DMesh oSurface(QStringLiteral("3DMesh"));
        if (!oSurface.loadFromASCII(QFile::encodeName(strPath).constData()))
            return false;
        pSequence->update3DMesh(oSurface);
        pSequence->loadRegistrationMatrices(strPath);
        return pSequence->get3DMesh() && pSequence->get3DMesh()->isValid();
    }
    /// Analyze of the planar spectral palette over "ROI 1" on the spot of the first image of the
    /// sequence in \a pWindow (see analyseSpotROI).
    static void analyseSpot(CHXSSequenceWindow* pWindow) { analyseSpotROI(pWindow, QStringLiteral("ROI 1")); }
    /// Analyze of the planar spectral palette over the ROI \a strROI on the spot of the first
    /// image of the sequence in \a pWindow, with every filter chosen, as the ROI list and the
    /// filter list set them; measurement circles are drawn on the spot until the image holds an
    /// ROI of that name.
    static void analyseSpotROI(CHXSSequenceWindow* pWindow, const QString& strROI)
    {
        QWidget* pPalette = paletteNamed(QStringLiteral("Planar Spectral Imaging"));
        ASSERT_NE(pPalette, nullptr);
        CHXSSequenceDataset* pSequence = pWindow->getSequenceDataset();
        CHXSDataset* pFirst = pSequence->getDataset(pSequence->getClickNumbers().value(0));
        ASSERT_TRUE(pFirst && pFirst->roiManager());
        QStringList lstNames;
        pFirst->roiManager()->getAllROINames(&lstNames);
        for (int i = 0; i < 10 && !lstNames.contains(strROI); ++i) {
            // A measurement circle, hand drawn.
            pFirst->roiManager()->createFreeHandCircleRectROI(0x10000001L, 131, 131, 231, 231);
            lstNames.clear();
            pFirst->roiManager()->getAllROINames(&lstNames);
        }
        ASSERT_TRUE(lstNames.contains(strROI)) << lstNames.join(QLatin1String(", ")).toStdString();
        auto* pROI = pPalette->findChild<QLabel*>(QStringLiteral("m_plblROI"));
        auto* pImage = pPalette->findChild<QLabel*>(QStringLiteral("m_pImageLabel"));
        auto* pFilters = pPalette->findChild<QTreeWidget*>(QStringLiteral("m_pSeqWavelengthsLV"));
        ASSERT_TRUE(pROI && pImage && pFilters);
        ASSERT_GE(pFilters->topLevelItemCount(), 2);
        pROI->setText(strROI);
        pImage->setText(QStringLiteral("Imageset : ") + pFirst->getClickNumber());
        pFilters->selectAll();
        click(QStringLiteral("Planar Spectral Imaging"), "onClickAnalyseROI");
    }
    /// Start Unmixing of the unmixing palette with the Library method: the library window that
    /// comes is answered with the library \a strLibrary, all its spectra ticked, and Load.
    static void unmixWithLibrary(const QString& strLibrary)
    {
        QWidget* pPalette = paletteNamed(QStringLiteral("Spectral Unmixing and Vyre"));
        ASSERT_NE(pPalette, nullptr);
        auto* pMethods = pPalette->findChild<QComboBox*>(QStringLiteral("m_pUnmixingMethodsCMB"));
        ASSERT_NE(pMethods, nullptr);
        ASSERT_GE(pMethods->findText(QStringLiteral("Library")), 0);
        pMethods->setCurrentIndex(pMethods->findText(QStringLiteral("Library")));
        QTimer oLibrary;
        bool bChosen = false;
        QObject::connect(&oLibrary, &QTimer::timeout, [&] {
            QWidget* pWindow = QApplication::activeModalWidget();
            auto* pList = pWindow ? pWindow->findChild<QListWidget*>(QStringLiteral("m_pSpumLibraryList")) : nullptr;
            auto* pLoad = pWindow ? pWindow->findChild<QAbstractButton*>(QStringLiteral("m_pNextBtn")) : nullptr;
            if (!pList || !pLoad)
                return;
            if (!bChosen) {
                const QList<QListWidgetItem*> lstItems = pList->findItems(strLibrary, Qt::MatchExactly);
                if (lstItems.isEmpty())
                    return;
                pList->scrollToItem(lstItems.first());
                QTest::mouseClick(pList->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  pList->visualItemRect(lstItems.first()).center());
                bChosen = true;
            } else if (pLoad->isEnabled()) {
                oLibrary.stop();
                pLoad->click();
            }
        });
        oLibrary.start(20);
        click(QStringLiteral("Spectral Unmixing and Vyre"), "onClickUnmixSpectra");
        EXPECT_TRUE(bChosen) << "no library window listed " << strLibrary.toStdString();
    }
};

} // namespace

// The CT sequence of `hxacqgen --ctsequence CTExit3`, opened with File > Open (its own CT data the
// volume shown), a surface generated on the surface palette's CT page and MIP ticked on the
// multimodality palette, then Window > Close All, which File > Exit runs before the program ends.
// No to All at the sequence's own surface question keeps every file of every sequence folder as
// it was, whether the CT sequence is the only one or the first or last of three CT sequences to
// close; No to that question drops the surface and keeps the shown state in the sequence's own
// folder only; without any question the shown state is kept without one, named in the record for
// the next open.
TEST_F(CloseWithPaletteWork, CloseAll_SurfaceQuestionAndMultimodalityChange_NoToAllKeepsEveryFile)
{
    ASSERT_NE(multimodality(), nullptr);
    ASSERT_NE(surface(), nullptr);
    const struct {
        const char* pszName;
        bool bSurface;
        bool bOthers;
        bool bClosesFirst;
        QMessageBox::StandardButton eAnswer;
        bool bStateKept;
    } rows[] = {
        {"surface question, No to All", true, false, true, QMessageBox::NoToAll, false},
        {"surface question, No to All, first of three sequences", true, true, true, QMessageBox::NoToAll, false},
        {"surface question, No to All, last of three sequences", true, true, false, QMessageBox::NoToAll, false},
        {"surface question, No", true, false, true, QMessageBox::No, true},
        {"surface question, No, first of three sequences", true, true, true, QMessageBox::No, true},
        {"no question", false, false, true, QMessageBox::NoButton, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszName);
        QTemporaryDir dir;
        const hxacqgen::CTSeriesSpec spec = smallSeries();
        QStringList lstNames{QStringLiteral("CTExit3")};
        if (row.bOthers)
            lstNames << QStringLiteral("CTExit4") << QStringLiteral("CTExit5");
        QMap<QString, QString> folders;
        QMap<QString, QMap<QString, QByteArray>> before;
        for (const QString& strName : qAsConst(lstNames)) {
            const QString strFolder = hxacqgen::writeCTSequence(dir.path(), strName, spec);
            ASSERT_FALSE(strFolder.isEmpty());
            folders.insert(strName, strFolder);
            before.insert(strName, folderDigests(strFolder));
        }

        QList<QPointer<CHXSSequenceWindow>> lstWindows;
        for (const QString& strName : qAsConst(lstNames)) {
            CHXSSequenceWindow* pWindow = open(folders.value(strName));
            ASSERT_NE(pWindow, nullptr);
            ASSERT_TRUE(pWindow->is3DSceneOnlySequence());
            lstWindows << pWindow;
        }
        // Close All closes the sequence windows from the last of the registry to the first: the
        // sequence worked on is the one that closes first, or last, as the row says.
        CHXSWorkSpace* pWorkSpace = getApp()->getWorkSpace();
        ASSERT_EQ(pWorkSpace->getSequenceWindowCount(), lstNames.size());
        CHXSSequenceWindow* pCT = pWorkSpace->getSequenceWindow(row.bClosesFirst ? lstNames.size() - 1 : 0);
        ASSERT_NE(pCT, nullptr);
        const QString strCT = pCT->getSequenceDataset()->getSequenceID();
        ASSERT_TRUE(folders.contains(strCT)) << strCT.toStdString();
        activate(pCT);
        ASSERT_EQ(multimodalSequence(), strCT);
        ASSERT_FALSE(multimodalityModified());
        if (row.bSurface) {
            ASSERT_TRUE(generateSurface()) << "Generate Surface left nothing to save";
        }
        toggleMIP();
        ASSERT_TRUE(multimodalityModified());

        // Window > Close All, each question answered as the row says.
        const QStringList lstAsked = answering(row.eAnswer, [] { chooseWindowItem("Close All"); });
        for (const QPointer<CHXSSequenceWindow>& pWindow : lstWindows)
            EXPECT_TRUE(pWindow.isNull()) << "a window stayed open";
        EXPECT_EQ(lstAsked.join(QLatin1Char('|')).toStdString(),
                  (row.bSurface ? QStringLiteral("Save the Surface for sequence [%1]?").arg(strCT) : QString()).toStdString());

        for (const QString& strName : qAsConst(lstNames)) {
            SCOPED_TRACE(strName.toStdString());
            const QString strFolder = folders.value(strName);
            const QMap<QString, QByteArray> after = folderDigests(strFolder);
            if (strName != strCT || !row.bStateKept) {
                EXPECT_TRUE(after == before.value(strName)) << changedFiles(before.value(strName), after);
                continue;
            }
            // The shown state is a new result that the record names for the next open; the
            // surface is not stored.
            EXPECT_TRUE(after.contains(QStringLiteral("XML/MULTIMODALITY.txt"))) << changedFiles(before.value(strName), after);
            EXPECT_FALSE(after.contains(QStringLiteral("XML/SURFACE.txt"))) << changedFiles(before.value(strName), after);
            EXPECT_TRUE(fileText(strFolder + QStringLiteral("/SequenceInfo.txt")).contains(QStringLiteral("MULTIMODALITY_1")));
        }
    }
}

// Window > Close All over three structured-light sequences and an acquisition: the first sequence
// to close has unsaved sequence data and is answered No to All, the second plays a key-frame
// animation and refuses, and the close stops with the third open, whose multimodality result (a
// CT series loaded into it) is unsaved, and the acquisition, whose data is unsaved. Each made
// active and closed with Window > Close afterwards asks whether to save what it holds, as it does
// when no Close All came before.
TEST_F(CloseWithPaletteWork, CloseAllStoppedAfterNoToAll_TheNextCloseAsksAboutTheUnsavedResult)
{
    ASSERT_NE(multimodality(), nullptr);
    QTemporaryDir dir;
    for (const QString& strName : {QStringLiteral("DOME1"), QStringLiteral("DOME2"), QStringLiteral("DOME3")}) {
        hxacqgen::StructuredLightSpec dome;
        dome.nSize = 64;
        ASSERT_NE(open(hxacqgen::writeStructuredLightSequence(dir.path(), strName, dome)), nullptr);
    }
    // Close All closes the sequence windows from the last of the registry to the first.
    CHXSWorkSpace* pWorkSpace = getApp()->getWorkSpace();
    ASSERT_EQ(pWorkSpace->getSequenceWindowCount(), 3);
    QPointer<CHXSSequenceWindow> pFirst = pWorkSpace->getSequenceWindow(2);
    QPointer<CHXSSequenceWindow> pAnimating = pWorkSpace->getSequenceWindow(1);
    QPointer<CHXSSequenceWindow> pLast = pWorkSpace->getSequenceWindow(0);
    ASSERT_TRUE(pFirst && pAnimating && pLast);
    const QString strLast = pLast->getSequenceDataset()->getSequenceID();

    // The last one shows a CT series loaded in the multimodality palette, not saved.
    activate(pLast);
    ASSERT_EQ(multimodalSequence(), strLast);
    ASSERT_TRUE(loadSmallSeries(dir.filePath(QStringLiteral("ct"))));
    ASSERT_TRUE(multimodalityModified());
    pFirst->getSequenceDataset()->setModified(true);
    const QString strFirstQuestion =
        QStringLiteral("Save sequence dataset \"") + pFirst->getSequenceDataset()->getSequenceName() + QStringLiteral("\" ?");
    // The acquisition's window: image windows close after every sequence window.
    QPointer<CHXSImageWindow> pImage =
        apptest::openGeneratedAcquisition(dir.path(), QStringLiteral("NTACLOSE0000000001"), 16, true);
    ASSERT_FALSE(pImage.isNull());
    pImage->getDataset()->setModified(true);
    pAnimating->show3DView();
    C3DScene* pScene = pAnimating->get3DScene();
    ASSERT_NE(pScene, nullptr);
    pScene->setKFAnimating(true);

    QStringList lstAsked = answering(QMessageBox::NoToAll, [] { chooseWindowItem("Close All"); });
    EXPECT_EQ(lstAsked.join(QLatin1Char('|')).toStdString(), strFirstQuestion.toStdString());
    EXPECT_TRUE(pFirst.isNull());
    ASSERT_FALSE(pAnimating.isNull()) << "the animating window closed";
    ASSERT_FALSE(pLast.isNull()) << "the close went on past the window that refused";

    // The animation ends; the user makes the last window active and closes it.
    pScene->setKFAnimating(false);
    activate(pLast);
    ASSERT_EQ(multimodalSequence(), strLast);
    ASSERT_TRUE(multimodalityModified());
    lstAsked = answering(QMessageBox::No, [] { chooseWindowItem("Close"); });
    EXPECT_TRUE(pLast.isNull());
    EXPECT_EQ(lstAsked.join(QLatin1Char('|')).toStdString(),
              QStringLiteral("Save 3D Multi-Modality result for sequence [%1]?").arg(strLast).toStdString());

    // The acquisition's window, made active and closed: its unsaved data is asked about.
    ASSERT_FALSE(pImage.isNull()) << "the close went on to the acquisition";
    pImage->raise();
    QApplication::setActiveWindow(pImage);
    ASSERT_TRUE(apptest::waitFor([&pImage] { return getApp()->getActiveChildWindow() == pImage.data(); }, 3000));
    lstAsked = answering(QMessageBox::No, [] { chooseWindowItem("Close"); });
    EXPECT_TRUE(pImage.isNull());
    EXPECT_EQ(lstAsked.join(QLatin1Char('|')).toStdString(), "Save Dataset NTACLOSE0000000001 ?");
}

// Two sequences, each showing a volume with MIP changed and not saved: the window of one of them
// (a CT sequence of `hxacqgen --ctsequence`, a 3D scene, or a structured-light sequence with a
// CT series loaded) gets the close a window manager sends, which does not make the window active
// first, while the other CT sequence is in front, or while it is itself in front. The closing
// sequence's own state is kept in its own folder, or asked about (a result its record names for
// restoring, a structured-light sequence), as its own close in front gives; no file of the other
// sequence's folder changes, the palette still shows the other's unsaved state, and the other's
// own close later keeps it in its folder. Cancel at the closing sequence's own question keeps both
// states unsaved and every file; No to All at Window > Close All keeps every file of both.
TEST_F(CloseWithPaletteWork, WindowClosedWhileAnotherIsInFront_ItsOwnStateKeptOrAskedAboutTheOthersFolderUnchanged)
{
    ASSERT_NE(multimodality(), nullptr);
    enum class Kind { CTScene, StructuredLight };
    enum class Question { None, Result, Sequence };
    enum class Outcome { NewResult, Unchanged, StaysOpen };
    const struct {
        const char* pszName;
        Kind eKind;
        bool bInFront;
        bool bRestoreEntry;
        bool bSequenceModified;
        bool bCloseAll;
        QMessageBox::StandardButton eAnswer;
        Question eQuestion;
        Outcome eOutcome;
    } rows[] = {
        {"CT scene in front", Kind::CTScene, true, false, false, false, QMessageBox::NoButton, Question::None,
         Outcome::NewResult},
        {"CT scene behind", Kind::CTScene, false, false, false, false, QMessageBox::NoButton, Question::None,
         Outcome::NewResult},
        {"CT scene in front, a result to restore, Yes", Kind::CTScene, true, true, false, false, QMessageBox::Yes,
         Question::Result, Outcome::NewResult},
        {"CT scene behind, a result to restore, Yes", Kind::CTScene, false, true, false, false, QMessageBox::Yes,
         Question::Result, Outcome::NewResult},
        {"CT scene behind, a result to restore, No", Kind::CTScene, false, true, false, false, QMessageBox::No,
         Question::Result, Outcome::Unchanged},
        {"CT scene behind, Cancel at the sequence's question", Kind::CTScene, false, false, true, false,
         QMessageBox::Cancel, Question::Sequence, Outcome::StaysOpen},
        {"CT scene behind, Close All, No to All at the sequence's question", Kind::CTScene, false, false, true, true,
         QMessageBox::NoToAll, Question::Sequence, Outcome::Unchanged},
        {"structured light behind, Yes", Kind::StructuredLight, false, false, false, false, QMessageBox::Yes,
         Question::Result, Outcome::NewResult},
        {"structured light behind, No", Kind::StructuredLight, false, false, false, false, QMessageBox::No,
         Question::Result, Outcome::Unchanged},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszName);
        QTemporaryDir dir;
        const hxacqgen::CTSeriesSpec spec = smallSeries();
        QMap<CHXSSequenceWindow*, QString> folders;
        const auto openOne = [&](const QString& strFolder) {
            CHXSSequenceWindow* pWindow = open(strFolder);
            if (pWindow)
                folders.insert(pWindow, strFolder);
            return pWindow;
        };
        QPointer<CHXSSequenceWindow> pOther = openOne(hxacqgen::writeCTSequence(dir.path(), QStringLiteral("CTOne"), spec));
        QPointer<CHXSSequenceWindow> pClosing;
        if (row.eKind == Kind::CTScene) {
            pClosing = openOne(hxacqgen::writeCTSequence(dir.path(), QStringLiteral("CTTwo"), spec));
            // Window > Close All closes the sequence windows from the last of the registry to the
            // first: the closing one is the one it closes first.
            CHXSWorkSpace* pWorkSpace = getApp()->getWorkSpace();
            if (pClosing && pWorkSpace->getSequenceWindow(pWorkSpace->getSequenceWindowCount() - 1) != pClosing)
                std::swap(pClosing, pOther);
        } else {
            hxacqgen::StructuredLightSpec dome;
            dome.nSize = 64;
            pClosing = openOne(hxacqgen::writeStructuredLightSequence(dir.path(), QStringLiteral("DOMEOne"), dome));
        }
        ASSERT_FALSE(pOther.isNull());
        ASSERT_FALSE(pClosing.isNull());
        const QString strOtherFolder = folders.value(pOther);
        const QString strClosingFolder = folders.value(pClosing);
        CHXSSequenceDataset* pClosingSequence = pClosing->getSequenceDataset();
        const QString strClosing = pClosingSequence->getSequenceID();
        const QString strOther = pOther->getSequenceDataset()->getSequenceID();
        ASSERT_EQ(pClosing->is3DSceneOnlySequence(), row.eKind == Kind::CTScene);

        // The closing sequence shows a volume (a CT series loaded into the structured-light one),
        // saved once where its record is to name a result for restoring; then MIP changes on both.
        activate(pClosing);
        ASSERT_EQ(multimodalSequence(), strClosing);
        if (row.eKind == Kind::StructuredLight) {
            ASSERT_TRUE(loadSmallSeries(dir.filePath(QStringLiteral("ct"))));
        }
        if (row.bRestoreEntry) {
            toggleMIP();
            auto* pSave = multimodality()->findChild<QAbstractButton*>(QStringLiteral("m_pSaveResultsBtn"));
            ASSERT_TRUE(pSave && pSave->isEnabled());
            pSave->click();
            ASSERT_FALSE(multimodalityModified());
            ASSERT_TRUE(fileText(strClosingFolder + QStringLiteral("/SequenceInfo.txt")).contains(QStringLiteral("MULTIMODALITY_1")));
        }
        toggleMIP();
        ASSERT_TRUE(multimodalityModified());
        if (row.bSequenceModified)
            pClosingSequence->setModified(true);
        activate(pOther);
        ASSERT_EQ(multimodalSequence(), strOther);
        toggleMIP();
        ASSERT_TRUE(multimodalityModified());
        if (row.bInFront)
            activate(pClosing);
        const QMap<QString, QByteArray> closingBefore = folderDigests(strClosingFolder);
        const QMap<QString, QByteArray> otherBefore = folderDigests(strOtherFolder);
        QString strQuestion;
        if (row.eQuestion == Question::Result)
            strQuestion = QStringLiteral("Save 3D Multi-Modality result for sequence [%1]?").arg(strClosing);
        else if (row.eQuestion == Question::Sequence)
            strQuestion = QStringLiteral("Save sequence dataset \"%1\" ?").arg(pClosingSequence->getSequenceName());

        // The close, each question answered as the row says.
        const QStringList lstAsked = answering(row.eAnswer, [&] {
            if (row.bCloseAll) {
                chooseWindowItem("Close All");
                return;
            }
            pClosing->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        });
        EXPECT_EQ(lstAsked.join(QLatin1Char('|')).toStdString(), strQuestion.toStdString());
        EXPECT_EQ(pClosing.isNull(), row.eOutcome != Outcome::StaysOpen);
        EXPECT_EQ(pOther.isNull(), row.bCloseAll);

        const QMap<QString, QByteArray> otherAfter = folderDigests(strOtherFolder);
        EXPECT_TRUE(otherAfter == otherBefore) << changedFiles(otherBefore, otherAfter);
        const QMap<QString, QByteArray> closingAfter = folderDigests(strClosingFolder);
        if (row.eOutcome == Outcome::NewResult) {
            // A result of its own, which a 3D scene's record names for the next open.
            const QString strName = row.bRestoreEntry ? QStringLiteral("MULTIMODALITY_2") : QStringLiteral("MULTIMODALITY_1");
            EXPECT_TRUE(fileText(strClosingFolder + QStringLiteral("/XML/MULTIMODALITY.txt")).contains(strName))
                << changedFiles(closingBefore, closingAfter);
            if (row.eKind == Kind::CTScene) {
                EXPECT_TRUE(fileText(strClosingFolder + QStringLiteral("/SequenceInfo.txt")).contains(strName));
            }
        } else {
            EXPECT_TRUE(closingAfter == closingBefore) << changedFiles(closingBefore, closingAfter);
        }
        if (row.bCloseAll)
            continue;
        if (!row.bInFront && row.eOutcome != Outcome::StaysOpen) {
            // The palette still works on the sequence in front, whose change is still unsaved.
            EXPECT_EQ(multimodalSequence(), strOther);
            EXPECT_TRUE(multimodalityModified());
        }
        if (row.eOutcome == Outcome::StaysOpen) {
            activate(pClosing);
            EXPECT_TRUE(multimodalityModified()) << "the closing sequence's change was dropped";
        }

        // The other sequence, in front, closes: its own change is kept in its own folder.
        activate(pOther);
        EXPECT_TRUE(multimodalityModified()) << "the other sequence's change was dropped";
        EXPECT_EQ(answering(QMessageBox::No, [&] {
                      pOther->close();
                      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                  }).join(QLatin1Char('|')).toStdString(),
                  "");
        EXPECT_TRUE(pOther.isNull());
        EXPECT_TRUE(fileText(strOtherFolder + QStringLiteral("/XML/MULTIMODALITY.txt")).contains(QStringLiteral("MULTIMODALITY_1")))
            << changedFiles(otherBefore, folderDigests(strOtherFolder));
        EXPECT_TRUE(folderDigests(strClosingFolder) == closingAfter)
            << changedFiles(closingAfter, folderDigests(strClosingFolder));
        if (!pClosing.isNull()) {
            pClosingSequence->setModified(false);
            answering(QMessageBox::No, [&] { chooseWindowItem("Close All"); });
            EXPECT_TRUE(pClosing.isNull());
        }
    }
}

// Two sequences of the kind an analysis palette works on, the one behind given a result of its
// own first where the row says, then the one in front an unsaved result: the window behind gets
// the close a window manager sends, which does not make it active first. The close asks nothing
// about the result of the sequence in front, which stays shown and unsaved, and no file of the
// front's folder changes; the front's own close then asks about it. A palette that asks about its
// result whenever another sequence becomes current holds no result of the sequence behind; the
// planar spectral palette keeps one result per sequence, and the close behind asks about that
// sequence's own result, which Yes saves into its own folder.
TEST_F(CloseWithAnalysisPaletteWork, WindowClosedBehindAnUnsavedResult_NothingAskedOrChangedOfTheFrontResult)
{
    const hxacqgen::CTSeriesSpec ct = smallSeries();
    const QString strLibraries = getHXPath(HX_DATABASE_PATH, true) + QStringLiteral("Spum");
    const auto spectralQuestion = [](CHXSSequenceDataset* p) {
        return QStringLiteral("Save  Spectral results  for sequence [%1]?").arg(p->getSequenceID());
    };
    const struct {
        const char* pszName;
        const char* pszPalette;
        const char* pszSave;
        /// The result list (none: the surface is shown in the 3D view).
        const char* pszList;
        /// The index of the saved results in a sequence folder.
        const char* pszIndex;
        /// Writes the sequence \a nSequence (0 behind, 1 in front) below \a strParent.
        SequenceWriter write;
        /// Gives the sequence of \a pWindow, the palette's current one, an unsaved result.
        std::function<void(CHXSSequenceWindow* pWindow)> produce;
        /// The palette's question about the result of \a pSequence.
        std::function<QString(CHXSSequenceDataset* pSequence)> question;
        /// The palette asks about its result before another sequence becomes current.
        bool bAsksWhenLeft;
        /// The sequence behind gets a result first.
        bool bBehindResult;
    } rows[] = {
        {"surface of a CT sequence", "Surface Topography", "m_pSaveResultsBtn", nullptr, "XML/SURFACE.txt",
         [&](const QString& strParent, int n) {
             return hxacqgen::writeCTSequence(strParent, QStringLiteral("CTSurface%1").arg(n), ct);
         },
         [](CHXSSequenceWindow*) { ASSERT_TRUE(generateSurface()) << "Generate Surface left nothing to save"; },
         [](CHXSSequenceDataset* p) { return QStringLiteral("Save the Surface for sequence [%1]?").arg(p->getSequenceID()); },
         true, true},
        {"luminescence tomography", "BTOM 3D Reconstruction", "m_pSaveResultsBtn", "m_pBTOMResultsLV", "XML/BTOM.txt",
         [](const QString& strParent, int n) {
             hxacqgen::TomographySpec spec;
             spec.nSize = 40;
             const QString strName = QStringLiteral("Lum%1_SEQ").arg(n);
             spec.strClickPrefix = hxacqgen::sequenceClickPrefix(QStringLiteral("TOM"), strName);
             return hxacqgen::writeTomographySequence(strParent, strName, spec);
         },
         [](CHXSSequenceWindow* pWindow) {
             ASSERT_TRUE(importSurface(pWindow));
             click(QStringLiteral("BTOM 3D Reconstruction"), "onClickRun");
         },
         [](CHXSSequenceDataset* p) { return QStringLiteral("Save the BTOM results  for sequence [%1]?").arg(p->getSequenceID()); },
         true, true},
        {"fluorescence tomography", "QTOM 3D Reconstruction", "m_pSaveResultsBtn", "m_pQTOMResultsLV", "XML/QTOM.txt",
         [](const QString& strParent, int n) {
             hxacqgen::FluorescenceTomographySpec spec;
             spec.nSize = 16;
             spec.strClickPrefix = QStringLiteral("QTM2025030%1").arg(n + 3);
             return hxacqgen::writeFluorescenceTomography(strParent, QStringLiteral("Fluo%1_SEQ").arg(n), spec);
         },
         [](CHXSSequenceWindow* pWindow) {
             ASSERT_TRUE(importSurface(pWindow));
             QWidget* pPalette = paletteNamed(QStringLiteral("QTOM 3D Reconstruction"));
             auto* pType = pPalette->findChild<QComboBox*>(QStringLiteral("m_pImageTypecbBox"));
             ASSERT_NE(pType, nullptr);
             // "NTF Efficiency"
             pType->setCurrentIndex(1);
             click(QStringLiteral("QTOM 3D Reconstruction"), "onClickRun");
         },
         [](CHXSSequenceDataset* p) { return QStringLiteral("Save the QTOM results for sequence [%1]?").arg(p->getSequenceID()); },
         true, true},
        {"planar spectral imaging", "Planar Spectral Imaging", "m_pSaveResultsBtn", "m_pSpectralResultsLV",
         "XML/SpIm.txt", planar(QStringLiteral("Planar"), 2), analyseSpot, spectralQuestion, false, false},
        {"planar spectral imaging, a result behind", "Planar Spectral Imaging", "m_pSaveResultsBtn", "m_pSpectralResultsLV",
         "XML/SpIm.txt", planar(QStringLiteral("PlanarOwn"), 4), analyseSpot, spectralQuestion, false, true},
        {"spectral unmixing", "Spectral Unmixing and Vyre", "m_pSaveButton", "m_pSPUnResultsLV", "XML/SPUM.txt",
         [&](const QString& strParent, int n) {
             hxacqgen::SpectralSpec spec;
             spec.strName = QStringLiteral("Unmix%1").arg(n);
             spec.nSize = 32;
             spec.nChannels = 8;
             spec.strTruthFolder = strParent + QStringLiteral("/truth%1").arg(n);
             spec.strLibraryFolder = strLibraries;
             return hxacqgen::writeSpectralSequence(strParent, spec);
         },
         [](CHXSSequenceWindow* pWindow) {
             unmixWithLibrary(pWindow->getSequenceDataset()->getSequenceName() + QStringLiteral("-truth"));
         },
         [](CHXSSequenceDataset* p) {
             return QStringLiteral("Save Spectral Unmixing results for sequence [%1]?").arg(p->getSequenceName());
         },
         true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszName);
        const QString strPalette = QString::fromLatin1(row.pszPalette);
        ASSERT_NE(paletteNamed(strPalette), nullptr);
        QTemporaryDir dir;
        BehindAndFront windows = openBehindAndFront(dir.path(), row.write);
        ASSERT_TRUE(windows.bOpened);
        CHXSSequenceDataset* pBehindSequence = windows.pBehind->getSequenceDataset();
        CHXSSequenceDataset* pFrontSequence = windows.pFront->getSequenceDataset();
        const QString strBehindQuestion = row.question(pBehindSequence);
        const QString strFrontQuestion = row.question(pFrontSequence);
        const auto shown = [&] {
            if (row.pszList)
                return !resultRows(strPalette, row.pszList).isEmpty();
            return pFrontSequence->get3DMesh() && pFrontSequence->get3DMesh()->isValid();
        };

        if (row.bBehindResult) {
            activate(windows.pBehind);
            ASSERT_NO_FATAL_FAILURE(row.produce(windows.pBehind));
            ASSERT_TRUE(offersSave(strPalette, row.pszSave)) << "the sequence behind has no unsaved result";
        }
        // The sequence in front becomes current: a palette that asks before it leaves a result
        // asks about the one behind, answered No.
        const QStringList lstLeft = answering(QMessageBox::No, [&] { activate(windows.pFront); });
        EXPECT_EQ(lstLeft.join(QLatin1Char('|')).toStdString(),
                  (row.bBehindResult && row.bAsksWhenLeft ? strBehindQuestion : QString()).toStdString());
        ASSERT_NO_FATAL_FAILURE(row.produce(windows.pFront));
        ASSERT_TRUE(offersSave(strPalette, row.pszSave)) << "the sequence in front has no unsaved result";
        ASSERT_TRUE(shown());
        const QStringList lstRows = row.pszList ? resultRows(strPalette, row.pszList) : QStringList();
        leaveUnmodified({pBehindSequence, pFrontSequence});
        const QMap<QString, QByteArray> behindBefore = folderDigests(windows.strBehindFolder);
        const QMap<QString, QByteArray> frontBefore = folderDigests(windows.strFrontFolder);

        // The close of the window behind, every question answered Yes: a question about the
        // result in front would save it into the front's folder.
        const bool bOwnQuestion = row.bBehindResult && !row.bAsksWhenLeft;
        const QStringList lstAsked = closeAnswering(windows.pBehind, QMessageBox::Yes);
        EXPECT_EQ(lstAsked.join(QLatin1Char('|')).toStdString(),
                  (bOwnQuestion ? strBehindQuestion : QString()).toStdString());
        EXPECT_TRUE(windows.pBehind.isNull());
        const QMap<QString, QByteArray> frontAfter = folderDigests(windows.strFrontFolder);
        EXPECT_TRUE(frontAfter == frontBefore) << changedFiles(frontBefore, frontAfter);
        const QMap<QString, QByteArray> behindAfter = folderDigests(windows.strBehindFolder);
        if (bOwnQuestion) {
            // Its own result, saved into its own folder.
            EXPECT_FALSE(behindBefore.contains(QLatin1String(row.pszIndex)));
            EXPECT_TRUE(behindAfter.contains(QLatin1String(row.pszIndex))) << changedFiles(behindBefore, behindAfter);
        } else {
            EXPECT_TRUE(behindAfter == behindBefore) << changedFiles(behindBefore, behindAfter);
        }
        // The result in front is still shown, with the same rows, and still unsaved.
        EXPECT_TRUE(offersSave(strPalette, row.pszSave)) << "the result in front is no longer unsaved";
        EXPECT_TRUE(shown()) << "the result in front is no longer shown";
        if (row.pszList) {
            EXPECT_EQ(resultRows(strPalette, row.pszList).join(QLatin1Char('\n')).toStdString(),
                      lstRows.join(QLatin1Char('\n')).toStdString());
        }

        // The window in front closes: its own result is asked about, No keeps its folder.
        ASSERT_FALSE(windows.pFront.isNull());
        activate(windows.pFront);
        const QStringList lstFrontAsked = closeAnswering(windows.pFront, QMessageBox::No);
        EXPECT_EQ(lstFrontAsked.join(QLatin1Char('|')).toStdString(), strFrontQuestion.toStdString());
        EXPECT_TRUE(windows.pFront.isNull());
        const QMap<QString, QByteArray> frontAtTheEnd = folderDigests(windows.strFrontFolder);
        EXPECT_TRUE(frontAtTheEnd == frontBefore) << changedFiles(frontBefore, frontAtTheEnd);
        if (!windows.pFront.isNull() || !windows.pBehind.isNull())
            answering(QMessageBox::No, [] { chooseWindowItem("Close All"); });
    }
}

// Two planar spectral sequences with different ROIs analysed: "ROI 1" of the sequence behind,
// then "ROI 2" of the sequence in front, which either keeps that result unsaved or shows a
// result loaded back from its folder, one of "ROI 1" saved before its "ROI 2" run. The window
// behind gets the close a window manager sends: the question names the closing sequence and
// concerns its own result, whatever ROIs the palette's last run had; Yes writes that result, its
// own ROI only, into its own folder, No drops it. Either way the front's folder is unchanged, and
// the palette still shows the front's result as before: the same rows, the same title (the
// loaded result's name) and the same name in the box.
TEST_F(CloseWithAnalysisPaletteWork, WindowClosedBehindAfterAnotherROIWasAnalysedInFront_AsksAboutAndSavesItsOwnResult)
{
    const QString strPalette = QStringLiteral("Planar Spectral Imaging");
    QWidget* pPalette = paletteNamed(strPalette);
    ASSERT_NE(pPalette, nullptr);
    auto* pTitle = pPalette->findChild<QLabel*>(QStringLiteral("m_pSpectralResultsLbl"));
    auto* pNames = pPalette->findChild<QComboBox*>(QStringLiteral("m_pSPIResultsCB"));
    ASSERT_TRUE(pTitle && pNames);
    const auto question = [](CHXSSequenceDataset* p) {
        return QStringLiteral("Save  Spectral results  for sequence [%1]?").arg(p->getSequenceID());
    };
    // The result files of the sequence folder \a strFolder, each as its sequence identifier and
    // its ROIs, read back as the palette's Load reads them.
    const auto savedResults = [](const QString& strFolder) {
        QStringList lstSaved;
        const QDir oResults(strFolder + QStringLiteral("/XML/SpImResults"));
        for (const QString& strFile : oResults.entryList(QDir::Files, QDir::Name)) {
            CPLSpectralWrapper oSaved;
            if (!oSaved.loadXMLFile(oResults.filePath(strFile))) {
                lstSaved << strFile + QStringLiteral(" unreadable");
                continue;
            }
            QString strSequence, strImage, strTissue, strSource, strIndex;
            int nClicks = 0;
            oSaved.getSpectralAttributes(&strSequence, &nClicks, &strImage, &strTissue, &strSource, 0, &strIndex);
            QStringList lstROIs;
            for (const _tagSROISpectralResults& oResult : oSaved.getROISpectralResults())
                lstROIs << oResult.m_strROI;
            lstSaved << strSequence + QStringLiteral(": ") + lstROIs.join(QStringLiteral(", "));
        }
        return lstSaved;
    };
    const struct {
        const char* pszName;
        /// The front's result is one loaded back from its folder.
        bool bLoadedInFront;
        QMessageBox::StandardButton eAnswer;
    } rows[] = {
        {"a loaded result in front, Yes", true, QMessageBox::Yes},
        {"a loaded result in front, No", true, QMessageBox::No},
        {"an unsaved result in front, Yes", false, QMessageBox::Yes},
    };
    int nRow = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszName);
        QTemporaryDir dir;
        // Click numbers of their own in every row.
        BehindAndFront windows = openBehindAndFront(dir.path(), planar(QStringLiteral("PlanarROI%1_").arg(nRow), 6 + 2 * nRow));
        ++nRow;
        ASSERT_TRUE(windows.bOpened);
        CHXSSequenceDataset* pBehindSequence = windows.pBehind->getSequenceDataset();
        CHXSSequenceDataset* pFrontSequence = windows.pFront->getSequenceDataset();

        // "ROI 1" of the sequence behind, unsaved.
        activate(windows.pBehind);
        ASSERT_NO_FATAL_FAILURE(analyseSpotROI(windows.pBehind, QStringLiteral("ROI 1")));
        ASSERT_TRUE(offersSave(strPalette, "m_pSaveResultsBtn"));
        const QStringList lstBehindRows = resultRows(strPalette, "m_pSpectralResultsLV");
        ASSERT_EQ(lstBehindRows.size(), 1);
        ASSERT_TRUE(lstBehindRows.first().startsWith(QLatin1String("ROI 1\t"))) << lstBehindRows.first().toStdString();
        EXPECT_EQ(answering(QMessageBox::No, [&] { activate(windows.pFront); }).join(QLatin1Char('|')).toStdString(), "");

        // "ROI 2" of the sequence in front, the palette's last run.
        QString strLoaded;
        if (row.bLoadedInFront) {
            ASSERT_NO_FATAL_FAILURE(analyseSpotROI(windows.pFront, QStringLiteral("ROI 1")));
            strLoaded = pNames->currentText();
            click(strPalette, "onClickSaveResults");
            ASSERT_FALSE(offersSave(strPalette, "m_pSaveResultsBtn")) << "the front's ROI 1 was not saved";
            ASSERT_EQ(savedResults(windows.strFrontFolder).join(QLatin1Char('|')),
                      pFrontSequence->getSequenceID() + QStringLiteral(": ROI 1"));
        }
        ASSERT_NO_FATAL_FAILURE(analyseSpotROI(windows.pFront, QStringLiteral("ROI 2")));
        ASSERT_TRUE(offersSave(strPalette, "m_pSaveResultsBtn"));
        if (row.bLoadedInFront) {
            // The saved ROI 1 loaded back, its ROI 2 left unsaved.
            pNames->setCurrentIndex(pNames->findText(strLoaded));
            ASSERT_EQ(pNames->currentText(), strLoaded);
            EXPECT_EQ(answering(QMessageBox::No, [&] { click(strPalette, "onClickLoadResults"); })
                          .join(QLatin1Char('|'))
                          .toStdString(),
                      "Save spectral imaging results?");
            ASSERT_EQ(pTitle->text(), QStringLiteral("Spectral Results: %1 (Loaded)").arg(strLoaded));
            ASSERT_FALSE(offersSave(strPalette, "m_pSaveResultsBtn"));
        }
        const QStringList lstFrontRows = resultRows(strPalette, "m_pSpectralResultsLV");
        ASSERT_EQ(lstFrontRows.size(), 1);
        ASSERT_TRUE(lstFrontRows.first().startsWith(row.bLoadedInFront ? QLatin1String("ROI 1\t") : QLatin1String("ROI 2\t")))
            << lstFrontRows.first().toStdString();
        const QString strFrontTitle = pTitle->text();
        const QString strFrontName = pNames->currentText();
        const bool bFrontUnsaved = offersSave(strPalette, "m_pSaveResultsBtn");
        ASSERT_EQ(bFrontUnsaved, !row.bLoadedInFront);
        leaveUnmodified({pBehindSequence, pFrontSequence});
        const QString strBehindID = pBehindSequence->getSequenceID();
        const QString strBehindQuestion = question(pBehindSequence);
        const QString strFrontQuestion = question(pFrontSequence);
        const QMap<QString, QByteArray> behindBefore = folderDigests(windows.strBehindFolder);
        const QMap<QString, QByteArray> frontBefore = folderDigests(windows.strFrontFolder);

        // The close of the window behind.
        const QStringList lstAsked = closeAnswering(windows.pBehind, row.eAnswer);
        EXPECT_EQ(lstAsked.join(QLatin1Char('|')).toStdString(), strBehindQuestion.toStdString());
        EXPECT_TRUE(windows.pBehind.isNull());
        const QMap<QString, QByteArray> behindAfter = folderDigests(windows.strBehindFolder);
        if (row.eAnswer == QMessageBox::Yes) {
            // Its own result: one file of its ROI 1, listed in its own index.
            EXPECT_TRUE(behindAfter.contains(QStringLiteral("XML/SpIm.txt"))) << changedFiles(behindBefore, behindAfter);
            EXPECT_EQ(savedResults(windows.strBehindFolder).join(QLatin1Char('|')).toStdString(),
                      (strBehindID + QStringLiteral(": ROI 1")).toStdString());
        } else {
            EXPECT_TRUE(behindAfter == behindBefore) << changedFiles(behindBefore, behindAfter);
        }
        const QMap<QString, QByteArray> frontAfter = folderDigests(windows.strFrontFolder);
        EXPECT_TRUE(frontAfter == frontBefore) << changedFiles(frontBefore, frontAfter);
        // The front's result as it was shown.
        EXPECT_EQ(resultRows(strPalette, "m_pSpectralResultsLV").join(QLatin1Char('\n')).toStdString(),
                  lstFrontRows.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(pTitle->text().toStdString(), strFrontTitle.toStdString());
        EXPECT_EQ(pNames->currentText().toStdString(), strFrontName.toStdString());
        EXPECT_EQ(offersSave(strPalette, "m_pSaveResultsBtn"), bFrontUnsaved);

        // The window in front closes: only an unsaved result is asked about; No keeps its folder.
        ASSERT_FALSE(windows.pFront.isNull());
        activate(windows.pFront);
        const QStringList lstFrontAsked = closeAnswering(windows.pFront, QMessageBox::No);
        EXPECT_EQ(lstFrontAsked.join(QLatin1Char('|')).toStdString(),
                  (bFrontUnsaved ? strFrontQuestion : QString()).toStdString());
        EXPECT_TRUE(windows.pFront.isNull());
        const QMap<QString, QByteArray> frontAtTheEnd = folderDigests(windows.strFrontFolder);
        EXPECT_TRUE(frontAtTheEnd == frontBefore) << changedFiles(frontBefore, frontAtTheEnd);
        if (!windows.pFront.isNull() || !windows.pBehind.isNull())
            answering(QMessageBox::No, [] { chooseWindowItem("Close All"); });
    }
}
