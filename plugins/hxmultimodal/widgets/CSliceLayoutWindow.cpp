/*
 * Drives one slice view from the dialog's controls: changes of range, spacing, orientation, slab
 * and mode become fields of the view or a thumbnail reload, followed by a repaint. The view does
 * not exist until setSceneForWindow has run once, so the code that uses it checks for it first.
 * Spin boxes and sliders show the same numbers, and the handler of one writes the others with
 * signals blocked so that a change does not echo back. Export reuses the live view: an image is
 * one grab, a movie steps the single-slice position through the range and grabs each frame. The
 * GLEW header stands first because it must precede other OpenGL headers.
 */
#include <GL/glew.h>

#include "widgets/CSliceLayoutWindow.h"

#include "rendering/CGLVolume.h"
#include "widgets/CSliceMultiVolumeView.h"

#include "hxcore/sequencewindow/CHXSMovieExporter.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/sequencewindow/VideoEncoderMAC.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxcore/views/HXSImageExporter.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/CHXSProgressBar.h"
#include "hxtoolkit/process/EventServing.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <cmath>

// A plain function outside any namespace, as Q_INIT_RESOURCE requires. It registers the module's
// compiled-in icons before they are loaded by path.
static void initSliceWindowResources()
{
    Q_INIT_RESOURCE(hxmultimodal);
}

CVolumeSliceLayout::CVolumeSliceLayout(QWidget* pParent, const char*, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags)
{
    initSliceWindowResources();
    setupUi(this);
    m_pSliceOrientationComboBox->setFixedWidth(90);
    setFont(getMACDefaultFont());
    m_pThickSliceGroupBox->setFont(getMACDefaultFont());
    // The dialog starts in grid mode, with the same frames shown and hidden as when
    // onDoubleClickSingleSlice returns to the grid.
    m_pSliderFrame->hide();
    m_pMinMaxFrame->show();
    connect(m_pCloseButton, &QPushButton::clicked, this, &CVolumeSliceLayout::onClickClose);
    connect(m_pSliceOrientationComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CVolumeSliceLayout::onSliceViewComboboxChanged);
    connect(m_pSliceSpacingSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &CVolumeSliceLayout::onSliceSpacingChanged);
    connect(m_pMinSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &CVolumeSliceLayout::onChangeMinSpinBox);
    connect(m_pMaxSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &CVolumeSliceLayout::onChangeMaxSpinBox);
    connect(m_pMinMaxSpanSlider, &QSpanSlider::lowerValueChanged, this, &CVolumeSliceLayout::onChangeLowerSpan);
    connect(m_pMinMaxSpanSlider, &QSpanSlider::upperValueChanged, this, &CVolumeSliceLayout::onChangeUpperSpan);
    connect(m_pZoomInButton, &QToolButton::clicked, this, &CVolumeSliceLayout::onClickZoomIn);
    connect(m_pZoomOutButton, &QToolButton::clicked, this, &CVolumeSliceLayout::onClickZoomOut);
    connect(m_pZoomResetButton, &QToolButton::clicked, this, &CVolumeSliceLayout::onClickZoomReset);
    connect(m_pThickSliceGroupBox, &QGroupBox::toggled, this, &CVolumeSliceLayout::onClickThickSliceCB);
    connect(m_pMIPRadioButton, &QRadioButton::toggled, this, &CVolumeSliceLayout::onMIPToggled);
    connect(m_pLightingRadioButton, &QRadioButton::toggled, this, &CVolumeSliceLayout::onLightingToggled);
    connect(m_pSingleSliceViewerSlider, &QSlider::valueChanged, this,
            &CVolumeSliceLayout::onVolumeSliceViewerSliderChange);
    connect(m_pPositionSpinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &CVolumeSliceLayout::onChangePositionSpinBox);
    // The button and a double click in the view share one slot, so both toggle the mode.
    connect(m_pSelectViewButton, &QToolButton::clicked, this, &CVolumeSliceLayout::onDoubleClickSingleSlice);
    connect(m_pExportGraphicsButton, &QToolButton::clicked, this, &CVolumeSliceLayout::exportGraphics);
}

CVolumeSliceLayout::~CVolumeSliceLayout()
{
    // Runs before the base class deletes the child widgets. A deleted widget leaves its parent, so
    // the scroll area does not delete it again, and a null pointer is fine if no view was created.
    delete m_pMultiSliceView;
}

// Both ends of the range count, hence the added spacing: 0 to 10 by 0.5 gives 10.5 / 0.5 = 21. The
// negated test also turns away NaN, and a zero spacing never reaches the division.
int CVolumeSliceLayout::sliceCount(double dMin, double dMax, double dSpacing)
{
    if (!(dSpacing > 0))
        return 0;
    return int(std::floor(double(float(dMax - dMin + dSpacing)) / dSpacing));
}

// The floor comes after the multiplication, so a partial step still adds frames: 0 to 10 by 4 is
// 3.5 steps, which gives 3 slices but 52 frames. With a spacing of 0.5 the same range gives 315.
int CVolumeSliceLayout::movieFrameCount(double dMin, double dMax, double dSpacing)
{
    if (!(dSpacing > 0))
        return 0;
    const float fRange = float(dMax - dMin + dSpacing);
    return int(std::floor(double(fRange) / dSpacing * 15.0));
}

// The first call fixes the scene manager and scene that the view works with, even if the window is
// null; later calls only take the range and spacing from the given window's volume.
void CVolumeSliceLayout::setSceneForWindow(CHXSSequenceWindow* pWindow)
{
    if (!m_pMultiSliceView) {
        C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
        QOpenGLWidget* pScene = pWindow ? pWindow->get3DScene() : nullptr;
        m_pMultiSliceView = new CHXMultiVolumeSliceView(m_pScrollArea, pManager, "SliceView", pScene);
        m_pScrollArea->setWidget(m_pMultiSliceView);
        connect(m_pMultiSliceView, &CHXMultiVolumeSliceView::signalDoubleMouseButtonClicked, this,
                &CVolumeSliceLayout::onDoubleClickSingleSlice);
    } else if (!pWindow) {
        return;
    }
    if (!pWindow)
        return;
    C3DSGManager* pManager = pWindow->get3DSGManager();
    if (!pManager)
        return;
    // The cast gives null when the node is absent or of another type, and initializeWindow then
    // leaves all controls as they are.
    initializeWindow(qobject_cast<CGLVolume*>(pManager->getNode(QStringLiteral("GLVolume"))));
}

void CVolumeSliceLayout::initializeWindow(CGLVolume* pVolume)
{
    if (!pVolume)
        return;
    pVolume->getBBox(m_oVolumeMin, m_oVolumeMax);
    {
        // Signals are blocked so that no handler runs while only one of the two boxes has its new
        // range. The 0.1 margins leave a gap between the lowest maximum and the highest minimum.
        const QSignalBlocker b1(m_pMinSpinBox), b2(m_pMaxSpinBox);
        m_pMinSpinBox->setRange(m_oVolumeMin.z, m_oVolumeMax.z - 0.1);
        m_pMaxSpinBox->setRange(m_oVolumeMin.z + 0.1, m_oVolumeMax.z);
        m_pMinSpinBox->setValue(m_oVolumeMin.z);
        m_pMaxSpinBox->setValue(m_oVolumeMax.z);
    }
    // The blocked signals did not run these handlers, so they are called by hand to place the span
    // slider and to tie each box's limit to the other's value.
    onChangeMaxSpinBox(m_oVolumeMax.z);
    onChangeMinSpinBox(m_oVolumeMin.z);
    {
        const QSignalBlocker b(m_pSliceSpacingSpinBox);
        // The starting spacing is a twentieth of the z extent: a volume from 0 to 40 gets a
        // spacing of 2 and therefore 21 slices.
        m_pSliceSpacingSpinBox->setValue(double(float(m_oVolumeMax.z - m_oVolumeMin.z) / 20.0f));
    }
    updateSliceCount();
    updatSliceView();
}

// The combo box changes with signals blocked, so updatSliceView runs once, from here, and runs
// even when the name was already selected.
void CVolumeSliceLayout::setSliceOrientationCB(QString strText)
{
    {
        const QSignalBlocker b(m_pSliceOrientationComboBox);
        updateComboWidget(m_pSliceOrientationComboBox, strText);
    }
    updatSliceView();
}

void CVolumeSliceLayout::updateSliceCount()
{
    m_pSlicesCountLabel->setText(QStringLiteral("Total Slices: %1")
                                     .arg(sliceCount(m_pMinSpinBox->value(), m_pMaxSpinBox->value(),
                                                     m_pSliceSpacingSpinBox->value())));
}

// The common last step after a change of range or spacing. It reads the spin boxes, so their
// values have to be final before the call; without a view it does nothing.
void CVolumeSliceLayout::reload()
{
    if (!m_pMultiSliceView)
        return;
    m_pMultiSliceView->reloadThumbnails(float(m_pMinSpinBox->value()), float(m_pMaxSpinBox->value()),
                                        m_pSliceSpacingSpinBox->value());
    m_pMultiSliceView->update();
}

// Maps the orientation name to a slicing axis and that axis's extent: sagittal to x, transaxial to
// y, coronal to z. Another name keeps the view's present axis and uses the z extent. The range is
// reset to the full extent, so a narrowed selection is lost on each call.
void CVolumeSliceLayout::updatSliceView()
{
    if (!m_pMultiSliceView)
        return;
    const QString strText = m_pSliceOrientationComboBox->currentText().toLower();
    double lo = m_oVolumeMin.z, hi = m_oVolumeMax.z;
    if (strText == QLatin1String("sagittal")) {
        m_pMultiSliceView->setAxis(X_AXIS_BIT);
        lo = m_oVolumeMin.x, hi = m_oVolumeMax.x;
    } else if (strText == QLatin1String("transaxial")) {
        m_pMultiSliceView->setAxis(Y_AXIS_BIT);
        lo = m_oVolumeMin.y, hi = m_oVolumeMax.y;
    } else if (strText == QLatin1String("coronal")) {
        m_pMultiSliceView->setAxis(Z_AXIS_BIT);
    }
    // Signals stay on here, so a box whose value changes also runs its own handler, which moves
    // the span slider. The count and reload at the end cover the case where no value changed.
    m_pMinSpinBox->setRange(lo, hi - 0.1);
    m_pMaxSpinBox->setRange(lo + 0.1, hi);
    m_pMinSpinBox->setValue(lo);
    m_pMaxSpinBox->setValue(hi);
    updateSliceCount();
    reload();
}

void CVolumeSliceLayout::onClickClose()
{
    close();
}

void CVolumeSliceLayout::onSliceViewComboboxChanged(int)
{
    updatSliceView();
}

void CVolumeSliceLayout::onSliceSpacingChanged(double)
{
    updateSliceCount();
    reload();
}

// Places the lower slider handle by the value's share of the full extent. That extent is the
// minimum of the lower box and the maximum of the upper box, the two limits that narrowing leaves
// alone. On a 0..100 slider over 0 to 40, a value of 10 gives 25.
void CVolumeSliceLayout::onChangeMinSpinBox(double dValue)
{
    const double lower = m_pMinSpinBox->minimum(), upper = m_pMaxSpinBox->maximum();
    if (upper > lower) {
        // Without the block the slider would call onChangeLowerSpan, which would write the value
        // back rounded down to a slider step.
        const QSignalBlocker b(m_pMinMaxSpanSlider);
        m_pMinMaxSpanSlider->setLowerValue(int(std::floor(
            (m_pMinMaxSpanSlider->maximum() - m_pMinMaxSpanSlider->minimum()) * (dValue - lower) / (upper - lower))));
    }
    {
        // Keeps the range ordered: the upper box can no longer go below the lower value. If this
        // pushes its value up, its handler stays silent, and the count and reload below pick up
        // the new value.
        const QSignalBlocker b(m_pMaxSpinBox);
        m_pMaxSpinBox->setMinimum(dValue);
    }
    updateSliceCount();
    reload();
}

// Mirror of onChangeMinSpinBox: it moves the upper handle and caps the lower box at the new value.
void CVolumeSliceLayout::onChangeMaxSpinBox(double dValue)
{
    const double lower = m_pMinSpinBox->minimum(), upper = m_pMaxSpinBox->maximum();
    if (upper > lower) {
        const QSignalBlocker b(m_pMinMaxSpanSlider);
        m_pMinMaxSpanSlider->setUpperValue(int(std::floor(
            (m_pMinMaxSpanSlider->maximum() - m_pMinMaxSpanSlider->minimum()) * (dValue - lower) / (upper - lower))));
    }
    {
        const QSignalBlocker b(m_pMinSpinBox);
        m_pMinSpinBox->setMaximum(dValue);
    }
    updateSliceCount();
    reload();
}

// Inverse of the mapping in onChangeMinSpinBox: step 25 of 0..100 over an extent of 0 to 40 gives
// 10. The range is held at 1 or more so that a slider with equal limits does not divide by zero.
void CVolumeSliceLayout::onChangeLowerSpan(int nValue)
{
    const double lower = m_pMinSpinBox->minimum(), upper = m_pMaxSpinBox->maximum();
    const int nRange = std::max(1, m_pMinMaxSpanSlider->maximum() - m_pMinMaxSpanSlider->minimum());
    const float x = float(lower + double(nValue - m_pMinMaxSpanSlider->minimum()) / nRange * (upper - lower));
    {
        // With both boxes blocked, their handlers cannot move the slider while the user drags it;
        // that is why the count and reload are repeated below.
        const QSignalBlocker b1(m_pMinSpinBox), b2(m_pMaxSpinBox);
        m_pMinSpinBox->setValue(double(x));
        m_pMaxSpinBox->setMinimum(double(x));
    }
    updateSliceCount();
    reload();
}

// Same mapping as onChangeLowerSpan for the upper handle, with the lower box's maximum following
// the new value.
void CVolumeSliceLayout::onChangeUpperSpan(int nValue)
{
    const double lower = m_pMinSpinBox->minimum(), upper = m_pMaxSpinBox->maximum();
    const int nRange = std::max(1, m_pMinMaxSpanSlider->maximum() - m_pMinMaxSpanSlider->minimum());
    const float x = float(lower + double(nValue - m_pMinMaxSpanSlider->minimum()) / nRange * (upper - lower));
    {
        const QSignalBlocker b1(m_pMinSpinBox), b2(m_pMaxSpinBox);
        m_pMaxSpinBox->setValue(double(x));
        m_pMinSpinBox->setMaximum(double(x));
    }
    updateSliceCount();
    reload();
}

void CVolumeSliceLayout::onClickZoomIn()
{
    if (m_pMultiSliceView)
        m_pMultiSliceView->onClickZoomIn();
}

void CVolumeSliceLayout::onClickZoomOut()
{
    if (m_pMultiSliceView)
        m_pMultiSliceView->onClickZoomOut();
}

void CVolumeSliceLayout::onClickZoomReset()
{
    if (m_pMultiSliceView)
        m_pMultiSliceView->onClickZoomReset();
}

// The spacing box doubles as the slab thickness, so its label changes with the mode. Switching on
// takes the blending from the radio buttons, where maximum intensity and gradient lighting exclude
// each other; switching off leaves those two flags alone. The closing updatSliceView reloads the
// thumbnails and also resets the range to the full extent.
void CVolumeSliceLayout::onClickThickSliceCB()
{
    if (!m_pMultiSliceView)
        return;
    if (m_pThickSliceGroupBox->isChecked()) {
        m_pSliceSpacinglabel->setText(QStringLiteral("Slice Thickness:"));
        m_pSliceSpacinglabel->setFixedWidth(75);
        m_pMultiSliceView->m_bThickSlice = true;
        const bool bMIP = m_pMIPRadioButton->isChecked();
        m_pMultiSliceView->m_bMIP = bMIP;
        m_pMultiSliceView->m_bGradientLighting = !bMIP;
    } else {
        m_pSliceSpacinglabel->setText(QStringLiteral("Slice Spacing:"));
        m_pSliceSpacinglabel->setFixedWidth(70);
        m_pMultiSliceView->m_bThickSlice = false;
    }
    m_pMultiSliceView->update();
    updatSliceView();
}

void CVolumeSliceLayout::onMIPToggled(bool bOn)
{
    // Changing between exclusive radio buttons emits toggled from both; the one being switched off
    // is ignored, so the flags are set once, by the button switched on.
    if (!bOn || !m_pMultiSliceView)
        return;
    m_pMultiSliceView->m_bMIP = true;
    m_pMultiSliceView->m_bGradientLighting = false;
    m_pMultiSliceView->update();
}

void CVolumeSliceLayout::onLightingToggled(bool bOn)
{
    if (!bOn || !m_pMultiSliceView)
        return;
    m_pMultiSliceView->m_bMIP = false;
    m_pMultiSliceView->m_bGradientLighting = true;
    m_pMultiSliceView->update();
}

// Toggles between the grid and a single slice. Painting is suspended until the end so that no
// half-switched state is drawn; a new early return in between would leave the view frozen.
void CVolumeSliceLayout::onDoubleClickSingleSlice()
{
    if (!m_pMultiSliceView)
        return;
    m_pMultiSliceView->setUpdatesEnabled(false);
    initSliceWindowResources();
    if (!m_pMultiSliceView->m_bSingleImageMode) {
        // Starts at the slice selected in the grid, or at position 0 if none is selected.
        const float p = m_pMultiSliceView->m_bSelected ? float(m_pMultiSliceView->m_dSelectedLocation) : 0.0f;
        m_pMultiSliceView->m_bShowSliceLocation = true;
        m_pMultiSliceView->m_bSingleImageMode = true;
        m_pMultiSliceView->onUpdateZoomLevel();
        m_pSliderFrame->show();
        m_pSingleSliceViewerSlider->show();
        m_pMinMaxFrame->hide();
        {
            // Setting the box emits nothing when the value is unchanged, so the signal is blocked
            // and the handler called explicitly; it then runs exactly once and the view always
            // gets its position.
            const QSignalBlocker b(m_pPositionSpinBox);
            m_pPositionSpinBox->setValue(double(p));
        }
        onChangePositionSpinBox(double(p));
        m_pSelectViewButton->setIcon(QIcon(QStringLiteral(":/resource/switchToMultiView.xpm")));
        m_pSelectViewButton->setToolTip(QStringLiteral("Switch to Multi View"));
    } else {
        m_pMultiSliceView->m_bSingleImageMode = false;
        m_pMultiSliceView->onUpdateZoomLevel();
        m_pSingleSliceViewerSlider->hide();
        m_pSliderFrame->hide();
        m_pMinMaxFrame->show();
        m_pSelectViewButton->setIcon(QIcon(QStringLiteral(":/resource/switchToSingleView.xpm")));
        m_pSelectViewButton->setToolTip(QStringLiteral("Switch to Single View"));
    }
    m_pMultiSliceView->setUpdatesEnabled(true);
    m_pMultiSliceView->update();
}

// Spreads the slider over the selected range, not the full extent: with 10 to 30 selected, the
// middle of the slider is position 20.
void CVolumeSliceLayout::onVolumeSliceViewerSliderChange(int nValue)
{
    if (!m_pMultiSliceView)
        return;
    const int nRange = std::max(1, m_pSingleSliceViewerSlider->maximum() - m_pSingleSliceViewerSlider->minimum());
    const double dMin = m_pMinSpinBox->value(), dMax = m_pMaxSpinBox->value();
    const float x = float(dMin) + float(nValue - m_pSingleSliceViewerSlider->minimum()) / float(nRange) *
                                      float(dMax - dMin);
    m_pMultiSliceView->m_fSingleSliceLocation = x;
    {
        // The block keeps onChangePositionSpinBox from writing the slider again while it is being
        // moved.
        const QSignalBlocker b(m_pPositionSpinBox);
        m_pPositionSpinBox->setValue(double(x));
    }
    m_pMultiSliceView->update();
}

void CVolumeSliceLayout::onChangePositionSpinBox(double dValue)
{
    if (!m_pMultiSliceView)
        return;
    const double lower = m_pMinSpinBox->minimum(), upper = m_pMaxSpinBox->maximum();
    if (upper > lower) {
        // If the slider answered, its floored step would replace the typed position: on a 0..100
        // slider with 0 to 40 selected, 10.5 falls on step 26, which reads back as 10.4.
        const QSignalBlocker b(m_pSingleSliceViewerSlider);
        m_pSingleSliceViewerSlider->setValue(int(std::floor(
            (m_pSingleSliceViewerSlider->maximum() - m_pSingleSliceViewerSlider->minimum()) * (dValue - lower) /
            (upper - lower))));
    }
    m_pMultiSliceView->m_fSingleSliceLocation = float(dValue);
    m_pMultiSliceView->update();
}

void CVolumeSliceLayout::onClickSelectView()
{
    // The view button switches the mode through onDoubleClickSingleSlice; nothing else to select.
}

void CVolumeSliceLayout::resizeEvent(QResizeEvent* pEvent)
{
    // The popup is a window of its own and would stay where it was while the dialog's layout
    // moves.
    m_pSliceOrientationComboBox->hidePopup();
    QDialog::resizeEvent(pEvent);
}

bool CVolumeSliceLayout::exportGraphics()
{
    // Refused before a file is asked for, so the user does not choose a name in vain.
    if (CHXProcess::isProcessInProgress(HXS_LONGPROCESS_MOVIE_RECORDING)) {
        postLogEntry(QStringLiteral("Unable to export, 3D Animation export in progress."), 2);
        return false;
    }
    // Filters and extensions are parallel lists; a new type has to be added to both at the same
    // place. The movie types are appended to both below.
    QStringList lstFilters{QStringLiteral("Bitmap Image (*.bmp)"), QStringLiteral("JPEG Image (*.jpg)"),
                           QStringLiteral("PNG Image (*.png)"), QStringLiteral("Postscript Enhanced Metafile (*.eps)"),
                           QStringLiteral("Tagged Image File Format (*.tiff)")};
    QStringList lstExtensions{QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png"),
                              QStringLiteral("eps"), QStringLiteral("tiff")};
    const sMovieTypes oMovies = CHXSMovieExporter::populateMovieTypes();
    lstFilters += oMovies.lstFilters;
    lstExtensions += oMovies.lstExtensions;
    QString strFile;
    // A nonzero result ends the export without an error, hence true.
    if (CHXSFileDialog::getSaveFileName(nullptr, QStringLiteral("Export Graphics"), strFile, lstFilters,
                                        lstExtensions) != 0)
        return true;
    if (strFile.isEmpty()) {
        postLogEntry(QStringLiteral("Please select a valid file name to save the movie file"), 16);
        return false;
    }
    if (!m_pMultiSliceView)
        return false;
    const QString strSuffix = QFileInfo(strFile).suffix();
    // The suffix alone decides between movie and image.
    if (oMovies.lstExtensions.contains(strSuffix))
        return exportMovie(strFile, strSuffix);
    m_pMultiSliceView->m_bShowSliceLocation = true;
    QImage oImage;
    m_pMultiSliceView->getImage(oImage);
    CHXSImageExporter oExporter;
    if (oExporter.saveImage(oImage, strFile) != 0) {
        postLogEntry(QStringLiteral("Unable to export the slice view to %1").arg(strFile), 3);
        return false;
    }
    return true;
}

// Expects an existing view; exportGraphics has checked it. Borrows the live view in single-slice
// mode, grabs a frame at each position and afterwards restores the mode it found.
bool CVolumeSliceLayout::exportMovie(const QString& strFile, const QString& strSuffix)
{
    const bool bWasGrid = !m_pMultiSliceView->m_bSingleImageMode;
    if (bWasGrid) {
        onDoubleClickSingleSlice();
        // Lets the pending resize and layout events of the mode switch run before the first frame
        // fixes the movie's size.
        hxtoolkit::processEvents();
    }
    // Has to follow the mode switch, which turns the location display on.
    m_pMultiSliceView->m_bShowSliceLocation = false;
    CHXUtilityFns::setCursor(QCursor(Qt::WaitCursor));

    // The movie is written beside the chosen file and takes its place only when complete, so an
    // aborted export leaves an earlier file of that name as it was.
    CMovieFileBeside oMovieFile(strFile);
    VideoEncoderMAC oEncoder;
    CHXSProgressBar oProgress(nullptr, "Exporting Movie...", true);
    oProgress.initDialog();
    oProgress.setWindowTitle(QStringLiteral("Exporting Movie..."));
    // Modal, so the range and spacing cannot be edited by the user while the loop handles events.
    oProgress.setWindowModality(Qt::ApplicationModal);
    oProgress.show();

    const double dMin = m_pMinSpinBox->value(), dMax = m_pMaxSpinBox->value();
    const double dSpacing = m_pSliceSpacingSpinBox->value();
    const int n = movieFrameCount(dMin, dMax, dSpacing);
    // Fifteen frames advance by one spacing: 0 to 10 by 0.5 gives 10.5 / 315, about 0.033 per
    // frame. With no frames the step is 0 and the loop is skipped.
    const float fStep = n > 0 ? float(dMax - dMin + dSpacing) / float(n) : 0.0f;
    const QString strLower = strSuffix.toLower();
    const bool bEncode = strLower == QLatin1String("mpg") || strLower == QLatin1String("mp4") ||
                         strLower == QLatin1String("mov");
    bool bAborted = false;
    int nEncoded = 0;
    QSize oFrameSize, oMovieSize;
    for (int i = 0; i < n; ++i) {
        oProgress.setProgress(i * 100 / n);
        // Handling events here keeps the dialog painted and lets a cancel arrive; a progress
        // dialog that is no longer visible is taken as an abort.
        hxtoolkit::processEvents();
        if (!oProgress.isVisible()) {
            postLogEntry(QStringLiteral("Movie Export aborted."), 1);
            bAborted = true;
            break;
        }
        const float p = float(dMin) + float(i) * fStep;
        m_pMultiSliceView->m_fSingleSliceLocation = p;
        // The signal is not blocked, so a changed value runs onChangePositionSpinBox, which moves
        // the slider and stores the box's own value as the position.
        m_pPositionSpinBox->setValue(double(p));
        QImage oImage;
        m_pMultiSliceView->getImage(oImage);
        if (i == 0) {
            // The first frame sets the size that later frames must match. The movie size is
            // rounded up to even numbers, which video codecs commonly require: 801 x 600 becomes
            // 802 x 600.
            oFrameSize = oImage.size();
            oMovieSize = QSize(oFrameSize.width() + (oFrameSize.width() % 2), oFrameSize.height() +
                                                                                  (oFrameSize.height() % 2));
        } else if (oImage.size() != oFrameSize) {
            // At the last frame the movie is complete without it.
            postLogEntry(QStringLiteral("Exported Frame dimension changed..."), 3);
            bAborted = i != n - 1;
            break;
        }
        if (!bEncode)
            continue;
        // The file is created only now because its size comes from the first frame. An empty work
        // path counts as a failure and skips the encoder.
        if (i == 0 && (oMovieFile.workPath().isEmpty() ||
                       !oEncoder.createMovieFile(oMovieFile.workPath(), unsigned(oMovieSize.width()),
                                                 unsigned(oMovieSize.height()), 1000000, 20, 25))) {
            postLogEntry(QStringLiteral("Unable to create the movie file %1").arg(strFile), 3);
            bAborted = true;
            break;
        }
        // Expanding keeps the proportions while covering the even-sized movie frame.
        oEncoder.encodeImage(oImage.scaled(oMovieSize, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation));
        ++nEncoded;
    }
    // The count is read before closing and later compared with the frames handed over. Closing
    // comes before both commit and discard, and runs after an abort too.
    const int nFrames = oEncoder.frameCount();
    const bool bClosed = oEncoder.close();
    // Success only for a finished file that holds every frame handed to the encoder.
    if (!bAborted && bEncode && (!bClosed || nFrames != nEncoded || !oMovieFile.commit()))
        bAborted = true;
    if (bAborted) {
        postLogEntry(QStringLiteral("Exporting aborted..!"), 16);
        oMovieFile.discard();
    } else {
        postLogEntry(QStringLiteral("File exported successfully..!"), 16);
    }
    // The loop leaves by break, never by return, so these steps always restore the location
    // display, the cursor and the grid.
    oProgress.close();
    m_pMultiSliceView->m_bShowSliceLocation = true;
    CHXUtilityFns::restoreCursor();
    if (bWasGrid)
        onDoubleClickSingleSlice();
    return !bAborted;
}
