/*
 * Stacks a caption button over the content widget and folds it by fixing the dialog's height and
 * squeezing the content to height zero. The natural size is measured from the content, while the
 * current size carries the width given by the owner. A notifying toggle runs through notify() and
 * notifyParent() to adjustToolPalette(), the signal that asks for a new layout. initPalette() must
 * follow construction, because the button and the sizes do not exist before it.
 */
#include "hxcore/widgets/HXSPalette.h"

#include "PaletteIcons_p.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QToolButton>

using hxpalette::EPaletteIcon;

CHXSPalette::CHXSPalette(QWidget* pParent, QWidget* pContent, const char*, const QString& strCaption)
    : QDialog(pParent)
    , m_pParent(pParent)
    , m_pContent(pContent)
    , m_strCaption(strCaption)
    , m_oExpandedIcon(hxpalette::paletteIcon(EPaletteIcon::Expanded))
    , m_oCollapsedIcon(hxpalette::paletteIcon(EPaletteIcon::Collapsed))
{
    // A palette is a child of the stack, never a window of its own.
    setWindowFlags(Qt::Widget);
    if (m_pContent)
        m_pContent->setParent(this);
    connect(this, &CHXSPalette::notify, this, &CHXSPalette::notifyParent);
}

CHXSPalette::~CHXSPalette() = default;

int CHXSPalette::initPalette()
{
    m_pCaptionButton = new QToolButton(this);
    QFont oFont = QApplication::font();
    oFont.setWeight(75);
    m_pCaptionButton->setFont(oFont);
    m_pCaptionButton->setFocusPolicy(Qt::TabFocus);
    m_pCaptionButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_pCaptionButton->setText(m_strCaption);
    m_pCaptionButton->setIcon(QIcon(m_bExpanded ? m_oExpandedIcon : m_oCollapsedIcon));
    m_pCaptionButton->QWidget::move(0, 0);
    connect(m_pCaptionButton, &QToolButton::clicked, this, &CHXSPalette::onToggle);
    if (m_pContent) {
        m_pContent->adjustSize();
        m_oNaturalSize = m_pContent->size();
    }
    // Seeds m_oCurrentSize from the natural size. As m_bExpanded starts true, the toggle after it
    // is a real change of state and lays the palette out again in its collapsed form.
    adjustSize(true);
    toggle(false, false);
    return 0;
}

void CHXSPalette::toggle(bool bExpand, bool bNotify)
{
    if (bExpand == m_bExpanded)
        return;
    m_bExpanded = bExpand;
    if (m_pCaptionButton)
        m_pCaptionButton->setIcon(QIcon(m_bExpanded ? m_oExpandedIcon : m_oCollapsedIcon));
    adjustSize(false);
    emit expandedChanged(m_bExpanded);
    if (bNotify)
        emit notify();
}

void CHXSPalette::setCaptionText(const QString& strCaption)
{
    m_strCaption = strCaption;
    if (m_pCaptionButton)
        m_pCaptionButton->setText(strCaption);
}

void CHXSPalette::adjustSize(bool bOrig)
{
    adjustHeight();
    adjustWidth(bOrig ? m_oNaturalSize.width() : m_oCurrentSize.width());
    resizeContent();
    resize(geometry().size());
}

void CHXSPalette::adjustWidth(int nWidth)
{
    // With a natural width of 200, a request for 180 leaves the present width alone, while 240
    // gives a 239 pixel caption and a current size of 240 by the natural height.
    if (nWidth < m_oNaturalSize.width())
        return;
    if (m_pCaptionButton)
        m_pCaptionButton->resize(nWidth - 1, m_pCaptionButton->height());
    m_oCurrentSize = QSize(nWidth, m_oNaturalSize.height());
    setFixedWidth(nWidth);
    resizeContent();
}

void CHXSPalette::adjustHeight()
{
    int h = 0;
    if (m_pCaptionButton) {
        m_pCaptionButton->resize(m_pCaptionButton->sizeHint());
        h = m_pCaptionButton->height();
    }
    if (m_pContent)
        m_pContent->QWidget::move(0, h);
    // A 24 pixel caption over 300 pixels of content gives 324 when expanded and 24 when collapsed.
    setFixedHeight(m_bExpanded ? h + m_oCurrentSize.height() : h);
}

void CHXSPalette::onToggle()
{
    toggle(!m_bExpanded, true);
    emit adjustToolPalette();
}

// QWidget::move is not virtual, so a call through a QWidget or QDialog pointer bypasses this
// version and leaves the content's size untouched.
void CHXSPalette::move(int x, int y)
{
    QDialog::move(x, y);
    resizeContent();
}

void CHXSPalette::updateHeight()
{
    if (m_pContent) {
        // Only the height is taken over; the natural width stays as initPalette() measured it. If
        // the palette is collapsed, the adjustSize(false) below squeezes the content back to zero.
        m_pContent->adjustSize();
        const int h = m_pContent->height();
        m_oNaturalSize.setHeight(h);
        m_oCurrentSize.setHeight(h);
    }
    adjustSize(false);
    emit notify();
}

void CHXSPalette::notifyParent()
{
    emit adjustToolPalette();
}

void CHXSPalette::keyPressEvent(QKeyEvent* pEvent)
{
    // A palette never closes like a dialog.
    if (pEvent->key() == Qt::Key_Escape) {
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

void CHXSPalette::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    resizeContent();
}

void CHXSPalette::hideEvent(QHideEvent* pEvent)
{
    // Flattens the content while the palette is hidden; showEvent() restores the size that fits
    // the expanded state.
    if (m_pContent)
        m_pContent->resize(m_oCurrentSize.width(), 0);
    QDialog::hideEvent(pEvent);
}

void CHXSPalette::resizeContent()
{
    if (!m_pContent)
        return;
    if (m_bExpanded)
        m_pContent->resize(m_oCurrentSize);
    else
        m_pContent->resize(m_oCurrentSize.width(), 0);
}
