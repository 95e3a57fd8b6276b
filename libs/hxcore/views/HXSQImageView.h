#pragma once
/// \brief Light OpenGL views of a plain picture: `CHXSQImageView` shows a QImage scaled into the
/// largest centred square of the widget with an optional legend of coloured labels;
/// `CHXSPaintQImageView` lets the user paint masks on it pixel by pixel in numbered channels with a
/// disc-shaped pen (`PenCircleShape`), and hands back the painted pixels per channel.
///
/// The views own a copy of the picture, kept in RGBA byte order with its rows bottom-up, the order
/// OpenGL draws; pixel reads and writes go through that copy, so colours keep their channels.
/// GUI thread only.

#include "hxcore_export.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QOpenGLWidget>
#include <QPair>
#include <QString>
#include <QVector>

#include <utility>
#include <vector>

class HXCORE_EXPORT CHXSQImageView : public QOpenGLWidget {
    Q_OBJECT

public:
    explicit CHXSQImageView(QWidget* pParent = nullptr);
    ~CHXSQImageView() override;

    /// Keeps a copy of \a image (the previous one is dropped) and lays the view out.
    virtual void setImage(QImage image);
    const QImage* getImage() const { return m_pImage; }
    /// The legend: labels drawn in their colours over the picture, the first lowest.
    void setLabelList(const QList<QPair<QString, QColor>>& lstLabels);
    void refreshView();
    bool project(double x, double y, double z, const double* pModel, const double* pProj, const int* pViewport,
                 double* pWX, double* pWY, double* pWZ);
    void transformPoint(double* pOut, const double* pMatrix, const double* pIn);
    /// The picture pixel under a widget position (y from the top): false, with -1 and -1, outside.
    bool getImagePixel(int x, int y, int& nColumn, int& nRow) const;
    float getZoom() const { return m_fZoom; }
    int getScaledWidth() const { return m_nScaledWidth; }
    int getScaledHeight() const { return m_nScaledHeight; }

public slots:
    void onSignalUpdatePreference();
    virtual void renderText(double x, double y, double z, const QString& str, const QFont& font = QFont(),
                            int listBase = 2000);

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    QImage* m_pImage = nullptr;
    int m_nScaledWidth = 0;
    int m_nScaledHeight = 0;
    float m_fZoom = 0.0f;
    QList<QPair<QString, QColor>> m_lstLegend;
    int m_nWidgetWidth = 0;
    int m_nWidgetHeight = 0;
};

/// Pen shapes of the painting view.
class HXCORE_EXPORT PenSimpleShape {
public:
    virtual ~PenSimpleShape();
    /// The pixels (column, row) the pen covers when centred on (cx, cy).
    virtual void getPixelList(int cx, int cy, int nSize, std::vector<std::pair<int, int>>& lstPixels) = 0;
};

/// A disc of the pen size, clipped to the picture.
class HXCORE_EXPORT PenCircleShape : public PenSimpleShape {
public:
    explicit PenCircleShape(const QImage* pImage);
    ~PenCircleShape() override;
    void getPixelList(int cx, int cy, int nSize, std::vector<std::pair<int, int>>& lstPixels) override;

private:
    const QImage* m_pImage = nullptr;
};

/// Size and colour of one channel's pen.
struct PenParam {
    int nSize = 0;
    QColor oColor;
};

class HXCORE_EXPORT CHXSPaintQImageView : public CHXSQImageView {
    Q_OBJECT

public:
    explicit CHXSPaintQImageView(QWidget* pParent = nullptr);
    ~CHXSPaintQImageView() override;

    /// A new picture drops all paint.
    void setImage(QImage image) override;
    /// A picture of the same size keeps the paint and shows it over the new picture; false otherwise.
    bool replaceImage(QImage image);
    /// Pen size from a name: "thick" 5 (10 above 500 pixels), "medium" 3 (5), else 1 (2).
    void setPenSize(unsigned char nChannel, QString& strPenName);
    void setUpChannelColor(unsigned char nChannel, QColor& oColor, bool bRedraw);
    /// Removes a channel whose pen has that colour: its paint goes, the remaining channels are
    /// numbered 1, 2, ... in ascending order and their painted pixels follow the new numbers.
    void removeChannelColor(unsigned char nChannel, QColor& oColor);
    bool containsChannel(unsigned char nChannel) const { return m_hashPens.contains(nChannel); }
    void getPaintPixelIndex(unsigned char nChannel, QList<int>& lstIndices) const;
    unsigned char getCurrentChannel(QList<int>& lstIndices) const;
    void resetMask(unsigned char nChannel);
    void resetMask();
    void redrawMask();
    PenParam penOf(unsigned char nChannel) const { return m_hashPens.value(nChannel); }
    /// Paints the current channel's pen at a picture pixel.
    virtual void drawMask(int nColumn, int nRow, int nPenSize);

    bool m_bPaintEnabled = false;
    unsigned char m_nCurrentChannel = 0;

signals:
    void signalDrawComplete(int nButton);
    void updateCursorPosition(int nImgX, int nImgY);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    void paintGL() override;
    void redrawPixel(int nIndex);

    QImage m_oUnpainted;
    double m_dBlendWeight = 0.8;
    PenCircleShape* m_pPen = nullptr;
    int m_nButton = 0;
    QVector<QHash<unsigned char, bool>> m_vPixelChannels;
    QHash<unsigned char, PenParam> m_hashPens;
    int m_nCursorColumn = -1;
    int m_nCursorRow = -1;
};
