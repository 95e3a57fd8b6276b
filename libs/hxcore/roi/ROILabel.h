#pragma once
/// \brief The label of an ROI: its base text, the displayed text, its font and state (`CROILabel`).
///
/// Every ROI owns one label (made by CROIBase::createLabel). The label shows the ROI's name and,
/// when known, its background ROI, its threshold and its last measurement; the owner's fields give
/// those parts. The label never owns its owner. Labels are drawn by the ROI manager after the
/// shapes, as a framed box joined to the ROI by a connector line, and are picked under their label
/// id.

#include "hxcore_export.h"
#include "hxformats/common/HXSTypes.h"

#include <QFont>
#include <QString>
#include <QVector>

class CROIBase;
class QOpenGLWidget;

class HXCORE_EXPORT CROILabel {
public:
    explicit CROILabel(QOpenGLWidget* pIgnored = nullptr);
    /// Copies the state, font, position, text height and base text; the displayed text is the
    /// base text alone; a new label id, no owner.
    CROILabel(const CROILabel& other);
    /// Takes the state of \a other (what a copy takes); the owner and label id stay this label's.
    CROILabel& operator=(const CROILabel& other);
    virtual ~CROILabel();

    /// Sets the base text (null: a single blank; at most 79 characters; ';' and line ends become
    /// blanks) and recomposes and measures the displayed text.
    void setLabelText(const char* pszText);
    QString getLabelText() const { return m_strLabelText; }
    /// The base text with the owner's background, threshold and measurement parts.
    QString getDisplayedText() const { return m_strDisplayedText; }
    int getTextWidth() const { return m_nTextWidth; }
    int getTextHeight() const { return m_nTextHeight; }
    QFont getFont() const { return m_oFont; }

    void setParent(CROIBase* pOwner) { m_pOwner = pOwner; }
    CROIBase* getParent() const { return m_pOwner; }
    long getLabelID() const { return m_lLabelID; }

    void setIsSelected(bool bSelected) { m_bSelected = bSelected; }
    bool getIsSelected() const { return m_bSelected; }
    void setIsVisible(bool bVisible) { m_bVisible = bVisible; }
    bool getIsVisible() const { return m_bVisible; }
    void setIsMoving(bool bMoving) { m_bMoving = bMoving; }
    bool getIsMoving() const { return m_bMoving; }

    void setPosition(double dX, double dY);
    void getPosition(double& dX, double& dY) const;
    /// Moves the label and its owner's label position.
    void moveLabel(double dX, double dY);

    /// Draws the label into the current OpenGL context: a framed box with the displayed text,
    /// joined by a connector line to its owner. \a vecRatio is the view ratio and \a vecZoom the
    /// tool zoom factor (x, y); \a sViewport the image viewport (x, y, width, height in window
    /// pixels) and \a sZoom the visible area (left, top, right, bottom). Flags 0 draw nothing; bit
    /// 0x100000 chooses the thumbnail layout. In GL_SELECT mode the box is drawn under the label
    /// id as picking name. A label that is not moving is kept inside the visible area, and its
    /// owner's label position follows.
    void drawLabel(QVector<double> vecRatio, QVector<double> vecZoom, HXSCORD sViewport, HXSCORD sZoom,
                   QOpenGLWidget* pView, long lFlags, unsigned int nRenderMode);
    /// Loads the orthographic projection (near -1, far 1), records it for the views' text
    /// drawing, then selects and resets the model-view matrix.
    static void createGlOrtho(float fLeft, float fRight, float fBottom, float fTop);
    /// Sets the OpenGL viewport and records it for the views' text drawing.
    static void createGlViewport(int x, int y, int nWidth, int nHeight);
    /// The window position of (x, y, 0) under the current matrices and viewport.
    static void transformObjectToWindowCoords(float fX, float fY, double& dWX, double& dWY);
    /// Draws \a str at (x, y, z) through the text drawing of the view \a pView, chosen by its
    /// object name; other widgets get no text.
    static void renderText2(QOpenGLWidget* pView, double x, double y, double z, const QString& str,
                            const QFont& font);

    /// The next label id (tests and picking): ids wrap back to 100001 before reaching the handle
    /// names of the selection (1000000 and up).
    static long peekNextLabelID();

private:
    void composeText();
    static long nextLabelID();

    QString m_strLabelText; ///< at most 79 characters
    double m_dX = 0.0;
    double m_dY = 0.0;
    int m_nTextWidth = 20;
    int m_nTextHeight = 10;
    QString m_strDisplayedText;
    bool m_bSelected = false;
    bool m_bVisible = true;
    bool m_bMoving = false;
    CROIBase* m_pOwner = nullptr;
    QFont m_oFont;
    long m_lLabelID = 0;

    static long m_sObjID;
};
