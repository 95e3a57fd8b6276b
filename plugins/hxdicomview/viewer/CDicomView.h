#pragma once
/// \brief The image view of a volume data viewer: the frame shown, and a press of the left mouse
/// button that drags the volume's files out as URLs (copied, never moved).

#include "hxcore/views/HXSSimpleImageView.h"

#include <QStringList>

class CDicomView : public CHXSSimpleImageView {
    Q_OBJECT

public:
    explicit CDicomView(QWidget* pParent = nullptr);
    ~CDicomView() override;

    /// The files a drag out of the view carries.
    void setDicomUrl(const QStringList& paths);
    QStringList getDicomUrl() const { return m_oUrlList; }
    /// The pixel spacing the rulers use (centimetres for a DICOM volume).
    float getPixelSpacingX() const { return m_fPixelSpacingX; }
    float getPixelSpacingY() const { return m_fPixelSpacingY; }

    /// Whether a left press at \a pEvent starts a drag: no zoom-area, pan or crop mode is on and
    /// the press is not on a text tag.
    bool pressStartsDrag(QMouseEvent* pEvent);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    QStringList m_oUrlList;
};
