// Raw voxel files: the text header read as bytes, the volume information dialog's size rules and
// file check, files loaded with and without the dialog (answered as a user does), and the
// palette choosing the raw reader by the file's name.

#include "VolumeFixtures.h"

#include "dialogs/CVolumeInfoDialog.h"
#include "palette/CHXVolumeVizPalette.h"
#include "readers/CVolumeRaw.h"
#include "readers/RawVolumeHeader.h"
#include "rendering/CGLVolume.h"

#include "hxcore/sequence/HXSSequenceDataset.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QPushButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Runs the header parser on bytes held in memory, so the parsing rules can be checked without a
// file on disk.
SRawVolumeHeader headerOf(const QByteArray& bytes)
{
    QBuffer buffer;
    // The data has to go in before the open, because QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readRawVolumeHeader(buffer);
}

// False when the file can't be opened or fewer bytes are taken than given. The file is closed as
// the function returns, so a reader started afterwards finds the full content.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Packs each value as two bytes, low byte first: 1000 (0x03E8) becomes E8 03. Negative values come
// out in two's complement, so -100 becomes 9C FF; bits above the sixteenth are dropped.
QByteArray words16(const std::vector<int>& values)
{
    QByteArray out;
    for (int v : values) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }
    return out;
}

// Clicks the real button instead of calling accept(), so the press takes the same route as a
// user's and the dialog can still refuse it and stay open.
void ok(CVolumeInfoDialog* d)
{
    d->m_pButtonBox->button(QDialogButtonBox::Ok)->click();
}

void cancel(CVolumeInfoDialog* d)
{
    d->m_pButtonBox->button(QDialogButtonBox::Cancel)->click();
}

/// Answers the next modal dialog with \a answer once it shows; records whether one showed.
struct DialogAnswer {
    bool shown = false;
    std::function<void(CVolumeInfoDialog*)> answer;
    QTimer timer;
    // Call this before the load, which blocks while its dialog is open; the timer then ticks
    // inside the dialog's own event loop. It polls because the dialog doesn't exist yet at this
    // point. Each call adds another connection, so arm an object once, with answer already set.
    void arm()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // Other modal windows fail the cast and are left alone, and the polling goes on.
            if (auto* dialog = qobject_cast<CVolumeInfoDialog*>(QApplication::activeModalWidget())) {
                // Stopped before answering, so a dialog that refuses the answer and stays open
                // isn't answered again on the next tick.
                timer.stop();
                shown = true;
                answer(dialog);
            }
        });
        timer.start();
    }
    // For loads that should ask nothing: without it the timer would live on and answer a dialog
    // meant for a later step. The shown flag keeps its value.
    void stop() { timer.stop(); }
};

} // namespace

TEST(RawVolumeHeader, Lines_Table)
{
    // The four lines take 17 + 13 + 15 + 4 = 49 bytes, so the voxels are expected from offset 49,
    // the newline after the marker being part of the header.
    const QByteArray full = "VolumeSize 4 3 2\nVoxelSize 16\nField Format u\n##\f\n";
    // 4 × 3 × 2 voxels of two bytes each make the 48 bytes.
    SRawVolumeHeader h = headerOf(full + QByteArray(48, '\x01'));
    EXPECT_TRUE(h.bMarker);
    EXPECT_EQ(h.nOffset, full.size());
    EXPECT_EQ(h.nWidth, 4);
    EXPECT_EQ(h.nHeight, 3);
    EXPECT_EQ(h.nImages, 2);
    EXPECT_EQ(h.strVoxelSize, "16");
    EXPECT_TRUE(h.bHasVolumeSize && h.bHasVoxelSize && h.bHasFormat);
    EXPECT_FALSE(h.bSigned);

    // Written with carriage returns: the voxels start at the byte after the marker all the same.
    const QByteArray crlf = "VolumeSize 4 3 2\r\nVoxelSize 8\r\n##\f\r\n";
    h = headerOf(crlf + QByteArray(24, '\x02'));
    EXPECT_EQ(h.nOffset, crlf.size());
    EXPECT_EQ(h.nWidth, 4);

    // A marker followed by a line "##" does not end the header.
    const QByteArray continued = "VolumeSize 1 1 1\n##\f\n##\nVoxelSize 16\n##\f\n";
    h = headerOf(continued + "\x05\x06");
    // The offset is that of the second marker, 41 bytes in, not the 21 bytes up to the end of the
    // first one; the VoxelSize line between the two still counts.
    EXPECT_EQ(h.nOffset, continued.size());
    EXPECT_EQ(h.strVoxelSize, "16");

    // Without a marker the keys are still read but the offset stays 0. The unreadable second scale
    // falls back to 0.1 alone and its neighbours keep their values. "VolumeSizeXY" is taken as a
    // VolumeSize line, so a key is matched by how the line begins.
    h = headerOf("VolumeScale 0.5 abc 2\nField Format s\n VolumeSize 9 9 9\nVolumeSizeXY 2 3 4\nVoxelSize 12\n");
    EXPECT_FALSE(h.bMarker);
    EXPECT_EQ(h.nOffset, 0);
    EXPECT_FLOAT_EQ(h.fRowSpacing, 0.5f);
    EXPECT_FLOAT_EQ(h.fColumnSpacing, 0.1f);
    EXPECT_FLOAT_EQ(h.fSliceSpacing, 2.0f);
    EXPECT_TRUE(h.bSigned);
    EXPECT_EQ(h.nWidth, 2); // the line with a leading blank is no key line
    EXPECT_EQ(h.nImages, 4);
    EXPECT_EQ(h.strVoxelSize, "12");
    // "Field" alone isn't enough; the line has to speak of the format to count.
    h = headerOf("Field Type x\n##\f\n");
    EXPECT_FALSE(h.bHasFormat);
}

TEST(VolumeInfoDialog, ReducedSize_Table)
{
    // Each case gives the size, the percentage and the size expected. At 512 × 100 and 50 %, the
    // short side would be 50, so it is raised to 64; the long side follows by the same factor, 512
    // × 0.64 = 327.68, and ends at 340. The expected sides are all multiples of 20 or powers of
    // two, which is why 50 × 200 grows to 64 × 256 while 1024 at 10 % gives 120 and not 102.
    const struct {
        int w, h, percent, rw, rh;
    } cases[] = {{500, 300, 100, 500, 300}, {1024, 1024, 10, 120, 120}, {510, 512, 99, 520, 520},
                 {512, 100, 50, 340, 64},  {50, 200, 50, 64, 256},     {128, 128, 50, 64, 64}};
    for (const auto& c : cases) {
        int rw = 0, rh = 0;
        volumeinfo::reducedSize(c.w, c.h, c.percent, rw, rh);
        EXPECT_EQ(rw, c.rw) << c.w << "x" << c.h << " at " << c.percent;
        EXPECT_EQ(rh, c.rh) << c.w << "x" << c.h << " at " << c.percent;
    }
    // 510 is neither a multiple of 20 nor a power of two, so even the full size has to be
    // resampled; 500 × 300 can stay as it is.
    EXPECT_TRUE(volumeinfo::needsReducedFull(510, 512));
    EXPECT_FALSE(volumeinfo::needsReducedFull(500, 300));

    CVolumeInfoDialog dialog(nullptr, "Volume File Information", true, Qt::WindowFlags());
    dialog.setVolumeWidth(510);
    dialog.setVolumeHeight(512);
    dialog.setNumberOfImages(2);
    dialog.setSliceResolution(100);
    // With 510 × 512 the unreduced size isn't on offer, so the 100 set above reads back as 99 and
    // the slider's upper end comes down with it.
    dialog.updateMemoryStatus();
    EXPECT_EQ(dialog.sliceResolution(), 99);
    EXPECT_EQ(dialog.m_pSliceResolutionSlider->maximum(), 99);
    // Widths are held to the field's upper bound of 1024.
    dialog.setVolumeWidth(2000);
    EXPECT_EQ(dialog.volumeWidth(), 1024);
    // A type missing from the list clears the selection, yet the getter still reports a usable 16.
    dialog.setVolumeDataType("12");
    EXPECT_EQ(dialog.m_pDataType->currentIndex(), -1);
    EXPECT_EQ(dialog.volumeDataType(), 16);
}

TEST(VolumeInfoDialog, Accept_FileMustHoldTheLayoutEntered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("v.raw");
    // Ten header bytes and 48 bytes of 16-bit voxels: 58 in all, exactly what the first layout
    // needs.
    ASSERT_TRUE(writeFile(path, QByteArray(10 + 4 * 3 * 2 * 2, '\0')));
    CVolumeInfoDialog dialog(nullptr, "Volume File Information", true, Qt::WindowFlags());
    dialog.setFileName(path);
    dialog.setVolumeDataType("16");
    dialog.setVolumeWidth(4);
    dialog.setVolumeHeight(3);
    dialog.setNumberOfImages(2);
    dialog.setHeaderOffset(10);
    dialog.show();
    ok(&dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.statusText().isEmpty());
    // One byte further in, the same layout needs 59 bytes of a 58-byte file. The accepted dialog
    // has closed itself, hence the second show().
    dialog.setHeaderOffset(11);
    dialog.show();
    ok(&dialog);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.statusText(), "File doesn't contain the above specified amount of data");
    // No show() is needed here, because the refusal left the dialog open.
    dialog.setFileName(dir.filePath("missing.raw"));
    ok(&dialog);
    EXPECT_EQ(dialog.statusText(), "Unable to read the volume data file.");
    // With the check switched off, the same missing file no longer keeps the dialog open.
    dialog.m_bValidateRawInput = false;
    ok(&dialog);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(RawVolume, FullHeader_LoadsWithoutTheDialog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("full.raw");
    std::vector<int> values;
    // 800 voxels running from 1000 to 1799, each value used once, so a grey level in the buffer
    // tells which voxel it came from.
    for (int i = 0; i < 20 * 20 * 2; ++i)
        values.push_back(1000 + i);
    ASSERT_TRUE(writeFile(path, "VolumeSize 20 20 2\nVoxelSize 16\nVolumeScale 0.5 0.25 2\nField Format u\n##\f\n" + words16(values)));
    DialogAnswer answer;
    // Should a dialog come up after all, it is cancelled and the test fails instead of waiting
    // forever.
    answer.answer = [](CVolumeInfoDialog* d) { cancel(d); };
    answer.arm();
    CVolumeRaw reader(nullptr);
    ASSERT_TRUE(reader.loadImages(QFile::encodeName(path).constData()));
    EXPECT_FALSE(answer.shown);
    answer.stop();
    EXPECT_EQ(reader.m_nWidth, 20u);
    EXPECT_EQ(reader.m_nHeight, 20u);
    EXPECT_EQ(reader.m_nDepth, 2u);
    EXPECT_EQ(reader.m_nMinValue, 1000u);
    EXPECT_EQ(reader.m_nMaxValue, 1799u);
    EXPECT_EQ(reader.m_pVolumeBuffer[0], 0);
    EXPECT_EQ(reader.m_pVolumeBuffer[799], 255);
    // The range 1000 to 1799 is stretched over 0 to 255 and rounded: 400 × 255 / 799 = 127.66,
    // which gives 128.
    EXPECT_EQ(reader.m_pVolumeBuffer[400], int(400 * (255.0f / 799.0f) + 0.5f));
    // The header lists row, column and slice spacing, while the volume's extents run columns,
    // slices, rows: 0.25 × 20 = 5, 2 × 2 = 4 and 0.5 × 20 = 10.
    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[0], 0.25f * 20);
    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[1], 2.0f * 2);
    EXPECT_FLOAT_EQ(reader.m_fVolumeSize[2], 0.5f * 20);
    EXPECT_EQ(reader.getDataInfo().value("PixelSpacing").strValue, "0.25, 0.5");
}

TEST(RawVolume, SignedAndConstantAndShortFiles)
{
    QTemporaryDir dir;
    // Signed voxels keep one offset for the whole file: the quieter image stays darker.
    const QString signedPath = dir.filePath("signed.raw");
    std::vector<int> values;
    for (int i = 0; i < 400; ++i)
        values.push_back(-100 + i % 4); // image 0: -100…-97
    for (int i = 0; i < 400; ++i)
        values.push_back(100 * (i % 4)); // image 1: 0…300
    ASSERT_TRUE(writeFile(signedPath, "VolumeSize 20 20 2\nVoxelSize 16\nField Format s\n##\f\n" + words16(values)));
    CVolumeRaw s(nullptr);
    ASSERT_TRUE(s.loadImages(QFile::encodeName(signedPath).constData()));
    // Signed values are shifted up by 32768 before the range is taken, so -100 is reported as
    // 32668 and 300 as 33068.
    EXPECT_EQ(s.m_nMinValue, quint64(32768 - 100));
    EXPECT_EQ(s.m_nMaxValue, quint64(32768 + 300));
    EXPECT_EQ(s.m_pVolumeBuffer[0], 0);
    // The value -97 lies 3 above the minimum in a range of 400, so it lands near 2. Stretching
    // each image by itself would have made it 255.
    EXPECT_LT(s.m_pVolumeBuffer[3], 5);
    EXPECT_EQ(s.m_pVolumeBuffer[400 + 3], 255);

    const QString constant = dir.filePath("seven.raw");
    ASSERT_TRUE(writeFile(constant, "VolumeSize 20 20 3\nVoxelSize 8\nField Format u\n##\f\n" + QByteArray(1200, '\x07')));
    CVolumeRaw c(nullptr);
    ASSERT_TRUE(c.loadImages(QFile::encodeName(constant).constData()));
    EXPECT_EQ(c.m_nMinValue, 7u);
    // One value throughout would leave a range of zero; the maximum is reported one above the
    // minimum, and every voxel maps to 0.
    EXPECT_EQ(c.m_nMaxValue, 8u);
    EXPECT_EQ(std::count(c.m_pVolumeBuffer, c.m_pVolumeBuffer + 1200, 0), 1200);

    // The file ends inside the third of ten images; sizes beyond the dialog's fields are refused.
    const QString shortPath = dir.filePath("short.raw");
    ASSERT_TRUE(writeFile(shortPath, "VolumeSize 20 20 10\nVoxelSize 8\nField Format u\n##\f\n" + QByteArray(1000, '\x01')));
    CVolumeRaw t(nullptr);
    EXPECT_FALSE(t.loadImages(QFile::encodeName(shortPath).constData()));
    const QString hugePath = dir.filePath("huge.raw");
    ASSERT_TRUE(writeFile(hugePath, "VolumeSize 2000 2000 10\nVoxelSize 8\nField Format u\n##\f\n"));
    CVolumeRaw u(nullptr);
    EXPECT_FALSE(u.loadImages(QFile::encodeName(hugePath).constData()));
}

TEST(RawVolume, IncompleteHeader_DialogLocksWhatTheHeaderSaysAndCancelLoadsNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nofield.raw");
    ASSERT_TRUE(writeFile(path, "VolumeSize 20 20 2\nVoxelSize 8\n##\f\n" + QByteArray(400, '\x01') + QByteArray(400, '\x08')));
    // The fields' states are copied out while the dialog is open, then checked once the load has
    // returned.
    bool widthLocked = false, signedEditable = false, offsetLocked = false;
    DialogAnswer answer;
    answer.answer = [&](CVolumeInfoDialog* d) {
        widthLocked = !d->m_pWidth->isEnabled() && !d->m_pNumberOfImages->isEnabled() && !d->m_pDataType->isEnabled();
        signedEditable = d->m_pSigned->isEnabled();
        offsetLocked = !d->m_pHeaderOffset->isEnabled();
        ok(d);
    };
    answer.arm();
    CVolumeRaw reader(nullptr);
    ASSERT_TRUE(reader.loadImages(QFile::encodeName(path).constData()));
    EXPECT_TRUE(answer.shown);
    EXPECT_TRUE(widthLocked);
    EXPECT_TRUE(signedEditable);
    EXPECT_TRUE(offsetLocked);
    // A range of 1 to 8 shows that the locked offset was used; header text read as voxels would
    // have widened it.
    EXPECT_EQ(reader.m_nMinValue, 1u);
    EXPECT_EQ(reader.m_nMaxValue, 8u);

    // No header: the user enters the layout; Cancel loads nothing.
    const QString bare = dir.filePath("bare.vox");
    // 1600 bytes, one for each voxel of the 20 × 40 × 2 layout entered below.
    ASSERT_TRUE(writeFile(bare, QByteArray(20 * 40 * 2, '\x09')));
    DialogAnswer entered;
    entered.answer = [](CVolumeInfoDialog* d) {
        EXPECT_TRUE(d->m_pWidth->isEnabled());
        EXPECT_EQ(d->volumeWidth(), 1);
        d->setVolumeWidth(20);
        d->setVolumeHeight(40);
        d->setNumberOfImages(2);
        ok(d);
    };
    entered.arm();
    CVolumeRaw manual(nullptr);
    ASSERT_TRUE(manual.loadImages(QFile::encodeName(bare).constData()));
    // The dialog opened on 1 × 1, which lowered "Full" to 99 %: the slices come at the reduced
    // size, at least 64 on the smaller side.
    EXPECT_EQ(manual.m_nWidth, 64u);
    // The short side goes from 20 to 64, a factor of 3.2, and the long side follows: 40 × 3.2 =
    // 128. The number of slices is untouched.
    EXPECT_EQ(manual.m_nHeight, 128u);
    EXPECT_FLOAT_EQ(manual.m_fResolutionFactor, 64.0f / 20.0f);
    EXPECT_EQ(manual.m_nDepth, 2u);
    DialogAnswer cancelling;
    cancelling.answer = [](CVolumeInfoDialog* d) { cancel(d); };
    // The earlier answer stopped its own timer at its first dialog, so only this one responds
    // here.
    cancelling.arm();
    CVolumeRaw cancelled(nullptr);
    EXPECT_FALSE(cancelled.loadImages(QFile::encodeName(bare).constData()));
    EXPECT_TRUE(cancelling.shown);
}

TEST(RawVolume, Palette_ChoosesTheRawReaderByName)
{
    QTemporaryDir dir;
    volumefixtures::PaletteSequence sequence(QStringLiteral("RAWSEQ_SEQ"));
    CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
    palette.onSequenceAdded(sequence.get());
    palette.onSequenceChanged(sequence.get());

    // The upper-case ending checks that the raw reader is chosen regardless of case.
    const QString vox = dir.filePath("VOLUME.VOX");
    ASSERT_TRUE(writeFile(vox, "VolumeSize 20 40 2\nVoxelSize 8\nField Format u\n##\f\n" + QByteArray(800, '\x02') + QByteArray(800, '\x09')));
    // The second file is never written: the load succeeds from the first name alone, and only that
    // name enters the list.
    ASSERT_TRUE(palette.onLoadVolumeData({vox, dir.filePath("other.vox")}, -1, -1));
    CGLVolume* node = CHXVolumeVizPalette::volumeNode(sequence.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getWidth(), 20);
    EXPECT_EQ(node->getHeight(), 40);
    EXPECT_EQ(node->getDepth(), 2);
    EXPECT_EQ(palette.controls()->m_oFileList, QStringList{vox});

    // A DICOM file in a folder "scans.raw" goes to the raw reader (which asks for its layout);
    // a TIFF there is still a TIFF.
    QDir(dir.path()).mkpath("scans.raw");
    volumefixtures::CtSlice slice;
    slice.values.assign(20, 5);
    const QString dicom = dir.filePath("scans.raw/ct.dcm");
    ASSERT_TRUE(volumefixtures::writeCt(dicom, slice));
    DialogAnswer asked;
    asked.answer = [](CVolumeInfoDialog* d) { cancel(d); };
    asked.arm();
    EXPECT_FALSE(palette.onLoadVolumeData({dicom}, -1, -1));
    EXPECT_TRUE(asked.shown);
    QStringList tiffs;
    for (int k = 0; k < 2; ++k) {
        tiffs << dir.filePath(QString("scans.raw/t%1.tif").arg(k));
        ASSERT_TRUE(volumefixtures::writeTiff(tiffs.last(), 20, 20, [k](int i) { return 10 * k + i; }));
    }
    ASSERT_TRUE(palette.onLoadVolumeData(tiffs, -1, -1));
    // The node is looked up again because the second load may have put another one in place of the
    // first.
    CGLVolume* tiffNode = CHXVolumeVizPalette::volumeNode(sequence.get());
    EXPECT_EQ(tiffNode->getWidth(), 20);
    // The two slices are stacked along y, the image rows stand along z.
    EXPECT_EQ(tiffNode->getHeight(), 2);
    EXPECT_EQ(tiffNode->getDepth(), 20);
    EXPECT_NEAR(tiffNode->getThickness().y, 0.1, 1e-6);
    EXPECT_NEAR(tiffNode->getThickness().z, 0.1, 1e-6);
}

// A raw file dropped on the palette, whose header leaves something to ask: the palette holds the
// wait cursor for the load, the volume information dialog comes up under the normal cursor, and
// the wait cursor is back for the passes and gone once the load is over, whatever the answer.
TEST(RawVolume, Palette_InformationDialogUnderTheNormalCursorAndTheWaitCursorForThePasses)
{
    QTemporaryDir dir;
    volumefixtures::PaletteSequence sequence(QStringLiteral("RAWCURSOR_SEQ"));
    CHXVolumeVizPalette palette(nullptr, "palette", false, Qt::WindowFlags());
    palette.onSequenceAdded(sequence.get());
    palette.onSequenceChanged(sequence.get());
    const QString partial = dir.filePath("partial.raw");
    ASSERT_TRUE(writeFile(partial, "VolumeSize 20 20 2\nVoxelSize 8\n##\f\n" + QByteArray(400, '\x01') + QByteArray(400, '\x08')));
    const QString bare = dir.filePath("bare.raw");
    ASSERT_TRUE(writeFile(bare, QByteArray(20 * 40 * 2, '\x09')));
    const struct {
        const char* name;
        QString file;
        std::function<void(CVolumeInfoDialog*)> answer;
        bool loads;
    } cases[] = {
        {"header without the Field line, OK", partial, ok, true},
        {"no header, layout entered, OK", bare,
         [](CVolumeInfoDialog* d) {
             d->setVolumeWidth(20);
             d->setVolumeHeight(40);
             d->setNumberOfImages(2);
             ok(d);
         },
         true},
        {"header without the Field line, Cancel", partial, cancel, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as true so that the check below fails if the answer never runs.
        bool bCursorAtDialog = true;
        DialogAnswer answer;
        answer.answer = [&](CVolumeInfoDialog* d) {
            // Read before answering, since the answer can close the dialog and the cursor may
            // change with it.
            bCursorAtDialog = QApplication::overrideCursor() != nullptr;
            c.answer(d);
        };
        answer.arm();
        // The cursor while the loading pass shows its progress.
        int nPassCursor = -1;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->inherits("CHXSProgressBar") && w->isVisible() && w->windowTitle() == "Loading volume data...")
                    nPassCursor = QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : 0;
        });
        // An interval of 0 fires whenever events are processed, which gives the best chance of
        // catching the bar during a short pass.
        watch.start(0);
        EXPECT_EQ(palette.onLoadVolumeData({c.file}, -1, -1), c.loads);
        watch.stop();
        answer.stop();
        ASSERT_TRUE(answer.shown);
        EXPECT_FALSE(bCursorAtDialog) << "the wait cursor stayed over the dialog";
        // A cancelled load never reaches the passes, so there is no cursor to compare.
        if (c.loads) {
            EXPECT_EQ(nPassCursor, int(Qt::WaitCursor));
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "a cursor was left behind";
        // Clears what is left, so one failing case doesn't upset the next.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
}

// A header of any length past 65535 bytes is known by its true length and refused with that
// reason before anything is asked or read as voxels; one of exactly 65535 bytes still loads.
TEST(RawVolume, HeaderLongerThanTheLimit_RefusedWhateverItsLength)
{
    QTemporaryDir dir;
    const QByteArray keys = "VolumeSize 20 20 2\nVoxelSize 8\nField Format u\n";
    const QByteArray marker = "##\f\n";
    const QByteArray voxels = QByteArray(400, '\x01') + QByteArray(400, '\x08');
    /// A header of \a nLength bytes: the keys, comment lines and the marker.
    const auto header = [&](int nLength) {
        QByteArray h = keys;
        // Keys and marker take 46 + 4 = 50 bytes. For 65535 that leaves 65485 to fill: 654 lines
        // of 100 bytes and a last one of 85, newlines included.
        const int nPad = nLength - keys.size() - marker.size();
        for (int n = nPad; n > 0;) {
            const int nLine = std::min(n, 100);
            h += QByteArray(nLine - 1, 'c') + '\n';
            n -= nLine;
        }
        return h + marker;
    };
    // The lengths lie on both sides of the limit. Kept in 16 bits, 65536 would turn into 0, 65600
    // into 64 and 70000 into 4464, and would pass for short headers.
    const struct {
        int length;
        bool loads;
    } cases[] = {{65535, true}, {65536, false}, {65600, false}, {70000, false}, {1000000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const QByteArray h = header(c.length);
        ASSERT_EQ(h.size(), c.length);
        // The parser itself reports the true offset at every length; the refusal comes from
        // loadImages.
        const SRawVolumeHeader read = headerOf(h + voxels);
        EXPECT_TRUE(read.bMarker);
        EXPECT_EQ(read.nOffset, c.length);
        const QString path = dir.filePath(QStringLiteral("long%1.raw").arg(c.length));
        ASSERT_TRUE(writeFile(path, h + voxels));
        DialogAnswer answer;
        answer.answer = [](CVolumeInfoDialog* d) { cancel(d); };
        answer.arm();
        // Set up before the load so that the reason for a refusal is caught.
        volumefixtures::MessageCapture messages;
        CVolumeRaw reader(nullptr);
        EXPECT_EQ(reader.loadImages(QFile::encodeName(path).constData()), c.loads) << messages.all().toStdString();
        answer.stop();
        EXPECT_FALSE(answer.shown);
        if (c.loads) {
            // The filler letter 'c' has the value 99, so a maximum of 8 shows that no header byte
            // was read as a voxel.
            EXPECT_EQ(reader.m_nMinValue, 1u);
            EXPECT_EQ(reader.m_nMaxValue, 8u);
        } else {
            EXPECT_TRUE(messages.all().contains("Unable to load volume. The header is longer than 65535 bytes."))
                << messages.all().toStdString();
        }
    }
}
