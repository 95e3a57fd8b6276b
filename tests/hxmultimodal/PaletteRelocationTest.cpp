// A saved multimodality result read after its volume folder moved: the folder of the old name is
// found below the folder that holds the sequence folder, the result file's data path is rewritten
// in place and the volume loads; a declined question, a folder lacking a file, a chosen folder and
// a folder name holding "&" each end as the user would expect.

#include "VolumeFixtures.h"

#include "palette/CHXVolumeVizPalette.h"
#include "rendering/CGLVolume.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace volumefixtures;

namespace {

/// Answers the boxes that come up, in order, from a list of Yes/No answers (Yes once the list is
/// used up); keeps their texts.
struct Answers {
    explicit Answers(QList<bool> answers) : list(std::move(answers))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            const bool yes = list.isEmpty() ? true : list.takeFirst();
            QAbstractButton* pick = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
            if (!pick)
                pick = box->button(QMessageBox::Ok);
            if (pick)
                pick->click();
            else
                box->done(0);
        });
        timer.start(10);
    }
    QList<bool> list;
    QStringList texts;
    QTimer timer;
};

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

/// root/study/SEQ is the sequence folder, the volume lies in root/<dataFolder>, the result is
/// saved; moving the data folder below root/study leaves the result pointing at the old place.
struct Moved {
    QTemporaryDir root;
    QString seqFolder, dataFolder, resultPath;
    std::unique_ptr<PaletteSequence> owned;
    CHXSSequenceDataset* sequence = nullptr;
    std::unique_ptr<CHXVolumeVizPalette> palette;
    bool ready = false;

    explicit Moved(const QString& strDataName = QStringLiteral("CT1"))
    {
        seqFolder = root.path() + QStringLiteral("/study/SEQ");
        dataFolder = root.path() + QLatin1Char('/') + strDataName;
        QDir().mkpath(seqFolder);
        QDir().mkpath(dataFolder);
        owned = std::make_unique<PaletteSequence>(QStringLiteral("MOV20250101_SEQ"), seqFolder + QLatin1Char('/'));
        sequence = owned->get();
        QStringList files;
        for (int z = 0; z < 3; ++z) {
            CtSlice s;
            const QByteArray position = "0\\0\\" + QByteArray::number(2 * z);
            s.position = position.constData();
            s.values.assign(size_t(s.rows * s.columns), 100 * z);
            files << dataFolder + QStringLiteral("/ct%1.dcm").arg(z);
            if (!writeCt(files.last(), s))
                return;
        }
        palette = std::make_unique<CHXVolumeVizPalette>(nullptr, "palette", false, Qt::WindowFlags());
        palette->onSequenceAdded(sequence);
        palette->onSequenceChanged(sequence);
        if (!palette->onLoadVolumeData(files, -1, -1))
            return;
        QDir().mkpath(seqFolder + QStringLiteral("/XML/MultiModalityResults"));
        resultPath = seqFolder + QStringLiteral("/XML/MultiModalityResults/r.xml");
        ready = palette->saveTransferFunctionsDataToXML(resultPath);
        // What is shown is saved: reading the result asks nothing about it.
        palette->setResultsModifiedForSequence(false);
    }
    bool moveDataTo(const QString& strTarget)
    {
        QDir().mkpath(QFileInfo(strTarget).absolutePath());
        return QDir().rename(dataFolder, strTarget);
    }
    CGLVolume* node() const { return CHXVolumeVizPalette::volumeNode(sequence); }
};

} // namespace

TEST(PaletteRelocation, MovedDataFolder_FoundBelowTheStudyRewrittenAndLoaded)
{
    Moved m;
    ASSERT_TRUE(m.ready);
    const QString target = m.root.path() + QStringLiteral("/study/archive/CT1");
    ASSERT_TRUE(m.moveDataTo(target));
    const QString before = readText(m.resultPath);
    {
        Answers yes({true, true});
        ASSERT_TRUE(m.palette->loadTransferPointsDataFromXML(m.resultPath));
        ASSERT_EQ(yes.texts.size(), 2);
        EXPECT_TRUE(yes.texts[0].startsWith("The multi-modality results file could not be found."));
        EXPECT_TRUE(yes.texts[1].contains(target));
    }
    ASSERT_NE(m.node(), nullptr);
    EXPECT_EQ(m.node()->getHeight(), 3);
    EXPECT_EQ(m.palette->controls()->m_oFileList.first(), target + "/ct0.dcm");
    // The result file names the new folder; every other line is the same.
    const QString after = readText(m.resultPath);
    EXPECT_TRUE(after.contains("DataPath=\"" + target + "\""));
    EXPECT_EQ(after.count('\n'), before.count('\n'));
    EXPECT_EQ(QString(after).replace(target, "X"), QString(before).replace(m.dataFolder, "X"));
    // The next read finds the files at once: no question.
    Answers none({});
    ASSERT_TRUE(m.palette->loadTransferPointsDataFromXML(m.resultPath));
    EXPECT_TRUE(none.texts.isEmpty());
}

TEST(PaletteRelocation, DeclinedOrIncomplete_NothingLoadedAndTheFileUnchanged)
{
    Moved m;
    ASSERT_TRUE(m.ready);
    const QString target = m.root.path() + QStringLiteral("/study/archive/CT1");
    ASSERT_TRUE(m.moveDataTo(target));
    const QString before = readText(m.resultPath);
    {
        Answers no({false});
        EXPECT_FALSE(m.palette->loadTransferPointsDataFromXML(m.resultPath));
        EXPECT_EQ(no.texts.size(), 1);
    }
    {
        // Found, but the replacement declined.
        Answers yesNo({true, false});
        EXPECT_FALSE(m.palette->loadTransferPointsDataFromXML(m.resultPath));
        EXPECT_EQ(yesNo.texts.size(), 2);
    }
    // The first folder of the name lacks a file: a notice, no manual choice.
    ASSERT_TRUE(QFile::remove(target + "/ct2.dcm"));
    {
        Answers yes({true});
        EXPECT_FALSE(m.palette->loadTransferPointsDataFromXML(m.resultPath));
        ASSERT_EQ(yes.texts.size(), 2);
        EXPECT_EQ(yes.texts[1], "Invaild DataPath, Files are not same as in saved results");
    }
    EXPECT_EQ(readText(m.resultPath), before);
}

TEST(PaletteRelocation, NoFolderOfTheName_ChosenByTheUserOrCancelled)
{
    Moved m(QStringLiteral("Scans & more"));
    ASSERT_TRUE(m.ready);
    // Capitals differ: not the stored name; the user picks the folder.
    const QString target = m.root.path() + QStringLiteral("/study/SCANS & MORE");
    ASSERT_TRUE(m.moveDataTo(target));
    EXPECT_TRUE(readText(m.resultPath).contains("Scans &amp; more"));
    {
        Answers cancel({true, true});
        CHXSFileDialog::setExistingDirectoryAnswer([](const QString&) { return QString(); });
        EXPECT_FALSE(m.palette->loadTransferPointsDataFromXML(m.resultPath));
        ASSERT_EQ(cancel.texts.size(), 4);
        EXPECT_EQ(cancel.texts[2], "The selected folder is empty.");
        EXPECT_EQ(cancel.texts[3], "Invaild DataPath, Files are not same as in saved results");
    }
    {
        // Picked through a link: the folder is written as picked, the link's path.
        const QString link = m.root.path() + QStringLiteral("/picked & linked");
        ASSERT_TRUE(QFile::link(target, link));
        Answers yes({true, true, true});
        CHXSFileDialog::setExistingDirectoryAnswer([&](const QString&) { return link; });
        EXPECT_TRUE(m.palette->loadTransferPointsDataFromXML(m.resultPath));
        CHXSFileDialog::setExistingDirectoryAnswer(nullptr);
        EXPECT_EQ(CHXSFileDialog::lastExistingDirectoryStart(), QDir::currentPath());
        EXPECT_EQ(CHXSFileDialog::lastExistingDirectoryOptions(),
                  QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        const QString after = readText(m.resultPath);
        EXPECT_TRUE(after.contains("DataPath=\"" + QString(link).replace("&", "&amp;") + "\"")) << after.toStdString();
    }
    EXPECT_EQ(m.node()->getHeight(), 3);
}

TEST(PaletteRelocation, SearchPathAndFolderSearch_Table)
{
    Moved m;
    ASSERT_TRUE(m.ready);
    EXPECT_EQ(m.palette->getSearchPath(m.resultPath), m.root.path() + "/study");
    EXPECT_TRUE(m.palette->getSearchPath(QStringLiteral("/a/b/c")).isNull());
    EXPECT_TRUE(m.palette->getSearchPath(QStringLiteral("/nowhere/x/SEQ/XML/R/r.xml")).isNull());
    // Depth first, by name: a match inside an earlier folder wins; hidden folders are left out.
    const QString base = m.root.path() + "/search";
    QDir().mkpath(base + "/.hidden/CT1");
    QDir().mkpath(base + "/a/deep/CT1");
    QDir().mkpath(base + "/b/CT1");
    QDir().mkpath(base + "/c");
    EXPECT_EQ(m.palette->SearchFolder(base, "CT1"), base + "/a/deep/CT1");
    EXPECT_TRUE(m.palette->SearchFolder(base, "ct1").isNull());
    // However deep the folder lies.
    QString deep = base + "/d";
    for (int k = 0; k < 24; ++k)
        deep += QStringLiteral("/level%1").arg(k);
    ASSERT_TRUE(QDir().mkpath(deep + "/CT3"));
    EXPECT_EQ(m.palette->SearchFolder(base, "CT3"), deep + "/CT3");
    // A link to a folder counts as a folder, and is named as reached; a link back into the tree
    // is looked through once, not round and round.
    ASSERT_TRUE(QFile::link(base, base + "/c/loop"));
    EXPECT_EQ(m.palette->SearchFolder(base + "/c", "CT1"), base + "/c/loop/a/deep/CT1");
    EXPECT_TRUE(m.palette->SearchFolder(base + "/c", "CT9").isNull());
    ASSERT_TRUE(QFile::link(base + "/b/CT1", base + "/c/CT2"));
    EXPECT_EQ(m.palette->SearchFolder(base + "/c", "CT2"), base + "/c/CT2");
    EXPECT_TRUE(m.palette->SearchFiles(m.dataFolder, {"/old/place/ct0.dcm", "ct1.dcm"}));
    EXPECT_FALSE(m.palette->SearchFiles(m.dataFolder, {"ct9.dcm"}));
    // The rewrite needs the old value on the data-path line.
    EXPECT_FALSE(m.palette->ReplaceValue(m.resultPath, "/not/the/folder", "/x"));
}
