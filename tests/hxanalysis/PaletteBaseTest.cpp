// The palette base's own rules: status hints through the log, the analysis lock, result file
// names and the save-results semaphore.

#include "AnalysisTestSupport.h"

#include "hxanalysis/palette/HXSBasePalette.h"

#include "hxtoolkit/app/CHXUtilityFns.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <thread>

using analysistest::LogEntries;

TEST(PaletteBase, SetStatusHint_TextLoggedEmptyClearsWithoutEntry)
{
    // The log is watched from before the first hint, so the count below covers both setStatusHint
    // calls.
    LogEntries oLog;
    CHXSBasePalette oPalette(nullptr, "", false, Qt::WindowFlags());
    oPalette.setStatusHint(QStringLiteral("Reconstructing..."));
    EXPECT_EQ(oPalette.statusHint(), QStringLiteral("Reconstructing..."));
    EXPECT_EQ(oLog.count(QStringLiteral("Reconstructing..."), 16), 1);
    // Emptied here so that the last check speaks of the empty hint alone: it clears the text and
    // adds no entry.
    oLog.clear();
    oPalette.setStatusHint(QString());
    EXPECT_TRUE(oPalette.statusHint().isEmpty());
    EXPECT_TRUE(oLog.entries().isEmpty());
}

TEST(PaletteBase, LockAnalysisData_BlocksClosingAndShowsWaitCursorUntilUnlocked)
{
    CHXSBasePalette oPalette(nullptr, "", false, Qt::WindowFlags());
    // The permission to close belongs to the whole program, so its value is recorded here and
    // compared after the last unlock instead of being taken as true.
    const bool bCouldClose = CHXUtilityFns::canClose();
    oPalette.lockAnalysisData(true);
    EXPECT_TRUE(oPalette.isAnalysisLocked());
    EXPECT_FALSE(CHXUtilityFns::canClose());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The lock counts: this call raises it from 1 to 2, the next unlock leaves 1 and closing stays
    // blocked, and only the second unlock reaches 0.
    oPalette.lockAnalysisData(true);
    oPalette.lockAnalysisData(false);
    EXPECT_FALSE(CHXUtilityFns::canClose()) << "two locks need two unlocks";
    oPalette.lockAnalysisData(false);
    EXPECT_FALSE(oPalette.isAnalysisLocked());
    EXPECT_EQ(CHXUtilityFns::canClose(), bCouldClose);
    // Qt returns null only when its stack of override cursors is empty, so every cursor set by a
    // lock was also taken back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(PaletteBase, GetNewFileName_PrefixDateAndTime)
{
    const struct {
        const char* prefix;
        QDateTime moment;
        const char* name;
    } cases[] = {
        {"BTOM", QDateTime(QDate(2025, 8, 13), QTime(17, 47, 5)), "BTOM-20250813-174705"},
        {"QTOM", QDateTime(QDate(2024, 1, 2), QTime(9, 5, 3)), "QTOM-20240102-090503"},
    };
    // One-digit parts are padded with zeros: 9:05:03 on 2 January 2024 becomes 20240102-090503.
    for (const auto& c : cases)
        EXPECT_EQ(CHXSBasePalette::getNewFileName(QString::fromLatin1(c.prefix), c.moment), QString::fromLatin1(c.name));
    // Without a moment the name takes the current time, so only its shape can be checked.
    const QString strNow = CHXSBasePalette::getNewFileName(QStringLiteral("BTOM"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^BTOM-\\d{8}-\\d{6}$")).match(strNow).hasMatch()) << strNow.toStdString();
}

TEST(PaletteBase, AskSavingResults_GuiThreadNeverWaitsWorkerDoes)
{
    // Takes all five permits, which leaves none for the next call or for the worker.
    ASSERT_TRUE(CHXSBasePalette::lockAskSavingResults(5));
    EXPECT_FALSE(CHXSBasePalette::lockAskSavingResults(1)) << "no permit left: the GUI thread does not wait";
    // A worker waits until the permits come back.
    std::atomic<int> nState{0};
    // 1 stands for a lock obtained and 2 for one refused, so 0 means that the call has not
    // returned yet.
    std::thread oWorker([&] {
        nState = CHXSBasePalette::lockAskSavingResults(5) ? 1 : 2;
        CHXSBasePalette::unlockAskSavingResults(5);
    });
    QThread::msleep(50);
    EXPECT_EQ(nState.load(), 0) << "the worker waits for the permits";
    // Must come before join(): the worker ends only after it has had the permits.
    CHXSBasePalette::unlockAskSavingResults(5);
    oWorker.join();
    EXPECT_EQ(nState.load(), 1);
    EXPECT_EQ(g_askSaveResultsSem.available(), 5);
}
