#pragma once
/// \brief The kinetic plot window: the maximum count of each frame of a kinetic acquisition
/// against the frame's time, with the infusion period shaded, the shown frame marked by a
/// reference line and the kinetic edit span by two markers. Picking a time on the plot shows that
/// frame in the acquisition's image window.
///
/// The application owns one instance (getKineticPlotWnd), shows it while a palette's kinetic plot
/// button is down and has it reload whenever the active image window's profile grows. The profile
/// itself is computed by the image window; this window only reads the finished vectors.

#include <QMainWindow>
#include <QPixmap>
#include <QString>

class CHXSXYPlot;
class QAction;
class QFrame;
class QToolButton;

class CHXSKineticPlotWindow : public QMainWindow {
    Q_OBJECT
public:
    CHXSKineticPlotWindow(QWidget* parent, const char* name, Qt::WindowFlags flags);
    ~CHXSKineticPlotWindow() override;

    int initInstance();
    int exitInstance();
    int createChildBar();
    QPixmap getPrintImage();
    CHXSXYPlot* plot() const { return m_pPlot; }
    QString shownClickNumber() const { return m_strShownClickNumber; }

signals:
    void preClose();
    void shootExportSignal();

public slots:
    void windowClose(bool bVisible);
    void updateKineticData();
    void refreshKineticData();
    void deleteKineticData();
    virtual void onSelectRefreshPopup(QAction* pAction);
    void onTimePositionChanged(double dNormTime);
    void onClickExportBtn();
    void onClickCopyBtn();
    void onClickPrintKineticPlot();
    void refreshView();
    void isKineticPlotWndVisible(bool* bVisible);
    void setDisableToolbarControls(bool bDisable);

protected:
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }

private:
    CHXSXYPlot* m_pPlot = nullptr;
    bool m_bRegenerate = false;
    QString m_strShownClickNumber;

public:
    QFrame* m_pLine1 = nullptr;
    QToolButton* m_pRefreshButton = nullptr;
    QToolButton* m_pCopyButton = nullptr;
    QToolButton* m_pPrintButton = nullptr;
};
