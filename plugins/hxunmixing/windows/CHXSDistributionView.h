#pragma once
/// \brief The unmixing console's view of the unmixed component pictures.
///
/// A multi-image view with the labels shown and its own colour bar switched off (the console adds
/// one colour bar and two text tags of its own: the colour scale first, the units second). It
/// draws the unit text below the colour bar itself (`renderImageUnits`, the title and, for
/// radiance and radiant efficiency, the unit lines) and reports a double click with the number of
/// the picture under the pointer (`imageDoubleClickedSignal`), once at a time.

#include "hxcore/views/HXSMultiImageView.h"

#include <QMutex>
#include <QStringList>

class CHXSDistributionView : public CHXSMultiImageView
{
    Q_OBJECT
public:
    explicit CHXSDistributionView(QWidget* pParent = nullptr, const char* pszName = nullptr);
    ~CHXSDistributionView() override;

    void updateImageUnits(tag_edisplayunit eUnit) override;
    void renderImageUnits() override;
    /// The texts `renderImageUnits` draws for \a eUnit (NTF forms with \a bNTF), in drawing order.
    static QStringList unitTexts(int eUnit, bool bNTF);

    tag_edisplayunit m_eDisplayUnit = HXS_UNIT_COUNTS;
    bool m_bNTF = false;

signals:
    void imageDoubleClickedSignal(int nImgIndex);

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void resizeGL(int w, int h) override;

private:
    QMutex m_mutex;
};
