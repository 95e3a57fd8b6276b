#pragma once
/// \brief The volume data viewer's window: one tab per opened volume, files from the open button
/// or dropped onto the window, a close button for the current tab.
///
/// A volume is known by its files: opening the same files again selects their tab, while other
/// files that would get the same title get a tab of their own, numbered " (2)", " (3)" ...

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class CDicomViewer;
class QTabWidget;
class QToolBar;
class QToolButton;
class QAction;

class CDicomViewerWindow : public QWidget {
    Q_OBJECT

public:
    explicit CDicomViewerWindow(QWidget* pParent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CDicomViewerWindow() override;

    /// Opens \a files in one new viewer; 6 when refused because memory runs low, otherwise 0.
    int loadDICOM2Viewer(const QStringList& files);
    /// Gives the loaded \a pViewer its tab, or discards it in favour of the tab of the same files.
    void addDicomToViewer(const QStringList& files, CDicomViewer* pViewer);
    int showWindow(bool bShow);
    int getDisplayedDicomCount() const { return m_oViewerMap.size(); }

    QTabWidget* getTabWidget() const { return m_pDicomTabWidget; }
    QAction* getOpenAction() const { return m_pOpenAction; }
    QToolButton* getCloseButton() const { return m_pCloseButton; }
    /// The viewer of the tab titled \a strTitle, or null.
    CDicomViewer* viewerOf(const QString& strTitle) const { return m_oViewerMap.value(strTitle); }

signals:
    void dicomViewerChanged(int nIndex);

public slots:
    void loadDICOMFile();
    void removeDicomFromViewer(bool bCloseIfEmpty);
    void removeDicomFromViewer();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    QToolBar* m_pToolBar = nullptr;
    QAction* m_pOpenAction = nullptr;
    QTabWidget* m_pDicomTabWidget = nullptr;
    QToolButton* m_pCloseButton = nullptr;
    QMap<QString, CDicomViewer*> m_oViewerMap;
    /// The files of each open volume (canonical, sorted), for finding a volume opened again.
    QMap<CDicomViewer*, QStringList> m_oViewerFiles;
};
