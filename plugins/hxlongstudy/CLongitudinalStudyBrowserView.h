#pragma once
/// \brief The browser's result view (`CLongitudinalStudyBrowserView`): every loaded result in its
/// own tile, side by side from left to right, its source voxels seen from above (along -z) and
/// coloured on one scale common to all tiles; the colour bar runs along the bottom and each tile
/// carries its sequence and result name.

#include "LongStudyResults.h"

#include <QList>
#include <QOpenGLWidget>

class CLongitudinalStudyBrowserView : public QOpenGLWidget {
    Q_OBJECT

public:
    explicit CLongitudinalStudyBrowserView(QWidget* pParent = nullptr);
    ~CLongitudinalStudyBrowserView() override;

    /// Adds a result at the right; a result of the same sequence, kind and name replaces it.
    void addResult(const HXLongStudy::SLoadedResult& oResult);
    void clearResults();
    const QList<HXLongStudy::SLoadedResult>& results() const { return m_lstResults; }

    /// The common range of the colour scale.
    float scaleMin() const { return m_fMin; }
    float scaleMax() const { return m_fMax; }
    /// The tile of result \a i in widget pixels (y downwards); the colour bar lies below the tiles.
    QRect tileRect(int i) const;
    QRect colorBarRect() const;

protected:
    void initializeGL() override;
    void paintGL() override;

private:
    void updateRange();
    void drawTile(int i);

    QList<HXLongStudy::SLoadedResult> m_lstResults;
    float m_fMin = 0.0f;
    float m_fMax = 0.0f;
};
