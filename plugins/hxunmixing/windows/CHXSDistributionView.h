#pragma once
/// \brief The unmixing console's view of the unmixed component pictures.
///
/// A multi-image view that reports a double click with the number of the picture under the
/// pointer (`imageDoubleClickedSignal`). The console's drawing and navigation on it come with the
/// console's own work; this view holds the pictures the engine adds and reports the clicks.

#include "hxcore/views/HXSMultiImageView.h"

class CHXSDistributionView : public CHXSMultiImageView
{
    Q_OBJECT
public:
    explicit CHXSDistributionView(QWidget* pParent = nullptr, const char* pszName = nullptr);
    ~CHXSDistributionView() override;

signals:
    void imageDoubleClickedSignal(int nImgIndex);

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
};
