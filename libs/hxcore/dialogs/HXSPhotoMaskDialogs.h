#pragma once
/// \brief The photo-mask dialogs of spectral unmixing (`SpUnmixPhotoMaskWnd`), of batch
/// spectral unmixing (`BatchSpUnmixPhotoMaskWnd`) and of the mirror ROIs (`CHXPhotoMaskSetup`).
///
/// Each lets the user confirm a binary mask over a subject photograph, shown half-transparent over
/// the photograph in an image view: from a brightness threshold (Otsu's threshold to begin with,
/// then the slider) or from a rectangle (or, for the excitation area, an ellipse) drawn in the
/// view. The dataset creates a dialog for one request, runs it modally (or drives it without
/// showing it) and copies the mask, which the dialog owns.

#include "hxcore_export.h"
#include "hxtoolkit/app/CHXUtilityFns.h"

#include <QDialog>
#include <QStringList>

class CHXSOverlayImage;
class CHXSPhotoMaskView;
class CHXSSimpleImageView;
class CILImage;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QPushButton;
class QFrame;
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
    CHXSSimpleImageView* imageView() const;
    CHXSOverlayImage* overlayImage() const { return m_pOverlayImage; }

public slots:
    /// Builds the mask of the chosen photograph: by threshold (\a nMode 0 the spin box's value,
    /// otherwise Otsu's), or from the view's crop rectangle when one is drawn; then shows it.
    void updateMaskImage(int nMode);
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
    QHBoxLayout* m_pThresholdRow = nullptr;
    CHXSOverlayImage* m_pOverlayImage = nullptr;
    CILImage* m_pPhotoMaskImage = nullptr;
    CILImage* m_pPhotoImage = nullptr;
    CHXSPhotoMaskView* m_pImageView = nullptr;
    float m_fRangeFraction = -1.0f;
};

class HXCORE_EXPORT SpUnmixPhotoMaskWnd : public CHXSPhotoMaskDialogBase {
    Q_OBJECT

public:
    explicit SpUnmixPhotoMaskWnd(QWidget* pParent, const char* pszName = nullptr, bool bModal = false,
                                 Qt::WindowFlags flags = Qt::WindowFlags());
    ~SpUnmixPhotoMaskWnd() override;
};

class HXCORE_EXPORT BatchSpUnmixPhotoMaskWnd : public CHXSPhotoMaskDialogBase {
    Q_OBJECT

public:
    explicit BatchSpUnmixPhotoMaskWnd(QWidget* pParent, const char* pszName = nullptr, bool bModal = false,
                                      Qt::WindowFlags flags = Qt::WindowFlags());
    ~BatchSpUnmixPhotoMaskWnd() override;

public slots:
    void onClickApplyAllButton();
    void onClickManualButton();
    void onClickAbortButton();
    /// Applies the form's texts again: the title, the labels, the buttons and their help.
    void languageChange();
};

/// \brief "Excitation Projection Setup": the mask of the excitation-light projection area in a
/// dataset's photograph, used to measure mirror ROIs in efficiency units. The mask keeps the
/// thresholded region that contains the image centre, or is a rectangle or ellipse drawn in the
/// view. The photograph is borrowed.
class HXCORE_EXPORT CHXPhotoMaskSetup : public QDialog {
    Q_OBJECT

public:
    explicit CHXPhotoMaskSetup(QWidget* pParent, const char* pszName = nullptr);
    ~CHXPhotoMaskSetup() override;

    /// Takes the photograph (not owned) and builds the mask automatically.
    void setPhotograph(CILImage* pPhotograph);
    /// The mask (8-bit, the photograph's binning), or null when it is empty.
    CILImage* getMask() const;
    QSlider* thresholdSlider() const { return m_pThresholdSlider; }
    QSpinBox* thresholdSpinBox() const { return m_pThresholdSpinBox; }
    QRadioButton* photoRadioButton() const { return m_pPhotoRB; }
    QRadioButton* drawMaskRadioButton() const { return m_pDrawMaskRB; }
    QRadioButton* rectangleRadioButton() const { return m_pRectRB; }
    QRadioButton* ellipseRadioButton() const { return m_pEllipseRB; }
    CHXSSimpleImageView* imageView() const;

protected slots:
    void onThresholdChanged(int nValue);
    void onToggleDrawMaskRB(bool bDrawMask);
    void onToggleEllipseRB(bool bEllipse);
    void updateMaskImage(int nMode);

private:
    void buildForm();

    float m_fRangeFraction = -1.0f;
    CILImage* m_pMaskImage = nullptr;
    CILImage* m_pPhotograph = nullptr;
    CHXSOverlayImage* m_pOverlayImage = nullptr;
    CHXSPhotoMaskView* m_pImageView = nullptr;
    QGroupBox* m_pImageMaskGB = nullptr;
    QFrame* m_pMaskFrame = nullptr;
    QGroupBox* m_pDataMaskOptions = nullptr;
    QRadioButton* m_pPhotoRB = nullptr;
    QRadioButton* m_pDrawMaskRB = nullptr;
    QLabel* m_pThresholdLabel = nullptr;
    QSlider* m_pThresholdSlider = nullptr;
    QSpinBox* m_pThresholdSpinBox = nullptr;
    QRadioButton* m_pRectRB = nullptr;
    QRadioButton* m_pEllipseRB = nullptr;
};
