#pragma once
/// \brief A reconstructed light-source surface (`C3DSource`): a mesh with its reconstruction kind
/// and source power.
///
/// The tomography reconstructions make them and put them below the scene graph's "3DSource" node;
/// the data windows sum the power of the selected ones. A source is drawn with the second light on.

#include "hxcore_export.h"
#include "hxcore/scene3d/C3DMesh.h"

class HXCORE_EXPORT C3DSource : public C3DMesh {
    Q_OBJECT

public:
    explicit C3DSource(const QString& strName);
    C3DSource(const C3DSource& other);
    ~C3DSource() override;

    C3DObject* clone() const override { return new C3DSource(*this); }

    void setReconType(int nType) { m_nReconType = nType; }
    int getReconType() const { return m_nReconType; }
    void setSourcePower(float fPower) { m_fSourcePower = fPower; }
    float getSourcePower() const { return m_fSourcePower; }
    /// The text shown for the source in lists ("Reconstructed Source 1").
    void setLabelText(const QString& strText) { m_strLabelText = strText; }
    QString getLabelText() const { return m_strLabelText; }

protected:
    /// The mesh's drawing with GL_LIGHT1 on.
    void renderSolid() override;

private:
    int m_nReconType = 0;
    float m_fSourcePower = 0.0f;
    QString m_strLabelText;
};
