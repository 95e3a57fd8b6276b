// Multimodality results with real sequences, files and index: the result file written and read
// back through the real container (volume files, transfer function, matrix, settings), the index
// "MULTIMODALITY.txt" after save, overwrite, delete and rename, transfer-point blocks that must be
// rejected whole, and the slice colour-table numbering of older files.

#include "VolumeFixtures.h"

#include "palette/CHXVolumeVizPalette.h"
#include "palette/VolumeTransferFunction.h"
#include "rendering/CGLVolume.h"

#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hxformats/records/PLSettingsFileWrapper.h"
#include "hxmeshvolume/script/ScriptManagerGUI.h"
#include "widgets/CTransferFunction1DWidget.h"

#include "hxtest/HostileResultEntries.h"
#include "hxtest/PostedLogEntries.h"
#include "hxtest/RefusedMenuNames.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace volumefixtures;

namespace {


struct Fixture {
    QTemporaryDir data;
    QTemporaryDir seqFolder;
    PaletteSequence owned{QStringLiteral("RES20250101_SEQ"), seqFolder.path() + QLatin1Char('/')};
    std::unique_ptr<CHXSSequenceDataset>& sequence = owned.sequence;
    std::unique_ptr<CHXVolumeVizPalette> palette;
    QStringList files;

    Fixture()
    {
        for (int z = 0; z < 3; ++z) {
            CtSlice s;
            const QByteArray position = "0\\0\\" + QByteArray::number(2 * z);
            s.position = position.constData();
            s.values.assign(size_t(s.rows * s.columns), 100 * z);
            files << data.filePath(QString("ct%1.dcm").arg(z));
            writeCt(files.last(), s);
        }
        palette = std::make_unique<CHXVolumeVizPalette>(nullptr, "palette", false, Qt::WindowFlags());
        palette->onSequenceAdded(sequence.get());
        palette->onSequenceChanged(sequence.get());
    }
    ~Fixture() { palette.reset(); }

    QString xml() const { return seqFolder.path() + QStringLiteral("/XML"); }
    CGLVolume* node() const { return CHXVolumeVizPalette::volumeNode(sequence.get()); }

    /// The index's entries as (menu name, stored file name).
    QList<QPair<QString, QString>> index() const
    {
        CPLSettingsFileWrapper oIndex(QStringLiteral("MULTIMODALITY"));
        QList<QPair<QString, QString>> out;
        if (oIndex.load(xml() + QStringLiteral("/MULTIMODALITY.txt")) != 0)
            return out;
        oIndex.setMenuNameTag(QStringLiteral("MenuName"));
        oIndex.setFileNameTag(QStringLiteral("FileName"));
        for (const QString& name : oIndex.getMenuNames())
            out << qMakePair(name, oIndex.getStoredFileNameForMenuName(name));
        return out;
    }

    bool saveAs(const QString& name)
    {
        palette->m_pSavedResultsCB->setEditText(name);
        return palette->saveResultsForSequence(sequence->getSequenceID());
    }
};

matrix translation(double x, double y, double z)
{
    return scene3d::translationMatrix(Vec3f(x, y, z));
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

/// A result file without a volume part: only the given transfer-point block (and nothing else).
bool writeBlockFile(const QString& path, const QString& block)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE HX.Analysis.Data>\n"
                           "<HX.Analysis.Data Date.Time=\"x\" Version=\"2.0\">\n<HX.MultiModality.Data>\n%1\n"
                           "</HX.MultiModality.Data>\n</HX.Analysis.Data>\n")
                .arg(block)
                .toUtf8());
    return true;
}

/// Puts \a strName over the result name box's text as the user does (typed, or pasted when it
/// holds characters no key types) and presses Return.
void typeResultName(CHXVolumeVizPalette& palette, const QString& strName)
{
    QLineEdit* pEdit = palette.m_pSavedResultsCB->lineEdit();
    ASSERT_NE(pEdit, nullptr);
    pEdit->selectAll();
    bool bTypable = true;
    for (const QChar c : strName)
        bTypable = bTypable && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (bTypable)
        QTest::keyClicks(pEdit, strName);
    else
        pEdit->insert(strName);
    // The box completes a name that begins like a saved one: End keeps the text as typed.
    QTest::keyClick(pEdit, Qt::Key_End);
    QTest::keyClick(pEdit, Qt::Key_Return);
}

} // namespace

TEST(VolumeTransferFunction, ColorTable_RampPointsGiveTheGreyRampAndEmptyIsTransparent)
{
    for (int opacity : {0, 40, 100}) {
        const auto fromPoints = volumetf::colorTable(volumetf::rampPoints(opacity));
        const auto ramp = volumetf::greyRamp(opacity);
        for (size_t i = 0; i < ramp.size(); ++i)
            ASSERT_NEAR(int(fromPoints[i]), int(ramp[i]), 1) << "opacity " << opacity << " entry " << i;
    }
    const auto empty = volumetf::colorTable(volumetf::TransferPoints());
    for (unsigned char v : empty)
        ASSERT_EQ(v, 0);
    // A red point in the middle: the colour rises to it and falls back to white beyond.
    volumetf::TransferPoints tf = volumetf::rampPoints(100);
    tf.points.insert(1, QPointF(volumetf::kEditorWidth * 128 / 255.0, 0));
    tf.colors.insert(1, qRgba(255, 0, 0, 255));
    tf.locks.insert(1, 0);
    const auto table = volumetf::colorTable(tf);
    EXPECT_EQ(table[4 * 128 + 0], 255);
    EXPECT_LE(table[4 * 128 + 1], 2);
    EXPECT_EQ(table[4 * 128 + 3], 255);
    EXPECT_EQ(table[4 * 255 + 1], 255);
}

TEST(VolumeTransferFunction, SliceColorTableForVersion_OlderNumberingMapped)
{
    struct Case {
        int index;
        const char* version;
        int expected;
    } cases[] = {
        {12, "Helvix build 4.1", 2}, {18, "Helvix build 4.1", 11}, {5, "Helvix build 4.1", 5},
        {17, "Helvix build 3", 7},   {12, "Helvix build 4.2", 12}, {12, "Helvix build abc", 2},
        {12, "", 12},                {12, "Helvix 4.1", 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(volumetf::sliceColorTableForVersion(c.index, QString::fromLatin1(c.version)), c.expected)
            << c.index << " '" << c.version << "'";
}

TEST(PaletteResults, SaveThenLoad_RestoresVolumeTransferFunctionMatrixAndSettings)
{
    Fixture f;
    ASSERT_EQ(f.files.size(), 3);
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    // The slices drawn at 70 % opacity; the file keeps that, not the volume's opacity.
    dragSliderTo(f.palette->m_pSliceOpacitySlider, 70);
    f.palette->m_pMIPCheckBox->setChecked(true);
    ASSERT_NE(f.node(), nullptr);
    f.node()->setTransformation(translation(4.5, -6.25, 12.0));
    const auto savedTable = std::vector<unsigned char>(f.node()->getVolumeColorTable(),
                                                        f.node()->getVolumeColorTable() + 1024);
    EXPECT_TRUE(f.palette->resultsTabControl()->getResultModifiedFlag());

    ASSERT_TRUE(f.saveAs(QStringLiteral("Study A(new)")));
    const auto entries = f.index();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].first, "Study A"); // "(new)" is not part of the name
    EXPECT_TRUE(QRegularExpression("^MultiModalityResults/MULTIMODALITY-\\d{8}-\\d{6}\\.xml$")
                    .match(entries[0].second)
                    .hasMatch())
        << entries[0].second.toStdString();
    const QString resultPath = f.xml() + "/" + entries[0].second;

    // The file: bare names numbered from 0, no trailing "/" on the folder, the attributes of the
    // data path in name order, the maximum keys numbered 3 to 5.
    const QString text = readText(resultPath);
    EXPECT_TRUE(text.contains(QStringLiteral("<HX.MultiModality.Data.Path CTData=\"0\" Counts=\"3\" DataPath=\"%1\" "
                                             "LowerLimit=\"-1\" UpperLimit=\"-1\">")
                                  .arg(QDir(f.data.path()).absolutePath())))
        << text.toStdString();
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(text.contains(QStringLiteral("FileName%1=\"ct%1.dcm\"").arg(k)));
    EXPECT_TRUE(text.contains("BBoxMax3=") && text.contains("BBoxMax5=") && !text.contains("BBoxMax0="));
    EXPECT_TRUE(text.contains("MIP=\"1\""));
    EXPECT_TRUE(text.contains("Opacity=\"70\""));

    // Change everything, then load by name in other capitals.
    f.palette->m_pMIPCheckBox->setChecked(false);
    dragSliderTo(f.palette->m_pSliceOpacitySlider, 10);
    f.node()->setTransformation(matrix(1.0));
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files.mid(0, 2), -1, -1));
    EXPECT_EQ(f.node()->getHeight(), 2);

    f.palette->loadResults(QStringLiteral("multimodality.TXT"), QStringLiteral("study a"));
    ASSERT_NE(f.node(), nullptr);
    EXPECT_EQ(f.node()->getHeight(), 3);
    EXPECT_EQ(f.palette->controls()->m_oFileList.size(), 3);
    EXPECT_TRUE(f.palette->m_pMIPCheckBox->isChecked());
    EXPECT_TRUE(f.node()->getMIP());
    EXPECT_EQ(f.palette->m_pSliceOpacitySlider->value(), 70);
    EXPECT_EQ(f.palette->m_pSliceOpacitySpinBox->value(), 70);
    EXPECT_FLOAT_EQ(f.node()->m_fSliceOpacity, 0.7f);
    EXPECT_EQ(f.palette->m_pOpacitySlider->value(), 100);
    const matrix m = f.node()->getTransformation();
    EXPECT_NEAR(m(0, 3), 4.5, 1e-5);
    EXPECT_NEAR(m(1, 3), -6.25, 1e-5);
    EXPECT_NEAR(m(2, 3), 12.0, 1e-5);
    const auto loadedTable = std::vector<unsigned char>(f.node()->getVolumeColorTable(),
                                                         f.node()->getVolumeColorTable() + 1024);
    for (size_t i = 0; i < savedTable.size(); ++i)
        ASSERT_NEAR(int(loadedTable[i]), int(savedTable[i]), 2) << i;
    EXPECT_FALSE(f.palette->resultsTabControl()->getResultModifiedFlag());
    EXPECT_FALSE(f.palette->controls()->m_bResultsModified);

    // Another index name is not ours: nothing happens.
    dragSliderTo(f.palette->m_pOpacitySlider, 20);
    f.palette->loadResults(QStringLiteral("SURFACE.txt"), QStringLiteral("Study A"));
    EXPECT_EQ(f.palette->m_pOpacitySlider->value(), 20);
}

TEST(PaletteResults, Overwrite_NewFileListedOldOneGoneAndSameSecondSavesKeepDistinctFiles)
{
    Fixture f;
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    BoxAnswerer yes(true);
    ASSERT_TRUE(f.saveAs("One"));
    ASSERT_TRUE(f.saveAs("Two"));
    auto entries = f.index();
    ASSERT_EQ(entries.size(), 2);
    // Saved within the same second they still have their own files.
    EXPECT_NE(entries[0].second.toLower(), entries[1].second.toLower());
    const QString oldFile = f.xml() + "/" + entries[0].second;
    ASSERT_TRUE(QFileInfo::exists(oldFile));

    dragSliderTo(f.palette->m_pSliceOpacitySlider, 90);
    ASSERT_TRUE(f.saveAs("One"));
    EXPECT_TRUE(yes.texts.contains(QStringLiteral("Results are present under \"One\".\n Overwrite?")));
    entries = f.index();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].first, "One");
    const QString newFile = f.xml() + "/" + entries[0].second;
    EXPECT_NE(newFile, oldFile);
    EXPECT_FALSE(QFileInfo::exists(oldFile));
    EXPECT_TRUE(readText(newFile).contains("Opacity=\"90\""));

    // Answering No keeps everything as it was.
    yes.yes = false;
    EXPECT_FALSE(f.saveAs("One"));
    EXPECT_EQ(f.index(), entries);
}

TEST(PaletteResults, DeleteAndRename_IndexAndFilesFollow)
{
    Fixture f;
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    BoxAnswerer yes(true);
    ASSERT_TRUE(f.saveAs("First"));
    ASSERT_TRUE(f.saveAs("Second"));
    ASSERT_TRUE(f.saveAs("Third"));
    f.palette->resultsTabControl()->setResultModifiedFlag(false);
    f.palette->resultsTabControl()->updateSavedResultsForSelSeqId(f.sequence->getSequenceID());
    ASSERT_GE(f.palette->m_pSavedResultsCB->findText("First"), 0);

    // Delete removes the entry and its file.
    const QString firstFile = f.xml() + "/" + f.index()[0].second;
    f.palette->m_pSavedResultsCB->setCurrentIndex(f.palette->m_pSavedResultsCB->findText("First"));
    f.palette->onClickResultsDelete();
    EXPECT_FALSE(QFileInfo::exists(firstFile));
    auto entries = f.index();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].first, "Second");

    // A result whose file is already gone still loses its entry.
    QFile::remove(f.xml() + "/" + entries[0].second);
    f.palette->m_pSavedResultsCB->setCurrentIndex(f.palette->m_pSavedResultsCB->findText("Second"));
    f.palette->onClickResultsDelete();
    entries = f.index();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].first, "Third");

    // Rename in place: type the new name into the box and press Return.
    const auto rename = [&](const QString& from, const QString& to) {
        f.palette->m_pSavedResultsCB->setCurrentIndex(f.palette->m_pSavedResultsCB->findText(from));
        typeResultName(*f.palette, to);
    };
    rename("Third", "Renamed");
    entries = f.index();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].first, "Renamed");
    const QString file = entries[0].second;
    EXPECT_TRUE(QFileInfo::exists(f.xml() + "/" + file));

    // A name another result has is refused with the box; the index stays. (The box completes
    // "other" as typed to the saved "Other".)
    ASSERT_TRUE(f.saveAs("Other"));
    f.palette->resultsTabControl()->updateSavedResultsForSelSeqId(f.sequence->getSequenceID());
    yes.texts.clear();
    // The palette's hints go to the activity log as entries that also show on the status bar.
    hxtest::PostedLogEntries oLog;
    rename("Renamed", "other");
    EXPECT_TRUE(yes.texts.contains(QStringLiteral("Result \"Other\" already exists. Please choose a different name.")))
        << yes.texts.join('\n').toStdString();
    EXPECT_EQ(f.index()[0].first, "Renamed");
    EXPECT_EQ(f.palette->statusHint(), "Unable to rename 3D Multi-Modality result.");
    EXPECT_TRUE(oLog.contains(QStringLiteral("Unable to rename 3D Multi-Modality result."), 16));
    f.palette->cleanupStatusHint();
    EXPECT_TRUE(f.palette->statusHint().isEmpty());
}

// A name typed over a saved one without Return, then another saved result chosen from the list,
// or chosen and loaded (which fills the box again with the same names): the typed name is no
// longer in the box, and Return renames nothing and shows no box.
TEST(PaletteResults, NameTypedThenAnotherResultChosenOrLoaded_ReturnRenamesNothing)
{
    Fixture f;
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    BoxAnswerer yes(true);
    ASSERT_TRUE(f.saveAs("First"));
    ASSERT_TRUE(f.saveAs("Second"));
    f.palette->resultsTabControl()->setResultModifiedFlag(false);
    f.palette->resultsTabControl()->updateSavedResultsForSelSeqId(f.sequence->getSequenceID());
    QLineEdit* pEdit = f.palette->m_pSavedResultsCB->lineEdit();
    ASSERT_NE(pEdit, nullptr);
    for (const bool bLoad : {false, true}) {
        SCOPED_TRACE(bLoad ? "chosen and loaded" : "chosen");
        f.palette->m_pSavedResultsCB->setCurrentIndex(f.palette->m_pSavedResultsCB->findText("Second"));
        pEdit->selectAll();
        QTest::keyClicks(pEdit, QStringLiteral("Typed1"));
        QTest::keyClick(pEdit, Qt::Key_End);
        QTest::keyClick(f.palette->m_pSavedResultsCB, Qt::Key_Up);
        ASSERT_EQ(f.palette->m_pSavedResultsCB->currentText(), QStringLiteral("First"));
        if (bLoad)
            f.palette->onClickResultsLoad();
        yes.texts.clear();
        QTest::keyClick(pEdit, Qt::Key_Return);
        EXPECT_TRUE(yes.texts.isEmpty()) << yes.texts.join('\n').toStdString();
        const auto entries = f.index();
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0].first, "First");
        EXPECT_EQ(entries[1].first, "Second");
    }
}

// Renaming when the index is gone or cannot be read: the log says the result database could not
// be loaded, the box and the hint that the result could not be renamed; the index stays as it was.
TEST(PaletteResults, Rename_IndexMissingOrUnreadable_ReportedAsARenameThatFailed)
{
    const struct {
        const char* name;
        bool remove; ///< the index is removed; otherwise its head line loses its colon
    } cases[] = {{"index missing", true}, {"index that cannot be read", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
        BoxAnswerer yes(true);
        ASSERT_TRUE(f.saveAs("First"));
        f.palette->resultsTabControl()->setResultModifiedFlag(false);
        f.palette->resultsTabControl()->updateSavedResultsForSelSeqId(f.sequence->getSequenceID());
        const int nFirst = f.palette->m_pSavedResultsCB->findText("First");
        ASSERT_GE(nFirst, 0);
        const QString strIndex = f.xml() + "/MULTIMODALITY.txt";
        QByteArray oBroken;
        if (c.remove) {
            ASSERT_TRUE(QFile::remove(strIndex));
        } else {
            QFile index(strIndex);
            ASSERT_TRUE(index.open(QIODevice::ReadOnly));
            QList<QByteArray> lines = index.readAll().split('\n');
            index.close();
            bool bHead = false;
            for (QByteArray& line : lines)
                if (!bHead && line.startsWith("***")) {
                    line.replace(':', "");
                    bHead = true;
                }
            ASSERT_TRUE(bHead);
            oBroken = lines.join('\n');
            ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(index.write(oBroken), oBroken.size());
            index.close();
            ASSERT_TRUE(f.index().isEmpty()) << "the index still loads";
        }
        yes.texts.clear();
        hxtest::PostedLogEntries oLog;
        f.palette->m_pSavedResultsCB->setCurrentIndex(nFirst);
        typeResultName(*f.palette, "Renamed");
        EXPECT_EQ(yes.texts, QStringList{QStringLiteral("Unable to rename 3D Multi-Modality result.")});
        EXPECT_TRUE(oLog.contains(QStringLiteral("Unable to load result database file"), 1));
        for (const auto& e : oLog.entries())
            EXPECT_FALSE(e.second.contains("MULTIMODALITY.txt") || e.second.contains("analysis data")) << e.second.toStdString();
        EXPECT_EQ(f.palette->statusHint(), "Unable to rename 3D Multi-Modality result.");
        if (c.remove) {
            EXPECT_FALSE(QFileInfo::exists(strIndex));
        } else {
            QFile index(strIndex);
            ASSERT_TRUE(index.open(QIODevice::ReadOnly));
            EXPECT_EQ(index.readAll(), oBroken);
        }
    }
}

// A name the index would read back as another one is refused at saving and at renaming, with the
// character named; the index and the results folder stay as they were.
TEST(PaletteResults, RefusedNames_SaveAndRenameRefusedWithTheCharacterNamed)
{
    Fixture f;
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    BoxAnswerer yes(true);
    // The first save refused makes no "XML" folder.
    ASSERT_FALSE(QFileInfo::exists(f.xml()));
    EXPECT_FALSE(f.saveAs(hxtest::refusedMenuNames().first().name));
    EXPECT_EQ(yes.texts, QStringList{hxtest::refusedMenuNames().first().message});
    EXPECT_FALSE(QFileInfo::exists(f.xml()));
    ASSERT_TRUE(f.saveAs("First"));
    const auto entries = f.index();
    ASSERT_EQ(entries.size(), 1);
    for (const hxtest::RefusedMenuName& c : hxtest::refusedMenuNames()) {
        SCOPED_TRACE(c.what);
        yes.texts.clear();
        EXPECT_FALSE(f.saveAs(c.name));
        EXPECT_EQ(yes.texts, QStringList{c.message});
        EXPECT_EQ(f.index(), entries);
        EXPECT_EQ(QDir(f.xml() + "/MultiModalityResults").entryList(QDir::Files).size(), 1);

        f.palette->resultsTabControl()->setResultModifiedFlag(false);
        f.palette->resultsTabControl()->updateSavedResultsForSelSeqId(f.sequence->getSequenceID());
        f.palette->m_pSavedResultsCB->setCurrentIndex(f.palette->m_pSavedResultsCB->findText("First"));
        yes.texts.clear();
        typeResultName(*f.palette, c.name);
        EXPECT_EQ(yes.texts, QStringList{c.message});
        EXPECT_EQ(f.index(), entries);
    }
}

TEST(PaletteResults, TransferPointBlocks_BrokenOnesRejectedWhole)
{
    Fixture f;
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    const volumetf::TransferPoints before = f.palette->controls()->transferPoints();
    const QString points = "<HX.MultiModality.TransferPoints.count TransferPoint.Count=\"2\">\n"
                           "<HX.MultiModality.TransferPoints.point TransferPointX=\"0\"/>\n"
                           "<HX.MultiModality.TransferPoints.point TransferPointY=\"1\"/>\n"
                           "<HX.MultiModality.TransferPoints.point TransferPointX=\"0\"/>\n"
                           "<HX.MultiModality.TransferPoints.point TransferPointY=\"0.5\"/>\n"
                           "</HX.MultiModality.TransferPoints.count>\n";
    const QString colors2 = "<HX.MultiModality.TransferPoints.colors TransferPoint.colors=\"2\">\n"
                            "<HX.MultiModality.TransferPoints.colors TransferPoint.Color=\"-16777216\"/>\n"
                            "<HX.MultiModality.TransferPoints.colors TransferPoint.Color=\"-65536\"/>\n"
                            "</HX.MultiModality.TransferPoints.colors>\n";
    const QString colors1 = "<HX.MultiModality.TransferPoints.colors TransferPoint.colors=\"1\">\n"
                            "<HX.MultiModality.TransferPoints.colors TransferPoint.Color=\"-16777216\"/>\n"
                            "</HX.MultiModality.TransferPoints.colors>\n";
    const QString locks2 = "<HX.MultiModality.TransferPoints.locks TransferPoint.locks=\"2\">\n"
                           "<HX.MultiModality.TransferPoints.locks TransferPoint.locks=\"1\"/>\n"
                           "<HX.MultiModality.TransferPoints.locks TransferPoint.locks=\"2\"/>\n"
                           "</HX.MultiModality.TransferPoints.locks>\n";
    const QString locks3 = "<HX.MultiModality.TransferPoints.locks TransferPoint.locks=\"3\">\n"
                           "<HX.MultiModality.TransferPoints.locks TransferPoint.locks=\"1\"/>\n"
                           "<HX.MultiModality.TransferPoints.locks TransferPoint.locks=\"2\"/>\n"
                           "</HX.MultiModality.TransferPoints.locks>\n";
    const QString badPoint = QString(points).replace("TransferPointY=\"0.5\"", "TransferPointY=\"abc\"");
    struct Case {
        const char* what;
        QString block;
    } rejected[] = {
        {"no locks", points + colors2},
        {"fewer colours than points", points + colors1 + locks2},
        {"more locks than present", points + colors2 + locks3},
        {"a point that is no number", badPoint + colors2 + locks2},
        {"no points", colors2 + locks2},
    };
    const QString path = f.data.filePath("block.xml");
    for (const Case& c : rejected) {
        ASSERT_TRUE(writeBlockFile(path, c.block));
        CPLResultXMLWrapper reader;
        ASSERT_TRUE(reader.loadXMLFile(path));
        EXPECT_FALSE(f.palette->loadTransferPointsFromXML(reader)) << c.what;
        EXPECT_TRUE(f.palette->controls()->transferPoints() == before) << c.what;
    }

    // A whole block applies, also from a result without a volume part; equal X values come back
    // one pixel apart.
    ASSERT_TRUE(writeBlockFile(path, points + colors2 + locks2));
    EXPECT_TRUE(f.palette->loadTransferPointsDataFromXML(path));
    const volumetf::TransferPoints& tf = f.palette->controls()->transferPoints();
    ASSERT_EQ(tf.points.size(), 2);
    EXPECT_EQ(tf.points[0], QPointF(0, volumetf::kEditorHeight));
    EXPECT_EQ(tf.points[1], QPointF(1, volumetf::kEditorHeight / 2));
    EXPECT_EQ(tf.colors[1], qRgba(255, 0, 0, 255));
    EXPECT_EQ(tf.locks, (QVector<int>{1, 2}));
    EXPECT_EQ(f.node()->getHeight(), 3); // no volume was loaded
}

TEST(PaletteResults, Load_FileNamesThatLeaveTheDataFolderRefused)
{
    Fixture f;
    BoxAnswerer answers(false); // a missing file offers a search: declined
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files.mid(0, 2), -1, -1));
    QDir().mkpath(f.data.filePath("inner"));
    const QString path = f.data.filePath("escape.xml");
    for (const QString& name : {QStringLiteral("../ct0.dcm"), QStringLiteral("missing.dcm"), QString()}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HX.Analysis.Data Version=\"2.0\">\n"
                                  "<HX.MultiModality.Data>\n"
                                  "<HX.MultiModality.Data.Path CTData=\"0\" Counts=\"1\" DataPath=\"%1\" "
                                  "LowerLimit=\"-1\" UpperLimit=\"-1\">\n"
                                  "<HX.MultiModality.File FileName0=\"%2\"/>\n</HX.MultiModality.Data.Path>\n"
                                  "</HX.MultiModality.Data>\n</HX.Analysis.Data>\n")
                       .arg(f.data.filePath("inner"), name)
                       .toUtf8());
        file.close();
        EXPECT_FALSE(f.palette->loadTransferPointsDataFromXML(path)) << name.toStdString();
        EXPECT_EQ(f.node()->getHeight(), 2) << name.toStdString();
    }
}

TEST(PaletteResults, VolumeInTheSequencesCTDataFolder_FoundAgainAfterTheSequenceMoved)
{
    Fixture f;
    const QString ct = f.seqFolder.path() + QStringLiteral("/CT Data");
    ASSERT_TRUE(QDir().mkpath(ct));
    QStringList files;
    for (const QString& file : f.files) {
        files << ct + QLatin1Char('/') + QFileInfo(file).fileName();
        ASSERT_TRUE(QFile::copy(file, files.last()));
    }
    ASSERT_TRUE(f.palette->onLoadVolumeData(files, -1, -1));
    ASSERT_TRUE(f.saveAs("CT"));
    const QString result = f.xml() + "/" + f.index()[0].second;
    EXPECT_TRUE(readText(result).contains("CTData=\"1\""));

    // The sequence folder moves: the recorded folder is gone, its "CT Data" is found in the new
    // place.
    QTemporaryDir moved;
    ASSERT_TRUE(QDir().rename(ct, moved.path() + "/CT Data"));
    f.sequence->getSequenceInfo()->setSequenceInfoPath(moved.path() + QLatin1Char('/'));
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files.mid(0, 1), -1, -1));
    ASSERT_TRUE(f.palette->loadTransferPointsDataFromXML(result));
    EXPECT_EQ(f.node()->getHeight(), 3);
    EXPECT_TRUE(f.palette->controls()->m_oFileList.first().startsWith(moved.path() + "/CT Data/"));
}

TEST(PaletteResults, HostileIndexEntries_LoadAndDeleteTouchNothingOutsideAndKeepTheIndex)
{
    Fixture f;
    BoxAnswerer yes(true);
    const hxtest::HostileResultEntries oTargets(f.xml(), QStringLiteral("MultiModalityResults"));
    const QString strIndex = f.xml() + QStringLiteral("/MULTIMODALITY.txt");
    for (const hxtest::HostileResultEntries::Entry& e : oTargets.table()) {
        SCOPED_TRACE(e.what);
        const QByteArray baIndex =
            hxtest::HostileResultEntries::indexText(QStringLiteral("MULTIMODALITY"), QStringLiteral("Hostile"), e.stored);
        hxtest::HostileResultEntries::write(strIndex, baIndex);
        f.palette->resultsTabControl()->updateSavedResultsForSelSeqId(f.sequence->getSequenceID());
        f.palette->m_pSavedResultsCB->setCurrentIndex(f.palette->m_pSavedResultsCB->findText(QStringLiteral("Hostile")));
        f.palette->onClickResultsLoad();
        EXPECT_EQ(f.palette->statusHint(), QStringLiteral("Unable to load 3D Multi-Modality result."));
        EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
        f.palette->onClickResultsDelete();
        EXPECT_TRUE(oTargets.targetsIntact());
        if (!e.missingFile) {
            EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
        }
    }
}

// Return ends a rename only when the user typed one: in the Slice tab's colour scale boxes (or
// anywhere else) it renames nothing and raises no box, whether or not results were saved.
TEST(PaletteResults, ReturnInAColourScaleBox_NoRenameAndNoBox)
{
    Fixture f;
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    BoxAnswerer no(false);
    for (int nSaved = 0; nSaved < 2; ++nSaved) {
        SCOPED_TRACE(nSaved);
        for (QAbstractSpinBox* pBox : {static_cast<QAbstractSpinBox*>(f.palette->m_pSliceMinIntensitySpinBox),
                                       static_cast<QAbstractSpinBox*>(f.palette->m_pSliceMaxIntensitySpinBox)}) {
            pBox->selectAll();
            QTest::keyClicks(pBox, QStringLiteral("50"));
            QTest::keyClick(pBox, Qt::Key_Return);
        }
        EXPECT_TRUE(no.texts.isEmpty()) << no.texts.join('\n').toStdString();
        EXPECT_NE(f.palette->statusHint(), "Unable to rename 3D Multi-Modality result.");
        if (nSaved == 0) {
            ASSERT_TRUE(f.saveAs(QStringLiteral("Kept")));
            f.palette->resultsTabControl()->updateSavedResultsForSelSeqId(f.sequence->getSequenceID());
        }
    }
    ASSERT_EQ(f.index().size(), 1);
    EXPECT_EQ(f.index()[0].first, "Kept");
}

// The Results tab lists the volume's DICOM information in the fixed order, with the series' own
// rows and columns and its slice count as NumberOfFrames, and nothing outside the list.
TEST(PaletteResults, ResultsTab_DicomInformationInTheListsOrder)
{
    Fixture f;
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    QStringList names;
    QMap<QString, QString> values;
    for (int i = 0; i < f.palette->m_pMultiModalityLV->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pItem = f.palette->m_pMultiModalityLV->topLevelItem(i);
        names << pItem->text(0);
        values.insert(pItem->text(0), pItem->text(1));
    }
    EXPECT_EQ(names, (QStringList{"NameOfVolume", "PatientsName", "Modality", "Manufacturer", "BitsAllocated",
                                  "SamplesPerPixel", "Rows", "Columns", "NumberOfFrames", "PixelSpacing",
                                  "SliceThickness", "ImagePositionPatient", "ImageOrientationPatient"}));
    EXPECT_EQ(values.value("NameOfVolume"), "ct0.dcm");
    EXPECT_EQ(values.value("PatientsName"), "Phantom");
    EXPECT_EQ(values.value("Modality"), "CT");
    EXPECT_EQ(values.value("Manufacturer"), "Test Maker");
    EXPECT_EQ(values.value("Rows"), "4");
    EXPECT_EQ(values.value("Columns"), "5");
    EXPECT_EQ(values.value("NumberOfFrames"), "3");
    EXPECT_EQ(values.value("SliceThickness"), "2");
}

// The status hints of saving and of the host's restore request: a saved result of a sequence with
// images is saved without the success hint (that one is for 3D scenes, whose record names the
// result to restore); the restore request shows its "Loading" hint.
TEST(PaletteResults, Hints_SaveOfASequenceAndOfA3DSceneAndTheRestoreRequest)
{
    Fixture f;
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    const QString strSaved = QStringLiteral(" 3D Multi-Modality result saved successfully.");
    ASSERT_TRUE(f.saveAs(QStringLiteral("A")));
    EXPECT_NE(f.palette->statusHint(), strSaved);
    EXPECT_EQ((*f.sequence->getSequenceInfo())[QStringLiteral("Restore Results")], nullptr);
    f.palette->loadResults(QStringLiteral("MULTIMODALITY.txt"), QStringLiteral("A"));
    EXPECT_EQ(f.palette->statusHint(), QStringLiteral("Loading 3D Multi-Modality results..."));
    EXPECT_EQ(f.palette->m_pMultiModalityResultLbl->text(), QStringLiteral(" Volume Information: A (Loaded)"));

    QTemporaryDir sceneFolder;
    PaletteSequence scene(QStringLiteral("SCENE_3DS"), sceneFolder.path() + QLatin1Char('/'),
                          [](CHXSSequenceDataset& s) { s.set3DSceneOnlySequence(true); });
    f.palette->onSequenceAdded(scene.get());
    f.palette->onSequenceChanged(scene.get());
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    f.palette->m_pSavedResultsCB->setEditText(QStringLiteral("S"));
    ASSERT_TRUE(f.palette->saveResultsForSequence(QStringLiteral("SCENE_3DS")));
    EXPECT_EQ(f.palette->statusHint(), strSaved);
    EXPECT_NE((*scene.get()->getSequenceInfo())[QStringLiteral("Restore Results")], nullptr);
}

// An index that is there but cannot be read is told apart from a name it does not hold (the Load
// button is off then, its list being empty: the host's restore request still reaches it).
TEST(PaletteResults, RestoreRequest_UnreadableIndex_DatabaseMessageAndBox)
{
    Fixture f;
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    ASSERT_TRUE(f.saveAs(QStringLiteral("A")));
    {
        QFile index(f.xml() + QStringLiteral("/MULTIMODALITY.txt"));
        ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
        index.write("*** MULTIMODALITY_1 without its colon\r\nMenuName:\tA\r\n");
    }
    CPLSettingsFileWrapper oCheck(QStringLiteral("MULTIMODALITY"));
    ASSERT_NE(oCheck.load(f.xml() + QStringLiteral("/MULTIMODALITY.txt")), 0) << "the index reads";
    MessageCapture log;
    BoxAnswerer answer(false);
    f.palette->loadResults(QStringLiteral("MULTIMODALITY.txt"), QStringLiteral("A"));
    EXPECT_TRUE(log.has(QStringLiteral("Unable to load  result database file"))) << log.all().toStdString();
    EXPECT_TRUE(answer.texts.contains(QStringLiteral("Unable to load 3D Multi-Modality results.")))
        << answer.texts.join('\n').toStdString();
    EXPECT_TRUE(log.startingWith(QStringLiteral("No results exist with this name.")).isNull());
}

// A result file without its volume part applies its settings to the volume shown: the slice
// opacity of its "Opacity" key, and a level of detail the renderer is told to rebuild for.
TEST(PaletteResults, SettingsWithoutVolume_SliceOpacityAndLevelOfDetailReachTheNode)
{
    Fixture f;
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    f.palette->m_pLODSlider->setValue(150);
    dragSliderTo(f.palette->m_pSliceOpacitySlider, 40);
    ASSERT_TRUE(f.saveAs(QStringLiteral("Settings")));
    const QString saved = f.xml() + QLatin1Char('/') + f.index().value(0).second;
    QString text = readText(saved);
    const QRegularExpression volumePart(QStringLiteral("<HX\\.MultiModality\\.Data\\.Path[^>]*>.*</HX\\.MultiModality\\.Data\\.Path>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    ASSERT_TRUE(volumePart.match(text).hasMatch()) << text.toStdString();
    text.remove(volumePart);
    const QString settingsOnly = f.data.filePath(QStringLiteral("settings.xml"));
    {
        QFile out(settingsOnly);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
    }
    f.palette->m_pLODSlider->setValue(100);
    dragSliderTo(f.palette->m_pSliceOpacitySlider, 100);
    dragSliderTo(f.palette->m_pOpacitySlider, 80);
    CGLVolume* pNode = f.node();
    ASSERT_NE(pNode, nullptr);
    pNode->m_bGeometryChanged = false;

    ASSERT_TRUE(f.palette->loadTransferPointsDataFromXML(settingsOnly));
    EXPECT_EQ(f.palette->m_pLODSlider->value(), 150);
    EXPECT_EQ(pNode->m_nLevelOfDetail, 150);
    EXPECT_TRUE(pNode->m_bGeometryChanged);
    EXPECT_EQ(f.palette->m_pSliceOpacitySlider->value(), 40);
    EXPECT_FLOAT_EQ(pNode->m_fSliceOpacity, 0.4f);
    EXPECT_EQ(f.palette->m_pOpacitySlider->value(), 80);
}

// A transfer-function file's points become the editor's, and the step they make is the air-tissue
// threshold that the volume scripts and the node take.
TEST(PaletteResults, TransferPointsFile_ItsStepIsTheAirTissueThreshold)
{
    Fixture f;
    ASSERT_TRUE(f.palette->onLoadVolumeData(f.files, -1, -1));
    SVolVizControls* pControls = f.palette->controls();
    volumetf::TransferPoints step;
    step.points << QPointF(0, volumetf::kEditorHeight) << QPointF(60, volumetf::kEditorHeight) << QPointF(61, 0)
                << QPointF(volumetf::kEditorWidth - 1, 0);
    step.colors = QVector<QRgb>(4, qRgba(255, 255, 255, 255));
    step.locks = {HoverPoints::LockToLeft, HoverPoints::LockToBottom, HoverPoints::LockToTop, HoverPoints::LockToRight};
    pControls->setTransferPoints(step);
    const QString file = f.data.filePath(QStringLiteral("step.tfn"));
    ASSERT_TRUE(f.palette->saveTransferPoints(file));
    f.palette->m_pClearToolButton->click();
    f.palette->scriptManager()->setThreshold(3);
    f.node()->setVolumeMeasureThreshold(3);

    ASSERT_TRUE(f.palette->loadTransferPointsFile(file));
    const QPolygonF editor = f.palette->transferFunctionWidget()->hoverPoints()->points();
    ASSERT_EQ(editor.size(), 4);
    const int nThreshold = CHXVolumeVizPalette::airTissueThreshold(editor, f.palette->transferFunctionWidget()->getWidth());
    ASSERT_GT(nThreshold, 40);
    EXPECT_EQ(f.palette->getAirTissueThreshold(), nThreshold);
    EXPECT_EQ(f.palette->scriptManager()->getThreshold(), nThreshold);
    EXPECT_EQ(int(f.node()->getVolumeMeasureThreshold()), nThreshold);
}
