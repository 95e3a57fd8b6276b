#include "hxcore/windows/HXSImageWindow.h"

#include "hxcore/dataset/HXSDataset.h"

QMap<CHXSDataset*, CHXSImageWindow*> CHXSImageWindow::m_oDatasetWindowMap;

CHXSImageWindow::CHXSImageWindow(QWidget* pParent, const char* pszName, Qt::WindowFlags flags,
                                 CHXSDataset* pDataset)
    : CHXSChildWindow(pParent, pszName, flags)
    , m_pDataset(pDataset)
{
}

CHXSImageWindow::~CHXSImageWindow()
{
    // Never leave the map pointing at a destroyed window.
    for (auto it = m_oDatasetWindowMap.begin(); it != m_oDatasetWindowMap.end();) {
        if (it.value() == this)
            it = m_oDatasetWindowMap.erase(it);
        else
            ++it;
    }
}

CHXSImageWindow* CHXSImageWindow::getImageWindow(CHXSDataset* pDataset)
{
    if (!pDataset)
        return nullptr;
    return m_oDatasetWindowMap.value(pDataset, nullptr);
}

CHXSToolInfo* CHXSImageWindow::getToolInfo()
{
    return m_pDataset ? m_pDataset->getToolInfo() : nullptr;
}

bool CHXSImageWindow::isPreviewButtonOn(bool bCheckTriggerControlled)
{
    Q_UNUSED(bCheckTriggerControlled)
    // The kinetic preview button comes with the window's kinetic controls; until a window has
    // them no preview can run.
    return false;
}

void CHXSImageWindow::updateFluoNonUniformityCheckBox(bool bChecked)
{
    emit signalCheckFluoNonUniformityCheckBox(bChecked);
}
