#pragma once
/// \brief The "Auto Unmix" wizard: data mask, imaging subject, background signals, probes, and for
/// radionuclide data the isotope, its half-life and the decay correction.
///
/// The engine creates one wizard, shows it as the sequence window's "Auto Unmix" tab (with the
/// tool-bar frame) and reads the choices when the user finishes or cancels (`finished`, accepted
/// 1, rejected 0); the PCA button asks the engine for a principal component analysis (`runPCA`).
/// The page is complete while the mask holds at least 10 pixels and the number of components
/// (background signals plus probe rows) lies between 2 and the smaller of the data points and 6.

#include "ui_SpUnmixWizardWnd.h"

#include "hxformats/common/HXSTypes.h"
#include "hximage/CILImage.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWizard>

#include <algorithm>

class CHXSOverlayImage;
class CHXSPhotoMaskView;
class QComboBox;
class QFrame;
class QStyle;

/// One component the wizard hands to the engine: the probe (or background) name.
struct SProbeInfo {
    QString strName;
};

namespace hxunmix {
/// The drawn mask of the wizard: a byte image of \a nWidth x \a nHeight, 1 strictly inside the box
/// of the crop corners \a crop (view coordinates) scaled from a view of \a nViewWidth x
/// \a nViewHeight (vertical position counted from the bottom edge), and within the inscribed
/// ellipse when \a bEllipse. Corners whose x2 or y1 is 0 give an empty box.
CILImage drawnMask(const tag_hxscord& crop, long nViewWidth, long nViewHeight, long nWidth, long nHeight, bool bEllipse);
/// The warning for a component count \a n with \a nDataPoints data points: empty within
/// 2..min(points, 6).
QString componentCountWarning(int n, int nDataPoints);
} // namespace hxunmix

class SpUnmixWizardWnd : public QWizard, public Ui::SpUnmixWizardWnd
{
    Q_OBJECT
public:
    SpUnmixWizardWnd(QWidget* pParent, const char* pszName);
    ~SpUnmixWizardWnd() override;

    virtual void init();
    virtual void destroy();

    void setSequenceID(const QString& strID);
    QString getSequenceID() const { return m_strSequenceID; }
    /// The data mask; null while it has no pixels.
    CILImage* getMask() const;
    /// Takes a copy of \a oMask as the data mask (an image without pixels clears it) and shows it.
    void setMask(const CILImage& oMask);
    bool isMaskValid() const { return m_bMaskValid; }
    void setImagingMode(int nMode);
    int getImagingMode() const { return m_nImagingMode; }
    void setSubjectType(const QString& strType);
    QString getSubjectType() const;
    /// The probe names recorded with the sequence; rows are made from them with the photograph.
    void setProbeInfo(const QStringList& lstProbes);
    /// "TissueAF" and "Food" when their boxes are ticked, then each probe row's name.
    QList<SProbeInfo> getProbeInfo() const;
    /// A new photograph builds the mask with the automatic threshold and refills the rows.
    void setPhotograph(CILImage* pPhoto);
    CILImage* getPhotograph() const { return m_pPhotograph; }
    void refreshImageView();
    bool getUseConstraints() const;
    void setUseConstraints(bool bUse);
    bool getMatchProbeLabels() const;
    QString getUserSelectedIsotope() const { return m_strIsotope; }
    CHXSPhotoMaskView* imageView() const { return m_pImageView; }
    QStringList probeList() const { return m_probeList; }
    bool isCherenkovData() const { return m_bCherenkovData; }

    bool validateCurrentPage() override;

    /// Number of selected wavelength pairs or time points (written by the engine before
    /// `setImagingMode`).
    int m_nDataPointCount = 0;
    /// The decay correction to apply when the engine builds the cube, with the half-life in
    /// seconds (entered in minutes).
    bool m_bDecayCorrectionApplied = false;
    double m_dHalfLifeSeconds = 0.0;
    /// The tool-bar frame, made without a parent; the sequence window takes it with the tab.
    QPointer<QFrame> m_pToolbar;

signals:
    void runPCA();

protected slots:
    virtual void languageChange();
    void onToggleMaskOption(bool bPhoto);
    void onThresholdSliderChanged(int nValue);
    void updateMaskImage(int mode);
    void onDrawRectMask();
    void onUpdateNumber();
    void onAddProbe(QString strProbe = QString());
    void onRemoveProbe();
    void onProbeSelectionChanged();
    void onClickPCA();
    void onToggleApplyCherenkovDecayCorrection(bool isDecayCorrectionChecked);
    void onIsotopeComboboxSelectionChanged(int currentSelectedIndex);
    void onHalfLifeEditBoxChanged(QString currentHalfLife);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    /// Background boxes ticked plus probe rows.
    int componentCount() const;
    int componentLimit() const { return std::min(m_nDataPointCount, 6); }

    CHXSOverlayImage* m_pOverlayImage = nullptr;
    CILImage* m_pMaskImage = nullptr;
    CILImage* m_pPhotograph = nullptr;
    CHXSPhotoMaskView* m_pImageView = nullptr;
    float m_fPhotoReferenceLevel = -1.0f;
    int m_nImagingMode = 1;
    QStringList m_probeList;
    QStringList m_sequenceProbeNames;
    bool m_bMaskValid = false;
    QComboBox* m_pCurrentProbeCombo = nullptr;
    bool m_bCherenkovData = false;
    QString m_strSequenceID;
    QStringList m_isotopeList;
    QString m_strIsotope = QStringLiteral("Undefined");
    /// The photograph as the overlay shows it (RGB); the sequence's own image keeps its display.
    CILImage m_oPhotoShown;
    QStyle* m_pFusionStyle = nullptr;
};
