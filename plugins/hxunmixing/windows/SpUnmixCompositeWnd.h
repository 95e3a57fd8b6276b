#pragma once
/// \brief The "Composite" tab: the component images of a result blended into one colour picture
/// over a grey photograph or X-ray image.
///
/// The engine feeds the window after every unmixing (`SetupImageList`, then `AddXray` when the
/// dataset has an X-ray image). One layer control (`SCompositeImageControl`: displayed range as
/// fractions `MinRatio`/`MaxRatio` of the layer's data range, brightness `dThird`, colour, log
/// flag `bFlag` and name) per component, then one for the background, always last. The user picks
/// a layer in the image list, switches layers on and off and sets its range, brightness, colour,
/// label and log scale; every change renders the picture again (`renderComposite`). The window
/// keeps its own copies of the photograph and the X-ray image, so a dataset closed meanwhile
/// takes nothing from it. Its tool bar ("SpUnmixCompositeWndToolbar", made without a parent and
/// placed by the engine) holds the background chooser and the send-to-cube, Copy, Export and
/// Print buttons. GUI thread only.

#include "ui_SpUnmixCompositeWnd.h"

#include "engine/SpumVyreTypes.h"

#include "hxcore/views/HXSQImageView.h"
#include "hximage/CILImage.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QToolButton>
#include <memory>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSpacerItem;

namespace hxunmix {

/// Everything one rendering of the composite reads.
struct CompositeInput {
    const VTNT::Matrix<double>* pConcentrations = nullptr; ///< one row per component
    const std::vector<int>* pMask = nullptr;               ///< pixel of each column of a view; empty: all
    int nWidth = 0;
    int nHeight = 0;
    int nView = 0;
    QList<SCompositeImageControl> lstControls; ///< components, then the background
    QList<QPair<double, double>> lstRanges;    ///< data range per layer, same order
    QList<bool> lstChecked;                    ///< layer switched on, same order
    const CILImage* pBackground = nullptr;     ///< grey background; null or empty: none
};

/// The composite picture at display size: each component normalised to its displayed range
/// (log-compressed when asked), coloured, weighted by its brightness and summed, scaled so that
/// the brightest channel is 255, enlarged to at least 480 pixels, and blended with the grey
/// background when that layer is on. A component with an empty data range contributes nothing.
QImage renderComposite(const CompositeInput& oInput);
/// The normalised value of a layer at relative position \a t of its data range.
double compositeLevel(double t, double dLower, double dUpper, bool bLog);
/// The display size of a composite of \a nWidth × \a nHeight over a background of
/// \a nBackWidth × \a nBackHeight: the largest of the three in each direction, at least 480.
QSize compositeDisplaySize(int nWidth, int nHeight, int nBackWidth, int nBackHeight);
/// The span slider's position (0..100, truncated) of fraction \a f.
int spanPositionOfFraction(double f);
/// The spin value of slider position \a s in the data range (lo, hi).
double spinValueOfPosition(int s, double lo, double hi);
/// The fraction of spin value \a x in the data range (lo, hi).
double fractionOfSpinValue(double x, double lo, double hi);

} // namespace hxunmix

class SpUnmixCompositeWnd : public QDialog, public Ui_SpUnmixCompositeWnd
{
    Q_OBJECT
public:
    SpUnmixCompositeWnd(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags eFlags);
    ~SpUnmixCompositeWnd() override;

    /// Loads a new result and renders it; a size mismatch is logged and changes nothing. With
    /// \a bSameData the caller states that the photograph, the concentrations and the mask hold
    /// what they held at the previous call: the composite shown is then kept when the window's
    /// layers, ranges and choices after the reset are those it was rendered with.
    void SetupImageList(CILImage* pPhoto, VTNT::Matrix<double>& oConcentrations, int nUnit, std::vector<int> vMask,
                        int nWidth, int nHeight, QList<SCompositeImageControl> lstControls, int nSets,
                        bool bSameData = false);
    /// Offers a copy of \a pXray as second background; null is ignored.
    void AddXray(CILImage* pXray);
    void setCurrentView(int nView);
    int getCurrentView() const { return m_nCurrentView; }
    void updateCompositeView();
    QWidget* getCompositeToolbar() const { return m_pCompositeToolbar.data(); }
    QToolButton* getPrintButton() const { return m_pPrintButton; }
    /// What the composite view shows, legend included.
    QImage getPrintImage();
    /// The last rendered composite at display size (export and send-to-cube use it); a rendering
    /// put off while the window was hidden is made first.
    QImage getRGBImage();
    /// Replaces the rendered composite and announces it as for the send-to-cube button.
    void setRGBImage(const QImage& oImage);
    QList<SCompositeImageControl> getControls() const { return m_controls; }
    QList<QPair<double, double>> getDataRanges() const { return m_dataRanges; }
    int getSetCount() const { return m_nViewCount; }
    CHXSPaintQImageView* getCompositeView() const { return m_pCompositeView.data(); }
    QMenu* getBackgroundMenu() const { return m_pBackgroundMenu; }
    QToolButton* getBackgroundButton() const { return m_pBackgroundTB; }

    QToolButton* m_pCopyToClipboardButton = nullptr;

public slots:
    virtual void onClickExportGraphics();
    virtual void languageChange();
    void onChangeLowerSpan(int nPosition);
    void onChangeUpperSpan(int nPosition);
    void onImageListItemSelectionChanged();
    void onClickColorLabel();
    void onToggleLogScale(bool bLog);
    void onBrightnessChanged(double dValue);
    void onBrightnessSliderChanged(int nValue);
    void onMaxSpinBoxChanged(double dValue);
    void onMinSpinBoxChanged(double dValue);
    void onUnitChanged(int nIndex);
    void onImageItemChanged(QListWidgetItem* pItem);
    void onLabelChanged();
    void onSetBackgroundTBClicked();
    void onBackgroundMenuItemSelected(QAction* pAction);
    void onClickClose();
    void onTransferCompositeImage();
    void onTabSelected(QString strTab);

signals:
    void updateImageCubeRGB();

protected:
    virtual void init();
    virtual void destroy();
    /// Makes the rendering put off while the window was hidden before it is drawn.
    void showEvent(QShowEvent* pEvent) override;

private:
    void populateBackgroundList();
    /// What a rendering of the window's present layers, ranges and switches reads.
    hxunmix::CompositeInput renderingInput() const;
    /// The current row when it names a layer, else -1.
    int currentLayer() const;

    QPointer<QFrame> m_pCompositeToolbar;
    QToolButton* m_pExportGraphicButton = nullptr;
    QToolButton* m_pTransferBtn = nullptr;
    QSpacerItem* m_pToolbarSpacer = nullptr;
    QToolButton* m_pPrintButton = nullptr;
    QToolButton* m_pBackgroundTB = nullptr;
    QMenu* m_pBackgroundMenu = nullptr;
    QLabel* m_pOnLabel = nullptr;
    QList<SCompositeImageControl> m_controls;
    CILImage m_backgroundImage;
    std::unique_ptr<CILImage> m_pPhotograph;
    std::unique_ptr<CILImage> m_pXray;
    std::vector<int> m_maskIndexes;
    VTNT::Matrix<double> m_concentrations;
    QPointer<CHXSPaintQImageView> m_pCompositeView;
    QList<QPair<double, double>> m_dataRanges;
    QImage m_compositeImage;
    /// The layers, ranges, switches, view and size the shown composite was rendered with (its
    /// data pointers unused); m_bRendered false when no rendering is shown.
    hxunmix::CompositeInput m_oRendered;
    bool m_bRendered = false;
    /// A new result came while the window was hidden: its composite is rendered when the window is
    /// shown or its picture is asked for, not for every showing of a result nobody looks at here.
    bool m_bRenderPending = false;
    bool m_bHasXray = false;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nViewCount = 1;
    int m_nCurrentView = 0;
};
