#pragma once
// The luminescence palette on a generated tomography sequence opened as the program opens one:
// the fixture the palette's road tests share, with the helpers that read its lists and log.

#include "AnalysisTestSupport.h"
#include "SequenceFixture.h"
#include "ToolkitTestSupport.h"

#include "HXTomographyGenerator.h"

#include "palette/CHXSSLABTOMPalette.h"

#include "hxanalysis/preview/AnalysisImageView.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxanalysis/preview/AnalysisInterfaceToolBox.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtest/ProgramData.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMessageBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>
#include <string>

namespace lumroad {

inline QStringList column(const QTreeWidget* pTree, int nColumn)
{
    QStringList lst;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        lst << pTree->topLevelItem(i)->text(nColumn);
    return lst;
}

/// The warnings and errors of the log, one per line.
inline std::string problems(analysistest::LogEntries& oLog)
{
    std::string s;
    for (const auto& e : oLog.entries())
        if (e.first == 2 || e.first == 3)
            s += e.second.toStdString() + "\n";
    return s;
}


/// A generated tomography sequence opened as the program opens one, with its surface, and the
/// palette following it with both solver plug-ins loaded.
class LumTomographyRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log collects into a program-data folder of its own, which gets the program's data
        // as a first start installs it.
        m_pLog.reset(new analysistest::LogEntries);
        ASSERT_TRUE(hxtest::installProgramData());
        strFolder = hxacqgen::writeTomographySequence(oDir.path(), QStringLiteral("Mouse1_SEQ"), oSpec);
        ASSERT_FALSE(strFolder.isEmpty());
        ASSERT_NO_FATAL_FAILURE(alterSequence());
        ASSERT_EQ(oOpened.open(strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
        pSequence = oOpened.pSequence;
        pWindow = oOpened.pWindow;
        ASSERT_EQ(pSequence->getDatasetCount(), 5);
        CHXSChildWindow::setActiveChildWnd(pWindow);
        ASSERT_TRUE(pSequence->get3DMesh()->loadFromASCII(QFile::encodeName(strFolder + QStringLiteral("/surface.xmh")).constData()));
        // As File > Import > 3D Surface does: the views' matrices come with the surface.
        ASSERT_TRUE(pSequence->loadRegistrationMatrices(strFolder + QStringLiteral("/surface.xmh")));

        m_pPalette.reset(new CHXSSLABTOMPalette(nullptr, "", false, Qt::WindowFlags()));
        CHXSSLABTOMPalette& palette = *m_pPalette;
        palette.loadPluginsFrom(QStringLiteral(HX_LUM_SOLVER_DIR));
        palette.m_eTestSaveAnswer = QMessageBox::No;
        palette.onSequenceAdded(pSequence);
        palette.onSequenceChanged(pSequence);
        // The sample is drawn as the palette reconstructs first: its default tissue, source
        // spectrum and the index of refraction of that tissue.
        ASSERT_EQ(palette.m_pTissuePropsCB->currentText(), QStringLiteral("Mouse Tissue"));
        ASSERT_EQ(palette.m_pSourceModelCB->currentText(), oSpec.strSpectrum);
        ASSERT_EQ(palette.m_pRefractiveIndexTxt->text().toDouble(), oSpec.dIndex);
        ASSERT_EQ(column(palette.m_pSeqWavelengthsLV, 0),
                  (QStringList{QStringLiteral("600"), QStringLiteral("620"), QStringLiteral("640"), QStringLiteral("660")}));
    }
    void TearDown() override
    {
        if (m_pPalette && pSequence)
            m_pPalette->onSequenceRemoved(pSequence);
        m_pPalette.reset();
    }

    /// What a fixture changes in the written sequence before it is opened.
    virtual void alterSequence() {}

    /// The folder of the acquisition of filter \a nFilter (an index into the spec's filters).
    QString clickFolder(int nFilter) const
    {
        return strFolder + QLatin1Char('/') + oSpec.strClickPrefix + QString::asprintf("%02d", nFilter + 1);
    }

    /// "Manual Recon" chosen from the start button's menu: a run request opens the data preview
    /// and waits.
    void chooseManualRecon()
    {
        QAction* pManual = nullptr;
        for (QAction* a : m_pPalette->m_pStartMenu->actions())
            if (a->text() == QLatin1String("Manual Recon"))
                pManual = a;
        ASSERT_NE(pManual, nullptr);
        m_pPalette->onClickStartRecon(pManual);
    }

    /// Opens the palette's data preview and shows its tab; \a oShown gets the preview's picture.
    void showPreview(CHXSAnalysisUserInterface*& pPreview, QImage& oShown)
    {
        m_pPalette->onClickGetConfigTab();
        ASSERT_TRUE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
        pPreview = m_pPalette->getUniversalAnalysisInterface(m_pPalette->m_strSequenceId);
        ASSERT_TRUE(pPreview && pPreview->m_pImageView && pPreview->m_pToolBox);
        ASSERT_TRUE(pWindow->setActiveTab(QStringLiteral("Data Preview")));
        QApplication::processEvents();
        pPreview->m_pImageView->getImage(oShown);
        ASSERT_FALSE(oShown.isNull());
        oShown = oShown.convertToFormat(QImage::Format_RGB32);
    }

    std::unique_ptr<analysistest::LogEntries> m_pLog;
    QTemporaryDir oDir;
    hxacqgen::TomographySpec oSpec;
    QString strFolder;
    hxtest::OpenedSequence oOpened;
    CHXSSequenceDataset* pSequence = nullptr;
    CHXSSequenceWindow* pWindow = nullptr;
    std::unique_ptr<CHXSSLABTOMPalette> m_pPalette;
};


/// What a message box showed when it was answered.
struct Shown {
    QString strText;
    QMessageBox::StandardButtons eButtons;
    QMessageBox::StandardButton eDefault = QMessageBox::NoButton;
};

/// Answers the next message box with \a eAnswer and keeps what it showed in \a oShown.
inline void answerNextBox(QMessageBox::StandardButton eAnswer, Shown& oShown)
{
    hxtoolkittest::whenModalOfTypeShown<QMessageBox>([eAnswer, &oShown](QMessageBox* pBox) {
        oShown.strText = pBox->text();
        oShown.eButtons = pBox->standardButtons();
        oShown.eDefault = pBox->standardButton(pBox->defaultButton());
        if (QAbstractButton* pButton = pBox->button(eAnswer))
            pButton->click();
        else
            pBox->reject();
    });
}

} // namespace lumroad
