// Dataset image view: tags (pixel column, row and value) and comments (free text) placed on the
// image, their editor, and their storage in the dataset's "Tags" and "Comments" maps.
//
// Stored entries are "key=value;" fields. A comment's text is kept whole across a save and a load;
// a text that its plain form (line breaks as "++") carries whole is written in that form, any
// other escaped behind a mark (below).

#include "hxcore/views/HXSImageView.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/views/HXSTag.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"

#include <QAction>
#include <QInputDialog>
#include <QTextEdit>

#include <cmath>

using namespace hxviews;

namespace {
constexpr int kDefaultTagWidth = 46;

// How a comment's text is stored.
//
// A text that its plain form reads back as (line breaks as "++", nothing else changed) is written
// in that form, as entries without ";" or "++" always were. Any other text is written escaped:
// "%" as "%25", ";" as "%3B", "+" as "%2B" and line breaks as "++", with the field "Escaped=1"
// just before its "Text" field. The mark counts only before "Text": a plain entry holds nothing
// there but the writer's own position and size fields, so no plain text, whatever it begins with
// or holds, can carry the mark.
//
// Entries written before the mark existed carried an escaped text as "%%" followed by the escaped
// form, and only for a text whose plain form would not read back. An unmarked text beginning with
// "%%" is read that way only when it is exactly what that writer stored for the text it decodes
// to (every "%" one of its escapes, and a decoded text that writer would have escaped); any other
// one is a plain text and reads back unchanged.
const QString kEscapedField = QStringLiteral("Escaped=1;");
const QString kOldEscapedMark = QStringLiteral("%%");

QString plainForm(const QString& text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1String("++"));
}

QString readPlain(const QString& stored)
{
    return QString(stored).replace(QLatin1String("++"), QLatin1String("\n"));
}

QString escapedForm(const QString& text)
{
    QString stored;
    for (const QChar c : text) {
        if (c == QLatin1Char('%'))
            stored += QLatin1String("%25");
        else if (c == QLatin1Char(';'))
            stored += QLatin1String("%3B");
        else if (c == QLatin1Char('+'))
            stored += QLatin1String("%2B");
        else if (c == QLatin1Char('\n'))
            stored += QLatin1String("++");
        else
            stored += c;
    }
    return stored;
}

QString readEscaped(const QString& stored)
{
    QString text;
    for (int i = 0; i < stored.size(); ++i) {
        const QStringRef rest = stored.midRef(i);
        if (rest.startsWith(QLatin1String("++"))) {
            text += QLatin1Char('\n');
            ++i;
        } else if (rest.startsWith(QLatin1String("%25"))) {
            text += QLatin1Char('%');
            i += 2;
        } else if (rest.startsWith(QLatin1String("%3B"))) {
            text += QLatin1Char(';');
            i += 2;
        } else if (rest.startsWith(QLatin1String("%2B"))) {
            text += QLatin1Char('+');
            i += 2;
        } else {
            text += stored.at(i);
        }
    }
    return text;
}

// What the writer before the mark stored for \a text.
QString oldStoredForm(const QString& text)
{
    const QString plain = plainForm(text);
    if (!plain.contains(QLatin1Char(';')) && !plain.startsWith(kOldEscapedMark) && readPlain(plain) == text)
        return plain;
    return kOldEscapedMark + escapedForm(text);
}

// The text of a stored "Text" field; \a bMarked: "Escaped=1" stood before it.
QString readStoredText(const QString& stored, bool bMarked)
{
    if (bMarked)
        return readEscaped(stored);
    if (stored.startsWith(kOldEscapedMark)) {
        const QString text = readEscaped(stored.mid(kOldEscapedMark.size()));
        if (oldStoredForm(text) == stored)
            return text;
    }
    return readPlain(stored);
}

// The stored fields of a comment's text: "Text=" and its plain form when that reads back as the
// text, else the mark and "Text=" with the escaped form.
QString storedTextFields(const QString& text)
{
    const QString plain = plainForm(text);
    if (!plain.contains(QLatin1Char(';')) && readStoredText(plain, false) == text)
        return QStringLiteral("Text=") + plain;
    return kEscapedField + QStringLiteral("Text=") + escapedForm(text);
}

// Usable editor text: not empty and not only line breaks.
bool usableText(const QString& text)
{
    return !text.isEmpty() && !QString(text).remove(QLatin1Char('\n')).isEmpty();
}
} // namespace

void CHXSImageView::setPlainTagTexts(CHXSTag* pTag)
{
    const tag_hxspt start = pTag->getStartPt();
    const tag_hxspt image = getImageData(start.x, start.y);
    pTag->setXLabel(QString::asprintf("X:%d", int(image.x)));
    pTag->setYLabel(QString::asprintf("Y:%d", int(image.y)));
    const float v = calculatePixelValue(image.x, image.y);
    const bool bCounts = !m_pDataset || m_pDataset->getUnit() == HXS_UNIT_COUNTS;
    if (!bCounts || v >= 99999.0f || v <= -9999.0f)
        pTag->setPixel(QStringLiteral("Z:") + doubleToString(v, 2, 2));
    else
        pTag->setPixel(QString::asprintf("Z:%d", int(CILMathFns::round(v, IL_ROUND_NEAREST))));
}

void CHXSImageView::insertTagAtRightClick()
{
    const float x = m_fRightClickX, y = m_fRightClickY;
    if (!(x >= 0.0f && x < m_fViewWidth && y >= 0.0f && y < m_fViewHeight))
        return;
    m_pRemoveAllTagsItem->setEnabled(true);
    auto* pTag = new CHXSTag;
    m_lstTags.append(pTag);
    if (m_pDataset)
        m_pDataset->setModified(true);
    tag_hxspt p;
    p.x = x;
    p.y = y;
    pTag->setCoordinates(p);
    int tw = 0, th = 0;
    setPlainTagTextsAndSize(pTag, tw, th);
    tag_hxspt box = p;
    if (x + tw / m_fZoomFactorX > m_zoomRect.x2)
        box.x = float(x - double(tw) / m_fZoomFactorX);
    if (y + th / m_fZoomFactorY > m_zoomRect.y1)
        box.y = float(y - double(th) / m_fZoomFactorY);
    pTag->setInitialPositionForTag(box);
    pTag->setName(++m_nTagCounter);
    update();
}

void CHXSImageView::insertCommentAtRightClick()
{
    const float x = m_fRightClickX, y = m_fRightClickY;
    if (!(x >= 0.0f && x < m_fViewWidth && y >= 0.0f && y < m_fViewHeight))
        return;
    m_bCommentInsert = true;
    makeCurrent();
    createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                     int(m_imageViewport.y2));
    createGlOrtho(m_zoomRect.x1, m_zoomRect.x2, m_zoomRect.y2, m_zoomRect.y1);
    double wx = 0.0, wy = 0.0;
    transformObjectToWindowCoords(x, y, wx, wy);
    m_pCommentEditor->resize(150, 60);
    double top = height() - wy - m_pCommentEditor->height();
    top = std::max<double>(top, m_imageViewport.y1);
    double left = wx;
    if (left + m_pCommentEditor->width() > m_imageViewport.x1 + m_imageViewport.x2)
        left = m_imageViewport.x1 + m_imageViewport.x2 - m_pCommentEditor->width();
    m_pCommentEditor->move(int(left), int(top));
    bool bOk = false;
    const QString strText = QInputDialog::getText(this, QStringLiteral("Comment"), QStringLiteral("Add your comment"),
                                                  QLineEdit::Normal, QString(), &bOk);
    if (bOk && !strText.trimmed().isEmpty()) {
        m_pCommentEditor->setPlainText(strText);
        m_pCommentEditor->show();
        onEditTag();
    } else {
        m_bCommentInsert = false;
    }
    update();
}

void CHXSImageView::removePickedTag()
{
    if (!dropPickedTag())
        return;
    if (m_pDataset)
        m_pDataset->setModified(true);
    update();
}

void CHXSImageView::removeAllTagsOfKind(bool bComments)
{
    for (int i = m_lstTags.count() - 1; i >= 0; --i) {
        CHXSTag* pTag = m_lstTags[i];
        if (pTag && pTag != m_pMessageTag && pTag->getModifyFlag() == bComments)
            delete m_lstTags.takeAt(i);
    }
    renumberTags();
    (bComments ? m_pRemoveAllCommentsItem : m_pRemoveAllTagsItem)->setEnabled(false);
    if (m_pDataset)
        m_pDataset->setModified(true);
    update();
}

void CHXSImageView::onEditTag()
{
    const QString strText = m_pCommentEditor->toPlainText();
    const bool bUsable = usableText(strText);
    if (m_bCommentInsert) {
        m_bCommentInsert = false;
        if (bUsable) {
            auto* pTag = new CHXSTag;
            tag_hxspt p;
            p.x = m_fRightClickX;
            p.y = m_fRightClickY;
            pTag->setCoordinates(p);
            pTag->setPixel(strText);
            pTag->setModifyFlag(true);
            pTag->setName(++m_nTagCounter);
            m_lstTags.append(pTag);
            m_nPickedTag = pTag->getName();
            m_pRemoveAllCommentsItem->setEnabled(true);
        }
    }
    // The editor commits to the tag it was opened on (the picked tag at that moment).
    const int nTarget = m_nEditedTag != 0 ? m_nEditedTag : m_nPickedTag;
    m_nEditedTag = 0;
    for (CHXSTag* pTag : qAsConst(m_lstTags)) {
        if (!pTag || pTag->getName() != nTarget || !bUsable)
            continue;
        if (m_pDataset)
            m_pDataset->setModified(true);
        pTag->setPixel(strText);
        pTag->setModifyFlag(true);
        QString strCopy = strText;
        int tw = 0, th = 0;
        calculateTagWidthAndHeight(tw, th, strCopy);
        const int w = tw < 90 ? 100 : tw + 10;
        const int h = th < 40 ? 50 : th + 10;
        pTag->setWidth(w);
        pTag->setHeight(h);
        const tag_hxspt p = pTag->getCoordinates();
        tag_hxspt box = p;
        if (p.x + w / m_fZoomFactorX > m_zoomRect.x2)
            box.x = p.x - w / m_fZoomFactorX;
        if (p.y + h / m_fZoomFactorY > m_zoomRect.y1)
            box.y = p.y - h / m_fZoomFactorY;
        box.x = std::max(box.x, m_zoomRect.x1);
        pTag->setInitialPositionForTag(box);
        m_pRemoveAllCommentsItem->setEnabled(true);
        break;
    }
    m_pCommentEditor->hide();
    bool bPlainLeft = false;
    for (CHXSTag* pTag : qAsConst(m_lstTags))
        if (pTag && !pTag->getModifyFlag())
            bPlainLeft = true;
    if (!bPlainLeft)
        m_pRemoveAllTagsItem->setEnabled(false);
    if (m_pDataset)
        m_pDataset->setModified(true);
    update();
}

void CHXSImageView::openEditorOnPickedTag()
{
    makeCurrent();
    createGlViewport(int(m_imageViewport.x1), int(m_imageViewport.y1), int(m_imageViewport.x2),
                     int(m_imageViewport.y2));
    createGlOrtho(0.0f, m_fViewWidth, 0.0f, m_fViewHeight);
    for (CHXSTag* pTag : qAsConst(m_lstTags)) {
        if (!pTag || pTag->getName() != m_nPickedTag)
            continue;
        const bool bComment = pTag->getModifyFlag();
        m_pCommentEditor->setPlainText(bComment ? pTag->getPixel() : QString());
        const int g = bComment ? 0 : 4;
        const int w = std::max(pTag->getWidth() + 10, 150);
        const int h = std::max(pTag->getHeight() + 10, 60);
        m_pCommentEditor->resize(w + 5, h + 5);
        const tag_hxspt p = pTag->getCoordinates();
        double wx = 0.0, wy = 0.0;
        transformObjectToWindowCoords(p.x, p.y, wx, wy);
        if (!bComment)
            wx += 3;
        double top = height() - wy - h - g;
        top = std::max<double>(top, m_imageViewport.y1);
        if (wx + w > m_imageViewport.x1 + m_imageViewport.x2)
            wx = m_imageViewport.x1 + m_imageViewport.x2 - w;
        m_pCommentEditor->move(int(wx), int(top));
        m_pCommentEditor->setFocus(Qt::OtherFocusReason);
        m_pCommentEditor->show();
        m_nEditedTag = pTag->getName();
        if (m_pDataset)
            m_pDataset->setModified(true);
        break;
    }
}

void CHXSImageView::setPlainTagTextsAndSize(CHXSTag* pTag, int& tw, int& th)
{
    setPlainTagTexts(pTag);
    QString strText = pTag->getPixel();
    calculateTagWidthAndHeight(tw, th, strText);
    // A text wider than the default tag width widens the tag; the height is the text's.
    if (tw > kDefaultTagWidth)
        pTag->setWidth(tw);
    pTag->setHeight(th);
}

void CHXSImageView::updateTagValues()
{
    m_bTexturesStale = true;
    for (CHXSTag* pTag : qAsConst(m_lstTags))
        if (pTag && pTag != m_pMessageTag && !pTag->getModifyFlag())
            setPlainTagTexts(pTag);
}

void CHXSImageView::getSavedTagInfo()
{
    if (!m_pDataset)
        return;
    CILImage* R = referenceImage();
    const double s = R && R->binningFactor() != 0.0f ? double(R->binningFactor()) : 1.0;
    const double E = m_fObjectExtent;
    // The fields of an entry by lower-case key. A key's first field counts: the writer's own
    // fields come before anything a plain comment text can hold, which begins at its "Text" field
    // and is read up to its first ";". "escaped" holds "1" when the mark stood before "Text".
    auto fields = [](const QString& strValue) {
        QMap<QString, QString> out;
        for (const QString& field : strValue.split(QLatin1Char(';'))) {
            const int nEq = field.indexOf(QLatin1Char('='));
            if (nEq < 0)
                continue;
            const QString strKey = field.left(nEq).trimmed().toLower();
            if (out.contains(strKey) || (strKey == QLatin1String("escaped") && out.contains(QStringLiteral("text"))))
                continue;
            out.insert(strKey, field.mid(nEq + 1));
        }
        return out;
    };
    auto place = [&](CHXSTag* pTag, double x, double y) {
        double ox = 0.0, oy = 0.0;
        convertImageToObjectCoords(x / s, y / s, ox, oy);
        tag_hxspt p;
        p.x = float(ox * m_fViewWidth / E);
        p.y = float(oy * m_fViewHeight / E);
        pTag->setCoordinates(p);
    };
    const QMap<QString, QString> tags = *m_pDataset->getTags();
    for (auto it = tags.cbegin(); it != tags.cend(); ++it) {
        const QMap<QString, QString> f = fields(it.value());
        auto* pTag = new CHXSTag;
        place(pTag, f.value(QStringLiteral("startx")).toFloat(), f.value(QStringLiteral("starty")).toFloat());
        int tw = 0, th = 0;
        setPlainTagTextsAndSize(pTag, tw, th);
        m_pRemoveAllTagsItem->setEnabled(true);
        m_lstTags.append(pTag);
        pTag->setName(++m_nTagCounter);
    }
    const QMap<QString, QString> comments = *m_pDataset->getComments();
    for (auto it = comments.cbegin(); it != comments.cend(); ++it) {
        const QMap<QString, QString> f = fields(it.value());
        auto* pTag = new CHXSTag;
        place(pTag, f.value(QStringLiteral("startx")).toFloat(), f.value(QStringLiteral("starty")).toFloat());
        QString strText = readStoredText(f.value(QStringLiteral("text")),
                                         f.value(QStringLiteral("escaped")).trimmed() == QLatin1String("1"));
        int tw = 0, th = 0;
        calculateTagWidthAndHeight(tw, th, strText);
        pTag->setWidth(std::max(f.value(QStringLiteral("width")).toInt(), tw));
        pTag->setHeight(std::max(f.value(QStringLiteral("height")).toInt(), th));
        pTag->setPixel(strText);
        pTag->setModifyFlag(true);
        m_pRemoveAllCommentsItem->setEnabled(true);
        m_lstTags.append(pTag);
        pTag->setName(++m_nTagCounter);
    }
}

void CHXSImageView::saveTagInfoToDataset()
{
    if (!m_pDataset)
        return;
    QMap<QString, QString> tags, comments;
    const double E = m_fObjectExtent;
    for (int i = 0; i < m_lstTags.count(); ++i) {
        CHXSTag* pTag = m_lstTags[i];
        if (!pTag || pTag == m_pMessageTag)
            continue;
        const bool bComment = pTag->getModifyFlag();
        const tag_hxspt p = bComment ? pTag->getCoordinates() : pTag->getStartPt();
        double ix = 0.0, iy = 0.0;
        if (m_fViewWidth > 0.0f && m_fViewHeight > 0.0f)
            convertObjectToImageCoords(p.x * E / m_fViewWidth, p.y * E / m_fViewHeight, ix, iy, true);
        const QString strPosition = QString::asprintf("startX=%d;startY=%d;", int(ix), int(iy));
        if (bComment)
            comments.insert(QStringLiteral("Comment%1").arg(i),
                            strPosition
                                + QString::asprintf("width=%d;height=%d;", pTag->getWidth(), pTag->getHeight())
                                + storedTextFields(pTag->getPixel()));
        else
            tags.insert(QStringLiteral("Tag%1").arg(i), strPosition);
    }
    *m_pDataset->getTags() = tags;
    *m_pDataset->getComments() = comments;
}
