// The program's command line and the splash's second.

#include "application/HXSCommandLine.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Feeds argument lists to parseCommandLine and elapsed times to splashRemainingMs, and compares
// the results with tables of expected values.
TEST(CommandLineTest, ParseCommandLine_Forms_PathModeAndStatus)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/data.txt");
    // The unnamed QFile creates an empty file and closes it at the end of the statement; the cases
    // need it to exist, not to hold anything.
    QFile(file).open(QIODevice::WriteOnly);
    const QString missing = dir.path() + QStringLiteral("/missing");
    QString backslashed = file;
    backslashed.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // A missing path given alone yields an empty path and no error, but after the -sla switch it
    // yields HXS_BAD_PATH. Plug-in mode is expected just where -plugin, -sla and an existing path
    // come together. The last row passes the file quoted and with backslashes and expects the
    // plain form with forward slashes.
    const struct {
        QStringList args;
        int status;
        QString path;
        bool plugin;
    } cases[] = {
        {{QStringLiteral("Helvix")}, HXS_NO_PROBLEM, QString(), false},
        {{QStringLiteral("Helvix"), file}, HXS_NO_PROBLEM, file, false},
        {{QStringLiteral("Helvix"), missing}, HXS_NO_PROBLEM, QString(), false},
        {{QStringLiteral("Helvix"), QStringLiteral("-SLA"), dir.path()}, HXS_NO_PROBLEM, dir.path(), false},
        {{QStringLiteral("Helvix"), QStringLiteral("-sla")}, HXS_NO_PROBLEM, QString(), false},
        {{QStringLiteral("Helvix"), QStringLiteral("-Sla"), missing}, HXS_BAD_PATH, QString(), false},
        {{QStringLiteral("Helvix"), QStringLiteral("-Plugin"), QStringLiteral("-sLA"), file}, HXS_NO_PROBLEM, file, true},
        {{QStringLiteral("Helvix"), QStringLiteral("-plugin"), QStringLiteral("-sla")}, HXS_NO_PROBLEM, QString(), false},
        {{QStringLiteral("Helvix"), QStringLiteral("-plugin"), QStringLiteral("-other"), file}, HXS_NO_PROBLEM, QString(), false},
        {{QStringLiteral("Helvix"), QStringLiteral("-plugin"), QStringLiteral("-sla"), missing}, HXS_BAD_PATH, QString(), false},
        {{QStringLiteral("Helvix"), QLatin1Char('"') + backslashed + QLatin1Char('"')}, HXS_NO_PROBLEM, file, false},
    };
    for (const auto& c : cases) {
        const hxapp::SCommandLine line = hxapp::parseCommandLine(c.args);
        EXPECT_EQ(line.eStatus, c.status) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(line.strPath, c.path) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(line.bPluginMode, c.plugin) << c.args.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(CommandLineTest, SplashRemainingMs_Elapsed_RestOfOneSecond)
{
    // The edges are 999, which leaves 1, and 1000, which leaves 0. Beyond the second the result
    // stays at 0: 2500 must not give -1500.
    const struct {
        qint64 elapsed;
        int remaining;
    } cases[] = {{0, 1000}, {300, 700}, {999, 1}, {1000, 0}, {2500, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(hxapp::splashRemainingMs(c.elapsed), c.remaining) << c.elapsed;
}
