// The volume import dialog driven through its widgets: a browsed folder of a DICOM series, a
// multi-frame file, a TIFF stack and a raw volume lists three rows of nine columns (no raw one);
// each row's frames play in the preview; the start and end frames stay consistent; a row whose
// file went after the scan and a folder gone from the disk show their pages; Escape, a double
// click and the status line; the entry list's date ordering and key reports.

#include "VolumeFixtures.h"

#include "browser/C3DMMImportDialog.h"
#include "readers/CVolumeRaw.h"

#include "HXCTSeriesGenerator.h"

#include "hxcore/views/HXSSimpleImageView.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>
#include <memory>

using namespace volumefixtures;

namespace {

/// A folder of the four kinds of volume, each frame of its own value.
struct VolumeFolder {
    QTemporaryDir dir;
    QString root = dir.path();
    bool ready = false;
    VolumeFolder()
    {
        for (const char* folder : {"series", "multiframe", "stack", "raw"})
            QDir(root).mkpath(folder);
        ready = true;
        for (int i = 0; i < 3; ++i) {
            CtSlice s;
            s.values.assign(20, 0);
            for (int p = 0; p < 20; ++p)
                s.values[size_t(p)] = 100 * i + 5 * p;
            const QByteArray position = "0\\0\\" + QByteArray::number(i);
            s.position = position.constData();
            ready = ready && writeCt(root + QString("/series/s%1.dcm").arg(i), s);
        }
        CtSlice multi;
        multi.frames = 6;
        for (int k = 0; k < 6; ++k)
            for (int p = 0; p < 20; ++p)
                multi.values.push_back(50 * k + p);
        ready = ready && writeCt(root + "/multiframe/volume.dcm", multi);
        for (int i = 0; i < 4; ++i)
            ready = ready && writeTiff(root + QString("/stack/p%1.tif").arg(i), 6, 3, [i](int v) { return 10 * i + v; });
        // Wide enough that the carrier shows beside its wedge in the lowest planes.
        hxacqgen::CTSeriesSpec spec;
        spec.nSize = 40;
        spec.nSlices = 12;
        ready = ready && hxacqgen::writeRawVolume(root + "/raw/phantom.raw", spec);
    }
};

struct DialogFixture {
    std::unique_ptr<C3DMMImportDialog> dialog = std::make_unique<C3DMMImportDialog>(
        nullptr, "Multi Modality Browser", false,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint);
    bool exposed = false;
    DialogFixture()
    {
        dialog->resize(900, 400);
        dialog->show();
        exposed = QTest::qWaitForWindowExposed(dialog.get(), 5000);
    }
    /// The row whose name column reads \a strName, or -1.
    int row(const QString& strName) const
    {
        QStandardItemModel* model = dialog->listModel();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == strName)
                return r;
        return -1;
    }
    QString cell(int nRow, int nColumn) const { return dialog->listModel()->index(nRow, nColumn).data().toString(); }
    /// Clicks the row as the user does.
    void click(int nRow)
    {
        CVolBrowserTree* list = dialog->entryList();
        const QRect rect = list->visualRect(dialog->listModel()->index(nRow, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    /// Browses \a strRoot, takes its entry \a strName as the user does and stops its preview, so
    /// that the frame slider stands where the test puts it.
    void takeStopped(const QString& strRoot, const QString& strName)
    {
        dialog->browse(strRoot);
        click(row(strName));
        dialog->m_pAutoPreview->click();
    }
    /// The sum of the preview image's pixels: another frame, another sum.
    double pixelSum() const
    {
        CILImage* image = dialog->previewImage();
        if (!image || !image->get_data())
            return -1;
        const long n = long(image->getWidth()) * image->getHeight();
        double sum = 0;
        for (long i = 0; i < n; ++i)
            sum += image->getDataType() == HXS_DT_UINT8 ? static_cast<const quint8*>(image->get_data())[i]
                                                         : static_cast<const quint16*>(image->get_data())[i];
        return sum;
    }
};

} // namespace

TEST(ImportDialog, Browse_ThreeRowsOfNineColumnsAndNoRowForTheRawVolume)
{
    VolumeFolder folder;
    ASSERT_TRUE(folder.ready);
    DialogFixture f;
    ASSERT_TRUE(f.exposed);
    EXPECT_EQ(f.dialog->windowTitle(), "Browse 3D Volumetric Data…");
    EXPECT_TRUE(f.dialog->m_pFileListView->isHidden());
    EXPECT_FALSE(f.dialog->m_LoadVolume->isEnabled());
    f.dialog->browse(folder.root);
    QStandardItemModel* model = f.dialog->listModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(f.row("raw"), -1);
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Name", "Folder Path", "Slices", "Dimension", "Modality", "Pixel Spacing",
                                    "Slice Spacing", "Data Type", "Type"}));
    const struct {
        const char* name;
        int slices;
        const char* dimension;
        const char* modality;
        const char* dataType;
        const char* type;
    } rows[] = {{"series", 3, "5 x 4", "CT", "16-bit", "DICOM"},
                {"multiframe", 6, "5 x 4", "CT", "16-bit", "DICOM"},
                {"stack", 4, "6 x 3", "", "16-bit", "TIFF"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const int n = f.row(r.name);
        ASSERT_GE(n, 0);
        EXPECT_EQ(f.cell(n, 1), QDir(folder.root).absolutePath());
        // The slices are a number, so that the column sorts by number.
        EXPECT_EQ(model->index(n, 2).data().type(), QVariant::Int);
        EXPECT_EQ(model->index(n, 2).data().toInt(), r.slices);
        EXPECT_EQ(f.cell(n, 3), r.dimension);
        EXPECT_EQ(f.cell(n, 4), r.modality);
        EXPECT_EQ(f.cell(n, 7), r.dataType);
        EXPECT_EQ(f.cell(n, 8), r.type);
        EXPECT_FALSE(model->item(n, 3)->isEditable());
        auto* item = static_cast<CVolBrowseTreeItem*>(model->item(n, 5));
        ASSERT_NE(item->browseInfo(), nullptr);
        EXPECT_EQ(item->browseInfo()->m_strName, r.name);
    }
    // The scan's first row is taken over while the scan runs: its preview is up, Load offered.
    EXPECT_EQ(f.dialog->m_pDisplayStack->currentWidget(), f.dialog->m_pImageViewPage);
    EXPECT_TRUE(f.dialog->m_LoadVolume->isEnabled());
    EXPECT_TRUE(f.dialog->m_pBrowseFolder->isEnabled());
    EXPECT_TRUE(f.dialog->m_BrowseProgressBar->isHidden());
    EXPECT_EQ(f.dialog->m_pStatusLabel->text(), "No valid 3D Scene. Data will be loaded in a new window.");
    f.dialog->m_bLoadInNewWindow->click();
    EXPECT_TRUE(f.dialog->m_pStatusLabel->text().isEmpty());

    // Browsed again without "Add to list": the list is rebuilt; with it, the same folders are not
    // listed twice.
    f.dialog->browse(folder.root);
    EXPECT_EQ(model->rowCount(), 3);
    f.dialog->m_pAccumulateCheckBox->click();
    f.dialog->browse(folder.root);
    EXPECT_EQ(model->rowCount(), 3);
}

TEST(ImportDialog, Preview_PlaysTheFramesOfTheChosenRow)
{
    VolumeFolder folder;
    ASSERT_TRUE(folder.ready);
    DialogFixture f;
    ASSERT_TRUE(f.exposed);
    f.dialog->browse(folder.root);
    ASSERT_EQ(f.dialog->listModel()->rowCount(), 3);
    for (const auto& [name, frames] : {std::make_pair("series", 3), std::make_pair("multiframe", 6),
                                       std::make_pair("stack", 4)}) {
        SCOPED_TRACE(name);
        const int n = f.row(name);
        ASSERT_GE(n, 0);
        f.click(n);
        EXPECT_EQ(f.dialog->getFolderPathToData(), folder.root + "/" + name);
        EXPECT_EQ(f.dialog->m_pDisplayStack->currentWidget(), f.dialog->m_pImageViewPage);
        EXPECT_TRUE(f.dialog->m_LoadVolume->isEnabled());
        EXPECT_EQ(f.dialog->frameCount(), frames);
        EXPECT_EQ(f.dialog->m_pFrameSlider->minimum(), 1);
        EXPECT_EQ(f.dialog->m_pFrameSlider->maximum(), frames);
        EXPECT_EQ(f.dialog->m_pSpanSlider->lowerValue(), 1);
        EXPECT_EQ(f.dialog->m_pSpanSlider->upperValue(), frames);
        EXPECT_EQ(f.dialog->m_pHighIndex->value(), frames);
        ASSERT_NE(f.dialog->previewImage(), nullptr);
        EXPECT_EQ(f.dialog->previewView()->objectName(), "SimpleImageView");
        // Play is down: the frames follow one another in the preview, each its own picture.
        EXPECT_TRUE(f.dialog->isPreviewPlaying());
        QSet<QString> shown{f.dialog->m_pFrameNumber->text()};
        QSet<double> pixels{f.pixelSum()};
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                shown.insert(f.dialog->m_pFrameNumber->text());
                pixels.insert(f.pixelSum());
                return shown.size() >= 3 && pixels.size() >= 2;
            },
            20000))
            << shown.size() << " frames, " << pixels.size() << " pictures";
        EXPECT_EQ(f.dialog->m_pFileListView->count(), name == QLatin1String("stack") || name == QLatin1String("series") ? frames : 1);
    }
    // Play released: the preview stands.
    f.dialog->m_pAutoPreview->click();
    EXPECT_FALSE(f.dialog->isPreviewPlaying());
    const QString standing = f.dialog->m_pFrameNumber->text();
    QTest::qWait(200);
    EXPECT_EQ(f.dialog->m_pFrameNumber->text(), standing);
}

TEST(ImportDialog, FrameRange_SpinBoxesSpanAndFrameSliderAgree)
{
    VolumeFolder folder;
    ASSERT_TRUE(folder.ready);
    DialogFixture f;
    ASSERT_TRUE(f.exposed);
    f.takeStopped(folder.root, "multiframe");
    ASSERT_EQ(f.dialog->frameCount(), 6);
    ASSERT_FALSE(f.dialog->isPreviewPlaying());
    // Start 3: the end's smallest is 4, the frame slider runs 3..6, the span starts at 3.
    f.dialog->m_pLowerIndex->setValue(3);
    EXPECT_EQ(f.dialog->m_pHighIndex->minimum(), 4);
    EXPECT_EQ(f.dialog->m_pFrameSlider->minimum(), 3);
    EXPECT_EQ(f.dialog->m_pFrameSlider->maximum(), 6);
    EXPECT_EQ(f.dialog->m_pSpanSlider->lowerValue(), 3);
    // The span dragged to 4..5: both boxes follow, the frame slider too.
    f.dialog->m_pSpanSlider->setSpan(4, 5);
    EXPECT_EQ(f.dialog->m_pLowerIndex->value(), 4);
    EXPECT_EQ(f.dialog->m_pHighIndex->value(), 5);
    EXPECT_EQ(f.dialog->m_pFrameSlider->minimum(), 4);
    EXPECT_EQ(f.dialog->m_pFrameSlider->maximum(), 5);
    EXPECT_LT(f.dialog->m_pLowerIndex->maximum(), f.dialog->m_pHighIndex->value());
    // A single file loads whole; a stack loads the files of the range.
    EXPECT_EQ(f.dialog->getUpdateFileDataSelection(), QStringList{folder.root + "/multiframe/volume.dcm"});
    f.click(f.row("stack"));
    f.dialog->m_pSpanSlider->setSpan(2, 3);
    EXPECT_EQ(f.dialog->getUpdateFileDataSelection(),
              (QStringList{folder.root + "/stack/p1.tif", folder.root + "/stack/p2.tif"}));
    // Played within the range only.
    f.dialog->m_pAutoPreview->setChecked(true);
    f.dialog->onAutoPreviewClicked();
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(40);
        const int frame = f.dialog->m_pFrameNumber->text().toInt();
        EXPECT_GE(frame, 2);
        EXPECT_LE(frame, 3);
    }
}

TEST(ImportDialog, AnotherEntryTaken_TheFrameNumberReadsTheFrameShown)
{
    VolumeFolder folder;
    ASSERT_TRUE(folder.ready);
    DialogFixture f;
    ASSERT_TRUE(f.exposed);
    f.takeStopped(folder.root, "multiframe");
    ASSERT_EQ(f.dialog->frameCount(), 6);
    ASSERT_FALSE(f.dialog->isPreviewPlaying());
    f.dialog->m_pFrameSlider->setValue(4);
    ASSERT_EQ(f.dialog->m_pFrameNumber->text().toStdString(), "4");
    // Another entry starts at its first frame, in the slider, the label and the preview.
    for (const char* name : {"stack", "series"}) {
        SCOPED_TRACE(name);
        f.click(f.row(name));
        ASSERT_EQ(f.dialog->getFolderPathToData(), folder.root + "/" + name);
        ASSERT_FALSE(f.dialog->isPreviewPlaying());
        EXPECT_EQ(f.dialog->m_pFrameSlider->value(), 1);
        EXPECT_EQ(f.dialog->m_pFrameNumber->text().toStdString(), "1");
        const double first = f.pixelSum();
        f.dialog->m_pFrameSlider->setValue(3);
        EXPECT_EQ(f.dialog->m_pFrameNumber->text().toStdString(), "3");
        EXPECT_NE(f.pixelSum(), first) << "frame 3 shows another picture than the first frame";
    }
}

TEST(ImportDialog, VanishedFileAndVanishedFolder_TheirPagesNoLoadAndAnEmptyStatusLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("a_gone"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("b_stack"));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(writeTiff(dir.path() + QString("/a_gone/p%1.tif").arg(i), 4, 4, [i](int v) { return i + v; }));
        ASSERT_TRUE(writeTiff(dir.path() + QString("/b_stack/p%1.tif").arg(i), 4, 4, [i](int v) { return i + v; }));
    }
    DialogFixture f;
    ASSERT_TRUE(f.exposed);
    f.dialog->browse(dir.path());
    ASSERT_EQ(f.dialog->listModel()->rowCount(), 2);
    // The first file of a row went after the scan: the not-compatible page, no Load, and the
    // status line empty (it tells no target for data that cannot load).
    ASSERT_TRUE(QFile::remove(dir.path() + "/a_gone/p0.tif"));
    f.click(f.row("b_stack"));
    ASSERT_FALSE(f.dialog->m_pStatusLabel->text().isEmpty());
    f.click(f.row("a_gone"));
    EXPECT_EQ(f.dialog->m_pDisplayStack->currentWidget(), f.dialog->m_pNotCompatibleDataPage);
    EXPECT_FALSE(f.dialog->m_LoadVolume->isEnabled());
    EXPECT_EQ(f.dialog->m_pStatusLabel->text(), QString());

    // A stack whose folder goes while it plays: the page says so, Load and Play are off.
    f.click(f.row("b_stack"));
    ASSERT_EQ(f.dialog->m_pDisplayStack->currentWidget(), f.dialog->m_pImageViewPage);
    ASSERT_TRUE(f.dialog->isPreviewPlaying());
    ASSERT_TRUE(QDir(dir.path() + "/b_stack").removeRecursively());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return f.dialog->m_pDisplayStack->currentWidget() == f.dialog->m_pUnabletoLocateFilePage; }, 5000));
    EXPECT_FALSE(f.dialog->m_LoadVolume->isEnabled());
    EXPECT_FALSE(f.dialog->m_pAutoPreview->isChecked());
    EXPECT_FALSE(f.dialog->isPreviewPlaying());
}

TEST(ImportDialog, SpacingColumnsAsTheReadersGiveThemAndTheCTDataRowUnderItsSequence)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath("series"));
    ASSERT_TRUE(QDir(root).mkpath("Phantom_SEQ/CT Data"));
    for (int i = 0; i < 3; ++i) {
        CtSlice s;
        s.values.assign(20, 10 * i);
        const QByteArray position = "0\\0\\" + QByteArray::number(2 * i);
        s.position = position.constData();
        ASSERT_TRUE(writeCt(root + QString("/series/s%1.dcm").arg(i), s));
        ASSERT_TRUE(writeCt(root + QString("/Phantom_SEQ/CT Data/c%1.dcm").arg(i), s));
    }
    {
        QFile info(root + "/Phantom_SEQ/SequenceInfo.txt");
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write("sequence\n");
    }
    // A public radiotherapy dose file: 32-bit multi-frame, a volume like any other.
    const QString dose = "/usr/lib/python3/dist-packages/pydicom/data/test_files/rtdose.dcm";
    const bool bDose = QFileInfo::exists(dose);
    if (bDose) {
        ASSERT_TRUE(QDir(root).mkpath("dose"));
        ASSERT_TRUE(QFile::copy(dose, root + "/dose/rtdose.dcm"));
    }
    DialogFixture f;
    ASSERT_TRUE(f.exposed);
    f.dialog->browse(root);
    ASSERT_EQ(f.dialog->listModel()->rowCount(), bDose ? 3 : 2);

    // The spacings as the scan read them from the files.
    const int series = f.row("series"), ct = f.row("Phantom_SEQ");
    ASSERT_GE(series, 0);
    ASSERT_GE(ct, 0);
    auto* pSeries = static_cast<CVolBrowseTreeItem*>(f.dialog->listModel()->item(series, 0));
    EXPECT_EQ(f.cell(series, 5), pSeries->browseInfo()->m_strPixelSpacing);
    EXPECT_EQ(f.cell(series, 6), pSeries->browseInfo()->m_strSliceSpacing);
    EXPECT_EQ(f.cell(series, 5), "0.5\\0.25");
    // A sequence's CT data goes by the sequence's name; its folder column is the parent of the
    // "CT Data" folder, as for every row.
    EXPECT_EQ(f.cell(ct, 1), QDir(root).absolutePath() + "/Phantom_SEQ");
    EXPECT_EQ(f.cell(series, 1), QDir(root).absolutePath());

    if (!bDose)
        GTEST_SKIP() << "no public dose file on this machine: " << dose.toStdString();
    const int n = f.row("dose");
    ASSERT_GE(n, 0);
    // Its row loads: the preview shows its first frame of 10 × 10 samples.
    EXPECT_EQ(f.cell(n, 7), "32-bit");
    EXPECT_EQ(f.cell(n, 8), "DICOM");
    f.click(n);
    EXPECT_NE(f.dialog->m_pDisplayStack->currentWidget(), f.dialog->m_pNotCompatibleDataPage);
    EXPECT_TRUE(f.dialog->m_LoadVolume->isEnabled());
    EXPECT_EQ(f.dialog->m_pStatusLabel->text(), "No valid 3D Scene. Data will be loaded in a new window.");
    ASSERT_NE(f.dialog->previewImage(), nullptr);
    EXPECT_EQ(f.dialog->previewImage()->getWidth(), 10);
    EXPECT_EQ(f.dialog->previewImage()->getDataType(), HXS_DT_INT64);
    EXPECT_EQ(f.dialog->getUpdateFileDataSelection(), QStringList{root + "/dose/rtdose.dcm"});
    f.click(series);
    EXPECT_TRUE(f.dialog->m_LoadVolume->isEnabled());
}

TEST(ImportDialog, RawSizesBeyondTheLoadersBound_NotListedAndRefusedAtLoad)
{
    // Sizes whose product overflows, one size above 1024 with the voxels there, and a zero size:
    // the loader holds each to 1..1024 before anything is multiplied or allocated.
    const struct {
        const char* folder;
        QByteArray header;
        int voxelBytes;
    } cases[] = {
        {"a_overflow", "VolumeSize 2097152 2097152 2097152\nVoxelSize 16\n", 64},
        {"b_wide", "VolumeSize 1025 10 10\nVoxelSize 8\n", 1025 * 10 * 10},
        {"c_huge", "VolumeSize 65536 65536 65536\nVoxelSize 16\n", 64},
        {"d_zero", "VolumeSize 0 5 5\nVoxelSize 8\n", 64},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir(dir.path()).mkpath(c.folder));
        QFile file(dir.path() + '/' + c.folder + "/volume.raw");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.header + "##\f\n" + QByteArray(c.voxelBytes, '\3'));
    }
    DialogFixture f;
    ASSERT_TRUE(f.exposed);
    f.dialog->browse(dir.path());
    // The scan lists no raw file.
    EXPECT_EQ(f.dialog->listModel()->rowCount(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        CVolumeRaw volume(nullptr);
        EXPECT_FALSE(volume.loadImages(QFile::encodeName(dir.path() + '/' + c.folder + "/volume.raw").constData()));
        EXPECT_EQ(volume.m_pVolumeBuffer, nullptr);
    }
}

TEST(ImportDialog, EscapeStaysDoubleClickAsksForTheLoad)
{
    VolumeFolder folder;
    ASSERT_TRUE(folder.ready);
    DialogFixture f;
    ASSERT_TRUE(f.exposed);
    f.dialog->browse(folder.root);
    QTest::keyClick(f.dialog.get(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(f.dialog->isVisible());
    QSignalSpy load(f.dialog.get(), SIGNAL(emitLoadDataSignal()));
    const int n = f.row("multiframe");
    CVolBrowserTree* list = f.dialog->entryList();
    const QPoint point = list->visualRect(f.dialog->listModel()->index(n, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_EQ(load.count(), 1);
    EXPECT_EQ(f.dialog->getFolderPathToData(), folder.root + "/multiframe");
    EXPECT_FALSE(f.dialog->isPreviewPlaying());
    EXPECT_EQ(f.dialog->getUpdateFileDataSelection(), QStringList{folder.root + "/multiframe/volume.dcm"});
}

TEST(VolumeBrowseItems, DateTimeFormatsOrderingAndKeyReports)
{
    CVolBrowseTreeItem item(nullptr);
    const struct {
        const char* value;
        const char* kind;
        const char* format;
    } formats[] = {{"3/7/2016", "Date", "M/d/yyyy"},   {"03/07/16", "DATE", "MM/dd/yy"},
                   {"2016/03/07", "date", "M/dd/yy"},  {"12/5", "date", nullptr},
                   {"9:05:07", "time", "h:mm:ss"},     {"09:05", "time", nullptr},
                   {"03/07/2016", "datetime", nullptr}};
    for (const auto& c : formats) {
        const QString got = item.getDateTimeFormatOfString(c.value, c.kind);
        if (c.format)
            EXPECT_EQ(got, c.format) << c.value;
        else
            EXPECT_TRUE(got.isNull()) << c.value;
    }

    // In a column headed "Date and Time" the earlier moment is less; elsewhere the usual order.
    QStandardItemModel model;
    model.setHorizontalHeaderLabels({"Date and Time", "Slices"});
    const auto at = [&](int row, int column, const QVariant& value) {
        auto* p = new CVolBrowseTreeItem(nullptr);
        p->setData(value, Qt::DisplayRole);
        model.setItem(row, column, p);
        return p;
    };
    CVolBrowseTreeItem* nine = at(0, 0, "03/07/2016 09:05:07");
    CVolBrowseTreeItem* ten = at(1, 0, "03/07/2016 10:00:00");
    CVolBrowseTreeItem* year = at(2, 0, "12/31/2015 23:59:59");
    CVolBrowseTreeItem* empty = at(3, 0, "");
    CVolBrowseTreeItem* text = at(4, 0, "not a date");
    EXPECT_TRUE(*nine < *ten);
    EXPECT_FALSE(*ten < *nine);
    EXPECT_TRUE(*year < *nine);
    EXPECT_FALSE(*empty < *nine);
    EXPECT_FALSE(*text < *nine);
    EXPECT_FALSE(*nine < *text);
    CVolBrowseTreeItem* nineSlices = at(0, 1, 9);
    CVolBrowseTreeItem* twentySlices = at(1, 1, 20);
    EXPECT_TRUE(*nineSlices < *twentySlices); // by number, not by text
    model.sort(0);
    EXPECT_EQ(model.index(0, 0).data().toString(), "12/31/2015 23:59:59");

    // Every key reports the current row, whether it moved or not.
    CVolBrowserTree tree;
    tree.setModel(&model);
    tree.setCurrentIndex(model.index(1, 0));
    QSignalSpy spy(&tree, SIGNAL(onCurrentSelectionChanged(QModelIndex)));
    QTest::keyClick(&tree, Qt::Key_Down);
    QTest::keyClick(&tree, Qt::Key_F7);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toModelIndex().row(), 2);
    EXPECT_EQ(spy.at(1).at(0).toModelIndex().row(), 2);
}
