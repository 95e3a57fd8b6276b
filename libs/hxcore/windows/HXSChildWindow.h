#pragma once
/// \brief Common base of the data windows (`CHXSChildWindow`): image windows and sequence windows.
///
/// A QMainWindow that fixes the interface through which the main menu, the workspace, the tool
/// palette and the plug-ins talk to the active data window without knowing its kind, and keeps
/// the class-wide pointer to the active data window, which the workspace sets on activation. The
/// base holds no dataset, sequence or tool state: its accessors answer null and the derived
/// windows answer from their dataset or sequence.

#include "hxcore_export.h"

#include <QMainWindow>

class CHXSDataset;
class CILHistogram;
class CHXSSequenceDataset;
class CHXSToolInfo;

class HXCORE_EXPORT CHXSChildWindow : public QMainWindow {
    Q_OBJECT

public:
    CHXSChildWindow(QWidget* pParent, const char* pszName, Qt::WindowFlags flags);
    ~CHXSChildWindow() override;

    static CHXSChildWindow* getActiveChildWnd() { return m_pActiveChildWnd; }
    static void setActiveChildWnd(CHXSChildWindow* pWindow) { m_pActiveChildWnd = pWindow; }

    virtual bool getIsSequenceWindow() const { return false; }
    virtual CHXSDataset* getDataset() { return nullptr; }
    virtual CHXSSequenceDataset* getSequenceDataset() { return nullptr; }
    virtual CHXSToolInfo* getToolInfo() { return nullptr; }

    /// Computes and sends the histogram of the shown image (null: the dataset's histogram object;
    /// with \a bReset its range and description are set first). The base window shows no image:
    /// it does nothing and answers 0.
    virtual int displayHistogram(CILHistogram* pHistogram, bool bReset)
    {
        Q_UNUSED(pHistogram)
        Q_UNUSED(bReset)
        return 0;
    }
    /// Computes and sends the histogram over the shown image's whole value range; the base does
    /// nothing.
    virtual void setHistogramFullMode(CILHistogram* pHistogram) { Q_UNUSED(pHistogram) }

    virtual void setIsClosing(bool bClosing) { m_bClosing = bClosing; }
    virtual bool isClosing() { return m_bClosing; }

private:
    static CHXSChildWindow* m_pActiveChildWnd;
    bool m_bClosing = false;
};
