// The analysis library links the deliverables it builds on and nothing else of the project.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

TEST(LinkLines, AnalysisLibrary_NeedsItsFiveDeliverablesOnly)
{
#ifdef HX_ANALYSIS_LIBRARY
    QProcess oReadelf;
    // The -d option prints the dynamic section, so only direct dependencies are seen, not the
    // libraries those load in turn.
    oReadelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(HX_ANALYSIS_LIBRARY)});
    ASSERT_TRUE(oReadelf.waitForFinished(30000));
    if (oReadelf.exitCode() != 0)
        GTEST_SKIP() << "readelf is not available";
    QStringList lstProject;
    // A line such as "(NEEDED) Shared library: [libhxcore.so.1]" yields "hxcore": the lib prefix
    // and everything from .so on are dropped. Libraries whose names do not start with libhx never
    // match, so system and Qt libraries are left out of the check.
    const QRegularExpression oNeeded(QStringLiteral("\\(NEEDED\\).*\\[lib(hx[a-z0-9]+)\\.so"));
    auto it = oNeeded.globalMatch(QString::fromLocal8Bit(oReadelf.readAllStandardOutput()));
    while (it.hasNext())
        lstProject << it.next().captured(1);
    lstProject.sort();
    const QStringList lstDeliverables{QStringLiteral("hxcore"), QStringLiteral("hxformats"), QStringLiteral("hxmeshvolume"),
                                      QStringLiteral("hxrecon3d"), QStringLiteral("hxtoolkit")};
    // Our layers in place of platform libraries may come along.
    const QStringList lstPlatform{QStringLiteral("hximage"), QStringLiteral("hxdicom"), QStringLiteral("hxspinbox"),
                                  QStringLiteral("hxreconmath")};
    // The two loops check opposite directions: this one finds a deliverable that is no longer
    // linked, the next finds a project library outside both lists. A platform layer may therefore
    // be present or absent.
    for (const QString& strName : lstDeliverables)
        EXPECT_TRUE(lstProject.contains(strName)) << strName.toStdString();
    for (const QString& strName : lstProject)
        EXPECT_TRUE(lstDeliverables.contains(strName) || lstPlatform.contains(strName))
            << "links " << strName.toStdString();
#else
    FAIL() << "the build gives this test no path of the analysis library";
#endif
}
