// The composite window: feeding a result, rendering the blended picture and the layer controls.

#include "windows/SpUnmixCompositeWnd.h"

#include "engine/SpumVyreLog_p.h"

#include "hxcore/dataset/HXSDicomExporter.h"
#include "hxcore/views/HXSImageExporter.h"
#include "hxcore/views/HXSQImageView.h"
#include "hximage/CILPalette.h"
#include "hximage/ILRuntime.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace hxunmix {

namespace {

// This is log10(1.001) + 3, the value of the numerator at level 1, so that level 1 maps to 1.
constexpr double kLogDenominator = 3.000434077479319;

// Maps a level from 0 to 1 onto a logarithmic 0 to 1. The added 0.001 keeps the logarithm finite
// at 0, where log10(0.001) + 3 gives 0; a level of 0.1 becomes about 0.668, so faint signal is
// lifted strongly.
double logLevel(double n)
{
    return (std::log10(n + 0.001) + 3.0) / kLogDenominator;
}

} // namespace

// Stretches the fraction t between the two limits. With limits 0.2 and 0.7, t = 0.45 gives 0.5, or
// about 0.9 on the log scale. Testing the upper limit first means that equal limits act as a
// threshold: whatever is not above the limit is at or below it, so the division by a zero span is
// not reached.
double compositeLevel(double t, double dLower, double dUpper, bool bLog)
{
    double n = 0.0;
    if (t > dUpper)
        n = 1.0;
    else if (t <= dLower)
        n = 0.0;
    else
        n = (t - dLower) / (dUpper - dLower);
    return bLog ? logLevel(n) : n;
}

// Each side is the largest of picture, background and 480, taken separately. A 256 by 200 picture
// without background gives 480 by 480; with a 1024 by 1024 background it gives 1024 by 1024.
QSize compositeDisplaySize(int nWidth, int nHeight, int nBackWidth, int nBackHeight)
{
    return QSize(std::max({nWidth, nBackWidth, 480}), std::max({nHeight, nBackHeight, 480}));
}

// Slider positions are whole percents and the rest is cut off, so 0.357 becomes 35.
int spanPositionOfFraction(double f)
{
    return static_cast<int>(f * 100.0);
}

// Position 25 in a range from 100 to 500 gives 200.
double spinValueOfPosition(int s, double lo, double hi)
{
    return lo + s * (hi - lo) / 100.0;
}

// Inverse of spinValueOfPosition, as a fraction: 200 in a range from 100 to 500 gives 0.25. An
// empty range gives 0 instead of a division by zero.
double fractionOfSpinValue(double x, double lo, double hi)
{
    return hi > lo ? (x - lo) / (hi - lo) : 0.0;
}

// Blends the component rows into one colour picture, scales it up for display and mixes the
// background in. The controls and ranges need an entry for each matrix row, in row order, and the
// last entry of each list describes the background. A missing entry in lstChecked counts as
// switched off. Throws std::bad_alloc when a picture cannot be allocated.
QImage renderComposite(const CompositeInput& oInput)
{
    const VTNT::Matrix<double>& C = *oInput.pConcentrations;
    const int U = C.num_rows();
    const bool bMasked = oInput.pMask && !oInput.pMask->empty();
    // P is the number of matrix columns per view: the mask's length, or all pixels without a mask.
    // The views lie one after another in each row, so with 1200 mask pixels view 2 starts at
    // column 2400.
    const long P = bMasked ? static_cast<long>(oInput.pMask->size()) : static_cast<long>(oInput.nWidth) * oInput.nHeight;
    const long nOffset = oInput.nView * P;

    // Channel weights: each component's colour times its brightness, when it is switched on.
    std::vector<double> vWeights(static_cast<std::size_t>(U) * 3, 0.0);
    for (int u = 0; u < U; ++u) {
        const SCompositeImageControl& c = oInput.lstControls.at(u);
        const double w = oInput.lstChecked.value(u, false) ? c.dThird : 0.0;
        vWeights[static_cast<std::size_t>(u) * 3 + 0] = c.oColor.red() * w;
        vWeights[static_cast<std::size_t>(u) * 3 + 1] = c.oColor.green() * w;
        vWeights[static_cast<std::size_t>(u) * 3 + 2] = c.oColor.blue() * w;
    }
    // Pixels are independent: bands of them run on the image library's worker threads, each band
    // with its own largest value.
    std::vector<double> vRgb(static_cast<std::size_t>(P) * 3, 0.0);
    const std::size_t nBands = static_cast<std::size_t>(std::max(1, ILRuntime::threadCount())) * 4;
    // Rounded up so that the bands cover all pixels: 1000 pixels in 16 bands make 63 each, and the
    // last band holds the 55 from 945 on. With few pixels some bands start past the end; their
    // loops do not run and their maximum stays 0.
    const long nPerBand = (P + static_cast<long>(nBands) - 1) / static_cast<long>(nBands);
    std::vector<double> vBandMax(nBands, 0.0);
    // A band writes to its own pixels of vRgb and its own slot of vBandMax, so the workers need no
    // lock. Keep it that way when adding a result: a shared maximum would be a data race.
    ILRuntime::runBands(nBands, [&](std::size_t b) {
        const long k0 = static_cast<long>(b) * nPerBand;
        const long k1 = std::min(P, k0 + nPerBand);
        for (int u = 0; u < U; ++u) {
            const double wr = vWeights[static_cast<std::size_t>(u) * 3 + 0];
            const double wg = vWeights[static_cast<std::size_t>(u) * 3 + 1];
            const double wb = vWeights[static_cast<std::size_t>(u) * 3 + 2];
            const QPair<double, double> oRange = oInput.lstRanges.at(u);
            const double dSpan = oRange.second - oRange.first;
            // An empty data range (a component that is 0 everywhere) adds nothing.
            if ((wr == 0.0 && wg == 0.0 && wb == 0.0) || !(dSpan > 0.0))
                continue;
            const SCompositeImageControl& c = oInput.lstControls.at(u);
            const double dLower = c.MinRatio, dUpper = c.MaxRatio;
            const bool bLog = c.bFlag;
            const double dFirst = oRange.first;
            const double* pRow = C[u] + nOffset;
            double* pRgb = vRgb.data();
            for (long k = k0; k < k1; ++k) {
                const double n = compositeLevel((pRow[k] - dFirst) / dSpan, dLower, dUpper, bLog);
                double* pOut = pRgb + static_cast<std::size_t>(k) * 3;
                pOut[0] += n * wr;
                pOut[1] += n * wg;
                pOut[2] += n * wb;
            }
        }
        double dMax = 0.0;
        for (long i = k0 * 3; i < k1 * 3; ++i)
            dMax = std::max(dMax, vRgb[static_cast<std::size_t>(i)]);
        vBandMax[b] = dMax;
    });
    // One factor for all pixels and channels brings the largest channel value to 255 and keeps the
    // hues: with a maximum of 510, a pixel of (510, 100, 0) becomes (255, 50, 0). Brightness is
    // therefore relative between the components; with a single one switched on, any brightness
    // above 0 cancels out here. A maximum of 0 gives a black picture.
    const double M = P > 0 ? *std::max_element(vBandMax.begin(), vBandMax.end()) : 0.0;
    const double dScale = M > 0.0 ? 255.0 / M : 0.0;

    // A picture that cannot be allocated is null: it is refused as lack of memory rather than
    // written into.
    QImage oPainted(oInput.nWidth, oInput.nHeight, QImage::Format_RGB32);
    if (oPainted.isNull())
        throw std::bad_alloc();
    // With a mask just the listed pixels are written below, so the rest would otherwise hold
    // uninitialised memory.
    oPainted.fill(Qt::black);
    // Taken once before the bands start, because the non-const bits() may detach the image's
    // shared data, which must not happen from several workers.
    uchar* pBits = oPainted.bits();
    const qsizetype nLine = oPainted.bytesPerLine();
    const int W = oInput.nWidth;
    const std::vector<int>* pMask = bMasked ? oInput.pMask : nullptr;
    ILRuntime::runBands(nBands, [&](std::size_t b) {
        const long k0 = static_cast<long>(b) * nPerBand;
        const long k1 = std::min(P, k0 + nPerBand);
        for (long k = k0; k < k1; ++k) {
            // A mask entry is a flat pixel index, row times width plus column: in a picture 100
            // wide, 250 is row 2, column 50. Entries have to lie inside the picture and be
            // distinct, as the bands write through them without a check or a lock.
            const long d = pMask ? (*pMask)[static_cast<std::size_t>(k)] : k;
            const double* p = &vRgb[static_cast<std::size_t>(k) * 3];
            reinterpret_cast<QRgb*>(pBits + (d / W) * nLine)[d % W] =
                qRgb(static_cast<int>(p[0] * dScale), static_cast<int>(p[1] * dScale), static_cast<int>(p[2] * dScale));
        }
    });
    const bool bBackground = oInput.pBackground && oInput.pBackground->getWidth() > 0;
    const QSize oSize = compositeDisplaySize(oInput.nWidth, oInput.nHeight, bBackground ? oInput.pBackground->getWidth() : 0,
                                             bBackground ? oInput.pBackground->getHeight() : 0);
    // Keeping the aspect ratio can leave the result smaller than oSize: 256 by 200 fitted into 480
    // by 480 becomes 480 by 375. Smooth scaling may also change the pixel format, so it is set
    // back to RGB32 for the QRgb access below.
    QImage oComposite = oPainted.scaled(oSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    if (oComposite.isNull())
        throw std::bad_alloc();
    // The last list entry is the background's switch. When it is off, the background has still
    // counted towards the display size above.
    if (!bBackground || !oInput.lstChecked.value(oInput.lstControls.size() - 1, false))
        return oComposite;

    // A double background at least as large as the picture is read in place; any other is
    // converted (and enlarged) in a copy.
    const CILImage* pBackImage = oInput.pBackground;
    // Declared outside the branch because pBackImage may point to it until the blending is done.
    CILImage oBack;
    if (pBackImage->getDataType() != HXS_DT_DOUBLE || pBackImage->getWidth() < oSize.width()) {
        oBack = *oInput.pBackground;
        oBack.ChangeType(HXS_DT_DOUBLE);
        if (oBack.getWidth() < oSize.width())
            oBack.upSample(oSize.width(), oSize.height(), IL_RESAMPLE_NEAREST);
        pBackImage = &oBack;
    }
    const QPair<double, double> oRange = oInput.lstRanges.last();
    const SCompositeImageControl& c = oInput.lstControls.last();
    const double dSpan = oRange.second - oRange.first;
    const double w = c.dThird;
    const int BW = pBackImage->getWidth();
    const int BH = pBackImage->getHeight();
    const auto* pBack = static_cast<const double*>(pBackImage->get_data());
    const double dFirst = oRange.first;
    const double dLower = c.MinRatio, dUpper = c.MaxRatio;
    const bool bLog = c.bFlag;
    // The background is laid on pixel for pixel from the top left corner. Composite pixels beyond
    // the background's edge keep their unmixed colour.
    const int nRows = std::min(BH, oComposite.height());
    const int nCols = std::min(BW, oComposite.width());
    uchar* pOutBits = oComposite.bits();
    const qsizetype nOutLine = oComposite.bytesPerLine();
    // At least one band, so that the division below holds with 0 rows, and no more bands than
    // rows. With 480 rows and 8 threads there are 32 bands of 15 rows.
    const std::size_t nRowBands = static_cast<std::size_t>(std::max(1, std::min(nRows, ILRuntime::threadCount() * 4)));
    const int nRowsPerBand = (nRows + static_cast<int>(nRowBands) - 1) / static_cast<int>(nRowBands);
    ILRuntime::runBands(nRowBands, [&](std::size_t b) {
        const int y0 = static_cast<int>(b) * nRowsPerBand;
        const int y1 = std::min(nRows, y0 + nRowsPerBand);
        for (int y = y0; y < y1; ++y) {
            auto* pLine = reinterpret_cast<QRgb*>(pOutBits + y * nOutLine);
            const double* pSource = pBack + static_cast<long>(y) * BW;
            for (int x = 0; x < nCols; ++x) {
                const double t = dSpan > 0.0 ? (pSource[x] - dFirst) / dSpan : 0.0;
                // The same rule as compositeLevel, on a scale of 0 to 255; a change to one belongs
                // in the other too. With limits 0.1 and 0.6, t = 0.35 gives a grey of 127.5.
                double g = 0.0;
                if (t > dUpper)
                    g = 255.0;
                else if (t <= dLower)
                    g = 0.0;
                else
                    g = (t - dLower) * 255.0 / (dUpper - dLower);
                if (bLog)
                    g = logLevel(g / 255.0) * 255.0;
                const QRgb o = pLine[x];
                // Here the background's brightness is its share of the mix. At 0.35, a red of 200
                // over a grey of 127.5 becomes 130 + 44.6, cut to 174. Where the composite is
                // black, a white background shows as 89, not 255.
                pLine[x] = qRgb(static_cast<int>(qRed(o) * (1.0 - w) + g * w), static_cast<int>(qGreen(o) * (1.0 - w) + g * w),
                                static_cast<int>(qBlue(o) * (1.0 - w) + g * w));
            }
        }
    });
    return oComposite;
}

} // namespace hxunmix

namespace {

// The button is a child of pParent, which deletes it.
QToolButton* toolButton(QWidget* pParent, const char* pszIcon, const QString& strTip, const QString& strWhat)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setMaximumSize(26, 26);
    pButton->setIcon(QIcon(QString::fromLatin1(pszIcon)));
    pButton->setIconSize(QSize(25, 25));
    pButton->setAutoRaise(true);
    pButton->setToolTip(strTip);
    pButton->setWhatsThis(strWhat);
    return pButton;
}

// The selector limits the colour to push buttons. Alpha is not carried over; lime becomes
// rgb(0,255,0).
QString colorStyle(const QColor& oColor)
{
    return QStringLiteral("QPushButton{ background-color: rgb(%1,%2,%3) }").arg(oColor.red()).arg(oColor.green()).arg(oColor.blue());
}

// Painted in code, so the X-Ray menu entry depends on no resource file.
QIcon xrayIcon()
{
    QPixmap oPixmap(16, 16);
    oPixmap.fill(Qt::black);
    QPainter oPainter(&oPixmap);
    oPainter.setPen(Qt::white);
    oPainter.drawText(oPixmap.rect(), Qt::AlignCenter, QStringLiteral("X"));
    return QIcon(oPixmap);
}

} // namespace

// The name argument is ignored. setupUi has to run before init, which connects and fills the
// widgets that it creates.
SpUnmixCompositeWnd::SpUnmixCompositeWnd(QWidget* pParent, const char*, bool bModal, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags)
{
    setupUi(this);
    setModal(bModal);
    init();
}

// The tool bar is created without a parent in init, so the window deletes it itself.
SpUnmixCompositeWnd::~SpUnmixCompositeWnd()
{
    destroy();
    delete m_pCompositeToolbar.data();
}

void SpUnmixCompositeWnd::init()
{
    QFont oFont = font();
    // Kept at 1 or more because setPointSize rejects anything lower. A font sized in pixels
    // reports a point size of -1, which would give -3 here.
    oFont.setPointSize(std::max(1, oFont.pointSize() - 2));
    setFont(oFont);
    m_pUnitCB->clear();
    // The order is fixed: the index is the unit number passed to SetupImageList. Indexes above 0
    // switch to scientific notation, and index 3 shows ten decimals.
    m_pUnitCB->addItems({tr("counts"), tr("Radiance(photons)"), tr("Radiant Efficiency"), tr("Efficiency")});

    m_pCompositeToolbar = new QFrame();
    m_pCompositeToolbar->setObjectName(QStringLiteral("SpUnmixCompositeWndToolbar"));
    m_pCompositeToolbar->setFrameShape(QFrame::StyledPanel);
    m_pCompositeToolbar->setFrameShadow(QFrame::Raised);
    auto* pGrid = new QGridLayout(m_pCompositeToolbar);
    pGrid->setObjectName(QStringLiteral("gridLayout1"));
    pGrid->setSpacing(0);
    pGrid->setContentsMargins(0, 0, 0, 0);
    auto* pRow = new QHBoxLayout();
    pGrid->addLayout(pRow, 0, 0);
    m_pToolbarSpacer = new QSpacerItem(80, 20, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    pRow->addSpacerItem(m_pToolbarSpacer);
    m_pOnLabel = new QLabel(tr(" on "), m_pCompositeToolbar);
    // The label and the background button stay hidden until populateBackgroundList finds more than
    // one background to choose from.
    m_pOnLabel->hide();
    m_pBackgroundTB = new QToolButton(m_pCompositeToolbar);
    m_pBackgroundTB->setIcon(QIcon(QStringLiteral(":/Resource/photograph_icon.xpm")));
    m_pBackgroundTB->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pBackgroundTB->setPopupMode(QToolButton::MenuButtonPopup);
    m_pBackgroundTB->setMinimumWidth(100);
    m_pBackgroundTB->setToolTip(tr("<b>Select Background:</b><br>Click on the button to cycle through the available "
                                   "background options \t\t\t\t\t\t\t\t   \t\t\t\t\t\t\t\t\tor select the background from the popup menu."));
    m_pBackgroundTB->hide();
    m_pTransferBtn = toolButton(m_pCompositeToolbar, ":/Resource/rgbMouse.xpm",
                                tr("<b>Sends to image cube view </b> Uses the current composite image as the pseudo color "
                                   "cover in the image cube view"),
                                tr("<b>Sends to image cube view:</b><br>Use the current composite as the pseudo color cover "
                                   "in the image cube view.</br>"));
    m_pCopyToClipboardButton = toolButton(
        m_pCompositeToolbar, ":/Resource/filecopy_enabled.xpm",
        tr("<b>Copy to Clipboard: </b> Copies the current view as an image to the clipboard."),
        tr("<b>Copy to Clipboard:</b><br>Copy the current view to the system clipboard.</br>"));
    m_pCopyToClipboardButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pCopyToClipboardButton->setFocusPolicy(Qt::TabFocus);
    m_pExportGraphicButton = toolButton(m_pCompositeToolbar, ":/Resource/export_graphics.xpm",
                                        tr("<b>Export graphics </b> Export the current view to images"),
                                        tr("<b>Export graphics</b><br> Export the current view to images.</br>"));
    m_pPrintButton = toolButton(m_pCompositeToolbar, ":/Resource/fileprint_enabled.xpm",
                                tr("<b>Prints the current view </b> Prints the current view contents"),
                                tr("<b>Prints the current view:</b><br>Print the current view contents.</br>"));
    m_pPrintButton->setShortcut(QKeySequence(tr("Ctrl+P")));
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pOnLabel), static_cast<QWidget*>(m_pBackgroundTB),
                             static_cast<QWidget*>(m_pTransferBtn), static_cast<QWidget*>(m_pCopyToClipboardButton),
                             static_cast<QWidget*>(m_pExportGraphicButton), static_cast<QWidget*>(m_pPrintButton)})
        pRow->addWidget(pWidget);
    // These connections are matched by name at run time. A renamed slot or a changed parameter
    // list still compiles and then fails with a warning when the window is created.
    connect(m_pBackgroundTB, SIGNAL(clicked()), this, SLOT(onSetBackgroundTBClicked()));
    connect(m_pTransferBtn, SIGNAL(clicked()), this, SLOT(onTransferCompositeImage()));
    connect(m_pExportGraphicButton, SIGNAL(clicked()), this, SLOT(onClickExportGraphics()));

    connect(m_pDataSpanSlider, SIGNAL(lowerValueChanged(int)), this, SLOT(onChangeLowerSpan(int)));
    connect(m_pDataSpanSlider, SIGNAL(upperValueChanged(int)), this, SLOT(onChangeUpperSpan(int)));
    connect(m_pImageList, SIGNAL(itemSelectionChanged()), this, SLOT(onImageListItemSelectionChanged()));
    connect(m_pImageList, SIGNAL(itemChanged(QListWidgetItem*)), this, SLOT(onImageItemChanged(QListWidgetItem*)));
    connect(m_pColorBtn, SIGNAL(clicked()), this, SLOT(onClickColorLabel()));
    connect(m_pLogScaleChkBox, SIGNAL(toggled(bool)), this, SLOT(onToggleLogScale(bool)));
    connect(m_pBrightnessSpinBox, SIGNAL(valueChanged(double)), this, SLOT(onBrightnessChanged(double)));
    connect(m_pBrightnessSlider, SIGNAL(valueChanged(int)), this, SLOT(onBrightnessSliderChanged(int)));
    connect(m_pMaxSpinBox, SIGNAL(valueChanged(double)), this, SLOT(onMaxSpinBoxChanged(double)));
    connect(m_pMinSpinBox, SIGNAL(valueChanged(double)), this, SLOT(onMinSpinBoxChanged(double)));
    // The activated signal reports choices made by the user, so the setCurrentIndex in
    // SetupImageList does not run onUnitChanged.
    connect(m_pUnitCB, SIGNAL(activated(int)), this, SLOT(onUnitChanged(int)));
    connect(m_pLabelEdit, SIGNAL(editingFinished()), this, SLOT(onLabelChanged()));
    connect(m_pCloseBtn, SIGNAL(clicked()), this, SLOT(onClickClose()));

    m_pCompositeView = new CHXSPaintQImageView(m_pViewFrame);
    gridLayout2->addWidget(m_pCompositeView, 0, 0);
    m_nViewCount = 1;
    m_nCurrentView = 0;
    m_bHasXray = false;
}

void SpUnmixCompositeWnd::destroy()
{
    // Nothing beyond the members: the view is a child, the tool bar goes with the window.
}

void SpUnmixCompositeWnd::languageChange()
{
    retranslateUi(this);
}

// ---- feeding -----------------------------------------------------------------------------------

namespace {

// Compares exactly, without a tolerance, since the values are copies rather than recomputed
// results. The name counts as well because it appears in the legend over the picture.
bool sameLayers(const QList<SCompositeImageControl>& a, const QList<SCompositeImageControl>& b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](const SCompositeImageControl& x, const SCompositeImageControl& y) {
                  return x.MinRatio == y.MinRatio && x.MaxRatio == y.MaxRatio && x.dThird == y.dThird
                         && x.oColor == y.oColor && x.bFlag == y.bFlag && x.strName == y.strName;
              });
}

// Whether two renderings read the same layers, ranges, switches, view and size (their data
// pointers aside).
bool sameRendering(const hxunmix::CompositeInput& a, const hxunmix::CompositeInput& b)
{
    // As the data behind the pointers is not compared, an equal result means the same picture only
    // if the caller knows that the data is unchanged; SetupImageList takes that from bSameData.
    return a.nWidth == b.nWidth && a.nHeight == b.nHeight && a.nView == b.nView && a.lstRanges == b.lstRanges
           && a.lstChecked == b.lstChecked && sameLayers(a.lstControls, b.lstControls);
}

} // namespace

// Takes over a result, builds one list row per component plus the background's, then renders,
// reuses the shown picture or postpones the rendering. The matrix needs a row per control and a
// column per pixel and view: 3 components, 1200 mask pixels and 2 sets need 3 by 2400. On a
// mismatch, or without a photograph, an error is logged and the former content stays. A set count
// below 1 is taken as 1.
void SpUnmixCompositeWnd::SetupImageList(CILImage* pPhoto, VTNT::Matrix<double>& oConcentrations, int nUnit,
                                         std::vector<int> vMask, int nWidth, int nHeight,
                                         QList<SCompositeImageControl> lstControls, int nSets, bool bSameData)
{
    // Without this, each added or changed item would reach onImageItemChanged and render from
    // half-filled lists.
    const QSignalBlocker oBlockList(m_pImageList);
    const long P = vMask.empty() ? static_cast<long>(nWidth) * nHeight : static_cast<long>(vMask.size());
    const int nViews = std::max(1, nSets);
    if (!pPhoto || lstControls.size() != oConcentrations.num_rows() || P * nViews != oConcentrations.num_cols()) {
        hxunmix::logEntry(QStringLiteral("SpUnmixCompositeWnd: input data size mismatch for composite image."),
                          hxunmix::LogError);
        return;
    }
    m_nViewCount = nViews;
    m_nCurrentView = 0;
    m_pUnitCB->setEnabled(false);
    m_pUnitCB->setCurrentIndex(nUnit);
    m_pMinSpinBox->setScientificNotation(nUnit > 0);
    m_pMaxSpinBox->setScientificNotation(nUnit > 0);
    m_dataRanges.clear();
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    // Own copies: the caller's photograph goes when its dataset closes.
    m_pPhotograph = std::make_unique<CILImage>(*pPhoto);
    // This is the background being rendered. The photograph is also kept separately, so that the
    // background menu can return to it after the X-ray.
    m_backgroundImage = *pPhoto;
    m_concentrations = oConcentrations;
    // Empties vMask; its size was read into P before this.
    m_maskIndexes = std::move(vMask);
    m_controls = lstControls;
    // A new result has no X-ray until AddXray offers one.
    m_bHasXray = false;
    m_pXray.reset();
    // Must follow the reset of m_bHasXray, which decides whether the menu gets an X-Ray entry.
    populateBackgroundList();

    m_pImageList->clear();
    // Each layer's largest concentration, found in column order (so that NaN and signed zeros
    // keep the same rule), one layer per band on the image library's workers.
    std::vector<double> vLargest(static_cast<std::size_t>(m_controls.size()), 0.0);
    // The maximum runs over all views together; setCurrentView later replaces it with that of the
    // chosen view.
    ILRuntime::runBands(vLargest.size(), [&](std::size_t b) {
        const double* pRow = m_concentrations[static_cast<int>(b)];
        double dMax = 0.0;
        for (int j = 0; j < m_concentrations.num_cols(); ++j)
            dMax = j == 0 ? pRow[j] : std::max(dMax, pRow[j]);
        vLargest[b] = dMax;
    });
    for (int i = 0; i < m_controls.size(); ++i) {
        auto* pItem = new QListWidgetItem(m_controls.at(i).strName, m_pImageList);
        pItem->setForeground(QBrush(m_controls.at(i).oColor));
        pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable);
        pItem->setCheckState(Qt::Checked);
        // The range starts at 0, not at the row's minimum, so with a lower limit of 0 negative
        // concentrations add nothing.
        m_dataRanges.append(qMakePair(0.0, vLargest[static_cast<std::size_t>(i)]));
        SCompositeImageControl& c = m_controls[i];
        // Overwrites the brightness the caller passed in. The lower value needs both the name and
        // the colour to match.
        c.dThird = c.strName.contains(QLatin1String("TissueAF")) && c.oColor == QColor(QStringLiteral("lime")) ? 0.3 : 1.0;
    }
    auto* pBackItem = new QListWidgetItem(QStringLiteral("Photograph"), m_pImageList);
    pBackItem->setFlags(pBackItem->flags() | Qt::ItemIsUserCheckable);
    pBackItem->setCheckState(Qt::Checked);
    // The background goes last in the item list, in m_controls and in m_dataRanges. The three
    // share their indexes, and the renderer and the slots find the background as the last entry,
    // so nothing may be appended after it.
    SCompositeImageControl oBack;
    oBack.oColor = QColor(QStringLiteral("white"));
    oBack.dThird = 0.35;
    oBack.strName = QStringLiteral("Photograph");
    const double dMin = m_backgroundImage.Min();
    const double dMax = m_backgroundImage.Max();
    // Starts the limits at the palette's display window, as fractions of the data range: data from
    // 100 to 1100 shown from 200 to 600 gives 0.1 and 0.5. A flat image or one without a palette
    // keeps the defaults of SCompositeImageControl.
    if (dMax > dMin && m_backgroundImage.getPalette()) {
        oBack.MinRatio = (m_backgroundImage.getPalette()->getDisplayMin() - dMin) / (dMax - dMin);
        oBack.MaxRatio = (m_backgroundImage.getPalette()->getDisplayMax() - dMin) / (dMax - dMin);
    }
    m_controls.append(oBack);
    m_dataRanges.append(qMakePair(dMin, dMax));
    // Lifted before the row is set, so that the selection change reaches
    // onImageListItemSelectionChanged and the controls show the first layer.
    m_pImageList->blockSignals(false);
    m_pImageList->setCurrentRow(0);
    // The same data with the layers as they were rendered: the composite shown is that rendering.
    if (bSameData && m_bRendered && sameRendering(renderingInput(), m_oRendered)) {
        m_bRenderPending = false;
        return;
    }
    // A hidden window puts the work off until showEvent, getRGBImage or getPrintImage needs the
    // picture. Clearing m_bRendered keeps a later call with bSameData from taking the old picture
    // for a rendering of this data.
    if (!isVisible()) {
        m_bRendered = false;
        m_bRenderPending = true;
        return;
    }
    updateCompositeView();
}

void SpUnmixCompositeWnd::showEvent(QShowEvent* pEvent)
{
    if (m_bRenderPending)
        updateCompositeView();
    QWidget::showEvent(pEvent);
}

// Renders first if that was postponed, so callers get the current composite from a hidden window
// too. If memory runs out, the picture kept from before is returned.
QImage SpUnmixCompositeWnd::getRGBImage()
{
    if (m_bRenderPending)
        updateCompositeView();
    return m_compositeImage;
}

// Call it after SetupImageList, which drops the X-ray. The image is copied and offered in the
// menu; the background in use does not change until the user picks it.
void SpUnmixCompositeWnd::AddXray(CILImage* pXray)
{
    if (!pXray)
        return;
    m_pXray = std::make_unique<CILImage>(*pXray);
    m_bHasXray = true;
    populateBackgroundList();
}

// Shows another view of the same result. Each component's upper range end becomes that view's own
// maximum; with 1200 pixels per view, view 1 is searched from column 1200 to 2399. The limits are
// stored as fractions, so they move with the new range. The loop ends at the matrix rows and
// leaves the background's range alone.
void SpUnmixCompositeWnd::setCurrentView(int nView)
{
    if (m_nViewCount == 1 || nView < 0 || nView >= m_nViewCount)
        return;
    m_nCurrentView = nView;
    const long P = m_maskIndexes.empty() ? static_cast<long>(m_nWidth) * m_nHeight : static_cast<long>(m_maskIndexes.size());
    for (int i = 0; i < m_concentrations.num_rows() && i < m_dataRanges.size(); ++i) {
        double dMax = 0.0;
        for (long j = nView * P; j < (nView + 1) * P; ++j)
            dMax = j == nView * P ? m_concentrations[i][static_cast<int>(j)] : std::max(dMax, m_concentrations[i][static_cast<int>(j)]);
        m_dataRanges[i].second = dMax;
    }
    updateCompositeView();
}

// ---- rendering ---------------------------------------------------------------------------------

hxunmix::CompositeInput SpUnmixCompositeWnd::renderingInput() const
{
    // The layer lists are copies, but the matrix, mask and background are pointers to members. The
    // input is good for rendering while these are unchanged; the copy kept in m_oRendered serves
    // for comparing the lists and sizes.
    hxunmix::CompositeInput oInput;
    oInput.pConcentrations = &m_concentrations;
    oInput.pMask = &m_maskIndexes;
    oInput.nWidth = m_nWidth;
    oInput.nHeight = m_nHeight;
    oInput.nView = m_nCurrentView;
    oInput.lstControls = m_controls;
    oInput.lstRanges = m_dataRanges;
    for (int i = 0; i < m_pImageList->count(); ++i)
        oInput.lstChecked.append(m_pImageList->item(i)->checkState() != Qt::Unchecked);
    oInput.pBackground = &m_backgroundImage;
    return oInput;
}

// Renders the current state and hands it to the view. Most layer slots end here, after they have
// stored their change in m_controls.
void SpUnmixCompositeWnd::updateCompositeView()
{
    if (m_controls.isEmpty() || !m_pCompositeView)
        return;
    // Keeps the user from changing layers while they are being rendered. Every way out below has
    // to enable the window again.
    setEnabled(false);
    // Cleared before the attempt, so a rendering that fails does not leave an older one marked as
    // valid.
    m_bRendered = false;
    m_bRenderPending = false;
    try {
        const hxunmix::CompositeInput oInput = renderingInput();
        m_compositeImage = hxunmix::renderComposite(oInput);
        m_oRendered = oInput;
        m_bRendered = true;
    } catch (const std::bad_alloc&) {
        // The view and m_compositeImage keep the picture they had.
        hxunmix::logEntry(QStringLiteral("SpUnmixCompositeWnd: low memory"), hxunmix::LogWarning);
        setEnabled(true);
        return;
    }
    // A deep copy, so the view shares no pixels with the image kept here.
    m_pCompositeView->setImage(m_compositeImage.copy());
    // Growing and shrinking by one pixel ends at the same size but makes the view go through a
    // resize with the new picture.
    m_pCompositeView->resize(m_pCompositeView->width() + 1, m_pCompositeView->height());
    m_pCompositeView->resize(m_pCompositeView->width() - 1, m_pCompositeView->height());
    QList<QPair<QString, QColor>> lstLegend;
    // Starts at size - 2 to leave out the background, and runs from the last component to the
    // first: three components and a background give the indexes 2, 1, 0. Layers that are switched
    // off are listed too.
    for (int i = m_controls.size() - 2; i >= 0; --i)
        lstLegend.append(qMakePair(m_controls.at(i).strName, m_controls.at(i).oColor));
    m_pCompositeView->setLabelList(lstLegend);
    m_pCompositeView->refreshView();
    setEnabled(true);
}

void SpUnmixCompositeWnd::onTabSelected(QString strTab)
{
    if (strTab.toLower() == QLatin1String("composite"))
        updateCompositeView();
}

// Grabs what the view has drawn, at the view's size, whereas getRGBImage returns the composite
// itself. The view's context is made current first because the grab reads its framebuffer.
QImage SpUnmixCompositeWnd::getPrintImage()
{
    if (!m_pCompositeView)
        return QImage();
    if (m_bRenderPending)
        updateCompositeView();
    m_pCompositeView->makeCurrent();
    m_pCompositeView->update();
    return m_pCompositeView->grabFramebuffer();
}

// ---- layer controls ----------------------------------------------------------------------------

int SpUnmixCompositeWnd::currentLayer() const
{
    // The row serves as index into both lists, so it is checked against each. Without a usable
    // selection the result is -1, on which the slots return without touching a layer.
    const int r = m_pImageList->currentRow();
    return r >= 0 && r < m_controls.size() && r < m_dataRanges.size() ? r : -1;
}

// Loads the selected layer into the controls. Their signals are blocked because the slots would
// write rounded values back: a lower limit of 0.357 sets the slider to 35, and onChangeLowerSpan
// would then store 0.35 and render.
void SpUnmixCompositeWnd::onImageListItemSelectionChanged()
{
    const int r = currentLayer();
    if (r < 0)
        return;
    const bool bBackground = r == m_controls.size() - 1;
    // After a change of background the stored name differs from the item's text. Setting the text
    // makes the list report a changed item, and onImageItemChanged renders the composite with the
    // new background. The image, its name and its range must therefore be in place before this
    // runs.
    if (bBackground && m_pImageList->item(r)->text() != m_controls.at(r).strName)
        m_pImageList->item(r)->setText(m_controls.at(r).strName);
    const SCompositeImageControl c = m_controls.at(r);
    const double lo = m_dataRanges.at(r).first;
    const double hi = m_dataRanges.at(r).second;
    const double dSpan = hi - lo;
    {
        const QSignalBlocker b1(m_pDataSpanSlider), b2(m_pMinSpinBox), b3(m_pMaxSpinBox), b4(m_pBrightnessSlider),
            b5(m_pBrightnessSpinBox);
        // The background is no concentration, so its limits stay in plain notation whatever the
        // unit.
        const bool bScientific = !bBackground && m_pUnitCB->currentIndex() > 0;
        m_pMinSpinBox->setScientificNotation(bScientific);
        m_pMaxSpinBox->setScientificNotation(bScientific);
        m_pLabelEdit->setEnabled(!bBackground);
        m_pColorBtn->setEnabled(!bBackground);
        const int nDecimals = m_pUnitCB->currentIndex() == 3 ? 10 : 2;
        // Decimals and range come before the values, because a spin box rounds and clamps a value
        // to the settings in force when it is set.
        m_pMinSpinBox->setDecimals(nDecimals);
        m_pMaxSpinBox->setDecimals(nDecimals);
        m_pDataSpanSlider->setRange(0, 100);
        const int nLower = hxunmix::spanPositionOfFraction(c.MinRatio);
        const int nUpper = hxunmix::spanPositionOfFraction(c.MaxRatio);
        m_pDataSpanSlider->setSpan(nLower, nUpper);
        for (QDoubleSpinBoxEx* pBox : {m_pMinSpinBox, m_pMaxSpinBox}) {
            pBox->setRange(lo, hi);
            // Twenty steps cross the range: 0 to 800 gives steps of 40.
            pBox->setSingleStep(dSpan / 20.0);
        }
        // Computed from the slider positions, so the boxes agree with the handles. The finer
        // fractions in m_controls are not altered by this.
        m_pMinSpinBox->setValue(hxunmix::spinValueOfPosition(nLower, lo, hi));
        m_pMaxSpinBox->setValue(hxunmix::spinValueOfPosition(nUpper, lo, hi));
        m_pBrightnessSlider->setRange(0, 100);
        m_pBrightnessSlider->setValue(static_cast<int>(c.dThird * 100.0));
        m_pBrightnessSpinBox->setRange(0, 100);
        m_pBrightnessSpinBox->setValue(m_pBrightnessSlider->value());
        m_pBrightnessSpinBox->setSingleStep(5);
        m_pLabelEdit->setText(c.strName);
        m_pColorBtn->setStyleSheet(colorStyle(c.oColor));
    }
    // This box is not among the blocked ones: if its state changes, onToggleLogScale stores the
    // same flag in the layer and renders.
    m_pLogScaleChkBox->setChecked(c.bFlag);
}

// Position 25 in a range from 0 to 800 puts 200 in the box and stores 0.25. The box is blocked so
// that onMinSpinBoxChanged does not answer with a second rendering.
void SpUnmixCompositeWnd::onChangeLowerSpan(int nPosition)
{
    const int r = currentLayer();
    if (r < 0)
        return;
    {
        const QSignalBlocker oBlock(m_pMinSpinBox);
        m_pMinSpinBox->setValue(hxunmix::spinValueOfPosition(nPosition, m_dataRanges.at(r).first, m_dataRanges.at(r).second));
    }
    m_controls[r].MinRatio = nPosition / 100.0;
    updateCompositeView();
}

// Counterpart of onChangeLowerSpan for the upper limit, with the maximum box blocked for the same
// reason.
void SpUnmixCompositeWnd::onChangeUpperSpan(int nPosition)
{
    const int r = currentLayer();
    if (r < 0)
        return;
    {
        const QSignalBlocker oBlock(m_pMaxSpinBox);
        m_pMaxSpinBox->setValue(hxunmix::spinValueOfPosition(nPosition, m_dataRanges.at(r).first, m_dataRanges.at(r).second));
    }
    m_controls[r].MaxRatio = nPosition / 100.0;
    updateCompositeView();
}

// The box is finer than the slider: 357 in a range from 0 to 1000 is stored as 0.357 while the
// handle goes to 35. If the slider were not blocked, its slot would replace the stored value with
// 0.35.
void SpUnmixCompositeWnd::onMinSpinBoxChanged(double dValue)
{
    const int r = currentLayer();
    if (r < 0)
        return;
    const double f = hxunmix::fractionOfSpinValue(dValue, m_dataRanges.at(r).first, m_dataRanges.at(r).second);
    {
        const QSignalBlocker oBlock(m_pDataSpanSlider);
        m_pDataSpanSlider->setLowerValue(static_cast<int>(f * 100.0));
    }
    m_controls[r].MinRatio = f;
    updateCompositeView();
}

// Stores the exact fraction as the upper limit, in the same way as onMinSpinBoxChanged does for
// the lower one.
void SpUnmixCompositeWnd::onMaxSpinBoxChanged(double dValue)
{
    const int r = currentLayer();
    if (r < 0)
        return;
    const double f = hxunmix::fractionOfSpinValue(dValue, m_dataRanges.at(r).first, m_dataRanges.at(r).second);
    {
        const QSignalBlocker oBlock(m_pDataSpanSlider);
        m_pDataSpanSlider->setUpperValue(static_cast<int>(f * 100.0));
    }
    m_controls[r].MaxRatio = f;
    updateCompositeView();
}

// Serves both the spin box and the slider, so it writes the value to both with their signals
// blocked; otherwise each would call the other's slot. The percentage is stored as a fraction: the
// weight of a component, or the background's share of the mix.
void SpUnmixCompositeWnd::onBrightnessChanged(double dValue)
{
    {
        const QSignalBlocker b1(m_pBrightnessSlider), b2(m_pBrightnessSpinBox);
        m_pBrightnessSlider->setValue(static_cast<int>(dValue));
        m_pBrightnessSpinBox->setValue(dValue);
    }
    const int r = currentLayer();
    if (r < 0)
        return;
    m_controls[r].dThird = dValue / 100.0;
    updateCompositeView();
}

void SpUnmixCompositeWnd::onBrightnessSliderChanged(int nValue)
{
    onBrightnessChanged(nValue);
}

void SpUnmixCompositeWnd::onToggleLogScale(bool bLog)
{
    const int r = currentLayer();
    if (r < 0)
        return;
    m_controls[r].bFlag = bLog;
    updateCompositeView();
}

void SpUnmixCompositeWnd::onClickColorLabel()
{
    const QColor oColor = CHXSFileDialog::getColor(m_pColorBtn->palette().color(QPalette::Window), this,
                                                   tr("Select Solid Color"));
    const int r = currentLayer();
    // An invalid colour, or no selected layer, leaves everything as it was.
    if (!oColor.isValid() || r < 0)
        return;
    m_pColorBtn->setStyleSheet(colorStyle(oColor));
    m_controls[r].oColor = oColor;
    {
        // Blocked because a new foreground counts as an item change and would render once more, in
        // addition to the call below.
        const QSignalBlocker oBlock(m_pImageList);
        m_pImageList->item(r)->setForeground(QBrush(oColor));
    }
    updateCompositeView();
}

// The name does not affect the blended pixels, but the legend is passed to the view in
// updateCompositeView, so the new name shows after that call.
void SpUnmixCompositeWnd::onLabelChanged()
{
    const int r = currentLayer();
    if (r < 0)
        return;
    m_controls[r].strName = m_pLabelEdit->text();
    {
        const QSignalBlocker oBlock(m_pImageList);
        m_pImageList->item(r)->setText(m_pLabelEdit->text());
    }
    updateCompositeView();
}

// Changes the notation alone; the numbers are not converted between units.
void SpUnmixCompositeWnd::onUnitChanged(int nIndex)
{
    const QSignalBlocker b1(m_pMinSpinBox), b2(m_pMaxSpinBox);
    for (QDoubleSpinBoxEx* pBox : {m_pMinSpinBox, m_pMaxSpinBox}) {
        pBox->setScientificNotation(nIndex > 0);
        pBox->setValue(pBox->value());
    }
}

// Runs when a layer is switched on or off, and also when the background item is renamed after a
// change of background.
void SpUnmixCompositeWnd::onImageItemChanged(QListWidgetItem*)
{
    updateCompositeView();
}

// ---- background chooser ------------------------------------------------------------------------

void SpUnmixCompositeWnd::populateBackgroundList()
{
    // The menu is rebuilt from nothing, so earlier actions and their check marks are gone and
    // Photograph is the checked entry again.
    delete m_pBackgroundMenu;
    m_pBackgroundMenu = new QMenu(m_pBackgroundTB);
    connect(m_pBackgroundMenu, SIGNAL(triggered(QAction*)), this, SLOT(onBackgroundMenuItemSelected(QAction*)));
    QAction* pPhoto = m_pBackgroundMenu->addAction(QIcon(QStringLiteral(":/Resource/photograph_icon.xpm")),
                                                   QStringLiteral("Photograph"));
    pPhoto->setCheckable(true);
    pPhoto->setChecked(true);
    m_pBackgroundTB->setIcon(pPhoto->icon());
    m_pBackgroundTB->setText(pPhoto->text());
    if (m_bHasXray) {
        // onBackgroundMenuItemSelected recognises this entry by its text, so the two strings must
        // stay the same.
        QAction* pXray = m_pBackgroundMenu->addAction(xrayIcon(), QStringLiteral("X-Ray"));
        pXray->setCheckable(true);
    }
    const bool bChoice = m_pBackgroundMenu->actions().size() > 1;
    m_pOnLabel->setVisible(bChoice);
    m_pBackgroundTB->setVisible(bChoice);
    m_pBackgroundTB->setMenu(m_pBackgroundMenu);
}

void SpUnmixCompositeWnd::onBackgroundMenuItemSelected(QAction* pAction)
{
    if (!pAction || m_controls.isEmpty())
        return;
    // Without a stored X-ray the photograph is used instead.
    const bool bXray = pAction->text() == QLatin1String("X-Ray") && m_pXray;
    const CILImage* pSource = bXray ? m_pXray.get() : m_pPhotograph.get();
    if (!pSource)
        return;
    // The layer's limits are kept as fractions and apply to the new image's range, which is set
    // below.
    m_backgroundImage = *pSource;
    m_controls.last().strName = bXray ? QStringLiteral("X-Ray") : QStringLiteral("Photograph");
    {
        const QSignalBlocker oBlock(m_pBackgroundTB);
        m_pBackgroundTB->setIcon(pAction->icon());
        m_pBackgroundTB->setText(pAction->text());
    }
    m_dataRanges.last() = qMakePair(m_backgroundImage.Min(), m_backgroundImage.Max());
    {
        // Selects the background's row without a signal, since the call below loads its controls;
        // otherwise the loading could run twice. That call also starts the rendering, through the
        // changed item text.
        const QSignalBlocker oBlock(m_pImageList);
        m_pImageList->setCurrentRow(m_pImageList->count() - 1);
    }
    onImageListItemSelectionChanged();
}

void SpUnmixCompositeWnd::onSetBackgroundTBClicked()
{
    if (!m_pBackgroundMenu)
        return;
    const QList<QAction*> lstActions = m_pBackgroundMenu->actions();
    for (int i = 0; i < lstActions.size(); ++i) {
        if (!lstActions.at(i)->isChecked())
            continue;
        lstActions.at(i)->setChecked(false);
        // Goes on to the next entry and wraps at the end: with two entries, index 1 leads back to
        // 0. Calling setChecked does not emit the menu's triggered signal, so the selection is
        // applied by a direct call.
        QAction* pNext = lstActions.at((i + 1) % lstActions.size());
        pNext->setChecked(true);
        onBackgroundMenuItemSelected(pNext);
        m_pBackgroundTB->setIcon(pNext->icon());
        m_pBackgroundTB->setText(pNext->text());
        return;
    }
}

// ---- tool bar ----------------------------------------------------------------------------------

void SpUnmixCompositeWnd::onClickExportGraphics()
{
    QStringList lstFilters{QStringLiteral("Bitmap Image (*.bmp)"), QStringLiteral("JPEG Image (*.jpg)"),
                           QStringLiteral("PNG Image (*.png)"), QStringLiteral("Postscript Enhanced Metafile (*.eps)"),
                           QStringLiteral("Tagged Image File Format (*.tiff)"), QStringLiteral("DICOM (*.dcm)")};
    CHXPreference::modifySaveFilterListByPreference(lstFilters);
    QStringList lstExtensions;
    // Takes the extension from each filter, so "PNG Image (*.png)" gives "png". This follows the
    // preference call, which may alter the filter list, so that both lists keep matching entries.
    for (const QString& strFilter : qAsConst(lstFilters))
        lstExtensions.append(strFilter.mid(strFilter.lastIndexOf(QLatin1String("*.")) + 2).remove(QLatin1Char(')')));
    QString strName;
    // Any result other than 0, or an empty name, ends the export without a message.
    if (CHXSFileDialog::getSaveFileName(nullptr, tr("Export Graphics"), strName, lstFilters, lstExtensions) != 0
        || strName.isEmpty())
        return;
    // A name without a dot gives -1: the preferred format is then left alone and the image
    // exporter gets the name as it is.
    const int nDot = strName.lastIndexOf(QLatin1Char('.'));
    if (nDot >= 0)
        CHXPreference::setUsersPreferredFormat(strName.mid(nDot + 1));
    // Exports the composite at its own size, without the legend that the view draws, and renders
    // it first if that was postponed.
    QImage oImage = getRGBImage();
    ESTATUS nStatus = HXS_NO_PROBLEM;
    // DICOM has its own writer; the comparison ignores case, so ".DCM" goes there too.
    if (nDot >= 0 && strName.mid(nDot).toLower() == QLatin1String(".dcm")) {
        CDicomExporter oExporter(strName, false, 0, 0);
        nStatus = oExporter.writeDicomGraphics(oImage);
    } else {
        CHXSImageExporter oExporter;
        nStatus = oExporter.saveImage(oImage, strName);
    }
    // A failed write is reported, not passed over.
    if (nStatus != 0)
        CHXSErrorHandler::errorMessage(nullptr, static_cast<tag_estatus>(64), QString());
}

// The signal carries no picture; a receiver can fetch it with getRGBImage.
void SpUnmixCompositeWnd::onTransferCompositeImage()
{
    emit updateImageCubeRGB();
    if (m_pCompositeView)
        m_pCompositeView->refreshView();
}

// Replaces the stored composite with a picture from outside. The pending flag is cleared as well,
// or the next getRGBImage would render over it. The view in this window is not given the new
// picture.
void SpUnmixCompositeWnd::setRGBImage(const QImage& oImage)
{
    m_compositeImage = oImage;
    m_bRendered = false;  // the picture kept is no longer the rendering
    m_bRenderPending = false;
    emit updateImageCubeRGB();
}

void SpUnmixCompositeWnd::onClickClose()
{
    // Closes the dialog with result 1, which is QDialog::Accepted.
    done(1);
}
