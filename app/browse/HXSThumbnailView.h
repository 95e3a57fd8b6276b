#pragma once
/// \brief The browser's preview: one picture scaled to fit inside a black outline, or one centred
/// line of text in its place, on a white OpenGL frame.
///
/// The view keeps its own copy of the picture's RGBA bytes (OpenGL row order) and draws them with
/// a pixel zoom; it makes no texture. Every viewport and projection it sets is recorded in
/// Singleton, so the text drawn with a QPainter can put the GL state back.

#include <QByteArray>
#include <QOpenGLWidget>
#include <QRect>
#include <QString>

class QImage;

class CHXSThumbnailView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit CHXSThumbnailView(QWidget* parent = nullptr);
    ~CHXSThumbnailView() override;

    /// Shows \a pImage (RGBA bytes, bottom row first), or nothing for a null image. The pixels are
    /// copied; the image is not kept.
    void setImage(QImage* pImage);
    /// Shows one centred line of text instead of a picture.
    void showMessage(const QString& strMessage);
    bool isShowingMessage() const { return m_bShowMessage; }
    QString message() const { return m_strMessage; }
    bool hasImage() const { return m_pImage != nullptr; }

    /// The outline box and the picture's viewport for a view and an image size, in OpenGL
    /// coordinates (origin bottom left); both empty when nothing is drawn.
    static void pictureLayout(int nViewWidth, int nViewHeight, int nImageWidth, int nImageHeight, QRect* pOutline,
                              QRect* pViewport);

    void createGlViewport(int x, int y, int width, int height);
    void createGlOrtho(double left, double right, double bottom, double top);

signals:
    void doubleClicked();
    void keyPressed(QKeyEvent* pEvent);

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void renderText(int x, int y, const QString& strText, const QFont& oFont);

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nImageWidth = 0;
    int m_nImageHeight = -1;
    QImage* m_pImage = nullptr;
    QByteArray m_oPixels;
    bool m_bShowMessage = false;
    QString m_strMessage;
};
