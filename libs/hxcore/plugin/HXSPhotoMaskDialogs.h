#pragma once
/// \brief The photo-mask dialogs of spectral unmixing (`SpUnmixPhotoMaskWnd`), of batch
/// spectral unmixing (`BatchSpUnmixPhotoMaskWnd`) and of the mirror ROIs (`CHXPhotoMaskSetup`).
///
/// Both let the user confirm the binary mask of the subject in a dataset's photograph before the
/// adaptive fluorescent background uses it. The mask comes from a brightness threshold (Otsu's
/// threshold to begin with, then the slider). The dataset creates a dialog for one request, runs
/// it modally (or drives it without showing it) and copies the mask, which the dialog owns.
/// Drawing a crop rectangle over the photograph comes with the dialog's image view.

#include "hxcore_export.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QDialog>
#include <QStringList>

class CHXSOverlayImage;
class CHXSSimpleImageView;
class CILImage;
class QComboBox;
class QPushButton;
class QSlider;
class QSpinBox;

/// Mode of `updateMaskImage`: 0 takes the threshold from the slider, any other value computes it.
typedef enum tag_thresholdmode { HXS_THRESHOLD_MANUAL = 0, HXS_THRESHOLD_AUTOMATIC = 1 } ETHRESHOLDMODE;

/// \brief Shared mask building of the two photo-mask dialogs.
class HXCORE_EXPORT CHXSPhotoMaskDialogBase : public QDialog {
    Q_OBJECT

public:
    ~CHXSPhotoMaskDialogBase() override;

    /// Lists the click numbers whose loaded dataset holds a photograph (the last one first) and
    /// builds the mask automatically.
    virtual void setClickNoListForPhotoCB(QStringList lstClickNumbers);
    /// The mask (8-bit, 1 inside the subject); owned by the dialog.
    CILImage* getPhotoMaskImage() const { return m_pPhotoMaskImage; }

    QComboBox* photoImageComboBox() const { return m_pPhotoImageCB; }
    QSlider* thresholdSlider() const { return m_pThresholdSlider; }
    QSpinBox* thresholdSpinBox() const { return m_pThresholdSpinBox; }

public slots:
    virtual void updateMaskImage(int nMode);
    void onClickSetButton();
    void onThresholdSliderChanged(int nValue);
    void onActivatePhotoImageCB();

protected:
    CHXSPhotoMaskDialogBase(QWidget* pParent, const QString& strObjectName, const QString& strTitle);
    QLayout* buttonRow() const { return m_pButtonRow; }

    QComboBox* m_pPhotoImageCB = nullptr;
    QSlider* m_pThresholdSlider = nullptr;
    QSpinBox* m_pThresholdSpinBox = nullptr;
    QPushButton* m_pSetButton = nullptr;
    QLayout* m_pButtonRow = nullptr;
    CILImage* m_pPhotoMaskImage = nullptr;
    CILImage* m_pPhotoImage = nullptr;
    float m_fRangeFraction = -1.0f;
};

class HXCORE_EXPORT SpUnmixPhotoMaskWnd : public CHXSPhotoMaskDialogBase {
    Q_OBJECT

public:
    explicit SpUnmixPhotoMaskWnd(QWidget* pParent, const char* pszName = nullptr, bool bModal = false,
                                 Qt::WindowFlags flags = Qt::WindowFlags());
    ~SpUnmixPhotoMaskWnd() override;
};

/// \brief "Batch Photo Mask Setup": the photo mask of a dataset during batch spectral unmixing,
/// by threshold or from a crop rectangle the user draws in the dialog's image view, shown in colour
/// over the photograph. Its buttons also decide how the batch goes on (all, each by hand, abort).
class HXCORE_EXPORT BatchSpUnmixPhotoMaskWnd : public CHXSPhotoMaskDialogBase {
    Q_OBJECT

public:
    explicit BatchSpUnmixPhotoMaskWnd(QWidget* pParent, const char* pszName = nullptr, bool bModal = false,
                                      Qt::WindowFlags flags = Qt::WindowFlags());
    ~BatchSpUnmixPhotoMaskWnd() override;

    CHXSSimpleImageView* imageView() const { return m_pImageView; }
    CHXSOverlayImage* overlayImage() const { return m_pOverlay; }

public slots:
    /// Builds the mask by threshold, or from the view's crop rectangle when one is drawn, and shows it.
    void updateMaskImage(int nMode) override;
    void onClickApplyAllButton();
    void onClickManualButton();
    void onClickAbortButton();

private:
    void initBatchView();
    /// The mask from the crop rectangle (view coordinates) of the view.
    void cropMask(const CILImage& oPhoto, CILImage& oMask);
    /// Puts the mask in colour over the photograph into the view.
    void showMask();

    CHXSOverlayImage* m_pOverlay = nullptr;
    CHXSSimpleImageView* m_pImageView = nullptr;
};

/// \brief "Excitation Projection Setup": the mask of the excitation-light projection area in a
/// dataset's photograph, used to measure mirror ROIs in efficiency units. The mask keeps the
/// thresholded region that contains the image centre. The photograph is borrowed.
class HXCORE_EXPORT CHXPhotoMaskSetup : public QDialog {
    Q_OBJECT

public:
    explicit CHXPhotoMaskSetup(QWidget* pParent, const char* pszName = nullptr);
    ~CHXPhotoMaskSetup() override;

    /// Takes the photograph (not owned) and builds the mask automatically.
    void setPhotograph(CILImage* pPhotograph);
    /// The mask (8-bit, the photograph's binning), or null when it is empty.
    CILImage* getMask() const;
    QSpinBox* thresholdSpinBox() const { return m_pThresholdSpinBox; }

protected slots:
    void onThresholdChanged(int nValue);
    void updateMaskImage(int nMode);

private:
    float m_fRangeFraction = -1.0f;
    CILImage* m_pMaskImage = nullptr;
    CILImage* m_pPhotograph = nullptr;
    QSlider* m_pThresholdSlider = nullptr;
    QSpinBox* m_pThresholdSpinBox = nullptr;
};
