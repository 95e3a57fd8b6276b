// File > Open's dispatch and the loading of one acquisition, on generated acquisition folders:
// which file opens what, the statuses of what cannot be opened, the reload question, the units of
// fluorescent data and the saturation message, and single images made into a new set or added
// to the active one.

#include "browse/HXSBrowseDlg.h"
#include "mainmenu/HXSMainMenu.h"
#include "workspace/HXSWorkSpace.h"

#include "application/HXSApplication.h"
#include "application/HXSProgram.h"

#include "AppTestSupport.h"
#include "HXAcquisitionGenerator.h"
#include "../hxcore/DatasetFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDatasetRecords.h"
#include "hxcore/dataset/HXSDicomImporter.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/dataset/HXSOverlayImage.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROILabel.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hximage/CILImage.h"
#include "hxtest/HxTest.h"
#include "hxtest/ModalBoxCloser.h"
#include "hxformats/records/PLBrowseInfo.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/browse/CHXSBrowseListItemModel.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>

#include <cstring>
#include <functional>

namespace {

class OpenLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ensureProgramWindows();
        apptest::closeAllDataWindows();
    }
    void TearDown() override { apptest::closeAllDataWindows(); }

    QString acquisition(const QString& strClick, bool bFluorescent = false, bool bTrans = false, bool bSaturated = false)
    {
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = strClick;
        spec.nSize = 32;
        spec.bFluorescent = bFluorescent;
        spec.bTransFluorescent = bTrans;
        spec.bSaturated = bSaturated;
        return hxacqgen::writeAcquisition(m_oDir.path(), spec);
    }

    /// The acquisition \a strClick (trans-fluorescent with \a bTrans) opened, exported as DICOM
    /// into the folder \a strFolder (made when missing) and closed again: the path of its ".dcm"
    /// file; empty when a step failed.
    QString exportedDicom(const QString& strClick, const QString& strFolder, bool bTrans = false)
    {
        if (menu()->loadFile(acquisition(strClick, bTrans, bTrans) + QStringLiteral("/ClickInfo.txt"), false, nullptr)
            != HXS_NO_PROBLEM)
            return QString();
        CHXSDataset* dataset = CHXSDataset::getDataset(strClick);
        QDir().mkpath(strFolder);
        const bool bExported = dataset && dataset->exportDICOM(strFolder + QLatin1Char('/')) == HXS_NO_PROBLEM;
        apptest::closeAllDataWindows();
        const QString strFile = strFolder + QLatin1Char('/') + strClick + QStringLiteral(".dcm");
        return bExported && QFile::exists(strFile) ? strFile : QString();
    }

    static CHXSMainMenu* menu() { return getApp()->getMainMenu(); }
    static CHXSWorkSpace* workspace() { return getApp()->getWorkSpace(); }
    static CHXSImageWindow* windowOf(const QString& strClick)
    {
        return CHXSImageWindow::getImageWindow(CHXSDataset::getDataset(strClick));
    }

    QTemporaryDir m_oDir;
};

/// A DICOM file of another program: DICOM, but without this program's records.
void writeForeignDicom(const QString& strPath)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    DcmFileFormat file;
    file.getDataset()->putAndInsertString(DCM_PatientName, "Other^Program");
    file.getDataset()->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    ASSERT_TRUE(file.saveFile(QFile::encodeName(strPath).constData(), EXS_LittleEndianExplicit).good());
}

} // namespace

TEST_F(OpenLoad, LoadFile_PathsInAnAcquisitionFolder_OpenTheAcquisition)
{
    const QString folder = acquisition(QStringLiteral("OPEN00000000000001"));
    hxtest::writeFile(folder + QStringLiteral("/ClickInfo2.txt"), "not a record");
    const QStringList paths = {folder + QStringLiteral("/photograph.tif"), folder + QStringLiteral("/ClickInfo2.txt"),
                               folder, folder + QLatin1Char('/'), folder + QStringLiteral("/ClickInfo.txt")};
    for (const QString& path : paths) {
        EXPECT_EQ(menu()->loadFile(path, true, nullptr), HXS_NO_PROBLEM) << path.toStdString();
        CHXSImageWindow* window = windowOf(QStringLiteral("OPEN00000000000001"));
        ASSERT_NE(window, nullptr) << path.toStdString();
        EXPECT_TRUE(window->isVisible()) << path.toStdString();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("OPEN00000000000001"));
        apptest::closeAllDataWindows();
        EXPECT_EQ(windowOf(QStringLiteral("OPEN00000000000001")), nullptr);
    }
    // The record's name in capitals is still the acquisition record.
    QFile::rename(folder + QStringLiteral("/ClickInfo.txt"), folder + QStringLiteral("/CLICKINFO.TXT"));
    EXPECT_TRUE(CHXSMainMenu::isClickInfo(folder + QStringLiteral("/CLICKINFO.TXT")));
    EXPECT_FALSE(CHXSMainMenu::isClickInfo(folder + QStringLiteral("/ClickInfo2.txt")));
}

// Data copied from a disk that ignores letter case may spell the records in other letters: a
// file opened beside such a record still opens its acquisition or sequence, not a new set.
TEST_F(OpenLoad, LoadFile_FileBesideARecordInOtherLetters_OpensTheAcquisitionOrTheSequence)
{
    // A plain picture would ask for its "Image Properties": that dialog is answered with Cancel.
    QStringList lstDialogs;
    QTimer oGuard;
    oGuard.setInterval(10);
    QObject::connect(&oGuard, &QTimer::timeout, [&lstDialogs]() {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (pDialog && pDialog->windowTitle() == QLatin1String("Image Properties")) {
            lstDialogs << pDialog->windowTitle();
            pDialog->reject();
        }
    });
    oGuard.start();

    const QString strClick = QStringLiteral("OPENCASE0000000001");
    const QString folder = acquisition(strClick);
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("/ClickInfo.txt"), folder + QStringLiteral("/CLICKINFO.TXT")));
    EXPECT_EQ(menu()->loadFile(folder + QStringLiteral("/photograph.tif"), true, nullptr), HXS_NO_PROBLEM);
    CHXSImageWindow* window = windowOf(strClick);
    ASSERT_NE(window, nullptr) << "asked: " << lstDialogs.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(window->isVisible());
    apptest::closeAllDataWindows();

    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("OPENCASE0000000002");
    spec.nSize = 16;
    const QString sequence = hxacqgen::writeSequence(m_oDir.path(), QStringLiteral("OPENCASE_SEQ"), {spec});
    ASSERT_FALSE(sequence.isEmpty());
    ASSERT_TRUE(QFile::rename(sequence + QStringLiteral("/SequenceInfo.txt"), sequence + QStringLiteral("/sequenceinfo.txt")));
    hxtest::writeFile(sequence + QStringLiteral("/notes.txt"), "notes");
    EXPECT_EQ(menu()->loadFile(sequence + QStringLiteral("/notes.txt"), true, nullptr), HXS_NO_PROBLEM);
    CHXSSequenceWindow* pSequenceWindow = nullptr;
    for (CHXSSequenceDataset* pSequence : CHXSSequenceDataset::loadedSequences())
        if (pSequence && pSequence->getSequenceName() == QStringLiteral("OPENCASE_SEQ"))
            pSequenceWindow = CHXSSequenceWindow::getSequenceWindow(pSequence);
    ASSERT_NE(pSequenceWindow, nullptr) << "asked: " << lstDialogs.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(pSequenceWindow->isVisible());
    EXPECT_TRUE(lstDialogs.isEmpty()) << lstDialogs.join(QStringLiteral(", ")).toStdString();
}

// A freshly shown acquisition's 3D tool states start from their defaults: every 3D tool group
// enabled, surfaces, sources and organs drawn solid and smooth lit, and the view's first camera
// tool.
TEST_F(OpenLoad, LoadFile_Acquisition_3DToolStatesStartFromTheirDefaults)
{
    const QString strClick = QStringLiteral("OPEN3DTOOLS0000001");
    ASSERT_EQ(menu()->loadFile(acquisition(strClick) + QStringLiteral("/ClickInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    CHXSImageWindow* window = windowOf(strClick);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->getToolInfo(), nullptr);
    const S3DControls* p = window->getToolInfo()->get3DControls();
    EXPECT_EQ(p->m_nCameraTool, 0);
    EXPECT_TRUE(p->m_bPlanesEnabled && p->m_bCursorsEnabled && p->m_bBoundingBoxEnabled && p->m_bGridEnabled);
    EXPECT_TRUE(p->m_bCopySourceEnabled && p->m_bSourceAvailable && p->m_bOrgansLoaded && p->m_bOrganFitEnabled);
    EXPECT_EQ(QVector<bool>({p->m_bMeshDrawVertices, p->m_bMeshDrawWireFrame, p->m_bMeshDrawSolid, p->m_bMeshDrawSolidWireFrame}),
              QVector<bool>({false, false, true, false}));
    EXPECT_EQ(QVector<bool>({p->m_bMeshShadeBox, p->m_bMeshShadeSmoothSolid, p->m_bMeshShadeLIT, p->m_bMeshShadeSmoothLIT}),
              QVector<bool>({false, false, false, true}));
    EXPECT_EQ(QVector<bool>({p->m_bOrganDrawVertices, p->m_bOrganDrawWireFrame, p->m_bOrganDrawSolid,
                             p->m_bOrganDrawSolidWireFrame}),
              QVector<bool>({false, false, true, false}));
    EXPECT_EQ(QVector<bool>({p->m_bOrganShadeBox, p->m_bOrganShadeSmoothSolid, p->m_bOrganShadeLIT, p->m_bOrganShadeSmoothLIT}),
              QVector<bool>({false, false, false, true}));
    ASSERT_TRUE(p->m_oSourceControls.contains(p->m_strCurrentSource));
    const S3DSourceControls& source = p->m_oSourceControls[p->m_strCurrentSource];
    EXPECT_EQ(source.nDrawMode, 2);
    EXPECT_EQ(source.nShadeMode, 3);
    EXPECT_EQ(QVector<bool>({source.bDrawVertices, source.bDrawWireFrame, source.bDrawSolid, source.bDrawSolidWireFrame}),
              QVector<bool>({false, false, true, false}));
    EXPECT_EQ(QVector<bool>({source.bShadeBox, source.bShadeSmoothSolid, source.bShadeLIT, source.bShadeSmoothLIT}),
              QVector<bool>({false, false, false, true}));
}

TEST_F(OpenLoad, LoadFile_OtherFiles_StatusesAndQuestions)
{
    // A text file outside any acquisition: nothing loadable.
    hxtest::writeFile(m_oDir.path() + QStringLiteral("/loose/notes.txt"), "text");
    EXPECT_EQ(menu()->loadFile(m_oDir.path() + QStringLiteral("/loose/notes.txt"), true, nullptr), HXS_INVALID_FILE_TYPE);

    // A DICOM file of another program: the error box, then 0.
    writeForeignDicom(m_oDir.path() + QStringLiteral("/foreign/image.dcm"));
    QString text;
    apptest::answerNextMessageBox(QMessageBox::Ok, &text);
    EXPECT_EQ(menu()->loadFile(m_oDir.path() + QStringLiteral("/foreign/image.dcm"), true, nullptr), HXS_NO_PROBLEM);
    EXPECT_EQ(text, QStringLiteral("Unable to open DICOM file. File does not contain Helvix compatible data."));

    // A plain TIFF: the "Image Properties" dialog; Cancel loads nothing.
    const QString folder = acquisition(QStringLiteral("TIFF00000000000001"));
    QDir().mkpath(m_oDir.path() + QStringLiteral("/plain"));
    QFile::copy(folder + QStringLiteral("/photograph.tif"), m_oDir.path() + QStringLiteral("/plain/picture.tif"));
    QString title;
    apptest::whenModalShown([&title](QWidget* w) {
        title = w->windowTitle();
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
    });
    const int nBefore = CHXSDataset::getDatasetCount();
    EXPECT_EQ(menu()->loadFile(m_oDir.path() + QStringLiteral("/plain/picture.tif"), true, nullptr), HXS_NO_PROBLEM);
    EXPECT_EQ(title, QStringLiteral("Image Properties"));
    EXPECT_EQ(CHXSDataset::getDatasetCount(), nBefore);
    EXPECT_EQ(menu()->loadFile(m_oDir.path() + QStringLiteral("/plain/picture.tif"), false, nullptr),
              HXS_NO_DATASETS_IN_PATH);

    // After any load "Save" is disabled and loads are allowed again.
    EXPECT_FALSE(CHXUtilityFns::getAction(QStringLiteral("Save"))->isEnabled());
    EXPECT_TRUE(menu()->isLoadAllowed());
    EXPECT_TRUE(CHXUtilityFns::canClose());
}

TEST_F(OpenLoad, LoadFile_FolderWithItsDicomFile_OpensTheDicomFile)
{
    const QString dicom = exportedDicom(QStringLiteral("DCMX0000000000001"), m_oDir.path() + QStringLiteral("/export"));
    ASSERT_FALSE(dicom.isEmpty());
    // The folder X holds X.dcm and no record.
    const QString x = m_oDir.path() + QStringLiteral("/only/DCMX0000000000001");
    QDir().mkpath(x);
    ASSERT_TRUE(QFile::copy(dicom, x + QStringLiteral("/DCMX0000000000001.dcm")));
    EXPECT_EQ(menu()->loadFile(x, true, nullptr), HXS_NO_PROBLEM);
    CHXSDataset* loaded = CHXSDataset::getDataset(QStringLiteral("DCMX0000000000001"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getDatasetType(), HXS_DATASET_DICOM);
}

TEST_F(OpenLoad, LoadClickInfo_SameAcquisitionTwice_NoKeepsYesReopensMaximized)
{
    const QString record = acquisition(QStringLiteral("RELOAD000000000001")) + QStringLiteral("/ClickInfo.txt");
    ASSERT_EQ(menu()->loadFile(record, true, nullptr), HXS_NO_PROBLEM);
    CHXSImageWindow* first = windowOf(QStringLiteral("RELOAD000000000001"));
    ASSERT_NE(first, nullptr);
    first->showMaximized();

    QString question;
    apptest::answerNextMessageBox(QMessageBox::No, &question);
    EXPECT_EQ(menu()->loadFile(record, true, nullptr), HXS_NO_PROBLEM);
    EXPECT_EQ(question, QStringLiteral("The dataset, RELOAD000000000001 is already loaded. Do you want to reload its contents?"));
    EXPECT_EQ(windowOf(QStringLiteral("RELOAD000000000001")), first) << "No keeps the open window";

    apptest::answerNextMessageBox(QMessageBox::Yes);
    EXPECT_EQ(menu()->loadFile(record, true, nullptr), HXS_NO_PROBLEM);
    QApplication::processEvents();
    CHXSImageWindow* second = windowOf(QStringLiteral("RELOAD000000000001"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(apptest::waitFor([second]() { return second->isMaximized(); }, 3000))
        << "the new window is maximized as the old one was";
    EXPECT_EQ(workspace()->count(false), 1);
}

// A kinetic file whose analysed record holds kinetic ROIs: opening it gives the dataset its
// per-frame ROIs, and the ROI on display is the one of the frame shown.
TEST_F(OpenLoad, LoadClickInfo_KineticFileWithSavedKineticRois_RoisComeBack)
{
    const QString path = hxtest::writeKineticFile(m_oDir.filePath(QStringLiteral("KROI.dcm")),
                                                  QStringLiteral("KROI00000000000001"), 12, 10, 4);
    {
        // The records as an export writes them into a kinetic file.
        CHXSDataset saved;
        ASSERT_EQ(saved.loadDataset(path, nullptr, false, false), HXS_NO_PROBLEM);
        ASSERT_TRUE(saved.IsKineticData());
        CPLClickInfo records;
        auto* pSection = new CPLSection(QStringLiteral("Kinetic ROIs"), QString());
        pSection->addKeyValue(QStringLiteral("ROI 1 Frame0"),
                              QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=4;Yc=5;Width=4;Height=4;"));
        pSection->addKeyValue(QStringLiteral("ROI 1 Frame2"),
                              QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=8;Yc=5;Width=4;Height=4;"));
        records.addSection(pSection);
        CDicomImporter file(path);
        ASSERT_EQ(file.updateAnalyzeClickInfo(saved.getClickInfo(), &records), HXS_NO_PROBLEM);
    }

    ASSERT_EQ(menu()->loadFile(path, true, nullptr), HXS_NO_PROBLEM);
    CHXSDataset* loaded = CHXSDataset::getDataset(QStringLiteral("KROI00000000000001"));
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->IsKineticData());
    const QMap<QString, QMap<int, CROIBase*>> table = loaded->roiManager()->getKineticROIObjectList();
    ASSERT_TRUE(table.contains(QStringLiteral("ROI 1")));
    EXPECT_TRUE(table.value(QStringLiteral("ROI 1")).contains(0));
    EXPECT_TRUE(table.value(QStringLiteral("ROI 1")).contains(2));
    EXPECT_EQ(loaded->roiManager()->roiCount(), 1);
}

// Opening a kinetic file restores its kinetic ROIs; a file without any leaves the ROIs unchanged:
// nothing to save, the save button untouched and the dataset unmodified.
TEST_F(OpenLoad, LoadClickInfo_KineticFile_RoisChangedOnlyWhenKineticRoisCameBack)
{
    struct Case {
        const char* name;
        QStringList keys; // records written into the analysed "Kinetic ROIs" section
        int nListROIs;
        bool bChanged;
    };
    const QString circle = QStringLiteral("ROI Type=Measurement;Shape=Circle;Xc=4;Yc=5;Width=4;Height=4;");
    const Case cases[] = {
        {"no kinetic section", {}, 0, false},
        {"plain ROI records only", {QStringLiteral("ROI 1")}, 0, false},
        {"frame records", {QStringLiteral("ROI 1 Frame0"), QStringLiteral("ROI 1 Frame2")}, 1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString strClick = QStringLiteral("KRST0000000000000%1").arg(++n);
        const QString path = hxtest::writeKineticFile(m_oDir.filePath(strClick + QStringLiteral(".dcm")), strClick, 12, 10, 4);
        if (!c.keys.isEmpty()) {
            CHXSDataset saved;
            ASSERT_EQ(saved.loadDataset(path, nullptr, false, false), HXS_NO_PROBLEM);
            CPLClickInfo records;
            auto* pSection = new CPLSection(QStringLiteral("Kinetic ROIs"), QString());
            for (const QString& key : c.keys)
                pSection->addKeyValue(key, circle);
            records.addSection(pSection);
            CDicomImporter file(path);
            ASSERT_EQ(file.updateAnalyzeClickInfo(saved.getClickInfo(), &records), HXS_NO_PROBLEM);
        }

        ASSERT_EQ(menu()->loadFile(path, true, nullptr), HXS_NO_PROBLEM);
        CHXSDataset* loaded = CHXSDataset::getDataset(strClick);
        ASSERT_NE(loaded, nullptr);
        ASSERT_TRUE(loaded->IsKineticData());
        EXPECT_EQ(loaded->roiManager()->getKineticROIObjectList().size(), c.nListROIs);
        EXPECT_EQ(loaded->roiManager()->areROIsChanged(), c.bChanged);
        EXPECT_FALSE(loaded->isModified());
        apptest::closeAllDataWindows();
    }
}

TEST_F(OpenLoad, LoadClickInfo_FluorescentAndSaturated_UnitsAndMessageEachTime)
{
    // Fluorescent data open in their efficiency unit when the window offers it ("NTF Efficiency"
    // for trans-fluorescent data, else "Radiant Efficiency"); the dataset's unit is always the one
    // the window's Units box shows.
    const struct {
        const char* click;
        bool fluorescent;
        bool trans;
    } cases[] = {
        {"FLUOR0000000000001", true, false},
        {"TRANS0000000000001", true, true},
        {"LUMIN0000000000001", false, false},
    };
    for (const auto& c : cases) {
        const QString record = acquisition(QString::fromLatin1(c.click), c.fluorescent, c.trans) + QStringLiteral("/ClickInfo.txt");
        ASSERT_EQ(menu()->loadFile(record, true, nullptr), HXS_NO_PROBLEM) << c.click;
        CHXSDataset* dataset = CHXSDataset::getDataset(QString::fromLatin1(c.click));
        ASSERT_NE(dataset, nullptr) << c.click;
        CHXSImageWindow* window = windowOf(QString::fromLatin1(c.click));
        ASSERT_NE(window, nullptr) << c.click;
        int nExpected = window->mapTextToUnitType(window->getUnitsType());
        if (c.fluorescent && c.trans && window->checkUnitsTypes(QStringLiteral("NTF Efficiency")))
            nExpected = HXS_UNIT_EFFICIENCY;
        else if (c.fluorescent && window->checkUnitsTypes(QStringLiteral("Radiant Efficiency")))
            nExpected = HXS_UNIT_RADIANT_EFFICIENCY;
        else if (!c.fluorescent)
            nExpected = HXS_UNIT_COUNTS;
        EXPECT_EQ(int(dataset->getUnit()), nExpected) << c.click;
        EXPECT_EQ(window->mapTextToUnitType(window->getUnitsType()), int(dataset->getUnit())) << c.click;
    }
    const QString saturated = acquisition(QStringLiteral("SATUR0000000000001"), false, false, true) + QStringLiteral("/ClickInfo.txt");
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString title;
        apptest::whenModalShown([&title](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box)
                return;
            title = box->windowTitle();
            if (box->text().contains(QLatin1String("already loaded"))) {
                // The reload question comes first on the second open.
                box->button(QMessageBox::Yes)->click();
                apptest::whenModalShown([&title](QWidget* next) {
                    title = next->windowTitle();
                    if (auto* saturation = qobject_cast<QMessageBox*>(next))
                        saturation->buttons().first()->click();
                });
                return;
            }
            box->buttons().first()->click();
        });
        EXPECT_EQ(menu()->loadFile(saturated, true, nullptr), HXS_NO_PROBLEM);
        EXPECT_EQ(title, QStringLiteral("Saturated Image")) << "open " << attempt + 1;
    }
}

// A block of pixels at the camera's saturation level, opened as a user opens it: File > Open's
// dispatch, the "Saturated Image" box, and Display > Saturation Map in the image window. The
// warning and the map read the level one way and count the same pixels: those of the luminescent
// image at or above the level once the cosmic-ray removal has taken the pixels whose 3 x 3 median
// lies far below them (a corner of the block whose neighbours are the dark background; a corner
// beside a bright pixel keeps its value). The image saturates with more than 0.002 % of its
// pixels: more than 1 of 256 x 256, more than 12 of 806 x 806.
TEST_F(OpenLoad, SaturatedBlock_TheWarningCountsThePixelsTheMapShows)
{
    struct Case {
        const char* name;
        int nSize;
        QString level;   // "CCD Saturation Level" of the camera record; null: none
        double value;    // the block's pixels
        int nBlock;      // its width and height
        int nBright;     // corners with a bright neighbour, from the top left clockwise
        int nShown;      // pixels of the map, 0 for no warning and no map
        double inForce;  // the level the program reads
    };
    const QString none;
    const Case cases[] = {
        {"no level recorded: 65525, the four corners go", 256, none, 65525, 4, 0, 12, 65525},
        {"two corners beside a bright pixel stay", 256, none, 65525, 4, 2, 14, 65525},
        {"all four corners stay", 256, none, 65525, 4, 4, 16, 65525},
        {"a recorded level", 256, QStringLiteral("60000"), 60000, 4, 0, 12, 60000},
        {"a block one below the recorded level", 256, QStringLiteral("60000"), 59999, 4, 4, 0, 60000},
        {"a 2 x 2 block goes whole: its pixels are no count", 256, none, 65535, 2, 0, 0, 65525},
        {"an unreadable level is the one for a missing level, not 0", 256, QStringLiteral("n/a"), 60000, 4, 4, 0, 65525},
        {"a level beyond the float range: the same", 256, QStringLiteral("1e39"), 65530, 4, 0, 12, 65525},
        {"12 pixels left of 16 do not exceed 12 of 806 x 806", 806, none, 65525, 4, 0, 0, 65525},
        {"14 left do", 806, none, 65525, 4, 2, 14, 65525},
    };
    int nCase = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hxacqgen::AcquisitionSpec spec;
        spec.strClickNumber = QStringLiteral("SATBLOCK%1").arg(nCase++, 10, 10, QLatin1Char('0'));
        spec.nSize = c.nSize;
        if (!c.level.isNull())
            spec.lstExtraCameraKeys << qMakePair(QStringLiteral("CCD Saturation Level"), c.level);
        // Counts above the generator's read bias: a dark background, the block, and a bright pixel
        // (below every level) diagonally beside each corner that keeps its value.
        const auto counts = [](double value) { return value - hxacqgen::kReadBias; };
        spec.vecLuminescentCounts.assign(std::size_t(c.nSize) * std::size_t(c.nSize), 0.0);
        const int x0 = c.nSize / 2, y0 = c.nSize / 3, x1 = x0 + c.nBlock - 1, y1 = y0 + c.nBlock - 1;
        const auto put = [&](int x, int y, double value) {
            spec.vecLuminescentCounts[std::size_t(y) * std::size_t(c.nSize) + std::size_t(x)] = counts(value);
        };
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                put(x, y, c.value);
        const QPoint corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const QPoint outward[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < c.nBright; ++k)
            put(corners[k].x() + outward[k].x(), corners[k].y() + outward[k].y(), 55000);
        const QString folder = hxacqgen::writeAcquisition(m_oDir.path(), spec);
        ASSERT_FALSE(folder.isEmpty());

        QStringList boxes;
        {
            hxtest::ModalBoxCloser closer(QMessageBox::Ok, true);
            ASSERT_EQ(menu()->loadFile(folder + QStringLiteral("/ClickInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
            boxes = closer.texts();
        }
        const bool bWarned = boxes.size() == 1 && boxes.first().contains(QLatin1String("saturated Pixels"));
        EXPECT_EQ(bWarned, c.nShown > 0) << boxes.join(QLatin1String(" | ")).toStdString();
        if (c.nShown == 0) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1String(" | ")).toStdString();
        }
        CHXSImageWindow* window = windowOf(spec.strClickNumber);
        ASSERT_NE(window, nullptr);
        CHXSDataset* dataset = window->getDataset();
        EXPECT_EQ(dataset->isLuminescentImageSaturated(), c.nShown > 0);
        QComboBox* display = window->getDisplayBox();
        ASSERT_NE(display, nullptr);
        const int nMapItem = display->findText(QStringLiteral("Saturation Map"));
        if (c.nShown == 0) {
            EXPECT_LT(nMapItem, 0) << "a map offered for an image that is not saturated";
            EXPECT_EQ(dataset->getCoreImage(HXS_IMAGE_SATURATION_DATA), nullptr);
            apptest::closeAllDataWindows();
            continue;
        }
        // Display > Saturation Map, as the box tells the user.
        ASSERT_GE(nMapItem, 0);
        display->setCurrentIndex(nMapItem);
        emit display->activated(nMapItem);
        QApplication::processEvents();
        EXPECT_EQ(dataset->getActiveImage(), HXS_IMAGE_SATURATION_MAP);
        CHXSImageDetails* mapRecord = dataset->getImageList()->getImage(HXS_IMAGE_SATURATION_MAP);
        ASSERT_NE(mapRecord, nullptr);
        auto* overlay = dynamic_cast<CHXSOverlayImage*>(mapRecord->getImage());
        ASSERT_NE(overlay, nullptr);
        const CILImage* shown = overlay->getForegroundImage();
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown, dataset->getCoreImage(HXS_IMAGE_SATURATION_DATA));
        int nAtLevel = 0, nOther = 0;
        for (long y = 0; y < shown->getHeight(); ++y)
            for (long x = 0; x < shown->getWidth(); ++x) {
                const double v = shown->getImageValueForXY(x, y);
                if (v >= c.inForce)
                    ++nAtLevel;
                else if (v != 0.0)
                    ++nOther;
            }
        EXPECT_EQ(nAtLevel, c.nShown);
        EXPECT_EQ(nOther, 0) << "the map holds the saturated values and 0 elsewhere";
        // The corners without a bright neighbour are the ones left out.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(shown->getImageValueForXY(corners[k].x(), corners[k].y()) != 0.0, k < c.nBright)
                << "corner " << k;
        // The warning, asked again now that the map is made, reads the map and still warns.
        EXPECT_TRUE(dataset->checkLuminescentImageSaturation());
        apptest::closeAllDataWindows();
    }
}

// What the user set in the image window comes back when the saved acquisition is opened again:
// colour table and its reversal, logarithmic scale, a manual colour-scale range and the display
// binning, which the save keeps in the analysed record's graph controls. Both a
// first save and a save over a record that already holds graph controls are tried, and a saved
// automatic range stays automatic. The colour settings come back while the preferences use the
// saved palette at load; otherwise the user's colour table and an automatic range are shown, and
// the binning still comes back.
TEST_F(OpenLoad, SaveCloseReopen_ColorTableLogManualRangeAndBinningComeBack)
{
    struct SavedPalette {
        SavedPalette() : bOverride(CHXPreference::isOverrideLoadTimeColorSettings())
        {
            CHXPreference::setOverrideLoadTimeColorSettings(false);
        }
        ~SavedPalette() { CHXPreference::setOverrideLoadTimeColorSettings(bOverride); }
        const bool bOverride;
    } oSavedPalette;
    const QString strClick = QStringLiteral("KEEP00000000000001");
    const QString strRecord = acquisition(strClick) + QStringLiteral("/ClickInfo.txt");
    struct Shown {
        int nTable;
        bool bLog;
        bool bReverse;
        bool bManual;
        double dMin;
        double dMax;
        int nBinning;
    };
    auto shown = [&strClick]() {
        CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
        const SImageAdjust* pAdjust = pDataset->getToolInfo()->getImageAdjust();
        CILImage* pWorking = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        const CILPalette* pPalette = pWorking ? pWorking->getPalette() : nullptr;
        return Shown{int(pDataset->getColorTable()), pAdjust->bLogScale, pAdjust->bReverse, pAdjust->bManualScale,
                     pPalette ? pPalette->getDisplayMin() : -1.0, pPalette ? pPalette->getDisplayMax() : -1.0,
                     pAdjust->nBinning};
    };
    const struct {
        int nTable;
        bool bLog;
        bool bReverse;
        double dMin;
        double dMax;
        int nBinning;
    } saves[] = {
        {HXS_CLUT_BLUEHOT, true, false, 120.0, 2500.0, 2},
        {HXS_CLUT_YELLOWHOT, false, true, 40.0, 900.0, 4},
    };
    for (const auto& c : saves) {
        SCOPED_TRACE(c.nTable);
        ASSERT_EQ(menu()->loadFile(strRecord, true, nullptr), HXS_NO_PROBLEM);
        CHXSImageWindow* pWindow = windowOf(strClick);
        ASSERT_NE(pWindow, nullptr);
        // The image-adjust palette's controls call these.
        pWindow->onSelChangeCLUTComboBox(c.nTable);
        pWindow->onClickLogCheckBox(c.bLog);
        pWindow->onClickReverseCheckBox(c.bReverse);
        pWindow->onBinningValueChanged(c.nBinning);
        pWindow->onClickManualOption(true);
        pWindow->onValueChangeMinSpinBox(float(c.dMin));
        pWindow->onValueChangeMaxSpinBox(float(c.dMax));
        const Shown before = shown();
        ASSERT_EQ(before.dMin, c.dMin);
        ASSERT_EQ(before.dMax, c.dMax);
        CHXSDataset::getDataset(strClick)->setModified(true);
        ASSERT_EQ(pWindow->saveDataset(), HXS_NO_PROBLEM);
        apptest::closeAllDataWindows();
        ASSERT_EQ(windowOf(strClick), nullptr);

        ASSERT_EQ(menu()->loadFile(strRecord, true, nullptr), HXS_NO_PROBLEM);
        ASSERT_NE(windowOf(strClick), nullptr);
        const Shown after = shown();
        EXPECT_EQ(after.nTable, c.nTable);
        EXPECT_EQ(after.bLog, c.bLog);
        EXPECT_EQ(after.bReverse, c.bReverse) << "the reversal saved with the dataset did not come back";
        EXPECT_TRUE(after.bManual) << "the manual range came back as automatic";
        EXPECT_DOUBLE_EQ(after.dMin, c.dMin);
        EXPECT_DOUBLE_EQ(after.dMax, c.dMax);
        EXPECT_EQ(after.nBinning, c.nBinning);
        const CILImage* pWorking = CHXSDataset::getDataset(strClick)->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        ASSERT_NE(pWorking, nullptr);
        EXPECT_EQ(pWorking->getWidth(), 32 / c.nBinning) << "the picture is not shown at the saved binning";
        apptest::closeAllDataWindows();
    }

    // Back to the automatic range: saved and reopened automatic.
    ASSERT_EQ(menu()->loadFile(strRecord, true, nullptr), HXS_NO_PROBLEM);
    CHXSImageWindow* pWindow = windowOf(strClick);
    ASSERT_NE(pWindow, nullptr);
    pWindow->onClickAutoOption(true);
    pWindow->onBinningValueChanged(1);
    CHXSDataset::getDataset(strClick)->setModified(true);
    ASSERT_EQ(pWindow->saveDataset(), HXS_NO_PROBLEM);
    apptest::closeAllDataWindows();
    ASSERT_EQ(menu()->loadFile(strRecord, true, nullptr), HXS_NO_PROBLEM);
    const Shown automatic = shown();
    EXPECT_FALSE(automatic.bManual);
    EXPECT_TRUE(CHXSDataset::getDataset(strClick)->getToolInfo()->getImageAdjust()->bAutoScale);
    EXPECT_EQ(automatic.nBinning, 1);

    // The user's palette overrides the saved one: table and range are the user's, the binning
    // is the saved one.
    pWindow = windowOf(strClick);
    pWindow->onSelChangeCLUTComboBox(HXS_CLUT_BLUEHOT);
    pWindow->onBinningValueChanged(2);
    pWindow->onClickManualOption(true);
    pWindow->onValueChangeMinSpinBox(150.0f);
    pWindow->onValueChangeMaxSpinBox(700.0f);
    CHXSDataset::getDataset(strClick)->setModified(true);
    ASSERT_EQ(pWindow->saveDataset(), HXS_NO_PROBLEM);
    apptest::closeAllDataWindows();
    CHXPreference::setOverrideLoadTimeColorSettings(true);
    ASSERT_EQ(menu()->loadFile(strRecord, true, nullptr), HXS_NO_PROBLEM);
    const Shown overridden = shown();
    EXPECT_EQ(overridden.nTable, CHXPreference::getDefaultColorBar().m_nLuminTableType);
    EXPECT_FALSE(overridden.bManual);
    EXPECT_NE(overridden.dMax, 700.0);
    EXPECT_EQ(overridden.nBinning, 2);
    EXPECT_FALSE(CHXSDataset::getDataset(strClick)->isModified()) << "opening marked the dataset modified";
}

// A trans-fluorescent acquisition opens in its efficiency unit with the normalisation by its
// fluorescent reference on and the background subtracted, and the correction keys of its record
// in memory say so of the working image. A new normalisation threshold is saved into the
// acquisition record, which then says of the luminescent image what holds for the file beside it,
// the image as acquired: no correction done, in counts; every image file stays as it was, and
// the acquisition opened again has the threshold and shows the same picture. Opened from its
// DICOM file, the acquisition keeps its records in that file: its folder gains no record file
// and the browser still lists the DICOM file.
TEST_F(OpenLoad, SaveNewNormalisationThreshold_RecordTellsTheAcquiredImageAndADicomFolderStaysDicom)
{
    const QString kNeutral[][2] = {{QStringLiteral("Cosmic Corrected"), QStringLiteral("0")},
                                   {QStringLiteral("Background Corrected"), QStringLiteral("0")},
                                   {QStringLiteral("Flat Field Corrected"), QStringLiteral("0")},
                                   {QStringLiteral("FL Background Corrected"), QStringLiteral("0")},
                                   {QStringLiteral("Intensity Calibration"), QStringLiteral("counts")},
                                   {QStringLiteral("Adapative FL corrected"), QStringLiteral("0")}};
    const QString strThresholdKey = QStringLiteral("Minimal Counts For Normalization");
    const struct {
        const char* name;
        const char* click;
        bool bDicom;
    } cases[] = {{"click folder", "NORMF0000000000001", false}, {"DICOM file", "NORMD0000000000001", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString strClick = QString::fromLatin1(c.click);
        const QString strOpened = c.bDicom
                                      ? exportedDicom(strClick, m_oDir.path() + QStringLiteral("/dicom"), true)
                                      : acquisition(strClick, true, true) + QStringLiteral("/ClickInfo.txt");
        ASSERT_FALSE(strOpened.isEmpty());
        const QString strFolder = QFileInfo(strOpened).absolutePath() + QLatin1Char('/');
        const QMap<QString, QByteArray> before = hxtest::folderSnapshot(strFolder);

        ASSERT_EQ(menu()->loadFile(strOpened, true, nullptr), HXS_NO_PROBLEM);
        CHXSImageWindow* pWindow = windowOf(strClick);
        ASSERT_NE(pWindow, nullptr);
        CHXSDataset* pDataset = CHXSDataset::getDataset(strClick);
        ASSERT_EQ(pDataset->getDatasetType(), c.bDicom ? HXS_DATASET_DICOM : HXS_DATASET_CLICKINFO);
        ASSERT_EQ(pDataset->getUnit(), HXS_UNIT_EFFICIENCY);
        ASSERT_TRUE(pDataset->getToolInfo()->getCorrection()->bNormalization);
        CPLSection* pLumin = (*pDataset->getClickInfo())[QStringLiteral("luminescent image")];
        ASSERT_NE(pLumin, nullptr);
        ASSERT_EQ((*pLumin)[QStringLiteral("Background Corrected")], QStringLiteral("1"));
        ASSERT_EQ((*pLumin)[QStringLiteral("Intensity Calibration")], QStringLiteral("efficiency"));
        QStringList lstInMemory;
        for (const auto& k : kNeutral)
            lstInMemory << k[0] + QLatin1Char('=') + (*pLumin)[k[0]];

        // Return in the corrections palette's threshold box.
        pWindow->onNormalizationThresholdChanged(250);
        ASSERT_TRUE(pDataset->isModified());
        const CILImage shown = *pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        ASSERT_EQ(pWindow->saveDataset(), HXS_NO_PROBLEM);
        QStringList lstAfterSave;
        for (const auto& k : kNeutral)
            lstAfterSave << k[0] + QLatin1Char('=') + (*pLumin)[k[0]];
        EXPECT_EQ(lstAfterSave, lstInMemory) << "the working image is still corrected and calibrated";

        const QMap<QString, QByteArray> after = hxtest::folderSnapshot(strFolder);
        if (c.bDicom) {
            // The records went into the DICOM file; beside it only the snapshot that every Save
            // of a window writes.
            ASSERT_EQ(before.keys(), QStringList({strClick + QStringLiteral(".dcm")}));
            EXPECT_EQ(after.keys(), QStringList({strClick + QStringLiteral(".PNG"), strClick + QStringLiteral(".dcm")}));
        } else {
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                if (it.key() != QLatin1String("ClickInfo.txt")) {
                    EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
                }
            }
            CPLClickInfo saved;
            ASSERT_EQ(saved.loadClickInfo(strOpened, false), HXS_NO_PROBLEM);
            CPLSection* pSaved = saved[QStringLiteral("luminescent image")];
            ASSERT_NE(pSaved, nullptr);
            for (const auto& k : kNeutral) {
                if (pSaved->isKeyPresent(k[0])) {
                    EXPECT_EQ((*pSaved)[k[0]], k[1]) << k[0].toStdString();
                }
            }
            EXPECT_TRUE(pSaved->isKeyPresent(QStringLiteral("Background Corrected")));
            ASSERT_NE(saved[QStringLiteral("fluorescent reference image")], nullptr);
            EXPECT_EQ((*saved[QStringLiteral("fluorescent reference image")])[strThresholdKey], QStringLiteral("250"));
        }
        apptest::closeAllDataWindows();

        // Opened again: the threshold and the same picture.
        ASSERT_EQ(menu()->loadFile(strOpened, true, nullptr), HXS_NO_PROBLEM);
        pDataset = CHXSDataset::getDataset(strClick);
        ASSERT_NE(pDataset, nullptr);
        EXPECT_EQ(pDataset->getToolInfo()->getCorrection()->nNormThreshold, 250);
        const CILImage* pReopened = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        ASSERT_NE(pReopened, nullptr);
        ASSERT_EQ(pReopened->getDataSize(), shown.getDataSize());
        EXPECT_EQ(std::memcmp(pReopened->get_data(), shown.get_data(), shown.getDataSize()), 0);
        apptest::closeAllDataWindows();

        if (c.bDicom) {
            CHXSBrowseDlg oBrowser;
            oBrowser.show();
            oBrowser.browse(strFolder);
            QCoreApplication::sendPostedEvents(&oBrowser);
            ASSERT_TRUE(apptest::waitFor([&]() { return !oBrowser.isBrowsing() && oBrowser.abortButton()->isHidden(); }));
            QStringList lstListed;
            QStandardItemModel* pModel = oBrowser.browseListModel();
            for (int nRow = 0; nRow < pModel->rowCount(); ++nRow) {
                auto* pItem = static_cast<CHXSBrowseTreeItem*>(pModel->item(nRow, 0));
                if (pItem && pItem->getBrowseInfo())
                    lstListed << QDir::cleanPath(pItem->getBrowseInfo()->getDatasetPath());
            }
            EXPECT_EQ(lstListed, QStringList({QDir::cleanPath(strOpened)}));
            oBrowser.close();
        }
    }
}

namespace {

/// A little-endian TIFF that declares a 16-bit grey page of \a nWidth x \a nHeight pixels in one
/// strip and holds only \a nDataBytes bytes of it.
QByteArray tiffDeclaring(quint32 nWidth, quint32 nHeight, int nDataBytes)
{
    QByteArray oFile("II*\0", 4);
    auto put16 = [&oFile](quint16 n) { oFile.append(char(n & 0xff)).append(char(n >> 8)); };
    auto put32 = [&](quint32 n) {
        put16(quint16(n & 0xffff));
        put16(quint16(n >> 16));
    };
    put32(8);
    const struct {
        quint16 tag, type;
        quint32 value;
    } kEntries[] = {{256, 4, nWidth}, {257, 4, nHeight}, {258, 3, 16}, {259, 3, 1}, {262, 3, 1},
                    {273, 4, 8 + 2 + 9 * 12 + 4}, {277, 3, 1}, {278, 4, nHeight}, {279, 4, quint32(nDataBytes)}};
    put16(9);
    for (const auto& e : kEntries) {
        put16(e.tag);
        put16(e.type);
        put32(1);
        if (e.type == 3) {
            put16(quint16(e.value));
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0);
    oFile.append(QByteArray(nDataBytes, '\x11'));
    return oFile;
}

} // namespace

// A luminescent image that cannot be read, whatever is wrong with it, is named in the log as a
// missing one is; the acquisition still opens with its photograph, and its folder is left as it
// was. The acquisitions are opened one after the other in one run, as a user opens them: each
// gets its line, also when the one before it got the same line.
TEST_F(OpenLoad, LoadClickInfo_UnreadableLuminescentImage_LoggedAsPossiblyCorrupt)
{
    const struct {
        const char* what;
        std::function<QByteArray(const QByteArray&)> damage;
    } kCases[] = {
        {"truncated", [](const QByteArray& oGood) { return oGood.left(oGood.size() / 2); }},
        {"100000 x 100000 declared, 64 bytes held", [](const QByteArray&) { return tiffDeclaring(100000, 100000, 64); }},
        {"65535 x 65535 declared, 64 bytes held", [](const QByteArray&) { return tiffDeclaring(65535, 65535, 64); }},
        {"no TIFF", [](const QByteArray&) { return QByteArray(4096, 'x'); }},
        {"empty", [](const QByteArray&) { return QByteArray(); }},
        // A fuzzer's input: a tile of 747 GiB declared in 242 bytes.
        {"a tile of hundreds of gigabytes",
         [](const QByteArray&) {
             QFile oInput(QStringLiteral(HX_TEST_SOURCE_DIR "/../../fuzz/corpus/tiff/tile-length-past-the-page-750GB.tif"));
             EXPECT_TRUE(oInput.open(QIODevice::ReadOnly)) << oInput.fileName().toStdString();
             return oInput.readAll();
         }},
    };
    int nCase = 0;
    apptest::LogCapture oLog;
    int nSeen = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const QString strClick = QStringLiteral("LUMBAD0000000000%1").arg(++nCase, 2, 10, QLatin1Char('0'));
        const QString strFolder = acquisition(strClick);
        const QString strImage = strFolder + QStringLiteral("/luminescent.tif");
        QFile oFile(strImage);
        ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
        const QByteArray oGood = oFile.readAll();
        oFile.close();
        hxtest::writeFile(strImage, c.damage(oGood));
        const QMap<QString, QByteArray> mapBefore = hxtest::folderSnapshot(strFolder);
        ASSERT_EQ(menu()->loadFile(strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
        CHXSImageWindow* pWindow = windowOf(strClick);
        ASSERT_NE(pWindow, nullptr);
        EXPECT_FALSE(pWindow->getDataset()->getImageList()->isPresent(HXS_IMAGE_LUMINESCENT, true));
        EXPECT_TRUE(pWindow->getDataset()->getImageList()->isPresent(HXS_IMAGE_PHOTOGRAPHIC, true));
        const QStringList lstLog = oLog.messages().mid(nSeen);
        nSeen += lstLog.size();
        EXPECT_EQ(lstLog.count(QStringLiteral("Possibly corrupt or missing - LUMINESCENT IMAGE")), 1)
            << lstLog.join(QLatin1Char('\n')).toStdString();
        apptest::closeAllDataWindows();
        EXPECT_EQ(hxtest::folderSnapshot(strFolder), mapBefore);
    }
}

// A record that cannot be read: the main menu logs "Loading dataset failed..!" beside the status
// the user is shown; the dataset model adds no line of its own.
TEST_F(OpenLoad, LoadClickInfo_GarbageRecord_LoadingFailedLogged)
{
    const QString strFolder = acquisition(QStringLiteral("GARBAGE00000000001"));
    const QString strRecord = strFolder + QStringLiteral("/ClickInfo.txt");
    hxtest::writeFile(strRecord, QByteArray("\x01\x02 not a record \xff\xfe\n*** \n:::\n", 28));
    apptest::LogCapture oLog;
    const ESTATUS eStatus = menu()->loadFile(strRecord, true, nullptr);
    EXPECT_NE(eStatus, HXS_NO_PROBLEM);
    EXPECT_EQ(windowOf(QStringLiteral("GARBAGE00000000001")), nullptr);
    const QStringList lstLog = oLog.messages();
    EXPECT_TRUE(lstLog.contains(QStringLiteral("Loading dataset failed..!"))) << lstLog.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lstLog.filter(QStringLiteral("The acquisition record ")).isEmpty())
        << lstLog.join(QLatin1Char('\n')).toStdString();
}

// Saving into a folder that cannot be written logs the line "Saving <click number> failed." and
// nothing more (a plain file in the folder's place stops even a user allowed everything).
TEST_F(OpenLoad, Save_FolderThatCannotBeWritten_LogsSavingFailed)
{
    const QString strClick = QStringLiteral("SAVEFAIL0000000001");
    const QString strFolder = acquisition(strClick);
    ASSERT_EQ(menu()->loadFile(strFolder + QStringLiteral("/ClickInfo.txt"), true, nullptr), HXS_NO_PROBLEM);
    CHXSImageWindow* pWindow = windowOf(strClick);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_TRUE(QDir(strFolder).removeRecursively());
    hxtest::writeFile(strFolder, "not a folder");
    apptest::LogCapture oLog;
    EXPECT_NE(pWindow->saveDataset(), HXS_NO_PROBLEM);
    const QStringList lstLog = oLog.messages();
    EXPECT_TRUE(lstLog.contains(QStringLiteral("Saving ") + strClick + QStringLiteral(" failed.")))
        << lstLog.join(QLatin1Char('\n')).toStdString();
    QFile::remove(strFolder);
}

// ROIs measured, saved with the acquisition, closed and opened again: the labels show the values
// they showed before, and opening them marks nothing modified.
TEST_F(OpenLoad, SaveCloseReopen_MeasuredROILabelsShowTheirValuesAgain)
{
    const QString strClick = QStringLiteral("ROIVALUE0000000001");
    const QString strFolder = acquisition(strClick);
    const QString strRecord = strFolder + QStringLiteral("/ClickInfo.txt");
    // Two ROIs kept with the acquisition as the program keeps them (pixels of the 32-pixel image,
    // 12.5 cm wide): one over the spot, one beside it.
    hxtest::writeFile(strFolder + QStringLiteral("/AnalyzedClickInfo.txt"),
                      "*** ROIs:\t\n"
                      "ROI 1:\tROI Type=Measurement;Shape=Circle;Xc=16;Yc=16;Width=10;Height=10;cm per pixel=0.390625;Label=ROI 1;\n"
                      "ROI 2:\tROI Type=Measurement;Shape=Square;Xc=5;Yc=5;Width=6;Height=6;cm per pixel=0.390625;Label=ROI 2;\n\n");
    auto labels = [&strClick] {
        QStringList lst;
        if (CHXSDataset* pDataset = CHXSDataset::getDataset(strClick))
            for (CROIBase* pROI : pDataset->roiManager()->getROIObjectList())
                lst << (pROI->getLabel() ? pROI->getLabel()->getDisplayedText() : QString());
        return lst;
    };
    ASSERT_EQ(menu()->loadFile(strRecord, true, nullptr), HXS_NO_PROBLEM);
    CHXSImageWindow* pWindow = windowOf(strClick);
    ASSERT_NE(pWindow, nullptr);
    ASSERT_EQ(labels().size(), 2);
    // Measured as the ROI tools' Measure does.
    getApp()->makeMeasurements(true, false);
    const QStringList lstMeasured = labels();
    for (const QString& strLabel : lstMeasured)
        ASSERT_TRUE(strLabel.contains(QLatin1Char('='))) << strLabel.toStdString();
    CHXSDataset::getDataset(strClick)->setModified(true);
    ASSERT_EQ(pWindow->saveDataset(), HXS_NO_PROBLEM);
    apptest::closeAllDataWindows();
    ASSERT_EQ(windowOf(strClick), nullptr);

    ASSERT_EQ(menu()->loadFile(strRecord, true, nullptr), HXS_NO_PROBLEM);
    ASSERT_NE(windowOf(strClick), nullptr);
    EXPECT_EQ(labels(), lstMeasured) << "the reopened labels: " << labels().join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(CHXSDataset::getDataset(strClick)->isModified()) << "opening marked the dataset modified";
}

TEST_F(OpenLoad, SingleImages_NewSetThenAddedToTheActiveSet_WindowShowsTheOverlay)
{
    const QString folder = acquisition(QStringLiteral("SRCIMG00000000001"));
    SNewImageInfo photo;
    photo.eImageType = HXS_IMAGE_PHOTOGRAPHIC;
    photo.strUserID = QStringLiteral("TST");
    photo.strFilePath = folder + QStringLiteral("/photograph.tif");
    const int nBefore = workspace()->count(false);
    ASSERT_EQ(menu()->addImageToNewSet(photo, true), HXS_NO_PROBLEM);
    ASSERT_EQ(workspace()->count(false), nBefore + 1);
    CHXSImageWindow* window = nullptr;
    for (const QString& strClick : CHXSDataset::loadedClickNosList())
        if (CHXSImageWindow* candidate = windowOf(strClick))
            window = candidate;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->checkImageTypes(QStringLiteral("Overlay"))) << "a photograph alone has no overlay";

    // The luminescent image added to the set: the window lists the overlay and shows it.
    workspace()->setActiveChildWindow(window);
    SNewImageInfo lumin = photo;
    lumin.eImageType = HXS_IMAGE_LUMINESCENT;
    lumin.strFilePath = folder + QStringLiteral("/luminescent.tif");
    ASSERT_EQ(menu()->addImageToActiveSet(lumin), HXS_NO_PROBLEM);
    EXPECT_TRUE(window->checkImageTypes(QStringLiteral("Overlay")));
    EXPECT_EQ(window->getImageType(), QStringLiteral("Overlay"));
    window->getDataset()->setModified(false);

    // Without an active data window nothing is added.
    apptest::closeAllDataWindows();
    EXPECT_EQ(menu()->addImageToActiveSet(lumin), HXS_INVALID_POINTER);
}

// Every time the image window sets up its controls (a new set shown, an image added to it) the 3D
// tool states start from their defaults: the slice distances at 0 and the volume controls of the
// current object those of a fresh volume, whatever earlier work left in them.
TEST_F(OpenLoad, ImagesAddedToASet_3DDistancesAndVolumeControlsStartFromTheirDefaults)
{
    const QString folder = acquisition(QStringLiteral("SRCIMG3D000000001"));
    SNewImageInfo photo;
    photo.eImageType = HXS_IMAGE_PHOTOGRAPHIC;
    photo.strUserID = QStringLiteral("TST");
    photo.strFilePath = folder + QStringLiteral("/photograph.tif");
    ASSERT_EQ(menu()->addImageToNewSet(photo, true), HXS_NO_PROBLEM);
    CHXSImageWindow* window = nullptr;
    for (const QString& strClick : CHXSDataset::loadedClickNosList())
        if (CHXSImageWindow* candidate = windowOf(strClick))
            window = candidate;
    ASSERT_NE(window, nullptr);
    S3DControls* p = window->getToolInfo()->get3DControls();
    const auto expectDefaults = [p] {
        EXPECT_EQ(p->m_dCoronalDistance, 0.0);
        EXPECT_EQ(p->m_dSagittalDistance, 0.0);
        EXPECT_EQ(p->m_dTransaxialDistance, 0.0);
        ASSERT_TRUE(p->m_oSourceControls.contains(p->m_strCurrentSource));
        const S3DSourceControls& source = p->m_oSourceControls[p->m_strCurrentSource];
        EXPECT_TRUE(source.bVolumePresent);
        EXPECT_FALSE(source.bVolumeValid);
        EXPECT_TRUE(source.bThresholdSliderEnabled && source.bThresholdSpinEnabled);
        EXPECT_TRUE(source.bColorTableListEnabled);
        EXPECT_TRUE(source.bThresholdTransfer);
        EXPECT_FALSE(source.bLogScale);
        EXPECT_EQ(source.nThresholdSlider, 0);
        EXPECT_EQ(source.dThreshold, 0.0);
        EXPECT_EQ(source.dValueMax, 0.0);
        EXPECT_EQ(source.dPaletteMin, 0.0);
        EXPECT_EQ(source.dPaletteMax, 100.0);
        EXPECT_EQ(source.nSmoothing, 0);
    };
    {
        SCOPED_TRACE("the new set shown");
        expectDefaults();
    }

    // Earlier work left distances and volume controls behind.
    p->m_dCoronalDistance = 3.5;
    p->m_dSagittalDistance = 1.25;
    p->m_dTransaxialDistance = 7.0;
    S3DSourceControls& source = p->m_oSourceControls[p->m_strCurrentSource];
    source.nThresholdSlider = 40;
    source.dThreshold = 12.0;
    source.dValueMax = 250.0;
    source.dPaletteMax = 250.0;
    source.bLogScale = true;
    source.nSmoothing = 2;
    workspace()->setActiveChildWindow(window);
    SNewImageInfo lumin = photo;
    lumin.eImageType = HXS_IMAGE_LUMINESCENT;
    lumin.strFilePath = folder + QStringLiteral("/luminescent.tif");
    ASSERT_EQ(menu()->addImageToActiveSet(lumin), HXS_NO_PROBLEM);
    {
        SCOPED_TRACE("an image added to the set");
        expectDefaults();
    }
    window->getDataset()->setModified(false);
}

// A single image whose acquisition is open already (a DICOM file that carries the acquisition,
// opened as such): the program asks before it loads it a second time; No and Cancel keep the one
// that is open.
TEST_F(OpenLoad, SingleImageOfAnOpenAcquisition_AskedBeforeItIsLoadedAgain)
{
    const QString dicom = exportedDicom(QStringLiteral("OPENIMG0000000001"), m_oDir.path() + QStringLiteral("/exported"));
    ASSERT_FALSE(dicom.isEmpty());
    ASSERT_EQ(menu()->loadFile(dicom, true, nullptr), HXS_NO_PROBLEM);
    const int nOpen = workspace()->count(false);
    ASSERT_EQ(nOpen, 1);

    SNewImageInfo image;
    image.eImageType = HXS_IMAGE_LUMINESCENT;
    image.strUserID = QStringLiteral("TST");
    image.strFilePath = dicom;
    for (const auto eAnswer : {QMessageBox::No, QMessageBox::Cancel}) {
        QString question;
        apptest::answerNextMessageBox(eAnswer, &question);
        EXPECT_EQ(menu()->addImageToNewSet(image, true), HXS_NO_PROBLEM);
        EXPECT_EQ(question, QStringLiteral(" Dataset with that image number already exists. Do you want to reload the dataset?"));
        EXPECT_EQ(workspace()->count(false), nOpen) << "nothing more is loaded";
    }
}

TEST_F(OpenLoad, Binning_EveryChoiceInEveryUnit_AutomaticColorRangeSpansTheSpot)
{
    // 64 x 64 pixels with a spot of up to 8585 counts above the bias: binned 4 x 4 or 8 x 8 its
    // brightest pixels sum far beyond the 16-bit full scale of one camera pixel.
    hxacqgen::AcquisitionSpec spec;
    spec.strClickNumber = QStringLiteral("BIN000000000000001");
    spec.nSize = 64;
    const QString strRecord = hxacqgen::writeAcquisition(m_oDir.path(), spec) + QStringLiteral("/ClickInfo.txt");
    ASSERT_EQ(menu()->loadFile(strRecord, true, nullptr), HXS_NO_PROBLEM);
    CHXSImageWindow* pWindow = windowOf(spec.strClickNumber);
    ASSERT_NE(pWindow, nullptr);
    CHXSDataset* pDataset = CHXSDataset::getDataset(spec.strClickNumber);
    const struct {
        int nUnitIndex;
        const char* pszUnit;
    } units[] = {{0, "Counts"}, {1, "Radiance"}};
    for (const auto& u : units) {
        pWindow->selChangedUnitType(u.nUnitIndex);
        for (int nBinning : {1, 2, 4, 8}) {
            SCOPED_TRACE(QStringLiteral("%1, binning %2").arg(QLatin1String(u.pszUnit)).arg(nBinning).toStdString());
            pWindow->onBinningValueChanged(nBinning);
            CILImage* pWorking = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
            ASSERT_NE(pWorking, nullptr);
            ASSERT_EQ(pWorking->getWidth(), 64 / nBinning);
            const double dBrightest = pWorking->getMax();
            ASSERT_GT(dBrightest, 0.0);
            const double dMin = pWorking->getPalette()->getDisplayMin();
            const double dMax = pWorking->getPalette()->getDisplayMax();
            // The automatic range runs from above the dark background up to the spot's peak.
            EXPECT_GT(dMin, 0.0);
            EXPECT_LT(dMin, dMax);
            EXPECT_GE(dMax, 0.5 * dBrightest) << "the colour range stops far below the spot";
            EXPECT_LE(dMax, dBrightest * 1.0001);
        }
    }
}
