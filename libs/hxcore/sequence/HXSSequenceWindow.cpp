/*
 * Lists the datasets of one sequence by click number and opens, hides and finally destroys their
 * image windows. A double click passes the item's text to displayChildWindow, which requests a
 * missing image window by signal and then asks for it to be shown. closeEvent deletes the sequence
 * and nulls m_pSequence, so the methods here that read the sequence test it first. The static map
 * finds a window from its sequence.
 */
#include "hxcore/sequence/HXSSequenceWindow.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QCloseEvent>
#include <QListWidget>

QMap<CHXSSequenceDataset*, CHXSSequenceWindow*> CHXSSequenceWindow::m_oSeqDatasetWindowMap;

CHXSSequenceWindow::CHXSSequenceWindow(CHXSSequenceDataset* pSequence, QWidget* pParent, const char* pszName,
                                       Qt::WindowFlags flags)
    : CHXSChildWindow(pParent, pszName, flags)
    , m_pSequence(pSequence)
{
    m_pDatasetList = new QListWidget(this);
    m_pDatasetList->setObjectName(QStringLiteral("m_pDatasetList"));
    setCentralWidget(m_pDatasetList);
    // The item text is the click number that updateSequenceView put there, so it serves directly
    // as the lookup key.
    connect(m_pDatasetList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* pItem) { displayChildWindow(pItem->text(), false); });
    resize(480, 360);
    // Fills m_pDatasetList, so the list must exist by now.
    updateSequenceView();
}

CHXSSequenceWindow::~CHXSSequenceWindow()
{
    // Never leave the map pointing at a destroyed window.
    for (auto it = m_oSeqDatasetWindowMap.begin(); it != m_oSeqDatasetWindowMap.end();) {
        // The search goes by value because m_pSequence, the key, is already null after a close.
        // erase returns the next entry, so only the other branch advances.
        if (it.value() == this)
            it = m_oSeqDatasetWindowMap.erase(it);
        else
            ++it;
    }
}

CHXSSequenceWindow* CHXSSequenceWindow::getSequenceWindow(CHXSSequenceDataset* pSequence)
{
    if (!pSequence)
        return nullptr;
    // value() leaves the map unchanged on a miss, where operator[] would insert a null window.
    return m_oSeqDatasetWindowMap.value(pSequence, nullptr);
}

int CHXSSequenceWindow::getImageWindowCount(bool bVisibleOnly)
{
    int nCount = 0;
    for (CHXSSequenceDataset* pSequence : m_oSeqDatasetWindowMap.keys()) {
        for (CHXSDataset* pDataset : pSequence->getDatasets()) {
            CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset);
            if (pWindow && (!bVisibleOnly || !pWindow->isHidden()))
                ++nCount;
        }
    }
    return nCount;
}

QString CHXSSequenceWindow::getWindowCaption()
{
    return m_pSequence ? m_pSequence->getSequenceName() : QString();
}

void CHXSSequenceWindow::removeTabWidget(const QString&) {}

void CHXSSequenceWindow::updateSequenceView()
{
    setWindowTitle(getWindowCaption());
    // While its datasets load, the list would be rebuilt and drawn once per dataset; it is
    // filled once the loading ends (which calls this again).
    if (m_pSequence && CHXPreference::isSequenceLoading(m_pSequence))
        return;
    // Cleared before the null test, so a window without a sequence shows an empty list.
    m_pDatasetList->clear();
    if (!m_pSequence)
        return;
    for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
        if (pDataset)
            m_pDatasetList->addItem(pDataset->getClickNumber());
    }
}

void CHXSSequenceWindow::addThumbnailImage(CHXSDataset*)
{
    updateSequenceView();
}

void CHXSSequenceWindow::changeSeqWindowUnit(tag_edisplayunit eUnit)
{
    if (m_pSequence)
        m_pSequence->setActiveUnit(eUnit);
}

ESTATUS CHXSSequenceWindow::displayChildWindow(const QString& strClickNumber, bool)
{
    CHXSDataset* pDataset = m_pSequence ? m_pSequence->getDataset(strClickNumber) : nullptr;
    if (!pDataset)
        return HXS_ID_NOT_FOUND;
    // The lookup below finds a new window only if a directly connected slot has created it by the
    // time emit returns. The result reports only whether the dataset was found.
    if (!CHXSImageWindow::getImageWindow(pDataset))
        emit signalCreateChildWindow(pDataset);
    if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset))
        emit signalShowImgWindow(pWindow, false);
    return HXS_NO_PROBLEM;
}

void CHXSSequenceWindow::onClickHideButton()
{
    if (!m_pSequence)
        return;
    for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
        if (CHXSImageWindow* pWindow = CHXSImageWindow::getImageWindow(pDataset))
            pWindow->hide();
    }
}

void CHXSSequenceWindow::closeEvent(QCloseEvent* pEvent)
{
    // These signals go out while the sequence still exists; a receiver must not keep the pointer,
    // which is deleted below.
    emit signalSeqWndDatasetRemoved(m_pSequence);
    emit removeWindow(this);
    emit signalOnCloseSeqWndDataset(m_pSequence);
    if (m_pSequence) {
        // The window owns its sequence: the image windows and datasets go with it.
        for (CHXSDataset* pDataset : m_pSequence->getDatasets()) {
            if (!pDataset)
                continue;
            // The image window goes before the dataset it shows; deleting a null window does
            // nothing.
            delete CHXSImageWindow::getImageWindow(pDataset);
            delete pDataset;
        }
        CHXSSequenceDataset::removeDataset(m_pSequence);
        delete m_pSequence;
        // A second close event then skips the teardown.
        m_pSequence = nullptr;
    }
    emit updateActiveChildWnd();
    pEvent->accept();
}
