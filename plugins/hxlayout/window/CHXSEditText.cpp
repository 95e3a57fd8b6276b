/*
 * Applies one format to the whole annotation text and hands the result to whoever opened the
 * dialog. setText loads text and format and sets the buttons to match; from then on a button slot
 * reads its button's checked state, selects the whole text and formats it. onModifyText sends the
 * plain text out during editing, while alignment, font and colour go out in onClickOk. m_strText
 * changes only in setText and onClickOk, so getText gives the loaded text until OK is pressed.
 */
#include "window/CHXSEditText.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {

/// An 18 x 18 two-colour glyph: a letter in the given style, or three lines of an alignment.
QIcon glyphIcon(const QString& strLetter, bool bBold, bool bItalic, bool bUnderline, int nAlignLines = 0,
                const QColor& oAccent = QColor())
{
    QPixmap oPixmap(18, 18);
    oPixmap.fill(Qt::transparent);
    QPainter oPainter(&oPixmap);
    oPainter.setPen(Qt::black);
    if (nAlignLines) {
        const int widths[3] = {14, 9, 12};
        for (int i = 0; i < 4; ++i) {
            // Four lines at y = 3, 7, 11 and 15 reuse the three widths, so the last is 14 wide
            // like the first. For the 9-wide line, x is 2 for left, (18 - 9) / 2 = 4 for centre
            // and 16 - 9 = 7 for right.
            const int w = widths[i % 3];
            const int x = nAlignLines == 1 ? 2 : nAlignLines == 2 ? (18 - w) / 2 : 16 - w;
            oPainter.drawLine(x, 3 + 4 * i, x + w, 3 + 4 * i);
        }
    } else {
        QFont oFont;
        oFont.setPixelSize(14);
        oFont.setBold(bBold);
        oFont.setItalic(bItalic);
        oFont.setUnderline(bUnderline);
        oPainter.setFont(oFont);
        oPainter.drawText(QRect(0, 0, 18, 16), Qt::AlignCenter, strLetter);
        // Painted after the letter, so the bar covers whatever the letter leaves in rows 15 to 17.
        if (oAccent.isValid())
            oPainter.fillRect(QRect(2, 15, 14, 3), oAccent);
    }
    return QIcon(oPixmap);
}

} // namespace

CHXSEditText::CHXSEditText(QWidget* pParent, const char*, bool, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    // Creates the widgets that init() dereferences, so it has to run first.
    setupUi(this);
    setModal(true);
    // A virtual call from a constructor runs this class's init(), even if a derived class
    // overrides it.
    init();
}

CHXSEditText::~CHXSEditText() = default;

void CHXSEditText::init()
{
    m_pItalicsTB->setIcon(glyphIcon(QStringLiteral("I"), false, true, false));
    m_pBoldTB->setIcon(glyphIcon(QStringLiteral("B"), true, false, false));
    m_pUnderlineTB->setIcon(glyphIcon(QStringLiteral("U"), false, false, true));
    m_pAlignLeftTB->setIcon(glyphIcon(QString(), false, false, false, 1));
    m_pAlignCenterTB->setIcon(glyphIcon(QString(), false, false, false, 2));
    m_pAlignRightTB->setIcon(glyphIcon(QString(), false, false, false, 3));
    m_pFontTB->setIcon(glyphIcon(QStringLiteral("F"), false, false, false));
    m_pFontColorTB->setIcon(glyphIcon(QStringLiteral("A"), false, false, false, 0, QColor(220, 0, 0)));
    {
        // With signals blocked, setting the start states cannot trigger a slot connected to these
        // buttons. The blockers end with this scope.
        const QSignalBlocker b1(m_pItalicsTB), b2(m_pBoldTB), b3(m_pUnderlineTB), b4(m_pAlignLeftTB),
            b5(m_pAlignCenterTB), b6(m_pAlignRightTB);
        m_pItalicsTB->setChecked(false);
        m_pBoldTB->setChecked(false);
        m_pUnderlineTB->setChecked(false);
        m_pAlignLeftTB->setChecked(true);
        m_pAlignCenterTB->setChecked(false);
        m_pAlignRightTB->setChecked(false);
    }
    m_pTextEdit->setFontItalic(false);
    // Light is this dialog's "not bold" weight; onClickBold goes back to the same value.
    m_pTextEdit->setFontWeight(QFont::Light);
    m_pTextEdit->setFontUnderline(false);
    m_pTextEdit->setAlignment(Qt::AlignLeft);
    setWindowIcon(CHXUtilityFns::appIcon());
}

void CHXSEditText::languageChange()
{
    retranslateUi(this);
}

QString CHXSEditText::getText()
{
    return m_strText;
}

void CHXSEditText::selectAll()
{
    m_pTextEdit->selectAll();
}

void CHXSEditText::setAlignment(Qt::Alignment alignment)
{
    selectAll();
    m_pTextEdit->setAlignment(alignment);
}

void CHXSEditText::onClickItalics()
{
    // QTextEdit formats just the selection, so without this the change would miss the existing
    // text. The text stays selected afterwards.
    selectAll();
    m_pTextEdit->setFontItalic(m_pItalicsTB->isChecked());
}

void CHXSEditText::onClickUnderline()
{
    selectAll();
    m_pTextEdit->setFontUnderline(m_pUnderlineTB->isChecked());
}

void CHXSEditText::onClickBold()
{
    selectAll();
    m_pTextEdit->setFontWeight(m_pBoldTB->isChecked() ? QFont::Bold : QFont::Light);
}

// Keeps one alignment button down. Releasing the left button hands over to the right one, and this
// branch applies no alignment itself: setChecked runs without a blocker, so the right button's
// toggled signal goes out.
void CHXSEditText::onClickAlignLeft()
{
    {
        const QSignalBlocker oBlock(m_pAlignCenterTB);
        m_pAlignCenterTB->setChecked(false);
    }
    if (m_pAlignLeftTB->isChecked()) {
        const QSignalBlocker oBlock(m_pAlignRightTB);
        m_pAlignRightTB->setChecked(false);
        setAlignment(Qt::AlignLeft);
    } else {
        m_pAlignRightTB->setChecked(true);
    }
}

void CHXSEditText::onClickAlignCenter()
{
    if (m_pAlignCenterTB->isChecked()) {
        const QSignalBlocker b1(m_pAlignLeftTB), b2(m_pAlignRightTB);
        m_pAlignLeftTB->setChecked(false);
        m_pAlignRightTB->setChecked(false);
        setAlignment(Qt::AlignHCenter);
    } else {
        // Releasing the centre button falls back to left. Left is checked with its signals on,
        // while right is cleared silently.
        m_pAlignLeftTB->setChecked(true);
        const QSignalBlocker oBlock(m_pAlignRightTB);
        m_pAlignRightTB->setChecked(false);
    }
}

void CHXSEditText::onClickAlignRight()
{
    if (m_pAlignRightTB->isChecked()) {
        const QSignalBlocker b1(m_pAlignLeftTB), b2(m_pAlignCenterTB);
        m_pAlignLeftTB->setChecked(false);
        m_pAlignCenterTB->setChecked(false);
        setAlignment(Qt::AlignRight);
    } else {
        m_pAlignLeftTB->setChecked(true);
        const QSignalBlocker oBlock(m_pAlignCenterTB);
        m_pAlignCenterTB->setChecked(false);
    }
}

void CHXSEditText::onClickFont()
{
    bool bOk = false;
    const QFont oFont = CHXSFileDialog::getFont(&bOk, m_pTextEdit->currentFont(), this, QString());
    if (!bOk)
        return;
    selectAll();
    m_pTextEdit->setCurrentFont(oFont);
    // The buttons follow the chosen font; an oblique font counts as italic too, since anything but
    // StyleNormal checks the button.
    m_pItalicsTB->setChecked(oFont.style() != QFont::StyleNormal);
    m_pBoldTB->setChecked(oFont.weight() >= 58);
    m_pUnderlineTB->setChecked(oFont.underline());
}

void CHXSEditText::onClickFontColor()
{
    const QColor oColor = CHXSFileDialog::getColor(m_pTextEdit->textColor(), this, QString());
    // An invalid colour means no choice was made, and the text keeps its colour.
    if (!oColor.isValid())
        return;
    selectAll();
    m_pTextEdit->setTextColor(oColor);
}

void CHXSEditText::setText(QString strText, Qt::Alignment alignment, QFont& oFont, QColor& oColor)
{
    // Stored at once, so getText returns the loaded text even if the dialog is never accepted.
    m_strText = strText;
    m_pTextEdit->setPlainText(strText);
    selectAll();
    m_pTextEdit->setAlignment(alignment);
    m_pTextEdit->setCurrentFont(oFont);
    if (oColor.isValid())
        m_pTextEdit->setTextColor(oColor);
    // The states are read back from the editor rather than from oFont, so the buttons show what
    // the editor took over.
    m_pItalicsTB->setChecked(m_pTextEdit->fontItalic());
    m_pBoldTB->setChecked(m_pTextEdit->fontWeight() == QFont::Bold);
    m_pUnderlineTB->setChecked(m_pTextEdit->fontUnderline());
    {
        const QSignalBlocker b1(m_pAlignLeftTB), b2(m_pAlignCenterTB), b3(m_pAlignRightTB);
        m_pAlignLeftTB->setChecked(false);
        m_pAlignCenterTB->setChecked(false);
        m_pAlignRightTB->setChecked(false);
    }
    // At most one button gets checked, and left wins if several flags are set. An alignment with
    // none of the three flags, such as AlignJustify, leaves them all up.
    if (alignment & Qt::AlignLeft)
        m_pAlignLeftTB->setChecked(true);
    else if (alignment & Qt::AlignHCenter)
        m_pAlignCenterTB->setChecked(true);
    else if (alignment & Qt::AlignRight)
        m_pAlignRightTB->setChecked(true);
}

void CHXSEditText::onModifyText()
{
    // The signal takes a non-const reference, so a receiver can change this local copy but not the
    // editor's content.
    QString strText = m_pTextEdit->toPlainText();
    emit updateLayoutText(strText);
}

void CHXSEditText::onClickOk()
{
    // Stored before the signal goes out, so a directly connected receiver that calls getText
    // already sees the new text.
    m_strText = m_pTextEdit->toPlainText();
    // These three describe the place of the cursor. They can stand for the whole text because the
    // slots format all of it.
    Qt::Alignment alignment = m_pTextEdit->alignment();
    QFont oFont = m_pTextEdit->currentFont();
    QColor oColor = m_pTextEdit->textColor();
    emit updateAnnotation(alignment, oFont, oColor);
    accept();
}
