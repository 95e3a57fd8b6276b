// The organs of an atlas in a window's scene graph: loading them from an ".atlas" container
// below the subject surface, naming, placing, showing and removing them, and their shared
// transformation.

#include "hxcore/scene3d/C3DSGManager.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDomDocument>
#include <QScopeGuard>

#include <cmath>

namespace {

const float kSkinColor[3] = {0.908f, 0.690988f, 0.690988f};
// Container entry that names the organ to fit by; an atlas without it is refused.
const QString kImplicitMesh = QStringLiteral("implicit_mesh.xml");

void logError(const QString& strMessage)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strMessage, QString(), 0, QString(), 3, false);
}

// The part before the first colon: "mouse/brain:brain" gives "mouse/brain". A name without a colon
// is its own prefix.
QString namePrefix(const QString& strName)
{
    const int nColon = strName.indexOf(QLatin1Char(':'));
    return nColon < 0 ? strName : strName.left(nColon);
}

/// "prefix:label" with a non-empty label.
bool isOrganName(const QString& strName)
{
    // The first colon needs text before it and the last one text after it. "mouse/brain:brain"
    // passes, while ":brain", "brain:" and "a:b:" do not.
    const int nFirst = strName.indexOf(QLatin1Char(':'));
    const int nLast = strName.lastIndexOf(QLatin1Char(':'));
    return nFirst >= 1 && nLast + 1 < strName.size();
}

} // namespace

// ---- The loaded organs ---------------------------------------------------------------------------------

QList<C3DMesh*> C3DSGManager::getLoadedOrgans() const
{
    // Looks only at direct children of the subject surface and tells organs from other meshes by
    // the form of their name. Without a surface the list is empty.
    QList<C3DMesh*> lst;
    if (C3DMesh* pMesh = get3DMesh())
        for (C3DSGNode* pChild : pMesh->getChildren())
            if (auto* pOrgan = qobject_cast<C3DMesh*>(pChild))
                if (isOrganName(pOrgan->getName()))
                    lst.append(pOrgan);
    return lst;
}

// Searches the whole name map and not just the surface's children. An entry whose node has been
// deleted gives a null QPointer and drops out at the cast.
QList<C3DMesh*> C3DSGManager::getOrgans(const QString& strPrefix) const
{
    QList<C3DMesh*> lst;
    for (const QPointer<C3DSGNode>& p : m_oNodeNameMap)
        if (auto* pMesh = qobject_cast<C3DMesh*>(p.data()))
            if (namePrefix(pMesh->getName()) == strPrefix)
                lst.append(pMesh);
    return lst;
}

// Loaded means present and ticked: the check flag of the first match decides, and an unticked
// organ in the scene gives false.
bool C3DSGManager::isOrganLoaded(const QString& strPrefix) const
{
    const QList<C3DMesh*> lst = getOrgans(strPrefix);
    return !lst.isEmpty() && lst.first()->getCheckFlag();
}

// Acts on the first mesh of that prefix. True is returned only when the display state changed, so
// a caller can tell whether a redraw is needed.
bool C3DSGManager::updateMeshVisibility(const QString& strPrefix, bool bShow)
{
    const QList<C3DMesh*> lst = getOrgans(strPrefix);
    if (lst.isEmpty() || lst.first()->isDisplayed() == bShow)
        return false;
    lst.first()->show(bShow);
    return true;
}

void C3DSGManager::removeAllOrgans()
{
    C3DMesh* pMesh = get3DMesh();
    if (!pMesh)
        return;
    // getLoadedOrgans builds a list of its own, so taking children off the surface does not
    // disturb this loop.
    for (C3DMesh* pOrgan : getLoadedOrgans()) {
        // Taken beforehand, so that the message does not depend on the organ after removeChild.
        const QString strName = pOrgan->getName();
        if (!removeChild(pMesh, pOrgan))
            logError(strName + QStringLiteral(" could not be removed!"));
    }
    // Clears the container name that loadToSceneFromIVFile has set, even when an organ could not
    // be removed.
    pMesh->setOrganDBName(QString());
}

// All organs share one matrix. It replaces the placement worked out by placeOrgans and is not
// multiplied onto it.
void C3DSGManager::setOrganTransformation(const matrix& oMatrix)
{
    for (C3DMesh* pOrgan : getLoadedOrgans())
        pOrgan->setTransformation(oMatrix);
}

// Since the matrix is shared, the first organ answers for all; without organs the result is a
// default matrix.
matrix C3DSGManager::getOrganTransformation() const
{
    const QList<C3DMesh*> lst = getLoadedOrgans();
    return lst.isEmpty() ? matrix() : lst.first()->getTransformation();
}

void C3DSGManager::resetOrganTransformation()
{
    setOrganTransformation(matrix());
}

// One organ that differs from the identity is enough. A placement from placeOrgans counts as a
// transformation too.
bool C3DSGManager::areOrgansTransformed() const
{
    for (C3DMesh* pOrgan : getLoadedOrgans())
        if (!pOrgan->getTransformation().isIdentity())
            return true;
    return false;
}

// ---- Loading an atlas -------------------------------------------------------------------------------------

ESTATUS C3DSGManager::loadToSceneFromIVFile(QMap<QString, bool> mapOrgans, QString strDatabase)
{
    if (C3DMesh* pMesh = get3DMesh())
        pMesh->setOrganDBName(strDatabase);
    // Cuts the path down to the name that starts each organ's node name: "/data/mouse.atlas"
    // becomes "mouse". Without a slash the whole string is used.
    QString strAtlas = strDatabase.mid(strDatabase.lastIndexOf(QLatin1Char('/')) + 1);
    const int nExtension = strAtlas.indexOf(QLatin1String(".atlas"));
    if (nExtension >= 0)
        strAtlas = strAtlas.left(nExtension);

    CHXSDatabaseFileReader oReader;
    if (!oReader.openFile(strDatabase))
        return HXS_INVALID_POINTER; // 16: the container cannot be opened
    // Set up only after a successful open; it closes the container on each later return and on
    // exceptions.
    const auto closeReader = qScopeGuard([&oReader] { oReader.closeFile(); });
    QStringList lstFiles;
    oReader.getFileNameList(lstFiles);
    if (!lstFiles.contains(kImplicitMesh)) {
        logError(QStringLiteral("There is no mesh information for the atlas. You cannot do registration."));
        return HXS_FILE_NOT_FOUND;
    }
    QString strFitName;
    QString strXml;
    // A missing entry ends the loading, but an unreadable one does not: the organs still load with
    // an empty fit name.
    if (!oReader.readFileBuffer(kImplicitMesh, strXml)) {
        logError(QStringLiteral("Incorrect atlas mesh file. You may not be able to to do registration."));
    } else {
        QDomDocument oDocument;
        // The name comes from the first element below the document's root. Where that element or
        // its attribute is missing, Qt returns an empty string, and no Inventor organ is matched
        // by fit name.
        if (oDocument.setContent(strXml))
            strFitName = oDocument.documentElement().firstChildElement().attribute(QStringLiteral("name"));
    }

    const int nTotal = mapOrgans.size();
    const bool bStarted =
        CHXProcess::startLongProcess(nTotal, HXS_LONGPROCESS_INVENTOR_LOAD, false, QStringLiteral("Aborting..."));
    // Whatever an organ throws, the progress display and the container are released.
    const auto endProcess = qScopeGuard([bStarted] {
        if (bStarted)
            CHXProcess::endLongProcess(HXS_LONGPROCESS_INVENTOR_LOAD);
    });
    int nStep = 0;
    QString strReference, strSkin;
    auto progress = [&nStep, nTotal](const QString& strKey) {
        // Steps count organs whose text was read, while the total counts every entry of the map.
        // With 5 organs and one unreadable the display ends at 4 of 5.
        ++nStep;
        bool bAborted = false;
        CHXProcess::setProcessMessage(QStringLiteral("Loading organ database: Loading %1...").arg(strKey), nStep,
                                      nTotal, &bAborted);
        // Keeps the display alive during a long loading, while user input waits and cannot start
        // another action in the middle of it.
        hxtoolkit::processEvents(hxtoolkit::ServedEvents::ExceptUserInput);
    };
    // Ticked organs come first and may have any file type; the second loop takes the others, from
    // Inventor files only. One that fails is logged and passed over.
    for (auto it = mapOrgans.cbegin(); it != mapOrgans.cend(); ++it) {
        if (!it.value())
            continue;
        const QString& strKey = it.key();
        QString strFile;
        // Compares the part before the first dot, so key "brain" finds "brain.stl" or
        // "brain.v2.iv". The first entry in the container's order wins.
        for (const QString& strName : qAsConst(lstFiles))
            if (strName.section(QLatin1Char('.'), 0, 0) == strKey) {
                strFile = strName;
                break;
            }
        QString strText;
        // No entry of that key counts as a failed read.
        if (strFile.isEmpty() || !oReader.readFileBuffer(strFile, strText)) {
            logError(QStringLiteral("%1 file cannot be opened.").arg(strKey));
            continue;
        }
        progress(strKey);
        loadOrganFile(strFile, strText, strAtlas, strKey, strFitName, strReference, strSkin, true);
    }
    for (auto it = mapOrgans.cbegin(); it != mapOrgans.cend(); ++it) {
        if (it.value())
            continue;
        // The full file name must match here, so an unticked organ held only as STL or DXF is
        // reported as not opened.
        const QString strFile = it.key() + QStringLiteral(".iv");
        QString strText;
        if (!lstFiles.contains(strFile) || !oReader.readFileBuffer(strFile, strText)) {
            logError(QStringLiteral("%1 file cannot be opened.").arg(it.key()));
            continue;
        }
        progress(it.key());
        loadOrganFile(strFile, strText, strAtlas, it.key(), strFitName, strReference, strSkin, false);
    }
    placeOrgans(strReference, strSkin);
    // Returned even if single organs failed; those show up only in the log.
    return HXS_NO_PROBLEM;
}

// Chooses the reader by the file name: ".iv" goes to loadInventorOrgan, ".dxf" to the DXF reader
// and anything else to the STL reader. The mesh branch ignores bTicked and always shows the organ,
// which fits its callers because unticked organs are requested as ".iv" only.
void C3DSGManager::loadOrganFile(const QString& strFile, const QString& strText, const QString& strAtlas,
                                 const QString& strKey, const QString& strFitName, QString& strReference,
                                 QString& strSkin, bool bTicked)
{
    if (strFile.contains(QLatin1String(".iv"))) {
        loadInventorOrgan(strText, strAtlas + QLatin1Char('/') + strKey, strKey, strFitName, strReference, strSkin,
                          bTicked);
        return;
    }
    // For key "head/brain" in atlas "mouse" the label is "brain" and the node name
    // "mouse/head/brain:brain", the "prefix:label" form that getLoadedOrgans looks for.
    const QString strLabel = strKey.mid(strKey.lastIndexOf(QLatin1Char('/')) + 1);
    auto* pOrgan = new C3DMesh(strAtlas + QLatin1Char('/') + strKey + QLatin1Char(':') + strLabel);
    const auto dropUnused = qScopeGuard([&pOrgan] { delete pOrgan; });
    pOrgan->setDrawMode(m_eOrganDrawMode);
    pOrgan->setOpacity(m_fOrganOpacity);
    bool bRead = false;
    try {
        const QByteArray oBytes = strText.toLatin1();
        bRead = strFile.contains(QLatin1String(".dxf")) ? pOrgan->loadFromDXF(oBytes) : pOrgan->loadFromSTL(oBytes, true);
    } catch (...) {
        // A mesh above the size limits is passed over; the other organs still load.
        logError(QStringLiteral("%1: the organ has too many vertices or triangles and is not loaded.").arg(strKey));
        return;
    }
    if (strLabel.contains(QLatin1String("skin")))
        pOrgan->setFaceSetColor(kSkinColor);
    emit updatePixmap(strLabel, const_cast<GLfloat*>(pOrgan->getFaceSetColor(0)));
    // An unread or invalid mesh leaves here and is deleted by the guard, without touching the
    // reference or skin name.
    if (!bRead || !pOrgan->isValid())
        return;
    pOrgan->show(true);
    pOrgan->setCheckFlag(true);
    // Second pointer to the mesh, needed because pOrgan is set to null once the scene graph has
    // taken it.
    C3DMesh* pAdded = pOrgan;
    if (!addChild(get3DMesh(), pOrgan))
        return;
    pOrgan = nullptr;
    // No fit name is consulted for these formats: the last mesh loaded that is not a skin becomes
    // the reference.
    if (strKey.contains(QLatin1String("skin")))
        strSkin = pAdded->getName();
    else
        strReference = pAdded->getName();
}

// Works out one matrix, a quarter turn or none plus a shift, and gives it to all loaded organs.
// The turn follows the longest side of the surface's bounding box, and the shift brings the
// reference organ onto the surface's centre.
void C3DSGManager::placeOrgans(const QString& strReference, const QString& strSkin)
{
    C3DMesh* pMesh = get3DMesh();
    if (!pMesh)
        return;
    matrix oMatrix;
    Coord3d oMin, oMax;
    pMesh->getBBox(oMin, oMax);
    const double dx = oMax.x - oMin.x, dy = oMax.y - oMin.y, dz = oMax.z - oMin.z;
    // Zero up to rounding, about 6e-17; it stands on the diagonal of the two turned axes.
    const double c = std::cos(M_PI / 2.0);
    // Both tests are strict. Extents of 90, 30 and 20 turn about z, and 20, 30 and 90 about x; a
    // longest y or a tie for the longest leaves the organs unturned.
    if (dx > dy && dx > dz) {
        // -90 degrees about z: x' = y, y' = -x.
        oMatrix(0, 0) = c;
        oMatrix(0, 1) = 1.0;
        oMatrix(1, 0) = -1.0;
        oMatrix(1, 1) = c;
    } else if (dz > dx && dz > dy) {
        // -90 degrees about x: y' = z, z' = -y.
        oMatrix(1, 1) = c;
        oMatrix(1, 2) = 1.0;
        oMatrix(2, 1) = -1.0;
        oMatrix(2, 2) = c;
    }
    // The reference organ's centre, turned, lands on the surface's centre: subtracting the centre
    // before the turn would leave the organs beside the subject whenever the atlas is turned.
    auto* pReference = qobject_cast<C3DObject*>(getNode(strReference.isEmpty() ? strSkin : strReference));
    const Coord3d oMeshCenter = pMesh->getCenter();
    Vec3f oTarget(oMeshCenter.x, oMeshCenter.y, oMeshCenter.z);
    // Without a turn, a surface centre of (50, 20, 15) and a reference centre of (10, 2, 3) give a
    // shift of (40, 18, 12). If neither a reference nor a skin is found, the shift is the
    // surface's centre itself.
    if (pReference) {
        const Coord3d oRef = pReference->getCenter();
        oTarget -= Vec3f(oRef.x, oRef.y, oRef.z) * oMatrix;
    }
    // The shift sits in the fourth column, apart from the turn in the upper 3x3 part.
    oMatrix(0, 3) = oTarget.x;
    oMatrix(1, 3) = oTarget.y;
    oMatrix(2, 3) = oTarget.z;
    // Reaches every organ in the scene, those of an earlier loading included, and replaces a
    // transformation read from an Inventor file.
    setOrganTransformation(oMatrix);
}
