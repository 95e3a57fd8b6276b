#pragma once
/// \brief One collapsible palette of the tool palette's stack (`CHXSPalette`).
///
/// Wraps a content widget (the image adjust palette, the ROI tools, a plug-in's palette) under a
/// bold caption button that expands and collapses it. The palette keeps itself at a fixed size:
/// the content's height below the caption when expanded, the caption alone when collapsed. The
/// content is re-parented to the palette and dies with it. A content widget that changes its own
/// height calls `updateHeight()` on its parent palette.

#include "hxcore_export.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>

class QToolButton;

class HXCORE_EXPORT CHXSPalette : public QDialog {
    Q_OBJECT

public:
    /// \a pszName is not used; the caption is also the palette's key for its owner.
    CHXSPalette(QWidget* pParent, QWidget* pContent, const char* pszName, const QString& strCaption);
    ~CHXSPalette() override;

    /// Creates the caption button, takes the content's natural size and collapses the palette
    /// without notification. Always 0.
    int initPalette();
    /// Expands or collapses; with \a bNotify the palette emits `notify()` (and so
    /// `adjustToolPalette()`). Nothing happens when the state does not change.
    void toggle(bool bExpand, bool bNotify);
    void setCaptionText(const QString& strCaption);
    QString getCaptionText() const { return m_strCaption; }
    QWidget* getContent() const { return m_pContent; }
    QToolButton* getCaptionButton() const { return m_pCaptionButton; }
    QSize getNaturalSize() const { return m_oNaturalSize; }
    QSize getCurrentSize() const { return m_oCurrentSize; }

    virtual bool isExpanded() const { return m_bExpanded; }

public slots:
    /// Re-lays out the caption and content; \a bOrig true starts from the content's natural width.
    virtual void adjustSize(bool bOrig = true);
    /// Fixes the palette's width; a width below the natural width is ignored.
    virtual void adjustWidth(int nWidth);
    virtual void adjustHeight();
    /// The caption button's click: toggles with notification, then asks for a re-size once more.
    virtual void onToggle();
    virtual void move(int x, int y);
    /// The content takes its natural size again; its height becomes the palette's content height.
    void updateHeight();

signals:
    void notify();
    void adjustToolPalette();
    /// The page opened (\a bExpanded) or collapsed, whichever road changed it: the caption button,
    /// "Expand All" or "Collapse All", or the owner's request.
    void expandedChanged(bool bExpanded);

protected slots:
    void notifyParent();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    void resizeContent();

    QWidget* m_pParent = nullptr;
    QPointer<QWidget> m_pContent;
    QToolButton* m_pCaptionButton = nullptr;
    bool m_bExpanded = true;
    QString m_strCaption;
    QPixmap m_oExpandedIcon;
    QPixmap m_oCollapsedIcon;
    QSize m_oNaturalSize{0, 0};
    QSize m_oCurrentSize{0, 0};
};
