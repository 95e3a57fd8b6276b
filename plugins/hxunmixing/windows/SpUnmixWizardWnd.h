#pragma once
/// \brief The "Auto Unmix" wizard as the engine sees it: probes, mask, decay correction.
///
/// The wizard leads the user through an automatic unmixing: the sequence's probes (one component
/// each, ticked in its table), a data mask drawn over the photograph, the box "Use Constraints"
/// and, for radionuclide data, the isotope and its decay correction. It ends with `finished`
/// (accepted 1, rejected 0) and asks for a PCA with `runPCA`. Here it holds that state plainly;
/// its pages come with the palette's work on the wizard.

#include "hximage/CILImage.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

/// One probe row of the wizard: its name and whether it is ticked.
struct SProbeInfo {
    QString strName;
    bool bChecked = true;
};

class SpUnmixWizardWnd : public QDialog
{
    Q_OBJECT
public:
    SpUnmixWizardWnd(QWidget* pParent, const char* pszName);
    ~SpUnmixWizardWnd() override;

    void setSequenceID(const QString& strID) { m_strSequenceID = strID; }
    QString getSequenceID() const { return m_strSequenceID; }
    /// The mask image; null when none was drawn.
    CILImage* getMask() const { return m_pMask.get(); }
    /// Takes a copy of \a oMask as the mask (an image without pixels clears it).
    void setMask(const CILImage& oMask);
    void setImagingMode(int nDataKind) { m_nImagingMode = nDataKind; }
    int getImagingMode() const { return m_nImagingMode; }
    void setSubjectType(const QString& strType) { m_strSubjectType = strType; }
    QString getSubjectType() const { return m_strSubjectType; }
    /// One ticked probe row per name.
    void setProbeInfo(const QStringList& lstProbes);
    /// The ticked probe rows, in table order.
    QList<SProbeInfo> getProbeInfo() const;
    void setProbeRows(const QList<SProbeInfo>& lstRows) { m_lstProbes = lstRows; }
    void setPhotograph(CILImage* pPhoto) { m_pPhotograph = pPhoto; }
    CILImage* getPhotograph() const { return m_pPhotograph; }
    void refreshImageView() {}
    bool getUseConstraints() const { return m_bUseConstraints; }
    void setUseConstraints(bool bUse) { m_bUseConstraints = bUse; }
    QString getUserSelectedIsotope() const { return m_strIsotope; }

    /// Number of selected keys (set by the engine).
    int m_nDataPoints = 0;
    /// Decay correction chosen for radionuclide data, with the half-life in seconds (entered in
    /// minutes, stored times 60) and the isotope.
    bool m_bDecayCorrection = false;
    double m_dHalfLifeSeconds = 0.0;
    QString m_strIsotope = QStringLiteral("Undefined");
    QFrame* m_pToolbar = nullptr;

signals:
    void runPCA();

private:
    QString m_strSequenceID;
    std::unique_ptr<CILImage> m_pMask;
    int m_nImagingMode = 0;
    QString m_strSubjectType;
    QList<SProbeInfo> m_lstProbes;
    CILImage* m_pPhotograph = nullptr;
    bool m_bUseConstraints = false;
};
