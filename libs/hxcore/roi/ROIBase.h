#pragma once
/// \brief A two-dimensional region of interest of a dataset (`CROIBase`) and its associations.
///
/// One ellipse, rectangle, grid or contour over a dataset's image: name, kind and shape (the type
/// code), geometry in object coordinates (362 units across the image width, y upward), colour,
/// locks, label, associations with a subject ROI and a background ROI, and the last measured text.
/// The ROI manager (CROIManager) of a dataset owns the ROIs; an ROI owns its label.
///
/// Type code: low four bits the shape (1 ellipse, 2 rectangle, 3 grid, 15 contour; a grid also
/// holds its layout in bits 4-7); kind bits 0x10000000 measurement, 0x10000 automatic, 0x1000000
/// subject, 0x100000 average background, 0x1000 mirror.

#include "hxcore_export.h"
#include "hxtoolkit/utility/Coord2d.h"

#include <QMetaType>
#include <QString>
#include <QVector>

class CHXSImageView;
class CROILabel;
class GLUquadric;

/// The text with ';', carriage returns and line feeds replaced by blanks: ROI records separate
/// their fields with ';' and their entries with line ends, so these characters never enter the
/// texts that records store (labels, subject labels, subject and chip IDs).
HXCORE_EXPORT QString roiRecordSafeText(const QString& strText);

/// The name of a subject or background association as records, measurement records and the ROI
/// properties give it: "_none_" for no association, which an ROI made from a record holds as an
/// empty name.
HXCORE_EXPORT QString roiAssociationText(const QString& strName);

/// Association of an ROI with a subject ROI. "_none_", or an empty name, stands for no association.
class HXCORE_EXPORT CROISubject {
public:
    virtual ~CROISubject();

    void setClickNumber(const QString& str) { m_strClickNumber = str; }
    QString getClickNumber() const { return m_strClickNumber; }
    void setROI(const QString& str) { m_strROI = str; }
    QString getROI() const { return m_strROI; }
    void setID(const QString& str) { m_strID = roiRecordSafeText(str); }
    QString getID() const { return m_strID; }
    void setLabel(const QString& str) { m_strLabel = roiRecordSafeText(str); }
    QString getLabel() const { return m_strLabel; }
    void setScannedChipSubjectID(const QString& str) { m_strScannedChipID = roiRecordSafeText(str); }
    QString getScannedChipSubjectID() const { return m_strScannedChipID; }
    void updateLabel() {}
    /// True when the scanned chip id holds three or more decimal digits.
    bool isAlreadyAssignedScannedID() const;

private:
    QString m_strClickNumber = QStringLiteral("_none_");
    QString m_strROI = QStringLiteral("_none_");
    QString m_strID;
    QString m_strLabel;
    QString m_strScannedChipID;
};

/// Association of an ROI with a background ROI. "_none_", or an empty name, stands for no
/// association.
class HXCORE_EXPORT CROIBackground {
public:
    virtual ~CROIBackground();

    void setClickNumber(const QString& str) { m_strClickNumber = str; }
    QString getClickNumber() const { return m_strClickNumber; }
    void setROI(const QString& str) { m_strROI = str; }
    QString getROI() const { return m_strROI; }

private:
    QString m_strClickNumber = QStringLiteral("_none_");
    QString m_strROI = QStringLiteral("_none_");
};

class HXCORE_EXPORT CROIBase {
public:
    enum e_masterbkgtype { MASTER_BKG_NONE = 0, MASTER_BKG_CLICK = 1, MASTER_BKG_SEQUENCE = 2 };

    CROIBase();
    /// Copies every field except the click number and measured text (emptied); the copy is dirty
    /// and shown, its label direction and length are reset and its label is a copy without owner.
    CROIBase(const CROIBase& other);
    /// Assigns every field of the base; the receiving ROI keeps its own label object, which takes
    /// the state of the other ROI's label. Shape data of a subclass is not assigned.
    CROIBase& operator=(const CROIBase& other);
    virtual ~CROIBase();

    /// Draws the shape in the current OpenGL context in object coordinates; in GL_SELECT mode
    /// (0x1C02) under the object id as picking name.
    virtual void drawObject(QVector<double> vecZoom, GLUquadric* pQuadric, unsigned int nRenderMode) = 0;
    virtual void moveObject(double dX, double dY);
    virtual void rotateObject(double dAngle);
    virtual void resizeObject() {}
    virtual void getExtremityCoords(double* pdCoords) { (void)pdCoords; }
    /// The shape's edge points as a new array the caller frees with delete[]; none in the base.
    virtual void getEdgeCoords(Coord2d** ppPoints, long& lCount);
    virtual void setEdgeCoords(const Coord2d* pPoints, long lCount) { (void)pPoints; (void)lCount; }
    virtual void setStartPoints(double dX, double dY) { (void)dX; (void)dY; }
    virtual void getStartPoints(double& dX, double& dY) { dX = 0.0; dY = 0.0; }

    /// Copies at most 15 characters of \a pszName; null is ignored.
    void setROIName(const char* pszName);
    QString getROIName() const;
    void setObjectID(long lID) { m_lObjectID = lID; }
    long getObjectID() const { return m_lObjectID; }
    long getObjectType() const { return m_lType; }
    void setObjectType(long lType) { m_lType = lType; }
    long getIndex() const { return m_lIndex; }
    void setIndex(long lIndex) { m_lIndex = lIndex; }
    void setImageView(CHXSImageView* pView) { m_pImageView = pView; }
    CHXSImageView* getImageView() const { return m_pImageView; }

    void setCenterPos(double dX, double dY);
    void getCenterPos(double& dX, double& dY) const;
    /// Stores width and height as given and recomputes scale and radius.
    void setSize(double dW, double dH);
    /// Absolute width and height.
    void getSize(double& dW, double& dH) const;
    void getScale(double& dX, double& dY) const;
    double getRadius() const { return m_dRadius; }
    void setColor(double dR, double dG, double dB);
    void getColor(double& dR, double& dG, double& dB) const;
    void setLineWidth(double dWidth) { m_dLineWidth = dWidth; }
    double getLineWidth() const { return m_dLineWidth; }
    /// Stores the opposite of the angle shown to the user; the label stays attached.
    void setRotationAngle(double dAngle);
    double getRotationAngle() const { return m_dAngle; }
    void setIsLockedPosition(bool bLocked) { m_bPositionLocked = bLocked; }
    void setIsLockedSize(bool bLocked) { m_bSizeLocked = bLocked; }
    void getIsLocked(bool& bPosition, bool& bSize) const;
    void setCanbeMoved(bool b) { m_bCanBeMoved = b; }
    void setCanbeResized(bool b) { m_bCanBeResized = b; }
    void setCanbeRotated(bool b) { m_bCanBeRotated = b; }
    bool canbeMoved() const { return m_bCanBeMoved; }
    bool canbeResized() const { return m_bCanBeResized; }
    bool canbeRotated() const { return m_bCanBeRotated; }
    void setROIDirty(bool bDirty) { m_bDirty = bDirty; }
    bool isROIDirty() const { return m_bDirty; }
    void setMeasuredString(const QString& str);
    QString getMeasuredString() const { return m_strMeasured; }
    void setAssociatedBkgLabel(const QString& str);
    QString getAssociatedBkgLabel() const { return m_strBkgLabel; }
    void setThresholdPercentage(const QString& str) { m_strThreshold = str; }
    QString getThresholdPercentage() const { return m_strThreshold; }
    void setClickNumber(const QString& str) { m_strClickNumber = str; }
    QString getClickNumber() const { return m_strClickNumber; }
    void setSubjectID(const QString& str) { m_strSubjectID = roiRecordSafeText(str); }
    QString getSubjectID() const { return m_strSubjectID; }
    CROISubject* getSubjectROI() { return &m_oSubject; }
    CROIBackground* getBackgroundROI() { return &m_oBackground; }
    void setFracPeakValue(double d) { m_dFracPeak = d; }
    double getFracPeakValue() const { return m_dFracPeak; }
    void setMasterBackgroundType(e_masterbkgtype eType) { m_eMasterBkgType = eType; }
    e_masterbkgtype getMasterBackgroundType() const { return m_eMasterBkgType; }
    bool isClickMasterBkg() const { return m_eMasterBkgType == MASTER_BKG_CLICK; }
    bool isSequenceMasterBkg() const { return m_eMasterBkgType == MASTER_BKG_SEQUENCE; }
    void setROILabelPos(double dX, double dY);
    void getROILabelPos(double& dX, double& dY) const;
    void setROILabelLength(double d) { m_dLabelLength = d; }
    /// The label length divided by \a dZoom (object units at that zoom factor).
    double getROILabelLength(double dZoom = 1.0) const { return m_dLabelLength / dZoom; }
    void setLabelUnitVecs(double dX, double dY);
    void getLabelUnitVecs(double& dX, double& dY) const;
    void setIsSelected(bool b) { m_bSelected = b; }
    bool isSelected() const { return m_bSelected; }
    void setIsShown(bool b) { m_bShown = b; }
    bool isShown() const { return m_bShown; }

    /// Four corner points P0..P3 as eight doubles.
    void getRectCoords(double* pdCoords);
    /// Where the label's connector meets the ROI, multiplied by the view ratio (x, y): the middle
    /// of the edge at +h/2 (rotated with the ROI), for a contour its highest point.
    void getLabelLinePos(double& dX, double& dY, const QVector<double>& vecRatio);
    /// Makes this ROI the label's owner and anchors the label above the ROI.
    void setDefaultLabelPos();

    /// Makes the label, whose text is the ROI's name.
    void createLabel();
    CROILabel* getLabel() { return m_pLabel; }

protected:
    void updateSizeDerived();
    void setStoredAngle(double dAngle);
    void shiftLabel(double dX, double dY);
    void refreshLabelText();

    CROISubject m_oSubject;
    CROIBackground m_oBackground;
    char m_szName[16] = {0};
    double m_dXc = 0.0;
    double m_dYc = 0.0;
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    double m_dRed = 1.0;
    double m_dGreen = 0.0;
    double m_dBlue = 0.0;
    double m_dLineWidth = 1.0;
    double m_dAngle = 0.0;
    bool m_bPositionLocked = false;
    bool m_bSizeLocked = false;
    bool m_bCanBeMoved = true;
    bool m_bCanBeResized = true;
    bool m_bCanBeRotated = true;
    e_masterbkgtype m_eMasterBkgType = MASTER_BKG_NONE;
    double m_dScaleX = 1.0;
    double m_dScaleY = 1.0;
    double m_dRadius = 0.0;
    double m_dFracPeak = 0.0;
    double m_dLabelX = 0.0;
    double m_dLabelY = 0.0;
    double m_dLabelLength = 20.0;
    double m_dLabelDirX = 0.0;
    double m_dLabelDirY = 1.0;
    long m_lObjectID = 0;
    long m_lType = 0;
    long m_lIndex = 0;
    CROILabel* m_pLabel = nullptr;
    CHXSImageView* m_pImageView = nullptr;
    QString m_strClickNumber;
    QString m_strSubjectID;
    QString m_strMeasured;
    QString m_strBkgLabel;
    QString m_strThreshold;
    bool m_bSelected = false;
    bool m_bDirty = true;
    bool m_bShown = true;
};

Q_DECLARE_METATYPE(CROIBase*)
