/*
 * Fills in and checks the volume import form, and works out the slice size at which the volume
 * would be loaded. The two size functions in the namespace are pure arithmetic; the dialog feeds
 * them its width, height and slider value, then asks CGLVolume whether the resulting volume fits.
 * That answer is kept in m_bMemoryStatus and decides whether OK can be clicked, while the raw
 * file's length is checked only once OK has been pressed. The probe runs when the dialog is shown
 * and when the resolution slider changes, but is held back during a drag until the slider is
 * released.
 */
#include "dialogs/CVolumeInfoDialog.h"

#include "rendering/CGLVolume.h"

#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPushButton>
#include <QShowEvent>

#include <cmath>
#include <memory>

namespace volumeinfo {

namespace {

int roundToInt(double d)
{
    return int(std::lround(d));
}

// A multiple of 64 stays as it is; any other value moves strictly upwards, so 300 becomes 320 and
// 100 becomes 120.
int raise(int x)
{
    return x % 64 == 0 ? x : (x / 20) * 20 + 20;
}

} // namespace

bool needsReducedFull(int nWidth, int nHeight)
{
    // One such side is enough: 500 x 333 needs the reduction because of 333, while 512 x 300 does
    // not.
    const auto odd = [](int n) { return n % 64 != 0 && n % 20 != 0; };
    return odd(nWidth) || odd(nHeight);
}

void reducedSize(int nWidth, int nHeight, int nPercent, int& nReducedWidth, int& nReducedHeight)
{
    const float f = float(nPercent) / 100.0f;
    // 100 / 100 is exactly 1.0f, so the equality test is reliable and full resolution bypasses the
    // rounding in raise. For example, 600 x 400 stays as it is at 100 but gives 320 x 220 at 50.
    if (f == 1.0f) {
        nReducedWidth = nWidth;
        nReducedHeight = nHeight;
        return;
    }
    int h = roundToInt(double(f) * nHeight), w = roundToInt(double(f) * nWidth);
    if (h < 64 || w < 64) {
        // The smaller side is set to 64 and the other is recomputed from the original size to keep
        // the proportions: 512 x 256 at 20 percent scales to 102 x 51, which becomes 128 x 64.
        if (h < w) {
            w = roundToInt(64.0 / nHeight * nWidth);
            h = 64;
        } else {
            h = roundToInt(64.0 / nWidth * nHeight);
            w = 64;
        }
    }
    nReducedWidth = raise(w);
    nReducedHeight = raise(h);
}

} // namespace volumeinfo

CVolumeInfoDialog::CVolumeInfoDialog(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags)
{
    // Creates the child widgets, so it has to run before init, which sets fonts on them and
    // connects their signals.
    setupUi(this);
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    setModal(bModal);
    init();
}

CVolumeInfoDialog::~CVolumeInfoDialog() = default;

void CVolumeInfoDialog::init()
{
    QFont oSmall = font();
    // QFont accepts only point sizes above zero, hence the floor of 1.
    oSmall.setPointSize(std::max(1, oSmall.pointSize() - 2));
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_pFileName, m_pSliceResolutionInfo, m_pDataTypeLabel, m_pSigned, m_pWidthLabel, m_pWidthUnit,
             m_pHeightLabel, m_pHeightUnit, m_pHeaderOffsetLabel, m_pHeaderOffsetUnit, m_pNumberOfImagesLabel,
             m_pPixelSpacingLabel, m_pSliceSpacingLabel, m_pSliceSpacingUnit, m_pLowLabel, m_pFullLabel, m_pInvertXAxis,
             m_pInvertYAxis, m_pInvertZAxis, m_pMemoryStatusLabel, m_pLowMemoryInfoLabel, m_pRefreshMemoryStatus})
        w->setFont(oSmall);
    m_pSliceResolutionInfo->setMinimumHeight(25);
    m_pFileName->setMaximumHeight(50);
    m_pRawVolumeDataBox->setMaximumHeight(150);
    setFileName(m_strFileName);
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &CVolumeInfoDialog::accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &CVolumeInfoDialog::reject);
    connect(m_pRefreshMemoryStatus, &QPushButton::clicked, this, &CVolumeInfoDialog::updateMemoryStatus);
    connect(m_pSliceResolutionSlider, &QSlider::sliderReleased, this, &CVolumeInfoDialog::sliceResolutionSliderReleased);
    connect(m_pSliceResolutionSlider, &QSlider::sliderPressed, this, &CVolumeInfoDialog::sliceResolutionSliderPressed);
    connect(m_pSliceResolutionSlider, &QSlider::valueChanged, this, &CVolumeInfoDialog::sliceResolutionSliderChanged);
    QPalette oStatus = m_pStatusText->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        oStatus.setColor(g, QPalette::WindowText, QColor(255, 0, 0));
    oStatus.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    m_pStatusText->setPalette(oStatus);
    m_pRefreshMemoryStatus->hide();
    m_bSliderPressed = false;
    m_bMemoryStatus = true;
    m_pMemoryStatusLabel->setText(QStringLiteral("Good"));
    m_pLowMemoryInfoLabel->hide();
    m_bValidateRawInput = true;
}

void CVolumeInfoDialog::setFileName(const QString& strPath)
{
    // The full path is kept because validateInput opens the file by it; only the label gets the
    // shortened copy.
    m_strFileName = strPath;
    QString strShown = strPath;
    shortenFolderNameForDisplay(strShown);
    m_pFileName->setText(QStringLiteral("File: ") + strShown);
}

void CVolumeInfoDialog::setVolumeDataType(const QString& strBits)
{
    // "8" selects the entry "8-bit". A text without a match gives index -1, which clears the
    // selection, and volumeDataType then reports 16.
    m_pDataType->setCurrentIndex(m_pDataType->findText(strBits + QStringLiteral("-bit"), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

int CVolumeInfoDialog::volumeDataType() const
{
    return m_pDataType->currentIndex() == 0 ? 8 : 16;
}

void CVolumeInfoDialog::setStatusColour(const QColor& colour)
{
    QPalette oPalette = m_pMemoryStatusLabel->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        oPalette.setColor(g, m_pMemoryStatusLabel->foregroundRole(), colour);
    m_pMemoryStatusLabel->setPalette(oPalette);
}

bool CVolumeInfoDialog::updateMemoryStatus()
{
    // During a drag the probe is skipped, and true only means "not checked now": m_bMemoryStatus
    // and the OK button keep their last state until the release.
    if (m_bSliderPressed)
        return true;
    const int W = m_pWidth->value(), H = m_pHeight->value();
    if (m_pSliceResolutionSlider->value() == 100 && volumeinfo::needsReducedFull(W, H)) {
        // Lowering the maximum also pulls the value down to 99, and the valueChanged signal
        // re-enters this method. The nested call finishes first; this one then continues and reads
        // 99 below.
        m_pSliceResolutionSlider->setMaximum(99);
        m_pSliceResolutionSlider->setValue(99); // runs the check once more
    }
    int w = W, h = H;
    volumeinfo::reducedSize(W, H, m_pSliceResolutionSlider->value(), w, h);

    // The probe needs a GL context: a temporary one when none is current.
    std::unique_ptr<QOffscreenSurface> pSurface;
    // Declared after the surface so that it is destroyed first, while the surface it was made
    // current on still exists.
    std::unique_ptr<QOpenGLContext> pContext;
    if (!QOpenGLContext::currentContext()) {
        pSurface = std::make_unique<QOffscreenSurface>();
        pSurface->create();
        pContext = std::make_unique<QOpenGLContext>();
        if (QOpenGLContext* pShare = QOpenGLContext::globalShareContext())
            pContext->setShareContext(pShare);
        // On failure no context is current, so the version test below leaves bGL2 false and the
        // user gets the driver message instead of the low memory one.
        if (!pContext->create() || !pContext->makeCurrent(pSurface.get()))
            pContext.reset();
    }
    bool bGL2 = false;
    if (QOpenGLContext* pCurrent = QOpenGLContext::currentContext())
        bGL2 = pCurrent->format().majorVersion() >= 2;
    // The short circuit keeps the volume check from running without a current context of at least
    // OpenGL 2.
    m_bMemoryStatus = bGL2 && CGLVolume::checkSystemResourceForData(w, h, m_pNumberOfImages->value(), GL_TEXTURE_3D, 1.8f);
    if (pContext)
        pContext->doneCurrent();

    QPushButton* pOk = m_pButtonBox->button(QDialogButtonBox::Ok);
    if (m_bMemoryStatus) {
        m_pMemoryStatusLabel->setText(QStringLiteral("Good"));
        setStatusColour(Qt::black);
        m_pLowMemoryInfoLabel->hide();
    } else {
        if (!bGL2) {
            m_pMemoryStatusGroup->setTitle(QStringLiteral("3D Graphics Status"));
            m_pMemoryStatusLabel->setText(QStringLiteral("Please install the latest OpenGL (OpenGL 2.0 or better) drivers."));
            m_pLowMemoryInfoLabel->hide();
            for (QWidget* w2 : std::initializer_list<QWidget*>{m_pRowPixelSpacing, m_pColmPixelSpacing, m_pSliceSpacing,
                                                               m_pSliceResolutionSlider})
                w2->setEnabled(false);
        } else {
            m_pMemoryStatusLabel->setText(QStringLiteral("Low Memory encountered! Unable to load volume data."));
            m_pLowMemoryInfoLabel->show();
        }
        setStatusColour(QColor(255, 0, 0));
    }
    if (pOk)
        pOk->setEnabled(m_bMemoryStatus);
    return m_bMemoryStatus;
}

bool CVolumeInfoDialog::sliceResolutionSliderChanged(int)
{
    return updateMemoryStatus();
}

void CVolumeInfoDialog::sliceResolutionSliderReleased()
{
    // Must be cleared before the call, which would otherwise return early and leave the final
    // slider position unchecked.
    m_bSliderPressed = false;
    updateMemoryStatus();
}

bool CVolumeInfoDialog::validateInput()
{
    if (!m_bValidateRawInput)
        return true;
    QFile oFile(m_strFileName);
    if (!oFile.open(QIODevice::ReadOnly)) {
        m_pStatusText->setText(QStringLiteral("Unable to read the volume data file."));
        return false;
    }
    const quint64 nSize = quint64(oFile.size());
    oFile.close();
    const quint64 nBytes = m_pDataType->currentIndex() == 0 ? 1 : 2;
    // Each factor is widened first, so the product is formed in 64 bits: 2048 x 2048 pixels of 2
    // bytes in 600 images need 5,033,164,800 bytes, more than 32 bits can hold.
    const quint64 nRequired = quint64(m_pWidth->value()) * quint64(m_pHeight->value()) * nBytes * quint64(m_pNumberOfImages->value());
    // Only the length is compared, and a longer file passes. With 512 x 512 pixels, 2 bytes, 100
    // images and a header of 1024, at least 52,429,824 bytes are needed.
    if (nSize >= quint64(m_pHeaderOffset->value()) + nRequired) {
        m_pStatusText->clear();
        return true;
    }
    m_pStatusText->setText(QStringLiteral("File doesn't contain the above specified amount of data"));
    return false;
}

void CVolumeInfoDialog::accept()
{
    // A failed check leaves the dialog open with the reason in the status text, so the user can
    // correct the layout and press OK again.
    if (validateInput())
        QDialog::accept();
}

void CVolumeInfoDialog::reject()
{
    QDialog::reject();
}

void CVolumeInfoDialog::showEvent(QShowEvent* e)
{
    updateMemoryStatus();
    // The enabled state doubles as the choice of what to show: a group that is disabled before the
    // dialog opens is hidden, here and in the loop below.
    if (!m_pSliceResolutionGroupBox->isEnabled()) {
        m_pSliceResolutionGroupBox->hide();
        m_pSliceInfoGroup->setMaximumHeight(100);
    } else {
        m_pSliceResolutionGroupBox->show();
    }
    for (QWidget* pGroup : std::initializer_list<QWidget*>{m_pRawVolumeDataBox, m_pMemoryStatusGroup, m_pSubjectOrientationGroup})
        pGroup->setVisible(pGroup->isEnabled());
    setMaximumHeight(50);
    QDialog::showEvent(e);
}
