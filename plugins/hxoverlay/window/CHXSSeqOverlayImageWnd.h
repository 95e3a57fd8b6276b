#pragma once
/// \brief The window of the sequence image overlay tool: the luminescent (or fluorescent) images
/// of one sequence in a list to tick, each with its own colour table, range, label and opacity,
/// and all ticked images blended one after the other over one photograph (or X-ray image) of the
/// sequence, drawn with their colour bars by the overlay view.
///
/// The class is split by concern: the list and the composition (CHXSSeqOverlayImageWnd.cpp), the
/// controls that edit the settings (CHXSSeqOverlayImageWndControls.cpp) and export and copy
/// (CHXSSeqOverlayImageWndExport.cpp). GUI thread only.

#include "ui_CHXSSeqOverlayImageWnd.h"

#include "hxformats/common/HXSTypes.h"
#include "hximage/ILTypes.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <QWidget>

class CHXSDataset;
class CILImage;
class CHXSOverlayImage;
class CHXSPalettePixmapView;
class CHXSSeqOverlayImageView;
class CHXSSequenceDataset;
class CHXSSliderSpinCombo;
class QCloseEvent;
class QListWidgetItem;
class QResizeEvent;

class CHXSSeqOverlayImageWnd : public QWidget, public Ui_CHXSSeqOverlayImageWnd {
    Q_OBJECT

public:
    /// \a pszName is not used.
    CHXSSeqOverlayImageWnd(QWidget* pParent = nullptr, const char* pszName = nullptr,
                           Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CHXSSeqOverlayImageWnd() override;

    /// Binds the window to the sequence \a strSequenceID and fills it; called once.
    void initWindow(QString strSequenceID);
    QString getSequenceID() const { return m_strSequenceID; }
    /// The composed picture as the view shows it; null without a view.
    QImage getPrintImage();
    bool getImageTypeFromClickNumber(QString strClickNumber, tag_eimagetype eType);

    // Virtual operations of the window.
    virtual void destroy();
    virtual void onReverseColorMapToggled(bool bOn);
    virtual void onLogarithmicScaleToggled(bool bOn);
    virtual void onChangeColorBarsPerColumn(int nValue);
    virtual void onActivateColorTableComboBox();
    virtual void setUnitCBContents();
    virtual void setUnit(tag_edisplayunit eUnit);
    virtual HXS_COLORTABLE_TYPES getCTForCBIndex(int nIndex);
    virtual int getCBIndexForCT(HXS_COLORTABLE_TYPES eTable);

    // What the plug-in and the tests read.
    CHXSSeqOverlayImageView* overlayView() const { return m_pOverlayView; }
    CHXSOverlayImage* overlayImage() const { return m_pOverlayImage; }
    /// The picture the view was last given: the composite, the plain background or null.
    CILImage* shownPicture() const;
    CHXSSequenceDataset* sequence() const { return m_pSequenceDataset; }
    int unitIndex() const { return m_nUnitIndex; }
    QString photoClickNumber() const { return m_strPhotoClickNumber; }
    HXS_COLORTABLE_TYPES colorTableOf(const QString& strKey) const { return m_oColorTableMap.value(strKey, HXS_CT_RED); }
    int opacityOf(const QString& strKey) const { return m_oOpacityMap.value(strKey, 70); }
    double minValueOf(const QString& strKey) const { return m_oMinValueMap.value(strKey); }
    double maxValueOf(const QString& strKey) const { return m_oMaxValueMap.value(strKey); }
    double dataMinOf(const QString& strKey) const { return m_oDataMinMap.value(strKey); }
    double dataMaxOf(const QString& strKey) const { return m_oDataMaxMap.value(strKey); }
    bool hasUserLabel(const QString& strKey) const { return m_oUserLabelMap.contains(strKey); }
    CHXSSliderSpinCombo* minCombo() const { return m_pMinSSCombo; }
    CHXSSliderSpinCombo* maxCombo() const { return m_pMaxSSCombo; }

    /// The automatic display range of a dataset's luminescent image in unit \a nUnit; non-zero
    /// when the calibrated image could not be made.
    static ESTATUS automaticRange(CHXSDataset* pDataset, int nUnit, double* pdMin, double* pdMax);

public slots:
    void updateDatasetList();
    void onSelectListItem(QListWidgetItem* pItem);
    void onListViewSelectionChanged();
    void onSelChangePhotoListCombo(QString strClickNumber);
    void updateOverlayImage();
    void onClickSelectAll();
    void onClickDeselectAll();
    void updateColorTablePixmap();
    void onClickExportButton();
    void onClickCopyToClipboardButton();
    void onChangeOpacitySliderValue();
    void onChangeOpacitySpinBoxValue();
    void onChangeValueMinSpinBox(int nValue);
    void onChangeValueMinSlider(int nValue);
    void onChangeFloatValueMinSpinBox(float fValue);
    void onChangeFloatValueMinSlider(float fValue);
    void onChangeValueMaxSpinBox(int nValue);
    void onChangeValueMaxSlider(int nValue);
    void onChangeFloatValueMaxSpinBox(float fValue);
    void onChangeFloatValueMaxSlider(float fValue);
    void onReturnPressMaxSpinBox();
    void onChangeMinMaxValue();
    void onChangeUserLabel();
    void onSelChangeUnitType(int nUnit, bool bFlag = true);

protected slots:
    virtual void languageChange();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void init();
    /// Loads the highlighted image's range into the range controls.
    void setMinMaxSSComboValues();
    /// The spin-box options of the current unit.
    void updateMinMaxSSComboSettings();
    /// The key (click number) of the current list item; empty without one.
    QString currentKey() const;
    /// Asks for a file name and writes the picture; false when the dialog is to open again.
    bool exportOnce();
    /// Select All and Deselect All: every item ticked or unticked in order, then one composition.
    void setEveryCheckState(Qt::CheckState eState);

    QString m_strSequenceID;
    CHXSSequenceDataset* m_pSequenceDataset = nullptr;
    CHXSSeqOverlayImageView* m_pOverlayView = nullptr;
    CHXSOverlayImage* m_pOverlayImage = nullptr;
    CHXSOverlayImage* m_pChainImage = nullptr; ///< the other half of the blend chain
    CHXSPalettePixmapView* m_pPalettePixmapView = nullptr;
    CHXSSliderSpinCombo* m_pMinSSCombo = nullptr;
    CHXSSliderSpinCombo* m_pMaxSSCombo = nullptr;
    QString m_strPhotoClickNumber;
    int m_nUnitIndex = 0;
    bool m_bUpdating = false;

    QMap<QString, HXS_COLORTABLE_TYPES> m_oColorTableMap;
    QMap<QString, bool> m_oReverseMap;
    QMap<QString, bool> m_oLogScaleMap;
    QMap<QString, int> m_oOpacityMap;
    QMap<QString, double> m_oMinValueMap;
    QMap<QString, double> m_oMaxValueMap;
    QMap<QString, double> m_oDataMinMap;
    QMap<QString, double> m_oDataMaxMap;
    QMap<QString, QString> m_oUserLabelMap;
};
