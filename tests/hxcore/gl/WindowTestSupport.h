#pragma once
// Helpers of the data-window tests: an image window over a dataset loaded from a generated click
// folder, and scripted answers to the modal dialogs (message boxes, folder and file choosers) that
// the window opens while a test waits in the call.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/windows/HXSImageWindow.h"

#include "../DatasetFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace windowtest {

/// Answers the modal dialogs that come up, one step per dialog, in order. Polls every 10 ms; a
/// step left unused is reported by unused().
class ModalScript : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    ModalScript()
    {
        m_oTimer.setInterval(10);
        connect(&m_oTimer, &QTimer::timeout, this, [this]() { poll(); });
        m_oTimer.start();
    }
    ~ModalScript() override { m_oTimer.stop(); }

    ModalScript& then(Step step)
    {
        m_lstSteps.append(std::move(step));
        return *this;
    }
    /// Presses a standard button of the next message box.
    ModalScript& press(QMessageBox::StandardButton eButton)
    {
        return then([eButton](QWidget* pWidget) {
            auto* pBox = qobject_cast<QMessageBox*>(pWidget);
            ASSERT_NE(pBox, nullptr) << "expected a message box, got " << pWidget->metaObject()->className();
            QAbstractButton* pButton = pBox->button(eButton);
            ASSERT_NE(pButton, nullptr) << "the message box has no such button: " << pBox->text().toStdString();
            pButton->click();
        });
    }
    /// Chooses a path in the next file or folder dialog and accepts it: the path goes into the
    /// dialog's name field (a folder dialog then lists its parent) and the dialog's own accept
    /// checks it, as the user's OK would.
    ModalScript& choose(const QString& strPath)
    {
        return then([strPath](QWidget* pWidget) {
            auto* pDialog = qobject_cast<QFileDialog*>(pWidget);
            ASSERT_NE(pDialog, nullptr) << "expected a file dialog, got " << pWidget->metaObject()->className();
            pDialog->selectFile(QFileInfo(strPath).absoluteFilePath());
            QMetaObject::invokeMethod(pDialog, "accept", Qt::DirectConnection);
        });
    }
    /// Cancels the next dialog.
    ModalScript& cancel()
    {
        return then([](QWidget* pWidget) {
            if (auto* pDialog = qobject_cast<QDialog*>(pWidget))
                pDialog->reject();
        });
    }
    /// The texts of the message boxes seen so far.
    QStringList messages() const { return m_lstMessages; }
    int unused() const { return m_lstSteps.count(); }

private:
    void poll()
    {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pModal->isVisible() || pModal == m_pLast)
            return;
        m_pLast = pModal;
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal))
            m_lstMessages << pBox->text();
        if (m_lstSteps.isEmpty()) {
            ADD_FAILURE() << "an unexpected dialog came up: " << pModal->windowTitle().toStdString() << " "
                          << (qobject_cast<QMessageBox*>(pModal) ? qobject_cast<QMessageBox*>(pModal)->text().toStdString()
                                                                  : std::string());
            if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                pDialog->reject();
            return;
        }
        const Step step = m_lstSteps.takeFirst();
        step(pModal);
    }

    QTimer m_oTimer;
    QList<Step> m_lstSteps;
    QPointer<QWidget> m_pLast;
    QStringList m_lstMessages;
};

/// Loads a click folder into a new dataset; null (and a test failure) when it does not load.
inline CHXSDataset* loadDataset(const QString& strFolder)
{
    auto* pDataset = new CHXSDataset;
    const ESTATUS eStatus = pDataset->loadDataset(strFolder + QStringLiteral("ClickInfo.txt"), nullptr, false, false);
    EXPECT_EQ(eStatus, HXS_NO_PROBLEM) << strFolder.toStdString();
    if (eStatus != HXS_NO_PROBLEM) {
        delete pDataset;
        return nullptr;
    }
    CHXSDataset::addDataset(pDataset);
    return pDataset;
}

/// A kinetic dataset of \a nFrames luminescent frames of 24 x 18 pixels (frame f holds 100 x (f + 1)
/// plus i % 7), loaded from the DICOM file strFolder/strClick.dcm written by the system's own
/// exporter; null (and a test failure) when it does not load.
inline CHXSDataset* loadKinetic(const QString& strFolder, const QString& strClick, int nFrames)
{
    const QString strPath = hxtest::writeKineticFile(strFolder + QLatin1Char('/') + strClick + QStringLiteral(".dcm"),
                                                     strClick, 24, 18, nFrames);
    auto* pDataset = new CHXSDataset;
    const ESTATUS eStatus = pDataset->loadDataset(strPath, nullptr, false, false);
    EXPECT_EQ(eStatus, HXS_NO_PROBLEM);
    if (eStatus != HXS_NO_PROBLEM) {
        delete pDataset;
        return nullptr;
    }
    pDataset->setDatasetType(HXS_DATASET_DICOM);
    CHXSDataset::addDataset(pDataset);
    return pDataset;
}

/// An image window as the workspace makes it: registered in the window map, set up, deleted
/// when it closes. The window owns the dataset; the holder closes a window still open.
class OpenWindow {
public:
    explicit OpenWindow(CHXSDataset* pDataset, bool bShow = true)
        : m_pDataset(pDataset)
    {
        m_pWindow = new CHXSImageWindow(pDataset, nullptr, "ImageWindow", Qt::Window);
        m_pWindow->setAttribute(Qt::WA_DeleteOnClose, true);
        EXPECT_EQ(m_pWindow->initInstance(), HXS_NO_PROBLEM);
        CHXSImageWindow::m_oDatasetWindowMap.insert(pDataset, m_pWindow);
        if (bShow) {
            m_pWindow->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.data()));
        }
    }
    ~OpenWindow()
    {
        if (m_pWindow) {
            // A modified dataset would ask; nothing is kept from a test.
            if (CHXSDataset* pDataset = m_pWindow->getDataset())
                pDataset->setModified(false);
            m_pWindow->close();
        }
        if (m_pWindow)
            delete m_pWindow.data();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CHXSImageWindow* operator->() const { return m_pWindow.data(); }
    CHXSImageWindow* window() const { return m_pWindow.data(); }
    /// Null once the window has gone.
    bool isGone()
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_pWindow.isNull();
    }

private:
    CHXSDataset* m_pDataset;
    QPointer<CHXSImageWindow> m_pWindow;
};

/// Waits until \a condition holds, processing events, for up to \a nMs milliseconds.
inline bool waitFor(const std::function<bool()>& condition, int nMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > nMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

} // namespace windowtest
