#pragma once
// What the tests of a kinetic acquisition's image window share: the answers the user gives the
// Extract menu's folder dialog and boxes, the window's buttons, the dataset an extraction makes
// the status progress bar the extraction reports through, and the Extract menu chosen with the
// mouse.

#include "ProgramWindowsTest.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QObject>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace apptest {

/// Answers the program's modal widgets as the user does, while it lives: the folder dialog with
/// the folder given, every message box with the answer given (a box without that button is
/// cancelled); keeps the boxes' texts.
class KineticAnswers : public QObject {
public:
    explicit KineticAnswers(const QString& strFolder, QMessageBox::StandardButton eAnswer = QMessageBox::Cancel)
    {
        connect(&m_oTimer, &QTimer::timeout, this, [this, strFolder, eAnswer]() {
            QWidget* pModal = QApplication::activeModalWidget();
            if (!pModal || !pModal->isVisible())
                return;
            if (auto* pDialog = qobject_cast<QFileDialog*>(pModal)) {
                ++nFolderDialogs;
                pDialog->selectFile(QFileInfo(strFolder).absoluteFilePath());
                QMetaObject::invokeMethod(pDialog, "accept", Qt::DirectConnection);
            } else if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
                lstTexts << pBox->text();
                if (QAbstractButton* pButton = pBox->button(eAnswer))
                    pButton->click();
                else
                    pBox->reject();
            }
        });
        m_oTimer.start(10);
    }
    int nFolderDialogs = 0;
    QStringList lstTexts;

private:
    QTimer m_oTimer;
};

/// The first tool button of \a pWindow that passes \a test, null when none does.
inline QToolButton* buttonOf(QWidget* pWindow, const std::function<bool(QToolButton*)>& test)
{
    for (QToolButton* pButton : pWindow->findChildren<QToolButton*>())
        if (test(pButton))
            return pButton;
    return nullptr;
}

/// The loaded dataset other than the one of click number \a strSource, null when there is none.
inline CHXSDataset* newDataset(const QString& strSource)
{
    for (CHXSDataset* pDataset : CHXSDataset::loadedDatasets())
        if (pDataset && pDataset->getClickNumber() != strSource)
            return pDataset;
    return nullptr;
}

/// The program's windows with the status progress bar the extraction reports through, as in the
/// program.
class KineticWindowTest : public ProgramWindowsTest {
protected:
    void SetUp() override
    {
        ProgramWindowsTest::SetUp();
        if (!CHXProcess::getStatusProgressBar()) {
            m_pBar = std::make_unique<CHXSStatusProgressBar>();
            CHXProcess::setProgressBar(m_pBar.get());
        }
    }
    void TearDown() override
    {
        ProgramWindowsTest::TearDown();
        if (m_pBar) {
            CHXProcess::setProgressBar(nullptr);
            m_pBar.reset();
        }
    }

    std::unique_ptr<CHXSStatusProgressBar> m_pBar;

    /// Chooses \a strItem of \a pSource's Extract menu as the user does: a press on the Extract
    /// button and a click on the item of the menu it shows. Whether the item was chosen.
    static bool chooseExtractItem(CHXSImageWindow* pSource, const QString& strItem)
    {
        QToolButton* pExtract = buttonOf(pSource, [](QToolButton* p) { return p->text() == QLatin1String("Extract"); });
        if (!pExtract || !pExtract->isVisible())
            return false;
        const QPointer<QToolButton> pGuard(pExtract);
        bool bChosen = false;
        QTimer oChooser;
        QObject::connect(&oChooser, &QTimer::timeout, [pGuard, &bChosen, strItem] {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (bChosen || !pMenu || !pGuard || pMenu != pGuard->menu())
                return;
            for (QAction* pAction : pMenu->actions()) {
                if (pAction->text() == strItem) {
                    bChosen = true;
                    const QPoint oAt = pMenu->actionGeometry(pAction).center();
                    QTest::mouseMove(pMenu, oAt);
                    QTest::mouseClick(pMenu, Qt::LeftButton, Qt::NoModifier, oAt);
                    return;
                }
            }
        });
        oChooser.start(10);
        QTest::mousePress(pExtract, Qt::LeftButton);
        oChooser.stop();
        if (pGuard)
            QTest::mouseRelease(pGuard, Qt::LeftButton);
        return bChosen;
    }
};

} // namespace apptest
