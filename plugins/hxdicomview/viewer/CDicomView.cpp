/*
 * Turns a left press on the image into a drag that offers the volume's files as URLs; other
 * presses go on to the base view. The list comes from setDicomUrl, which the window calls once the
 * view sits in a tab. The view's own drag handlers let only colour data through, and file drops
 * are left to the window.
 */
#include "viewer/CDicomView.h"

#include "rules/HXDicomViewRules.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

CDicomView::CDicomView(QWidget* pParent) : CHXSSimpleImageView(pParent, nullptr, nullptr)
{
    setAcceptDrops(true);
}

CDicomView::~CDicomView() = default;

void CDicomView::setDicomUrl(const QStringList& paths)
{
    m_oUrlList = paths;
}

bool CDicomView::pressStartsDrag(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton || m_bAreaZoom || m_bPanMode || m_bCropMode)
        return false;
    // Without tags there is nothing to hit, so the OpenGL context is not touched. Otherwise the
    // hit test runs between makeCurrent and doneCurrent.
    if (m_lstTags.isEmpty())
        return true;
    makeCurrent();
    const bool bOnTag = doTagSelection(pEvent) != 0;
    doneCurrent();
    return !bOnTag;
}

void CDicomView::mousePressEvent(QMouseEvent* pEvent)
{
    if (!pressStartsDrag(pEvent)) {
        // Zoom, pan, crop and tag presses keep their usual handling in the base class.
        CHXSSimpleImageView::mousePressEvent(pEvent);
        return;
    }
    // The files are offered as a copy: a drop elsewhere must never take them away from the viewer.
    auto* pDrag = new QDrag(this);
    // QDrag takes ownership of the mime data, and Qt deletes the drag object itself after exec.
    pDrag->setMimeData(hxdicomview::dragMimeData(m_oUrlList));
    pDrag->exec(Qt::CopyAction, Qt::CopyAction);
}

void CDicomView::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (!pEvent->mimeData()->hasFormat(QStringLiteral("application/x-color"))) {
        pEvent->ignore();
        return;
    }
    if (pEvent->source() == this) {
        pEvent->setDropAction(Qt::CopyAction);
        pEvent->accept();
    } else {
        pEvent->acceptProposedAction();
    }
}

void CDicomView::dragMoveEvent(QDragMoveEvent* pEvent)
{
    if (!pEvent->mimeData()->hasFormat(QStringLiteral("application/x-color"))) {
        pEvent->ignore();
        return;
    }
    if (pEvent->source() == this) {
        pEvent->setDropAction(Qt::MoveAction);
        pEvent->accept();
    } else {
        pEvent->acceptProposedAction();
    }
}

void CDicomView::dropEvent(QDropEvent* pEvent)
{
    // Files dropped on a viewer are opened by the window around it.
    pEvent->ignore();
}
