/*
 * Places images in the cells of the chosen layout style, rescales the scene's items when the view
 * or style changes, and renders the scene for printing, export and the clipboard. The style is
 * read from the window's style box on each call, and the cell geometry comes from the hxlayout
 * functions. addImage, rearrangeLayout and clearCanvas share m_nCellUseCount, the number of images
 * per cell, which has to stay in step with each image's m_iCellId. The three outputs all draw
 * through createHighResolutionImage and differ in the scale they pass.
 */
#include "window/CHXSLayoutManager.h"

#include "canvas/CHXSLayoutItems.h"
#include "canvas/CHXSLayoutView.h"
#include "window/CHXSLayoutWindow.h"

#include "hxcore/views/HXSImageExporter.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/dialogs/OverwriteQuestion.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/status/CHXSErrorHandler.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>

CHXSLayoutManager::CHXSLayoutManager(QWidget*)
    : QObject(nullptr)
    , m_oScene(0, 0, 300, 300)
    , m_oPrinter(QPrinter::ScreenResolution)
{
    m_pLayoutWindow = new CHXSLayoutWindow(nullptr, "Layout Window");
    if (m_pLayoutWindow) {
        m_pLayoutView = new CHXSLayoutView(m_oScene, nullptr);
        m_pLayoutWindow->setFocusPolicy(Qt::ClickFocus);
        m_pLayoutWindow->setLayoutManager(this);
        m_pLayoutView->m_pManager = this;
        m_pLayoutWindow->setLayoutView(m_pLayoutView);
        // Runs after the manager and the view have been set, so both are in place by then.
        m_pLayoutWindow->initInstance();
        // Fallback size for when there is no primary screen or it reports an empty area.
        QSize oScreen(500, 400);
        if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
            const QSize oAvailable = pScreen->availableSize();
            if (oAvailable.width() >= 1 && oAvailable.height() >= 1)
                oScreen = oAvailable;
        }
        const QSize oSize = m_pLayoutWindow->size();
        // Centres the window. The min keeps the position from going negative: 800 wide on a 1920
        // screen gives x = 560, but on the 500 fallback it gives 0 instead of -150.
        m_pLayoutWindow->move((oScreen.width() - std::min(oSize.width(), oScreen.width())) / 2,
                              (oScreen.height() - std::min(oSize.height(), oScreen.height())) / 2);
    }
    m_nCellUseCount.fill(0);
}

CHXSLayoutManager::~CHXSLayoutManager()
{
    // The window owns the view; the scene then deletes the remaining items.
    delete m_pLayoutWindow.data();
}

void CHXSLayoutManager::showWindow(bool bShow)
{
    if (!m_pLayoutWindow)
        return;
    if (bShow) {
        m_pLayoutWindow->showNormal();
        // Each show puts the window back at this position, wherever the user had moved it.
        m_pLayoutWindow->move(0, 70);
    } else {
        m_pLayoutWindow->hide();
    }
}

bool CHXSLayoutManager::isWindowVisible() const
{
    return m_pLayoutWindow && !m_pLayoutWindow->isHidden();
}

int CHXSLayoutManager::currentStyle() const
{
    // The index is used directly as a _tagLayoutStyles value, so the box entries must keep the
    // enum's order. Without a window this reports the free style.
    return m_pLayoutWindow ? m_pLayoutWindow->styleBox()->currentIndex() : 0;
}

// Returns the lowest cell whose use count is 0, or -1 if there is none. With bUseStyle only the
// cells of the current style are searched, so the free style gives -1; otherwise 256 counters are
// searched whatever the style. In a 2X2 layout with cells 0, 1 and 3 taken the result is 2.
// Nothing is reserved: the caller has to raise the count itself.
int CHXSLayoutManager::getNextFreeCellId(bool bUseStyle) const
{
    const int nStyle = currentStyle();
    if ((bUseStyle && nStyle == 0) || nStyle > 8)
        return -1;
    const int nLimit = bUseStyle ? getCellCountForStyle(nStyle) : 256;
    for (int i = 0; i < nLimit; ++i)
        if (m_nCellUseCount[static_cast<size_t>(i)] == 0)
            return i;
    return -1;
}

// A point between cells yields the style's cell count, not -1, so callers must check both ends of
// the range before using the result as a cell.
int CHXSLayoutManager::mapPointToCell(const QPointF& oPoint, bool bInPercent) const
{
    const int nStyle = currentStyle();
    if (nStyle == 0 || !m_pLayoutView || nStyle > 8)
        return -1;
    int nX = static_cast<int>(oPoint.x());
    int nY = static_cast<int>(oPoint.y());
    if (!bInPercent) {
        // Cells are looked up in whole percent, so pixels are converted first: x = 150 in a view
        // 301 wide is 150 / 300, or 50. A point already in percent just loses its fraction.
        nX = hxlayout::toPercent(oPoint.x(), m_pLayoutView->width());
        nY = hxlayout::toPercent(oPoint.y(), m_pLayoutView->height());
    }
    return hxlayout::cellAtPercent(nStyle, nX, nY);
}

// Returns 0 on success and -1 on failure. An early failure leaves *pRect untouched, whereas a cell
// the style lacks still overwrites it, starting from zero corners; callers should go by the return
// value.
int CHXSLayoutManager::getCellRect(int nCellId, QRect* pRect, bool bInPercent) const
{
    const int nStyle = currentStyle();
    if (nCellId == -1 || nStyle == 0 || !pRect || (!bInPercent && !m_pLayoutView))
        return -1;
    QRect oCorners(QPoint(0, 0), QPoint(0, 0));
    const bool bFound = hxlayout::cellPercentCorners(nStyle, nCellId, &oCorners);
    if (!bFound)
        oCorners.setCoords(0, 0, 0, 0);
    if (!bInPercent)
        oCorners = hxlayout::percentToView(oCorners, m_pLayoutView->width(), m_pLayoutView->height());
    *pRect = oCorners;
    return bFound ? 0 : -1;
}

void CHXSLayoutManager::addImage(CHXSLayoutItemImage* pItem, bool bUpdate)
{
    if (!pItem)
        return;
    // The free style and a full layout both give -1, which sends the image to the free area below.
    // A third image in a 2X1 layout lands there, and its m_iCellId is not changed.
    const int nCell = getNextFreeCellId(true);
    QRect oCell;
    const QRectF oRect = pItem->rect();
    if (nCell != -1 && getCellRect(nCell, &oCell, false) != -1) {
        pItem->setRect(hxlayout::fitIntoCell(oRect.width(), oRect.height(), oCell, false));
        pItem->m_iCellId = nCell;
        // Must go together with setting m_iCellId; rearrangeLayout and clearCanvas take the count
        // back through that id.
        ++m_nCellUseCount[static_cast<size_t>(nCell)];
    } else if (m_pLayoutView) {
        pItem->setRect(hxlayout::fitIntoFreeArea(oRect.width(), oRect.height(), m_pLayoutView->width(),
                                                 m_pLayoutView->height()));
    }
    if (m_pLayoutView) {
        // Puts the new image above the highest z value known so far and makes that the new top.
        pItem->setZValue(m_pLayoutView->m_nTopZValue + 1);
        ++m_pLayoutView->m_nTopZValue;
    }
    pItem->show();
    if (bUpdate && m_pLayoutView && m_pLayoutView->scene())
        m_pLayoutView->scene()->update();
}

// Refits the items after a change of view size or style. Images go into cells, keeping theirs if
// bKeepCells is set and otherwise taking the lowest free one; other items, and images in the free
// style, scale with the view.
void CHXSLayoutManager::rearrangeLayout(bool bKeepCells)
{
    if (!m_pLayoutView)
        return;
    const int nStyle = currentStyle();
    m_pLayoutView->drawLayoutGrids(static_cast<_tagLayoutStyles>(nStyle));
    // The view size at the previous call; one manager exists in a run.
    static int sOldWidth = -1;
    static int sOldHeight = -1;
    const int W = m_pLayoutView->width();
    const int H = m_pLayoutView->height();
    // The first call has no earlier size to compare with, so both ratios become 1 and nothing is
    // scaled. Later, going from 400 to 600 wide gives rx = 1.5, and an x of 100 moves to 150.
    if (sOldWidth <= 0 || sOldHeight <= 0) {
        sOldWidth = W;
        sOldHeight = H;
    }
    const double rx = double(W) / sOldWidth;
    const double ry = double(H) / sOldHeight;
    const int nCount = getCellCountForStyle(nStyle);
    QGraphicsItem* pSelected = m_pLayoutView->m_pSelectedItem;
    // The handles come off before the items move and are drawn again in the loop once the selected
    // item has its new geometry.
    if (pSelected)
        m_pLayoutView->hideSelectionPoints();
    // The search uses the old size because the items still have their old coordinates. Topmost
    // items come first and so choose their cells first.
    const QList<QGraphicsItem*> lstItems =
        m_oScene.items(QRectF(0, 0, sOldWidth, sOldHeight), Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem* pItem : lstItems) {
        if (!pItem->isVisible())
            continue;
        switch (pItem->type()) {
        case hxlayout::kTypeImage: {
            auto* pImage = static_cast<CHXSLayoutItemImage*>(pItem);
            const int nHeld = pImage->m_iCellId;
            if (nHeld != -1) {
                // The image gives up its cell before a new one is sought, so its own cell counts
                // as free. Images not yet visited still hold theirs: with images in cells 0 and 3,
                // a change to 2X1 moves the one from cell 3 to cell 1 whichever comes first.
                --m_nCellUseCount[static_cast<size_t>(nHeld)];
                pImage->m_iCellId = -1;
            }
            const QRectF r = pImage->rect();
            if (nStyle == 0) {
                pImage->setRect(r.x() * rx, r.y() * ry, r.width() * rx, r.height() * ry);
                break;
            }
            const int nTarget = bKeepCells ? nHeld : getNextFreeCellId(true);
            QRect oCell;
            // The test against nCount matters when cells are kept: an image from cell 3 has no
            // place in a 2X1 layout with two cells. It then keeps its rectangle and stays without
            // a cell.
            if (nTarget != -1 && nTarget < nCount && getCellRect(nTarget, &oCell, false) != -1) {
                pImage->setRect(hxlayout::fitIntoCell(r.width(), r.height(), oCell, true));
                pImage->m_iCellId = nTarget;
                ++m_nCellUseCount[static_cast<size_t>(nTarget)];
            }
            break;
        }
        case hxlayout::kTypeRectangle:
            // The handles and the selection frame are rectangle items too, but drawSelectionPoints
            // places them, so they must not be scaled here.
            if (m_pLayoutView->isSelectionPoint(pItem) || m_pLayoutView->isNonResizableSelection(pItem))
                break;
            [[fallthrough]];
        case hxlayout::kTypeEllipse: {
            auto* pShape = dynamic_cast<QAbstractGraphicsShapeItem*>(pItem);
            if (auto* pRectItem = dynamic_cast<QGraphicsRectItem*>(pShape)) {
                const QRectF r = pRectItem->rect();
                pRectItem->setRect(r.x() * rx, r.y() * ry, r.width() * rx, r.height() * ry);
            } else if (auto* pEllipse = dynamic_cast<QGraphicsEllipseItem*>(pShape)) {
                const QRectF r = pEllipse->rect();
                pEllipse->setRect(r.x() * rx, r.y() * ry, r.width() * rx, r.height() * ry);
            }
            break;
        }
        case hxlayout::kTypeArrow: {
            auto* pArrow = static_cast<CHXSLayoutItemArrow*>(pItem);
            const QLine l = pArrow->m_oLine;
            // Integer line ends drop their fraction: x = 101 at a ratio of 1.5 becomes 151.
            pArrow->m_oLine = QLine(static_cast<int>(l.x1() * rx), static_cast<int>(l.y1() * ry),
                                    static_cast<int>(l.x2() * rx), static_cast<int>(l.y2() * ry));
            break;
        }
        case hxlayout::kTypeText: {
            auto* pText = static_cast<CHXSLayoutItemText*>(pItem);
            const QRectF r = pText->rect();
            // Only the position scales. The font stays the same size, so the box keeps its width
            // and height.
            pText->setRect(r.x() * rx, r.y() * ry, r.width(), r.height());
            break;
        }
        default:
            break;
        }
        // The breaks above leave only the switch, so this is reached for the selected item
        // whatever its type.
        if (pItem == pSelected)
            m_pLayoutView->drawSelectionPoints(pItem);
    }
    // Updated last, as the ratios of the next call are measured from this size.
    sOldWidth = W;
    sOldHeight = H;
    if (nStyle >= 1 && nStyle <= 8)
        m_oScene.update();
}

void CHXSLayoutManager::clearCanvas()
{
    if (!m_pLayoutView)
        return;
    const QList<QGraphicsItem*> lstItems = m_oScene.items(Qt::DescendingOrder);
    // The view's own items are 21: 16 cell frames, 4 handles and the selection frame.
    if (lstItems.size() < 22)
        return;
    // Anything but Yes leaves the layout as it is, and No is the default as well as the Escape
    // answer.
    if (CHXSMessageBox::question(m_pLayoutView, CHXUtilityFns::getAppName(),
                                 tr("Are you sure you want to clear the layout?\n"), QMessageBox::Yes,
                                 QMessageBox::No | QMessageBox::Default | QMessageBox::Escape)
        != QMessageBox::Yes)
        return;
    for (QGraphicsItem* pItem : lstItems) {
        if (pItem->type() == hxlayout::kTypeGrid || m_pLayoutView->isSelectionPoint(pItem)
            || m_pLayoutView->isNonResizableSelection(pItem))
            continue;
        // The cell is released while the image still exists; otherwise it would count as taken
        // with no image in it.
        if (pItem->type() == hxlayout::kTypeImage) {
            const int nCell = static_cast<CHXSLayoutItemImage*>(pItem)->m_iCellId;
            if (nCell >= 0)
                --m_nCellUseCount[static_cast<size_t>(nCell)];
        }
        // Deleting a QGraphicsItem also removes it from its scene.
        delete pItem;
    }
    m_pLayoutView->hideSelectionPoints();
    // The selected item may be among those just deleted, so the pointer is cleared before the
    // selection signal goes out.
    m_pLayoutView->m_pSelectedItem = nullptr;
    m_pLayoutView->emitOnSelectionChanged(nullptr);
    m_oScene.update(m_oScene.sceneRect());
    m_oScene.update();
}

void CHXSLayoutManager::openMultiLineEditDialog()
{
    if (m_pLayoutWindow)
        m_pLayoutWindow->onClickMultiLineEditText();
}

// ---- Output ---------------------------------------------------------------------------------------

QImage CHXSLayoutManager::createHighResolutionImage(double dScale)
{
    // The scene rectangle sets the size of the picture. An empty size gives a null image, which
    // exportImage and copyCanvasView test for.
    const QRectF oScene = m_oScene.sceneRect();
    const QSize oSize = hxlayout::renderSize(oScene, dScale);
    if (oSize.isEmpty())
        return QImage();
    QPixmap oPixmap(oSize);
    QPainter oPainter(&oPixmap);
    // A new QPixmap has undefined content, so it is filled with white first. The painter's default
    // black pen also draws a border along the outermost pixels, which copyCanvasView cuts off
    // again.
    oPainter.setBrush(QBrush(QColor(255, 255, 255)));
    oPainter.drawRect(QRect(QPoint(0, 0), QPoint(oPixmap.width() - 1, oPixmap.height() - 1)));
    // Width 0 is Qt's cosmetic pen, one pixel wide at any transform. Larger scales use 2 pixels,
    // be it scale 2 or 4.
    const QPen oPen(QBrush(Qt::black), dScale > 1.0 ? 2 : 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    oPainter.setPen(oPen);
    // Shapes and images are multiplied by this whole number, arrows and texts by dScale itself.
    // They line up only at whole scales, such as the 1, 2 and 4 passed here; 1.5 would give n = 1.
    const int n = static_cast<int>(dScale);
    const int Wd = static_cast<int>(oScene.width() + 1.0);
    const int Hd = static_cast<int>(oScene.height() + 1.0);
    const QList<QGraphicsItem*> lstItems =
        m_oScene.items(QRectF(0, 0, Wd, Hd), Qt::IntersectsItemShape, Qt::DescendingOrder);
    // The list has the topmost item first, so it is walked backwards to paint lower items before
    // those that cover them.
    for (int i = lstItems.size() - 1; i >= 0; --i) {
        QGraphicsItem* pItem = lstItems.at(i);
        const QRectF b = pItem->boundingRect();
        switch (pItem->type()) {
        case hxlayout::kTypeArrow:
            oPainter.save();
            oPainter.resetTransform();
            oPainter.scale(dScale, dScale);
            static_cast<CHXSLayoutItemArrow*>(pItem)->drawArrow(oPainter);
            oPainter.restore();
            break;
        case hxlayout::kTypeRectangle:
        case hxlayout::kTypeEllipse: {
            if (m_pLayoutView && (m_pLayoutView->isSelectionPoint(pItem) || m_pLayoutView->isNonResizableSelection(pItem)))
                break;
            // The bounding rectangle is taken in by one unit per side before scaling. With b at
            // (9, 9), 22 x 12 and n = 4, the corners are (40, 40) and (120, 80).
            const QRectF r(QPointF((b.x() + 1) * n, (b.y() + 1) * n),
                           QPointF((b.x() + b.width() - 1) * n, (b.y() + b.height() - 1) * n));
            oPainter.setBrush(QBrush(QColor(255, 255, 255)));
            oPainter.setPen(oPen);
            if (pItem->type() == hxlayout::kTypeRectangle)
                oPainter.drawRect(r);
            else
                oPainter.drawEllipse(r);
            break;
        }
        case hxlayout::kTypeText: {
            auto* pText = static_cast<CHXSLayoutItemText*>(pItem);
            // save and restore keep the scale, font and pen of this text from reaching the items
            // painted after it.
            oPainter.save();
            oPainter.resetTransform();
            oPainter.scale(dScale, dScale);
            if (!pText->text().isNull()) {
                oPainter.setFont(pText->m_oFont);
                oPainter.setPen(QPen(pText->m_oColor));
                oPainter.drawText(QRect(QPoint(static_cast<int>(b.x()), static_cast<int>(b.y())),
                                        QPoint(static_cast<int>(b.x() + b.width()), static_cast<int>(b.y() + b.height()))),
                                  pText->m_iTextFlags, pText->text());
            }
            oPainter.restore();
            break;
        }
        case hxlayout::kTypeImage: {
            // Images are taken in by two units per side, with both edge pixels counted. With b.x()
            // = 8, a width of 104 and n = 2, the left edge is 20, the right edge 220 and nWidth
            // 201. m_oImage is scaled straight into this target.
            const int nLeft = static_cast<int>((b.x() + 2) * n);
            const int nTop = static_cast<int>((b.y() + 2) * n);
            const int nWidth = static_cast<int>((b.x() + b.width() - 2) * n) - nLeft + 1;
            const int nHeight = static_cast<int>((b.y() + b.height() - 2) * n) - nTop + 1;
            oPainter.drawImage(QRect(nLeft, nTop, nWidth, nHeight), static_cast<CHXSLayoutItemImage*>(pItem)->m_oImage);
            break;
        }
        // Other types, such as the grid's cell frames, do not appear in the picture.
        default:
            break;
        }
    }
    // The painter has to let go of the pixmap before it is converted.
    oPainter.end();
    return oPixmap.toImage();
}

void CHXSLayoutManager::printImage(QGraphicsScene*, tag_eprintfitoptions eFit)
{
    if (!CHXSFileDialog::execPrintDialog(&m_oPrinter, nullptr, 1, 1))
        return;
    QPainter oPainter;
    if (!oPainter.begin(&m_oPrinter) || !oPainter.device()) {
        CHXSErrorHandler::errorMessage(m_pLayoutWindow, HXS_NO_PRINTER, QString());
        return;
    }
    const QImage oImage = createHighResolutionImage(2.0);
    const int nDpiX = m_oPrinter.logicalDpiX();
    const int nDpiY = m_oPrinter.logicalDpiY();
    // Half an inch in printer dots, used as the margin on each side.
    const int mx = nDpiX / 2;
    const int my = nDpiY / 2;
    int w = oImage.width();
    int h = oImage.height();
    if (eFit == HXS_PRINT_FIT_PAGE && !oImage.isNull()) {
        // Page size in dots, from millimetres. At 100 dpi a page 254 mm wide has 1000 dots, of
        // which 900 lie between the margins; an image 1800 wide then gets s = 0.5, unless the
        // height calls for less. The smaller ratio keeps the aspect and fits both ways.
        const double pw = nDpiX * m_oPrinter.widthMM() / 25.4;
        const double ph = nDpiY * m_oPrinter.heightMM() / 25.4;
        const double s = std::min((pw - 2 * mx) / oImage.width(), (ph - 2 * my) / oImage.height());
        w = static_cast<int>(s * oImage.width() + 0.5);
        h = static_cast<int>(s * oImage.height() + 0.5);
    } else if (eFit == HXS_PRINT_ACTUAL_SIZE && m_pLayoutView) {
        // Integer arithmetic, so the product comes first: 600 * 300 / 96 is 1875, while dividing
        // 300 by 96 first would give 3 and then 1800.
        w = oImage.width() * nDpiX / m_pLayoutView->logicalDpiX();
        h = oImage.height() * nDpiY / m_pLayoutView->logicalDpiY();
    }
    oPainter.setBrush(Qt::NoBrush);
    // The frame runs two dots outside the image on each side, which leaves a gap of one dot.
    oPainter.drawRect(QRect(QPoint(mx - 2, my - 2), QPoint(mx + w + 1, my + h + 1)));
    oPainter.drawImage(QRect(mx, my, w, h), oImage);
    oPainter.end();
}

void CHXSLayoutManager::exportImage()
{
    // Each pass shows the save dialog afresh. Only a name that is too long or the answer Keep
    // leads to another pass; the other outcomes return.
    for (;;) {
        QString strFilters = hxlayout::exportFilters().join(QStringLiteral(";;"));
        CHXPreference::modifySaveFilterByPreference(strFilters);
        CHXSSettings* pSettings = CHXPreference::getSettings();
        const QString strStart = pSettings ? pSettings->getRecentFilePath() : QString();
        QString strFilter;
        // The dialog's own overwrite question is off because the final name is not known yet:
        // exportFileName may still add an extension. The question follows below for the file that
        // is really written.
        const QString strChosen =
            CHXSFileDialog::getSaveFileNameRaw(nullptr, tr("Export layout view as..."), strStart, strFilters, &strFilter,
                                               QFileDialog::DontConfirmOverwrite);
        if (strChosen.isEmpty())
            return;
        // Takes what follows the first dot and drops the bracket: "PNG (*.png)" gives "png". It is
        // remembered as the preferred format even if the export stops later on.
        QString strExtension = strFilter.mid(strFilter.indexOf(QLatin1Char('.')) + 1);
        strExtension.remove(QLatin1Char(')'));
        CHXPreference::setUsersPreferredFormat(strExtension);
        // A folder or a file that cannot be written is refused before any question, as the other
        // picture exports do; an unwritable folder is not remembered as the next start folder.
        if (!QFileInfo(CHXSFileDialog::getFolderPath(strChosen)).isWritable()) {
            CHXSErrorHandler::errorMessage(m_pLayoutView, HXS_NO_WRITE_PERMISSION, QString());
            return;
        }
        if (pSettings)
            pSettings->setRecentFilePath(QFileInfo(strChosen).absolutePath());
        const QString strFile = hxlayout::exportFileName(strChosen, strFilter);
        const QFileInfo oTarget(strFile);
        if (oTarget.exists() && !oTarget.isWritable()) {
            CHXSErrorHandler::errorMessage(m_pLayoutView, HXS_NO_WRITE_PERMISSION, QString());
            return;
        }
        if (hxlayout::isFileNameTooLong(strFile)) {
            // The message shows the name in two halves on separate lines; a name of 186 characters
            // is split into 93 and 93.
            const QString strName = QFileInfo(strFile).fileName();
            const int nHalf = strName.size() / 2;
            const int nAnswer = CHXSMessageBox::information(
                m_pLayoutView, CHXUtilityFns::getAppName(),
                tr("The path you entered, \n' %1  \n %2 ',\nis too long. Enter a shorter path")
                    .arg(strName.left(nHalf), strName.mid(nHalf)),
                QMessageBox::Ok | QMessageBox::Default);
            if (nAnswer == QMessageBox::Ok)
                continue;
            return;
        }
        if (QFileInfo::exists(strFile)) {
            const hxdialogs::EOverwriteAnswer eAnswer = hxdialogs::askOverwrite(m_pLayoutView, oTarget.fileName());
            // Keep leaves the existing file alone and asks for another name; an answer other than
            // Overwrite ends the export.
            if (eAnswer == hxdialogs::EOverwriteAnswer::Keep)
                continue;
            if (eAnswer != hxdialogs::EOverwriteAnswer::Overwrite)
                return;
        }
        // Rendered only after the checks and questions, so an export given up earlier does not pay
        // for the large picture.
        QImage oImage = createHighResolutionImage(4.0);
        if (oImage.isNull()) {
            CHXSMessageBox::error(nullptr, CHXUtilityFns::getAppName(), tr("Image could not be created!"), QMessageBox::Ok);
            return;
        }
        CHXSImageExporter oExporter;
        QString strTarget = strFile;
        const ESTATUS eStatus = oExporter.saveImage(oImage, strTarget);
        if (eStatus != HXS_NO_PROBLEM)
            CHXSErrorHandler::errorMessage(m_pLayoutView, eStatus, QString());
        return;
    }
}

void CHXSLayoutManager::copyCanvasView()
{
    const QImage oImage = createHighResolutionImage(1.0);
    if (oImage.isNull())
        return;
    // Leaves out the outermost pixel on each side, and with it the border drawn by the rendering:
    // 400 x 300 becomes 398 x 298.
    QApplication::clipboard()->setImage(oImage.copy(QRect(QPoint(1, 1), QPoint(oImage.width() - 2, oImage.height() - 2))));
}
