#pragma once
/// \brief The "Colorize View" page of a sequence window: the sequence's real-colour picture, made
/// from its luminescent images calibrated in radiance and weighted with a colour sensor's red,
/// green and blue response at each image's filter wavelength, with the sensor list, a colour bar,
/// the colour- and filter-range sliders, the "Log Scale" and "Real Color" options, and copy,
/// export and print.
///
/// The class is split by concern: widgets and events (CHXSColorRenderingWindow.cpp), rendering
/// (CHXSColorRenderingRender.cpp) and export, print and copy (CHXSColorRenderingOutput.cpp).
/// One window per sequence window, a child of it; GUI thread only.

#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QWidget>

class CHXSPalettePixmapView;
class CHXSQImageView;
class CHXSSequenceWindow;
class CILImage;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QSpacerItem;
class QSpanSlider;
class QToolButton;

class CHXSColorRenderingWindow : public QWidget {
    Q_OBJECT

public:
    explicit CHXSColorRenderingWindow(CHXSSequenceWindow* pSequenceWindow);
    ~CHXSColorRenderingWindow() override;

    CHXSQImageView* getView() const { return m_pView; }
    QWidget* getToolBar() const { return m_pToolArea; }
    QString getCaption() const { return m_strCaption; }
    QIcon getIcon() const { return m_oIcon; }

    // What the tests read.
    const QImage* composite() const { return m_pImage; }
    QComboBox* sensorCombo() const { return m_pColorSensorCombo; }
    QSpanSlider* colorRangeSlider() const { return m_pColorRangeSlider; }
    QSpanSlider* filterRangeSlider() const { return m_pFilterRangeSlider; }
    QCheckBox* logScaleCheck() const { return m_pLogScaleCheck; }
    QCheckBox* realColorCheck() const { return m_pRealColorCheck; }
    QLabel* lowerLimitLabel() const { return m_pLowerLimitLabel; }
    QLabel* upperLimitLabel() const { return m_pUpperLimitLabel; }
    QLabel* colorBarLabel() const { return m_pColorBarLabel; }
    QToolButton* copyButton() const { return m_pCopyButton; }
    QToolButton* exportButton() const { return m_pExportButton; }
    QToolButton* printButton() const { return m_pPrintButton; }
    const sColorSensorRGBspecFileParameters& sensorTable() const { return m_sColorSensor; }
    /// The calibrated images of the last rebuild with their filter wavelengths, in click order.
    int scaledImageCount() const { return m_lstScaledImages.size(); }
    const CILImage* scaledImage(int i) const { return m_lstScaledImages.value(i); }
    double scaledWavelength(int i) const { return m_lstWavelengths.value(i); }

signals:
    void signalPrintImage(QPixmap oPixmap);

public slots:
    void updateColorRangePalette();
    void onClickRealColor(int nState);
    void onClickExport();
    void onClickPrint();
    void onClickCopy();
    void setColorSensorType(const QString& strName);
    void onClickLogScale(int nState);
    void updateQuickRenderSettings();
    void createOverlayWithWL();

protected:
    void enterEvent(QEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    void createUI();
    void init();
    /// Rebuilds the calibrated images, all at the reference binning and size.
    void getScaledLuminImage();
    void getMinAndMaxWL(double& dMin, double& dMax);
    void getRGBresponse(double dWavelength, double& dRed, double& dGreen, double& dBlue);
    void updateColorPalette(unsigned char aPalette[256][3], int& nCount);
    void updateView(unsigned char aPalette[256][3], int nCount, double dMin, double dMax);
    void displayColorPalette();
    /// Starts the deferred refresh of the colour bar and the picture.
    void scheduleRefresh();
    /// Reads the table of \a strName; false, after the box, when it cannot be read. \a bRefresh for
    /// the deferred refresh, which does not report again a failure already shown.
    bool readSensor(const QString& strName, bool bRefresh);
    /// Asks for a file name and writes the composite; false when the dialog is to open again.
    bool exportOnce();
    QImage grabView();
    void releaseImages();

    CHXSSequenceWindow* m_pSeqWnd = nullptr;
    QString m_strCaption;
    QIcon m_oIcon;
    CHXSQImageView* m_pView = nullptr;
    QWidget* m_pToolArea = nullptr;
    QLabel* m_pColormapLabel = nullptr;
    QComboBox* m_pColorSensorCombo = nullptr;
    QLabel* m_pColorRangeLabel = nullptr;
    QFrame* m_pColorBarFrame = nullptr;
    CHXSPalettePixmapView* m_pPaletteView = nullptr;
    QLabel* m_pColorBarLabel = nullptr;
    QSpanSlider* m_pColorRangeSlider = nullptr;
    QLabel* m_pFilterRangeLabel = nullptr;
    QLabel* m_pLowerLimitLabel = nullptr;
    QLabel* m_pUpperLimitLabel = nullptr;
    QSpanSlider* m_pFilterRangeSlider = nullptr;
    QCheckBox* m_pLogScaleCheck = nullptr;
    QCheckBox* m_pRealColorCheck = nullptr;
    QSpacerItem* m_pSpacer = nullptr;
    QFrame* m_pLine1 = nullptr;
    QToolButton* m_pCopyButton = nullptr;
    QToolButton* m_pExportButton = nullptr;
    QToolButton* m_pPrintButton = nullptr;

    sColorSensorRGBspecFileParameters m_sColorSensor;
    double m_dMinWL = 0.0;
    double m_dMaxWL = 0.0;
    unsigned char m_ucPalette[256][3] = {};
    int m_nPaletteCount = 0;
    QList<CILImage*> m_lstScaledImages;
    QList<double> m_lstWavelengths; ///< the filter wavelength of each scaled image
    bool m_bRecalculate = true;
    QImage* m_pImage = nullptr;
    QString m_strSensor;           ///< the sensor whose table was last asked for
    bool m_bSensorFailureShown = false;
};
