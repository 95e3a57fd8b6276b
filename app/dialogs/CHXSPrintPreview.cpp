#include "dialogs/CHXSPrintPreview.h"

#include "ui_CHXSPrintPreview.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTransform>

namespace hxapp {

namespace {

/// Greys every pixel with (30 r + 59 g + 11 b) / 100 and alpha 255; with \a bInvert the colours
/// are inverted first, in the same pass.
void greyPixels(QImage& oImage, bool bInvert)
{
    const int nWidth = oImage.width();
    for (int y = 0; y < oImage.height(); ++y) {
        auto* pLine = reinterpret_cast<QRgb*>(oImage.scanLine(y));
        for (int x = 0; x < nWidth; ++x) {
            const QRgb c = bInvert ? pLine[x] ^ 0x00FFFFFFu : pLine[x];
            const int d = (30 * qRed(c) + 59 * qGreen(c) + 11 * qBlue(c)) / 100;
            pLine[x] = qRgba(d, d, d, 255);
        }
    }
}

} // namespace

QImage printPreviewImage(const QImage& oSource, const SPrintPreviewOps& oOps)
{
    if (oSource.isNull())
        return QImage();
    // Work on straight (not premultiplied) 32-bit pixels, so that inverting and greying see the
    // real colour values.
    QImage oImage = oSource.convertToFormat(oSource.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Inverting and greying are per pixel and commute with the moves: greying inverts in its own
    // pass, which gives the same pixels as inverting first.
    if (oOps.bInvert && !oOps.bGray)
        oImage.invertPixels(QImage::InvertRgb);
    if (oOps.bMirror || oOps.bFlip)
        oImage = oImage.mirrored(oOps.bMirror, oOps.bFlip);
    if (oOps.bGray)
        greyPixels(oImage, oOps.bInvert);
    // Quarter turns map pixels exactly; the left turn sends (x, y) to (y, w - 1 - x). A left and a
    // right turn together give the picture back unchanged.
    if (oOps.bRotateLeft && !oOps.bRotateRight)
        oImage = oImage.transformed(QTransform().rotate(-90));
    if (oOps.bRotateRight && !oOps.bRotateLeft)
        oImage = oImage.transformed(QTransform().rotate(90));
    if (oImage.width() > kPrintPreviewLimit || oImage.height() > kPrintPreviewLimit)
        oImage = oImage.scaled(kPrintPreviewLimit, kPrintPreviewLimit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return oImage;
}

QPoint printPreviewPosition(const QRect& oScreen, const QSize& oDialog)
{
    const QPoint oCentre = oScreen.center();
    const int x = oCentre.x() - oDialog.width() / 2;
    const int y = oCentre.y() - oDialog.height() / 2;
    return QPoint(x > 0 ? x : 0, y > 0 ? y : 0);
}

} // namespace hxapp

CHXSPrintPreview::CHXSPrintPreview(QWidget* pParent, const char*, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
    , m_pUi(std::make_unique<Ui::CHXSPrintPreview>())
{
    m_pUi->setupUi(this);
    if (bModal)
        setModal(true);
    init();
}

CHXSPrintPreview::~CHXSPrintPreview() = default;

void CHXSPrintPreview::init()
{
    m_pUi->resComboBox->setEnabled(false);
    m_pUi->checkwindowSize->setChecked(true);
    if (layout())
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_pUi->resComboBox->hide();
    m_pUi->checkwindowSize->hide();
    m_pUi->m_pResLabel->hide();
    updatePreview();
}

void CHXSPrintPreview::setPixmap(QPixmap oPixmap)
{
    m_oSource = oPixmap;
}

QPixmap CHXSPrintPreview::getPixmap()
{
    return m_oPreview;
}

hxapp::SPrintPreviewOps CHXSPrintPreview::operations() const
{
    hxapp::SPrintPreviewOps oOps;
    oOps.bInvert = m_pUi->checkInvert->isChecked();
    oOps.bMirror = m_pUi->checkMirror->isChecked();
    oOps.bFlip = m_pUi->checkFlip->isChecked();
    oOps.bGray = m_pUi->checkGrayScale->isChecked();
    oOps.bRotateLeft = m_pUi->checkLeft->isChecked();
    oOps.bRotateRight = m_pUi->checkRight->isChecked();
    return oOps;
}

void CHXSPrintPreview::updatePreview()
{
    const QImage oImage = hxapp::printPreviewImage(m_oSource.toImage(), operations());
    m_oPreview = oImage.isNull() ? QPixmap() : QPixmap::fromImage(oImage, Qt::AutoColor);
    // The dialog shows the picture at most as large as the screen leaves room for beside its
    // controls (a picture turned on its side is taller than wide); the printed picture keeps its
    // size.
    QPixmap oShown = m_oPreview;
    QScreen* pScreen = QGuiApplication::primaryScreen();
    if (pScreen && !oShown.isNull()) {
        m_pUi->pixmapLabel->setPixmap(QPixmap());
        const QSize oControls = sizeHint() - m_pUi->pixmapLabel->sizeHint();
        // Room for the window manager's frame around the dialog as well.
        const QSize oRoom = pScreen->availableGeometry().size() - oControls.expandedTo(QSize(0, 0)) - QSize(16, 48);
        if (oRoom.isValid() && (oShown.width() > oRoom.width() || oShown.height() > oRoom.height()))
            oShown = oShown.scaled(oRoom, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    m_pUi->pixmapLabel->setPixmap(oShown);
    adjustSize();
}

void CHXSPrintPreview::flip(bool)
{
    updatePreview();
}

void CHXSPrintPreview::invertColors(bool)
{
    updatePreview();
}

void CHXSPrintPreview::mirror(bool)
{
    updatePreview();
}

void CHXSPrintPreview::grayScale()
{
    updatePreview();
}

void CHXSPrintPreview::rotateLeft(bool bOn)
{
    // Unticking the other box recomputes the preview once more through its own slot.
    if (bOn && m_pUi->checkRight->isChecked())
        m_pUi->checkRight->setChecked(false);
    updatePreview();
    positionDialog();
}

void CHXSPrintPreview::rotateRight(bool bOn)
{
    if (bOn && m_pUi->checkLeft->isChecked())
        m_pUi->checkLeft->setChecked(false);
    updatePreview();
    positionDialog();
}

void CHXSPrintPreview::windowSize(bool bOn)
{
    m_pUi->resComboBox->setEnabled(!bOn);
    m_bWindowSize = bOn;
}

void CHXSPrintPreview::onSelResolution(int nIndex)
{
    m_iResolution = nIndex;
}

void CHXSPrintPreview::positionDialog()
{
    QScreen* pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return;
    move(hxapp::printPreviewPosition(pScreen->geometry(), size()));
}

void CHXSPrintPreview::languageChange()
{
    m_pUi->retranslateUi(this);
}
