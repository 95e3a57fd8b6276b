// The 3D scene of a sequence: its scene graph, the backup mesh, the unprocessed voxels and the
// registration matrices. Made on first use, freed with the sequence.

#include "hxcore/sequence/HXSSequenceDataset.h"

#include "hxcore/scene3d/3DMath.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DSource.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QHash>
#include <QList>

// Defined only here; the header just declares it. That works because the member is a shared_ptr,
// whose deleter is fixed where make_shared runs. A unique_ptr would need the full type in the
// destructor, which lives in another source file.
struct S3DSceneState {
    C3DSGManager oManager;
    std::unique_ptr<C3DMesh> pBackMesh;
    std::unique_ptr<C3DVolume> pOriginalVoxels;
    std::unique_ptr<C3DVolume> pInterpolatedVoxels;
    /// The power of each reconstructed source by the source's name.
    QHash<QString, float> mapSourcePower;
};

C3DSGManager* CHXSSequenceDataset::get3DSGManager()
{
    // Methods that need the scene come through here first; the const queries and the plain getters
    // test m_p3DState instead, so asking never builds a scene.
    if (!m_p3DState)
        m_p3DState = std::make_shared<S3DSceneState>();
    return &m_p3DState->oManager;
}

bool CHXSSequenceDataset::has3DROI() const
{
    return m_p3DState && !m_p3DState->oManager.get3DROIList().isEmpty();
}

C3DMesh* CHXSSequenceDataset::get3DMesh()
{
    return get3DSGManager()->get3DMesh();
}

C3DVolume* CHXSSequenceDataset::get3DVolume()
{
    return get3DSGManager()->get3DVolume();
}

void CHXSSequenceDataset::update3DMesh(C3DMesh& oMesh)
{
    // Assigns into the existing node instead of replacing it, so pointers to the node stay valid.
    if (C3DMesh* pMesh = get3DMesh())
        *pMesh = oMesh;
}

void CHXSSequenceDataset::update3DVolume(C3DVolume& oVolume)
{
    if (C3DVolume* pVolume = get3DVolume())
        *pVolume = oVolume;
}

void CHXSSequenceDataset::setBackMesh()
{
    C3DMesh* pMesh = get3DMesh();
    if (!pMesh)
        return;
    // m_p3DState cannot be null here, because get3DMesh has just created it when needed.
    m_p3DState->pBackMesh.reset(new C3DMesh(*pMesh));
}

C3DMesh* CHXSSequenceDataset::getBackMesh()
{
    return m_p3DState ? m_p3DState->pBackMesh.get() : nullptr;
}

void CHXSSequenceDataset::setOriginalVoxels(C3DVolume& oVolume)
{
    // Called only to make sure that m_p3DState exists before the next line uses it.
    get3DSGManager();
    m_p3DState->pOriginalVoxels.reset(new C3DVolume(oVolume));
}

C3DVolume* CHXSSequenceDataset::getOriginalVoxels()
{
    return m_p3DState ? m_p3DState->pOriginalVoxels.get() : nullptr;
}

void CHXSSequenceDataset::clearSLA_BTOM_AnalysisResults()
{
    C3DSGManager* pManager = get3DSGManager();
    if (C3DMesh* pMesh = pManager->get3DMesh())
        pMesh->clearMeshData();
    // The matrices belong to the sequence and not to the scene state, so they are cleared
    // separately. The backup mesh, both voxel copies and the source powers are left alone, so
    // restoreMesh still works afterwards.
    m_mapRegistration.clear();
    if (C3DVolume* pVolume = pManager->get3DVolume())
        pVolume->clear();
    pManager->clearSimulatedPhotonDensities();
    pManager->clearMeasuredPhotonDensities();
    pManager->clearOriginalPhotonDensities();
}

C3DMesh* CHXSSequenceDataset::restoreMesh()
{
    C3DMesh* pMesh = get3DMesh();
    C3DMesh* pBackup = getBackMesh();
    // Without a backup the current mesh comes back unchanged, so a non-null result does not prove
    // that a restore took place.
    if (!pMesh || !pBackup)
        return pMesh;
    // The current face colour survives the restore.
    if (!pMesh->faceSets().isEmpty())
        if (const float* pColor = pMesh->getFaceSetColor(0))
            pBackup->setFaceSetColor(pColor);
    *pMesh = *pBackup;
    return pMesh;
}

C3DVolume* CHXSSequenceDataset::setInterpolatedVoxels(C3DVolume& oVolume)
{
    get3DSGManager();
    // Frees the previous copy, so pointers obtained earlier from getInterpolatedVoxels become
    // invalid.
    m_p3DState->pInterpolatedVoxels.reset(new C3DVolume(oVolume));
    return m_p3DState->pInterpolatedVoxels.get();
}

C3DVolume* CHXSSequenceDataset::getInterpolatedVoxels()
{
    return m_p3DState ? m_p3DState->pInterpolatedVoxels.get() : nullptr;
}

QList<C3DObject*> CHXSSequenceDataset::get3DSource()
{
    return get3DSGManager()->get3DSource();
}

void CHXSSequenceDataset::update3DSource(QList<C3DSource*>& lstSources)
{
    // The scene graph gets its own list, so the caller's list keeps its entries; the source
    // objects themselves are shared.
    QList<C3DSource*> lstCopy = lstSources;
    get3DSGManager()->updateAnalysisResultin3D(lstCopy);
}

void CHXSSequenceDataset::set3DSourcePowerBkp(QList<C3DObject*> lstSources)
{
    get3DSGManager();
    m_p3DState->mapSourcePower.clear();
    // The cast yields null for null entries and for objects that are not sources, and these are
    // skipped.
    for (C3DObject* pObject : lstSources)
        if (auto* pSource = qobject_cast<C3DSource*>(pObject))
            m_p3DState->mapSourcePower.insert(pSource->getName(), pSource->getSourcePower());
}

float CHXSSequenceDataset::get3DSourcePower(QString& strKey) const
{
    // A source stored with power 0 and an unknown name give the same answer.
    return m_p3DState ? m_p3DState->mapSourcePower.value(strKey, 0.0f) : 0.0f;
}
