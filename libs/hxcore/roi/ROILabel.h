#pragma once
/// \brief The label of an ROI: its base text, the displayed text, its font and state (`CROILabel`).
///
/// Every ROI owns one label (made by CROIBase::createLabel). The label shows the ROI's name and,
/// when known, its background ROI, its threshold and its last measurement; the owner's fields give
/// those parts. The label never owns its owner. Labels are drawn by the ROI manager after the
/// shapes, as a framed box joined to the ROI by a connector line, and are picked under their label
/// id.

#include "hxcore_export.h"

#include <QFont>
#include <QString>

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
