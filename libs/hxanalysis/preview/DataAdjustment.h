#pragma once
/// \brief The data adjustment dialog of a data preview.
///
/// One per data-preview interface, run modally for each adjustment. It holds no images: its
/// view (`ActiveImageview`, or `ActiveImageviewPSF` when the name holds "PSF") shows them and
/// edits the thumbnail view's threshold table. OK hands the drawn mask to the interface
/// (`_SignalAcceptAdjustment(CILImage*)`), keeps the thresholds and writes the dynamic ranges
/// back; Cancel restores the thresholds of the last OK. Ctrl switches the brush between disc and
/// square. Neither Escape nor Enter closes it.

#include "hxanalysis_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QDialog>

#include <memory>

namespace Ui {
class DataAdjustment;
}
class ActiveImageview;
class CHXSDataset;
class CHXSSequenceDataset;
class CILImage;
class QComboBox;
class QGroupBox;
class QLabel;

class HXANALYSIS_EXPORT DataAdjustment : public QDialog {
    Q_OBJECT

public:
    DataAdjustment(QWidget* pParent, CHXSSequenceDataset* pSequence, const char* pszName);
    ~DataAdjustment() override;

    virtual void init();
    virtual void destroy();

    void setImagetype(tag_edisplayunit eUnit);
    void removeAllImages();
    void updateSelectImageWithSingleMask();
    ActiveImageview* getActiveView() const { return m_pImageView; }
    Ui::DataAdjustment* form() const { return m_pUi.get(); }

    /// The smallest and largest positive pixel of \a oImage (the largest finite double and 0
    /// when it has none).
    static void getImagePositiveMinMax(CILImage& oImage, double& dMin, double& dMax);

    QGroupBox* m_pDrawToolBox = nullptr;
    QLabel* m_labelMinCounts = nullptr;

signals:
    void _SignalAcceptAdjustment(CILImage* pMask);
    void _SignalAcceptAdjustment(CHXSDataset* pDataset);
    void _SignalChangeViewCursor(int nType);
    void _SignalChangeViewDrawShape(int nShape);
    void _SignalChangeMaskOpacity(float fOpacity);

public slots:
    void onClickCancel();
    void onClickOK();
    virtual void setUpDrawMode();
    void onOpacityvalueChanged(int nValue);
    void showRadianceImgThresholdAdjust(bool bShow);
    void setThresholdsliderbar(int nValue);
    void setThresholdsliderbar(double dValue);
    void setRadianceThreshodsliderbar(int nValue);
    void setRadianceThreshodsliderbar(double dValue);
    void setMinCountsNumber(int nCounts);
    void updateDefaultPenColor(int nIndex);
    void hideCounts(bool bHide);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    /// The connections of the dialog with its view; \a bConnect false undoes them.
    void wire(bool bConnect);

    std::unique_ptr<Ui::DataAdjustment> m_pUi;
    ActiveImageview* m_pImageView = nullptr;
    bool m_bDrawShape = true;
};
