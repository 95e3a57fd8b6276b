#pragma once
/// \brief A top-level window holding one spectral plot and an export button
/// (`CHXSSpectralPlotsWindow`): the linear fit of depth and flux, or the intensity against the
/// emission wavelength. Export writes the plotted lines as comma-separated text.

#include <QMainWindow>

class CHXSGLXYPlot1;
class QToolButton;

class CHXSSpectralPlotsWindow : public QMainWindow {
    Q_OBJECT

public:
    CHXSSpectralPlotsWindow(QWidget* pParent, const char* pszName, Qt::WindowFlags oFlags);
    ~CHXSSpectralPlotsWindow() override;

    int initInstance();
    int createChildBar();
    int exitInstance() { return 0; }
    void refreshView();
    QImage getPrintImage();
    CHXSGLXYPlot1* plotView() const { return m_pPlotView; }
    /// Writes the plotted data to \a strPath (".csv" completed); false with the error shown when
    /// it cannot be written.
    bool exportTo(const QString& strPath);

signals:
    void preClose();
    void shootExportSignal();

public slots:
    void windowClose(bool visible);
    void onClickCopyToClipboardButton();
    void onClickExportBtn();

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    CHXSGLXYPlot1* m_pPlotView = nullptr;
    QToolButton* m_pExportBtn = nullptr;
};
