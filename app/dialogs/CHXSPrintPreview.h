#pragma once
/// \brief The "Print Preview" dialog (`CHXSPrintPreview`): shows the picture about to be printed
/// and lets the user invert, mirror, flip, grey and turn it by a quarter turn before printing.
///
/// The dialog never prints: the caller hands it a source pixmap, runs it and, when Print was
/// pressed, prints the pixmap that `getPixmap` returns. The preview is always computed afresh from
/// the source, in the fixed order invert, mirror, flip, grey, rotate, and finally reduced to at
/// most 640 pixels on its longer side. The operation boxes keep their states between runs.

#include <QDialog>
#include <QImage>
#include <QPixmap>

#include <memory>

namespace Ui {
class CHXSPrintPreview;
}

namespace hxapp {

/// The operations of one print preview, as ticked in the dialog.
struct SPrintPreviewOps {
    bool bInvert = false;
    bool bMirror = false;
    bool bFlip = false;
    bool bGray = false;
    bool bRotateLeft = false;
    bool bRotateRight = false;
};

/// Longer side of the preview picture; larger pictures are reduced to it, smaller ones kept.
constexpr int kPrintPreviewLimit = 640;

/// The preview of \a oSource: colours inverted (alpha kept), mirrored left to right, flipped top to
/// bottom, greyed with (30 r + 59 g + 11 b) / 100 and alpha 255, turned a quarter left or right,
/// then scaled smoothly to fit 640 x 640 when larger. A null source gives a null image.
QImage printPreviewImage(const QImage& oSource, const SPrintPreviewOps& oOps);

/// The top-left corner that centres a \a oDialog sized window on \a oScreen; negative values
/// become 0.
QPoint printPreviewPosition(const QRect& oScreen, const QSize& oDialog);

} // namespace hxapp

class CHXSPrintPreview : public QDialog {
    Q_OBJECT

public:
    CHXSPrintPreview(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                     Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSPrintPreview() override;

    /// Replaces the source picture; the caller recomputes the preview with `updatePreview`.
    virtual void setPixmap(QPixmap oPixmap);
    /// The preview: the changed picture, at most 640 pixels on its longer side.
    virtual QPixmap getPixmap();
    /// Centres the dialog on the primary screen.
    virtual void positionDialog();

    /// The generated form, so that callers and tests reach the controls.
    Ui::CHXSPrintPreview* form() const { return m_pUi.get(); }
    /// The operations the boxes hold now.
    hxapp::SPrintPreviewOps operations() const;
    bool windowSizeFlag() const { return m_bWindowSize; }
    int resolutionIndex() const { return m_iResolution; }

public slots:
    virtual void updatePreview();
    virtual void flip(bool bOn);
    virtual void invertColors(bool bOn);
    virtual void mirror(bool bOn);
    virtual void rotateLeft(bool bOn);
    virtual void rotateRight(bool bOn);
    virtual void onSelResolution(int nIndex);
    virtual void languageChange();
    virtual void init();
    virtual void grayScale();
    virtual void windowSize(bool bOn);

private:
    std::unique_ptr<Ui::CHXSPrintPreview> m_pUi;
    QPixmap m_oSource;
    QPixmap m_oPreview;
    bool m_bWindowSize = true;
    int m_iResolution = 0;
};
