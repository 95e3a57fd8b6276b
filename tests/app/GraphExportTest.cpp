// The export dialog flow of the graph windows, answered through its real dialogs: cancel, an
// unwritable folder, a name too long, the overwrite question, a failed write, and the button and
// recent folder on every path.

#include "graphs/HXSGraphExport.h"

#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"

#include "GraphTestSupport.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using graphtest::ModalScript;

// The filter decides the suffix only when the typed name has no suffix of its own that the export
// knows. In the cases below "plain" becomes "plain.csv" under this filter, and "plain2" becomes
// "plain2.txt" under the text one.
const QString kCsv = QStringLiteral("Histogram File (*.csv)");
const QString kTxt = QStringLiteral("Text (*.txt)");

/// A window with an export button and a writer that records what it was asked to write.
struct ExportFixture {
    ExportFixture()
    {
        window.resize(300, 200);
        window.show();
        request.window = &window;
        request.button = &button;
        request.caption = QStringLiteral("Export Histogram Data As..");
        request.filters = kCsv + QStringLiteral(";;") + kTxt;
        // The button state is sampled here because it is enabled again by the time runGraphExport
        // returns. The file is created even when writeSucceeds is false, so failure is reported
        // through the return value alone. The lambda holds this, so the request must not be used
        // after the fixture is gone.
        request.writer = [this](const QString& separator, const QString& path) {
            buttonDisabledWhileWriting = !button.isEnabled();
            separators << separator;
            hxtest::writeFile(path, "written");
            return writeSucceeds;
        };
        // Only counts the call and opens no new dialog, so a test that ends in a reopen needs no
        // second file dialog answer.
        request.reopen = [this]() { ++reopened; };
    }
    QWidget window;
    // Declared after window so that it is destroyed first and leaves its parent's child list;
    // otherwise the window would delete a member.
    QPushButton button{&window};
    hxgraph::GraphExportRequest request;
    QStringList separators;
    bool writeSucceeds = true;
    bool buttonDisabledWhileWriting = false;
    int reopened = 0;
};

TEST(GraphExport, NewFile_FilterAndSuffix_WrittenWithItsSeparator)
{
    QTemporaryDir dir;
    ExportFixture f;
    struct Case {
        const char* typed;
        QString filter;
        const char* written;
        const char* separator;
    };
    // A known suffix wins over the filter: "upper.CSV" under the text filter keeps its name and
    // gets commas. An unknown one such as ".dat" counts as part of the name, and a trailing dot is
    // completed, not doubled.
    const Case cases[] = {
        {"plain", kCsv, "plain.csv", ","},
        {"plain2", kTxt, "plain2.txt", " "},
        {"name.", kCsv, "name.csv", ","},
        {"upper.CSV", kTxt, "upper.CSV", ","},
        {"profile.dat", kTxt, "profile.dat.txt", " "},
    };
    for (const Case& c : cases) {
        // Set up before the call, since its timer fires inside the event loop of the modal dialog.
        // Leaving the iteration destroys it, which fails the test if an answer was not used.
        ModalScript script;
        script.saveAs(dir.filePath(QString::fromLatin1(c.typed)), c.filter);
        const QString written = hxgraph::runGraphExport(f.request);
        EXPECT_EQ(written, dir.filePath(QString::fromLatin1(c.written))) << c.typed;
        // With an empty list the index is -1, for which value() gives an empty string instead of
        // asserting.
        EXPECT_EQ(f.separators.value(f.separators.size() - 1), QString::fromLatin1(c.separator)) << c.typed;
        EXPECT_TRUE(f.buttonDisabledWhileWriting);
        EXPECT_TRUE(f.button.isEnabled());
    }
    EXPECT_EQ(CHXPreference::getSettings()->getRecentFilePath(), dir.path());
}

TEST(GraphExport, Cancel_NothingWrittenButtonEnabled)
{
    ExportFixture f;
    ModalScript script;
    script.cancelFileDialog();
    EXPECT_TRUE(hxgraph::runGraphExport(f.request).isEmpty());
    EXPECT_TRUE(f.separators.isEmpty());
    EXPECT_TRUE(f.button.isEnabled());
}

TEST(GraphExport, UnwritableFolder_Status64AndRecentPathKept)
{
    QTemporaryDir dir;
    ExportFixture f;
    // A known starting value, so that the last check can show that a refused export leaves the
    // recent folder alone.
    CHXPreference::getSettings()->setRecentFilePath(dir.path());
    QString message;
    ModalScript script;
    // "missing" is never created, so the folder does not exist. The answers are used in the order
    // queued: the file dialog, then the box.
    script.saveAs(dir.filePath(QStringLiteral("missing/histogram.csv")), kCsv).answerBox(QMessageBox::Ok, &message);
    EXPECT_TRUE(hxgraph::runGraphExport(f.request).isEmpty());
    EXPECT_TRUE(message.contains(QStringLiteral("Write permissions not enabled"))) << message.toStdString();
    EXPECT_TRUE(f.separators.isEmpty());
    EXPECT_EQ(CHXPreference::getSettings()->getRecentFilePath(), dir.path());
    EXPECT_TRUE(f.button.isEnabled());
}

TEST(GraphExport, NameTooLong_MessageThenDialogAgain)
{
    QTemporaryDir dir;
    ExportFixture f;
    QString message;
    // 182 letters plus ".csv" make a file name of 186 characters, one over the limit. The name
    // accepted below has 181 + 4 = 185.
    const QString longName = dir.filePath(QString(186 - 4, QLatin1Char('n')) + QStringLiteral(".csv"));
    ModalScript script;
    script.saveAs(longName, kCsv).answerBox(QMessageBox::Ok, &message);
    EXPECT_TRUE(hxgraph::runGraphExport(f.request).isEmpty());
    EXPECT_TRUE(message.startsWith(QStringLiteral("The path you entered,\n '")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("',\n is too long. Enter a shorter path")));
    EXPECT_EQ(f.reopened, 1);
    EXPECT_TRUE(f.separators.isEmpty());

    ModalScript accepted;
    accepted.saveAs(dir.filePath(QString(185 - 4, QLatin1Char('n')) + QStringLiteral(".csv")), kCsv);
    EXPECT_FALSE(hxgraph::runGraphExport(f.request).isEmpty());
}

TEST(GraphExport, ExistingFile_YesNoCancel_OverwriteReopenOrStop)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("h.csv"));
    struct Case {
        QMessageBox::StandardButton answer;
        bool written;
        int reopened;
    };
    for (const Case& c : {Case{QMessageBox::Yes, true, 0}, Case{QMessageBox::No, false, 1},
                          Case{QMessageBox::Cancel, false, 0}}) {
        ExportFixture f;
        // Restored for each case, because the Yes case leaves "written" behind and the question
        // needs an existing file.
        hxtest::writeFile(path, "old");
        QString question;
        ModalScript script;
        script.saveAs(path, kCsv).answerBox(c.answer, &question);
        EXPECT_EQ(!hxgraph::runGraphExport(f.request).isEmpty(), c.written);
        EXPECT_EQ(question, QStringLiteral("File: ") + path + QStringLiteral(" exists in the specified path.\nOverwrite existing file?"));
        EXPECT_EQ(hxtest::readFile(path), c.written ? QByteArray("written") : QByteArray("old"));
        EXPECT_EQ(f.reopened, c.reopened);
        EXPECT_TRUE(f.button.isEnabled());
    }
}

TEST(GraphExport, WriterFails_ErrorOrOkWarning)
{
    QTemporaryDir dir;
    for (bool okText : {false, true}) {
        ExportFixture f;
        f.writeSucceeds = false;
        f.request.warningWithOkText = okText;
        QString message;
        ModalScript script;
        // The flag becomes 0 or 1, giving "w0.csv" and "w1.csv". The failing writer still creates
        // its file, so a shared name would raise the overwrite question in the second pass.
        script.saveAs(dir.filePath(QStringLiteral("w%1.csv").arg(okText)), kCsv);
        // The warning variant is answered by its exact label, mnemonic included; the other one has
        // a standard Ok button.
        if (okText)
            script.answerBoxText(QStringLiteral("&Ok"), &message);
        else
            script.answerBox(QMessageBox::Ok, &message);
        EXPECT_TRUE(hxgraph::runGraphExport(f.request).isEmpty());
        EXPECT_EQ(message, QStringLiteral("Writing failed! Check for write permissions or disk space."));
        EXPECT_TRUE(f.button.isEnabled());
    }
}

} // namespace
