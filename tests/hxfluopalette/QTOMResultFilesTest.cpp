// The fit-parameter file of a fluorescence result written into a folder that already holds one:
// the question names the file (not its folder), No keeps the old file and Yes replaces it.

#include "ToolkitTestSupport.h"

#include "analysis/CQTOMAnalysis.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

QByteArray fileBytes(const QString& strPath)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::ReadOnly) ? oFile.readAll() : QByteArray();
}

} // namespace

TEST(QTOMResultFiles, FitParametersOverTheOldFile_QuestionNamesTheFile)
{
    QTemporaryDir oDir;
    ASSERT_TRUE(oDir.isValid());
    const QString strFile = oDir.path() + QStringLiteral("/qtom-results.txt");
    {
        QFile oOld(strFile);
        ASSERT_TRUE(oOld.open(QIODevice::WriteOnly));
        oOld.write("old parameters\n");
    }
    const QString strQuestion = QStringLiteral("QTOM fit parameters file: qtom-results.txt already exists in the "
                                               "specified path.\nOverwrite existing file?");
    CQTOMAnalysis oAnalysis;

    struct Case {
        QMessageBox::StandardButton eAnswer;
        bool bReplaced;
    };
    for (const Case& c : {Case{QMessageBox::No, false}, Case{QMessageBox::Yes, true}}) {
        SCOPED_TRACE(c.bReplaced ? "Yes" : "No");
        QString strShown;
        QMessageBox::StandardButton eDefault = QMessageBox::NoButton;
        hxtoolkittest::whenModalOfTypeShown<QMessageBox>([&](QMessageBox* pBox) {
            strShown = pBox->text();
            eDefault = pBox->standardButton(pBox->defaultButton());
            pBox->button(c.eAnswer)->click();
        });
        oAnalysis.saveOptimizedFitparameters(nullptr, oDir.path());
        EXPECT_EQ(strShown, strQuestion);
        EXPECT_EQ(eDefault, QMessageBox::No);
        const QByteArray aBytes = fileBytes(strFile);
        EXPECT_EQ(aBytes == "old parameters\n", !c.bReplaced) << aBytes.constData();
        if (c.bReplaced) {
            EXPECT_TRUE(aBytes.contains("Optimized QTOM Results")) << aBytes.constData();
        }
    }
}
