// The result blocks of the palette base: surface mesh, source volume, source meshes, mask,
// registered organ surfaces, well-plate figures and version.

#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxanalysis/results/HexText.h"

#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/scene3d/C3DSGNode.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <algorithm>

namespace {

// Shared by the surface mesh and the source meshes, so the hint alone does not tell which of the
// two blocks failed.
const QString g_strMeshHint = QStringLiteral("Unable to read mesh information.");
const QString g_strMaskHint = QStringLiteral("Unable to read mask information.");

// Counts read from a file above these are refused before any buffer is made for them.
const qulonglong g_nMaxVertices = 50000000ull;
// A triangle takes three 4-byte indices, so this limit allows an index buffer of 1.2 GB; the
// vertex limit, with three floats each, allows 600 MB.
const qulonglong g_nMaxTriangles = 100000000ull;
const qulonglong g_nMaxVoxels = 50000000ull;
// 2 to the power of 28, or 268,435,456; readMask() applies it to each side and to their product.
const qulonglong g_nMaxMaskPixels = 1ull << 28;

// Builds the tags that depend on the analysis type: "BTOM" with ".Volume.Data" gives
// "HX3.0.BTOM.Volume.Data".
QString tagOf(const QString& strType, const char* pszRest)
{
    return QStringLiteral("HX3.0.") + strType + QString::fromLatin1(pszRest);
}

// Six significant digits, so figures are rounded when saved: 0.123456789 becomes "0.123457" and
// 1234567 becomes "1.23457e+06".
QString general(double dValue)
{
    return QString::number(dValue, 'g', 6);
}

/// A count attribute: a whole number from 0 to \a nMax, else false.
bool readCount(const QString& strText, qulonglong nMax, qulonglong& nCount)
{
    // The conversion refuses an empty text, a negative number and a fraction, so "", "-1" and
    // "2.5" all fail; nCount is then left as it was.
    bool bOk = false;
    const qulonglong n = strText.trimmed().toULongLong(&bOk);
    if (!bOk || n > nMax)
        return false;
    nCount = n;
    return true;
}

// Valid indices run from 0 to nVertices - 1: with 4 vertices, 3 passes and 4 fails. An empty list
// passes.
bool indicesBelow(const std::vector<unsigned int>& vecIndices, qulonglong nVertices)
{
    for (unsigned int i : vecIndices)
        if (i >= nVertices)
            return false;
    return true;
}

/// An array element: the values' hexadecimal text in its "Text.Data", encoded into the file.
template <typename Value>
void writeArray(CPLResultXMLWrapper& oWrapper, const QString& strTag, const Value* pValues, std::size_t nCount)
{
    oWrapper.writeHexAtomTag(strTag, QStringLiteral("Text.Data"), pValues, nCount);
}

/// Decodes a vertex and a triangle text of the given counts and loads them into \a oMesh as one
/// face set of \a oColor. False, mesh unchanged, when the texts do not match the counts or a
/// triangle names a missing vertex.
bool loadMeshTexts(C3DMesh& oMesh, const CPLAttributeText& strVertices, qulonglong nV,
                   const CPLAttributeText& strTriangles, qulonglong nT, const DiffColor& oColor)
{
    std::vector<float> vecVertices;
    std::vector<unsigned int> vecTriangles;
    // Each vertex is three floats and each triangle three indices, so 4 vertices need 96
    // characters and 2 triangles 48. The callers have put both counts through readCount(), which
    // keeps the products by 3 far from overflowing.
    if (!HXHexText::decode(strVertices, nV * 3, vecVertices) || !HXHexText::decode(strTriangles, nT * 3, vecTriangles))
        return false;
    // Checked before the mesh is touched, since decoding proves only the length and the digits of
    // the text, not that the indices fit the vertices.
    if (!indicesBelow(vecTriangles, nV))
        return false;
    return oMesh.loadData(vecVertices.data(), nV, vecTriangles.data(), nT, oColor);
}

} // namespace

// ---- Surface mesh ---------------------------------------------------------------------------------

bool CHXSBasePalette::saveMesh(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord)
{
    if (!pRecord)
        return false;
    C3DMesh& oMesh = pRecord->m_oMesh;
    // A flat list with three indices per triangle, so 12 entries make 4 triangles.
    const std::vector<unsigned int> vecTriangles = oMesh.triangleIndices();
    const unsigned long nV = oMesh.getNumOfVertices();
    const unsigned long nT = static_cast<unsigned long>(vecTriangles.size() / 3);
    // Below, nV * 3 floats are read from this array; a vertex count that the coordinates do not
    // cover is refused before anything is written.
    if (oMesh.vertices().size() < size_t(nV) * 3)
        return false;
    QStringList lstNames{QStringLiteral("Total.Vertices"), QStringLiteral("Total.Triangles")};
    QStringList lstValues{QString::number(nV), QString::number(nT)};
    // Two nested elements, closed in reverse order. This block opens its own outer data element,
    // whereas the volume and source blocks count on the caller for theirs.
    oWrapper.writeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
    oWrapper.writeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"), lstNames, lstValues);
    writeArray(oWrapper, QStringLiteral("HX3.0.SLA.Mesh.Vertices"), oMesh.vertices().data(), nV * 3);
    writeArray(oWrapper, QStringLiteral("HX3.0.SLA.Mesh.Triangles"), vecTriangles.data(), vecTriangles.size());
    oWrapper.closeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"));
    oWrapper.closeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
    return true;
}

bool CHXSBasePalette::readMesh(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord)
{
    if (!pRecord)
        return false;
    QString strV, strT;
    // A file without this element returns here with no hint; the hint is kept for a mesh that is
    // present but unusable. The call also selects the element below which the two arrays are read,
    // so it has to come first.
    if (!oWrapper.Read2ndTagKeyValues(QStringLiteral("HX3.0.SLA.Data"), QStringLiteral("HX3.0.SLA.Mesh.Data"),
                                      QStringLiteral("Total.Vertices"), strV))
        return false;
    // The result is not tested here because an empty triangle count is refused by readCount()
    // below.
    oWrapper.Read2ndTagKeyValues(QStringLiteral("HX3.0.SLA.Data"), QStringLiteral("HX3.0.SLA.Mesh.Data"),
                                 QStringLiteral("Total.Triangles"), strT);
    // The texts as the reader holds them: straight from the file's bytes where it kept them there.
    CPLAttributeText strVertices, strTriangles;
    qulonglong nV = 0, nT = 0;
    // The chain stops at the first failure, and the counts take values only after both texts were
    // found. Nothing is decoded or loaded until all of it holds.
    const bool bRead =
        oWrapper.ReadCurrentKeyText(0, QStringLiteral("HX3.0.SLA.Mesh.Vertices"), QStringLiteral("Text.Data"), strVertices)
        && !strVertices.isEmpty()
        && oWrapper.ReadCurrentKeyText(1, QStringLiteral("HX3.0.SLA.Mesh.Triangles"), QStringLiteral("Text.Data"),
                                       strTriangles)
        && !strTriangles.isEmpty() && readCount(strV, g_nMaxVertices, nV) && readCount(strT, g_nMaxTriangles, nT);
    // saveMesh() writes no colour, so a loaded surface gets this fixed grey.
    if (!bRead || !loadMeshTexts(pRecord->m_oMesh, strVertices, nV, strTriangles, nT, DiffColor{0.6f, 0.6f, 0.6f})) {
        setStatusHint(g_strMeshHint);
        return false;
    }
    // The vertex limit of 50 million keeps the count well inside an int.
    pRecord->m_nMeshVertices = static_cast<int>(nV);
    return true;
}

// ---- Source volume --------------------------------------------------------------------------------

void CHXSBasePalette::saveVolumeData(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord, QString& strType)
{
    if (!pRecord)
        return;
    // Each voxel becomes four floats in the order x, y, z, intensity, the layout readVolumeData()
    // indexes by. Two voxels give 8 floats and so 64 characters of text.
    const std::vector<C3DVolume::Voxel>& vecVoxels = pRecord->m_oVolume.voxels();
    std::vector<float> vecValues;
    vecValues.reserve(vecVoxels.size() * 4);
    for (const C3DVolume::Voxel& v : vecVoxels) {
        vecValues.push_back(v.x);
        vecValues.push_back(v.y);
        vecValues.push_back(v.z);
        vecValues.push_back(v.intensity);
    }
    QStringList lstNames{QStringLiteral("Total.Voxels"), QStringLiteral("Voxel.Size")};
    QStringList lstValues{QString::number(vecVoxels.size()),
                          general(static_cast<double>(pRecord->m_oVolume.getVoxelSize()))};
    // The reader looks for this element inside the type's ".Data" element, which is not opened
    // here: the caller must have it open at this point.
    oWrapper.writeOpenTag(tagOf(strType, ".Volume.Data"), lstNames, lstValues);
    writeArray(oWrapper, tagOf(strType, ".Volume"), vecValues.data(), vecValues.size());
    oWrapper.closeOpenTag(tagOf(strType, ".Volume.Data"));
}

bool CHXSBasePalette::readVolumeData(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord, QString& strType)
{
    if (!pRecord)
        return false;
    QString strCount, strSize;
    CPLAttributeText strText;
    const QString strData = tagOf(strType, ".Data");
    const QString strVolumeData = tagOf(strType, ".Volume.Data");
    // Both attributes are required; without either the volume counts as absent and no hint is set.
    // The lookups also select the element whose array is read next.
    if (!oWrapper.Read2ndTagKeyValues(strData, strVolumeData, QStringLiteral("Total.Voxels"), strCount)
        || !oWrapper.Read2ndTagKeyValues(strData, strVolumeData, QStringLiteral("Voxel.Size"), strSize)
        || strCount.isEmpty() || strSize.isEmpty())
        return false;
    if (!oWrapper.ReadCurrentKeyText(0, tagOf(strType, ".Volume"), QStringLiteral("Text.Data"), strText))
        return false;
    bool bOk = false;
    // Read as a floating-point number, so "1e3" is accepted as 1000. The negated comparison
    // refuses NaN together with 0 and negative counts.
    const double dCount = strCount.trimmed().toDouble(&bOk);
    if (!bOk || !(dCount >= 1.0) || dCount > double(g_nMaxVoxels))
        return false;
    // A fraction is dropped, 2.5 counting as 2; the text then has to hold exactly 2 * 4 values.
    const qulonglong nCount = static_cast<qulonglong>(dCount);
    std::vector<float> vecValues;
    if (!HXHexText::decode(strText, nCount * 4, vecValues))
        return false;
    std::vector<C3DVolume::Voxel> vecVoxels(nCount);
    // The count is at least 1, so element 3, the first voxel's intensity, exists. Starting from it
    // instead of 0 gives the true minimum of a volume whose intensities are all positive.
    float fMin = vecValues[3], fMax = vecValues[3];
    for (qulonglong i = 0; i < nCount; ++i) {
        C3DVolume::Voxel& v = vecVoxels[i];
        v.x = vecValues[i * 4];
        v.y = vecValues[i * 4 + 1];
        v.z = vecValues[i * 4 + 2];
        v.intensity = vecValues[i * 4 + 3];
        // The file holds no ids, so they are taken from the scene graph's object count while
        // loading.
        v.id = C3DSGNode::getObjectCount();
        fMin = std::min(fMin, v.intensity);
        fMax = std::max(fMax, v.intensity);
    }
    // The record's volume is touched only here, so each refusal above leaves the earlier one in
    // place.
    return pRecord->m_oVolume.loadVoxelData(strSize.toFloat(), nCount, vecVoxels.data(), fMin, fMax);
}

// ---- Source meshes --------------------------------------------------------------------------------

bool CHXSBasePalette::saveSourceMeshes(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord, QString& strType)
{
    QList<C3DSource*>* pSources = HXAnalysisRecords::sources(pRecord);
    // Without sources nothing is written, not even an empty group, and readSourceMeshes() takes a
    // missing group as a valid file.
    if (!pSources || pSources->isEmpty())
        return false;
    const QString strGroup = tagOf(strType, ".Source.Data");
    oWrapper.writeOpenTag(strGroup, QStringLiteral("Total.Sources"), pSources->size());
    int i = 0;
    for (C3DSource* pSource : *pSources) {
        // Counted up before the null checks, so a null entry still gets its numbered element with
        // zero counts and empty arrays; the numbers stay unbroken and agree with Total.Sources.
        ++i;
        const QString strTag = tagOf(strType, ".Source.") + QString::number(i);
        const unsigned long nV = pSource ? pSource->getNumOfVertices() : 0;
        std::vector<unsigned int> vecTriangles;
        DiffColor oColor;
        // Colour and indices are taken from the first face set, the form loadMeshTexts() gives a
        // source when it is read back.
        if (pSource && !pSource->faceSets().isEmpty()) {
            const S3DMeshFaceSet& oSet = pSource->faceSets().first();
            oColor = oSet.oColor;
            for (const triangle& t : oSet.vecTriangles) {
                vecTriangles.push_back(t.v0);
                vecTriangles.push_back(t.v1);
                vecTriangles.push_back(t.v2);
            }
        }
        QStringList lstNames{QStringLiteral("Total.Vertices"), QStringLiteral("Total.Triangles"), QStringLiteral("Red"),
                             QStringLiteral("Green"),          QStringLiteral("Blue"),            QStringLiteral("Power"),
                             QStringLiteral("ReconType")};
        QStringList lstValues{QString::number(nV),
                              QString::number(pSource ? pSource->getNumOfTriangles() : 0),
                              general(double(oColor.red)),
                              general(double(oColor.green)),
                              general(double(oColor.blue)),
                              general(double(pSource ? pSource->getSourcePower() : 0.0f)),
                              QString::number(pSource ? pSource->getReconType() : 0)};
        oWrapper.writeOpenTag(strTag, lstNames, lstValues);
        // Pointer and length are chosen together: a null source or one without vertices passes
        // null with a length of 0, so no data is read through it.
        const float* pVertices = pSource && nV ? pSource->vertices().data() : nullptr;
        writeArray(oWrapper, strTag + QStringLiteral(".Vertices"), pVertices, pVertices ? nV * 3 : 0);
        writeArray(oWrapper, strTag + QStringLiteral(".Triangles"), vecTriangles.data(), vecTriangles.size());
        oWrapper.closeOpenTag(strTag);
    }
    oWrapper.closeOpenTag(strGroup);
    return true;
}

bool CHXSBasePalette::readSourceMeshes(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord, QString& strType)
{
    // No list means that the record has no place for sources, which is a failure; an absent group
    // or a total of 0 further down is not.
    QList<C3DSource*>* pSources = HXAnalysisRecords::sources(pRecord);
    if (!pSources)
        return false;
    const QString strData = tagOf(strType, ".Data");
    const QString strGroup = tagOf(strType, ".Source.Data");
    QString strTotal;
    if (!oWrapper.Read2ndTagKeyValues(strData, strGroup, QStringLiteral("Total.Sources"), strTotal))
        return true;
    const int nSources = strTotal.trimmed().toInt();
    if (nSources <= 0)
        return true;
    // Sources are appended one at a time, so when the third cannot be read the first two stay in
    // the list although the result is false.
    for (int i = 1; i <= nSources; ++i) {
        const QString strTag = tagOf(strType, ".Source.") + QString::number(i);
        QStringList lstNames{QStringLiteral("Total.Vertices"), QStringLiteral("Total.Triangles"), QStringLiteral("Red"),
                             QStringLiteral("Green"),          QStringLiteral("Blue"),            QStringLiteral("Power"),
                             QStringLiteral("ReconType")};
        QStringList lstValues;
        // The tag number starts at 1 while the last argument starts at 0, so ".Source.1" is asked
        // for with 0.
        if (!oWrapper.Read3rdTagKeyValues(strData, strGroup, strTag, lstNames, lstValues, i - 1)) {
            setStatusHint(g_strMeshHint);
            return false;
        }
        // Finds a value by its name's position in lstNames, which relies on lstValues holding one
        // entry per name in the same order; an unknown name gives an empty text.
        auto value = [&](const char* pszName) {
            const int n = lstNames.indexOf(QString::fromLatin1(pszName));
            return n >= 0 ? lstValues.at(n) : QString();
        };
        // A component that is missing or no number falls back to 0.6, the same grey as the surface
        // mesh.
        auto colour = [&](const char* pszName) {
            bool bOk = false;
            const float f = value(pszName).trimmed().toFloat(&bOk);
            return bOk ? f : 0.6f;
        };
        qulonglong nV = 0, nT = 0;
        CPLAttributeText strVertices, strTriangles;
        // The counts are checked before the texts are fetched. Both texts are read relative to the
        // source element selected by Read3rdTagKeyValues() above.
        const bool bRead =
            readCount(value("Total.Vertices"), g_nMaxVertices, nV) && readCount(value("Total.Triangles"), g_nMaxTriangles, nT)
            && oWrapper.ReadCurrentKeyText(0, strTag + QStringLiteral(".Vertices"), QStringLiteral("Text.Data"), strVertices)
            && oWrapper.ReadCurrentKeyText(1, strTag + QStringLiteral(".Triangles"), QStringLiteral("Text.Data"),
                                           strTriangles);
        // Created before the outcome is known, so the failure branch has to delete it. The list
        // receives the pointer only at the append below, after the mesh, label, power and type are
        // set.
        auto* pSource = new C3DSource(QStringLiteral("SRC%1").arg(i));
        if (!bRead
            || !loadMeshTexts(*pSource, strVertices, nV, strTriangles, nT,
                              DiffColor{colour("Red"), colour("Green"), colour("Blue")})) {
            delete pSource;
            setStatusHint(g_strMeshHint);
            return false;
        }
        pSource->setLabelText(QStringLiteral("Reconstructed Source %1").arg(i));
        pSource->setSourcePower(value("Power").toFloat());
        pSource->setReconType(value("ReconType").toInt());
        pSources->append(pSource);
    }
    return true;
}

// ---- Mask -----------------------------------------------------------------------------------------

bool CHXSBasePalette::saveMask(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord)
{
    // The mask is the image under key 0. The test has to precede the access below, because
    // operator[] on a hash inserts an empty entry for a missing key.
    if (!pRecord || !pRecord->m_oPreviewParams.m_hashImages.contains(0))
        return false;
    CILImage& oMask = pRecord->m_oPreviewParams.m_hashImages[0];
    const long nWidth = oMask.getWidth();
    const long nHeight = oMask.getHeight();
    // A mask without rows counts as saved, though no element is written.
    if (nHeight == 0)
        return true;
    CILImage oBytes(oMask);
    if (oBytes.getDataType() != HXS_DT_UINT8 && !oBytes.ChangeType(HXS_DT_UINT8))
        return false;
    // One character per pixel, the value added to '0': 0 is written as "0", 3 as "3" and 10 as
    // ":", the character that follows "9". readMask() subtracts '0' again.
    QByteArray oText(static_cast<int>(nWidth * nHeight), '0');
    const unsigned char* pPixels = static_cast<const unsigned char*>(oBytes.get_data());
    for (int i = 0; i < nWidth * nHeight && pPixels; ++i)
        oText[i] = static_cast<char>('0' + pPixels[i]);
    // The width is stored under "Weight" and readMask() asks for that same name; changing one side
    // alone would make saved masks unreadable.
    QStringList lstNames{QStringLiteral("Weight"), QStringLiteral("Height")};
    QStringList lstValues{QString::number(nWidth), QString::number(nHeight)};
    oWrapper.writeOpenTag(QStringLiteral("HX3.0.Mask.Data"));
    oWrapper.writeOpenTag(QStringLiteral("HX3.0.Mask.Recon"), lstNames, lstValues);
    oWrapper.writeAtomTag(QStringLiteral("HX3.0.Mask.Recon.Data"), QStringLiteral("Text.Data"), QString::fromLatin1(oText));
    oWrapper.closeOpenTag(QStringLiteral("HX3.0.Mask.Recon"));
    oWrapper.closeOpenTag(QStringLiteral("HX3.0.Mask.Data"));
    return true;
}

bool CHXSBasePalette::readMask(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord)
{
    if (!pRecord)
        return false;
    QString strWidth, strHeight, strText;
    // A file without the mask element ends here without a hint; a mask that is there but does not
    // fit together sets one.
    if (!oWrapper.Read2ndTagKeyValues(QStringLiteral("HX3.0.Mask.Data"), QStringLiteral("HX3.0.Mask.Recon"),
                                      QStringLiteral("Weight"), strWidth)
        || !oWrapper.Read2ndTagKeyValues(QStringLiteral("HX3.0.Mask.Data"), QStringLiteral("HX3.0.Mask.Recon"),
                                         QStringLiteral("Height"), strHeight))
        return false;
    qulonglong nWidth = 0, nHeight = 0;
    // Each side is limited to 2 to the power of 28 first, so the product stays within 2 to the
    // power of 56 and cannot wrap in 64 bits. The text must hold exactly one character per pixel:
    // a 3 by 2 mask needs 6.
    if (!oWrapper.ReadCurrentKeyValues(QStringLiteral("HX3.0.Mask.Recon.Data"), QStringLiteral("Text.Data"), strText)
        || !readCount(strWidth, g_nMaxMaskPixels, nWidth) || !readCount(strHeight, g_nMaxMaskPixels, nHeight)
        || nWidth == 0 || nHeight == 0 || nWidth * nHeight > g_nMaxMaskPixels
        || static_cast<qulonglong>(strText.size()) != nWidth * nHeight) {
        setStatusHint(g_strMaskHint);
        return false;
    }
    CILImage oMask;
    if (!oMask.InitWithType(HXS_DT_UINT8, static_cast<long>(nWidth), static_cast<long>(nHeight))) {
        setStatusHint(g_strMaskHint);
        return false;
    }
    auto* pPixels = static_cast<unsigned char*>(oMask.get_data());
    const QChar* p = strText.constData();
    for (qulonglong i = 0; i < nWidth * nHeight; ++i) {
        const ushort c = p[i].unicode();
        // Undoes the '0' offset, so "3" gives 3 and ":" gives 10; a character below "0" is kept as
        // its own code.
        pPixels[i] = static_cast<unsigned char>(c >= '0' ? c - '0' : c);
    }
    // The pixels were written straight through the data pointer, so the image's statistics are
    // brought up to date before it is stored.
    oMask.RefreshImageStats();
    // Replaces an earlier mask under key 0; until this line a failure leaves that one in place.
    pRecord->m_oPreviewParams.m_hashImages.insert(0, oMask);
    return true;
}

// ---- Registered organ surfaces --------------------------------------------------------------------

void CHXSBasePalette::saveRegisteredSurface(CPLResultXMLWrapper& oWrapper)
{
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    // Works on the scene of the active window, not on a record; without a window or a scene
    // nothing is written.
    C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
    if (!pManager)
        return;
    const QList<C3DObject*> lstObjects = pManager->getAll3DObjects();
    bool bOpened = false;
    for (C3DObject* pObject : lstObjects) {
        if (!pObject)
            break;
        const QString strName = pObject->getName();
        // Surfaces are recognised by a colon in the name. "Set/Part:Part" gives the set name
        // "Set", the text before the first slash, and the element tag "Part", the text after the
        // colon. Other objects are passed over.
        const int nColon = strName.indexOf(QLatin1Char(':'));
        auto* pMesh = qobject_cast<C3DMesh*>(pObject);
        if (nColon < 0 || !pMesh)
            continue;
        // The group is opened at the first matching surface, so a scene without one writes no
        // group. The set name is therefore that of the first match and stands for the whole group.
        if (!bOpened) {
            const QString strSet = strName.left(nColon).section(QLatin1Char('/'), 0, 0);
            QStringList lstNames{QStringLiteral("Count"), QStringLiteral("Name")};
            QStringList lstValues{QString::number(lstObjects.size() - 2), strSet};
            oWrapper.writeOpenTag(QStringLiteral("HX.3.0.Registered.Surfaces"), lstNames, lstValues);
            bOpened = true;
        }
        const unsigned long nV = pMesh->getNumOfVertices();
        // Only vertices are saved, as an attribute of the surface's own element. The triangles are
        // not needed, since the reader moves the vertices of meshes that it loads into the scene
        // first.
        QStringList lstNames{QStringLiteral("Total.Vertices"), QStringLiteral("Text.Data")};
        QStringList lstValues{QString::number(nV),
                              HXHexText::encodeText(nV ? pMesh->vertices().data() : nullptr, nV * 3)};
        const QString strTag = strName.mid(nColon + 1);
        oWrapper.writeOpenTag(strTag, lstNames, lstValues);
        oWrapper.closeOpenTag(strTag);
    }
    if (bOpened)
        oWrapper.closeOpenTag(QStringLiteral("HX.3.0.Registered.Surfaces"));
}

void CHXSBasePalette::ReadRegisteredSurface(CPLResultXMLWrapper& oWrapper)
{
    QString strCount, strName;
    if (!oWrapper.Read1stTagKeyValues(QStringLiteral("HX.3.0.Registered.Surfaces"), QStringLiteral("Count"), strCount))
        return;
    oWrapper.Read1stTagKeyValues(QStringLiteral("HX.3.0.Registered.Surfaces"), QStringLiteral("Name"), strName);
    CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd();
    C3DSGManager* pManager = pWindow ? pWindow->get3DSGManager() : nullptr;
    if (!pManager)
        return;
    // Has to come before the loop, which looks the organ meshes up in the scene by name.
    loadOrganToScene(strName);
    const int nCount = strCount.trimmed().toInt();
    for (int i = 0; i < nCount; ++i) {
        QString strTag;
        QStringList lstNames{QStringLiteral("Total.Vertices"), QStringLiteral("Text.Data")};
        QStringList lstValues;
        // The tag is an output here: the element's name tells which mesh the vertices belong to.
        // Count is only an upper limit, because the loop ends as soon as no further element can be
        // read.
        if (!oWrapper.ReadCurrentName_Properity(i == 0 ? 0 : 1, strTag, lstNames, lstValues))
            break;
        qulonglong nVertices = 0;
        // An unusable surface is skipped and the following ones are still applied, unlike the
        // source meshes, where the first failure ends the reading.
        if (lstValues.size() != 2 || !readCount(lstValues.at(0), g_nMaxVertices, nVertices) || nVertices == 0)
            continue;
        std::vector<float> vecVertices;
        if (!HXHexText::decode(lstValues.at(1), nVertices * 3, vecVertices))
            continue;
        // Rebuilds the node name that the writer took apart: set "Set" and tag "Part" give
        // "Set/Part:Part". If the scene has no such mesh, the vertices are dropped.
        auto* pMesh = qobject_cast<C3DMesh*>(pManager->getNode(strName + QLatin1Char('/') + strTag + QLatin1Char(':') + strTag));
        if (pMesh)
            pMesh->updateVertexInfo(vecVertices.data(), nVertices);
    }
    // Done once after the loop, when the vertices of all surfaces are in place.
    pManager->resetOrganTransformation();
    pManager->update3DView();
}

// ---- Well-plate quantification --------------------------------------------------------------------

bool CHXSBasePalette::saveWellPlateQuantification(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord)
{
    if (!pRecord)
        return false;
    const CWPQuantData& q = pRecord->m_oWPQuantData;
    const QString strParameter = QStringLiteral("HX3.0.Analysis.WellPlateQuan.Parameter");
    oWrapper.writeOpenTag(QStringLiteral("HX3.0.Analysis.WellPlateQuan"));
    // Each figure is a separate element with the same tag, told apart by its attribute name. The
    // reader steps through them one after another, so this order and the one in
    // readWellPlateQuantification() must agree.
    oWrapper.writeAtomTag(strParameter, QStringLiteral("WellPlateName"), q.WellPlateName);
    oWrapper.writeAtomTag(strParameter, QStringLiteral("SequenceName"), q.SequenceName);
    oWrapper.writeAtomTag(strParameter, QStringLiteral("MeasureType"), q.MeasureType);
    oWrapper.writeAtomTag(strParameter, QStringLiteral("ExWavelength"), q.ExWavelength);
    oWrapper.writeAtomTag(strParameter, QStringLiteral("EmWavelength"), q.EmWavelength);
    oWrapper.writeAtomTag(strParameter, QStringLiteral("ExtinctionCoeff"), q.ExtinctionCoeff);
    oWrapper.writeAtomTag(strParameter, QStringLiteral("QuantificationFactor"), q.QuantificationFactor);
    oWrapper.closeOpenTag(QStringLiteral("HX3.0.Analysis.WellPlateQuan"));
    return true;
}

bool CHXSBasePalette::readWellPlateQuantification(CPLResultXMLWrapper& oWrapper, SAnalysisBase* pRecord)
{
    QString strData;
    // The record's type decides which data element is searched. A null record fails both casts and
    // returns false before it is used.
    if (dynamic_cast<SQTOMAnalysis*>(pRecord))
        strData = QStringLiteral("HX3.0.QTOM.Data");
    else if (dynamic_cast<SBTOMAnalysis*>(pRecord))
        strData = QStringLiteral("HX3.0.BTOM.Data");
    else
        return false;
    CWPQuantData& q = pRecord->m_oWPQuantData;
    const QString strParameter = QStringLiteral("HX3.0.Analysis.WellPlateQuan.Parameter");
    // The group element itself carries no attribute; reading it puts the cursor on it.
    QString strUnused;
    bool bAll = oWrapper.Read2ndTagKeyValues(strData, QStringLiteral("HX3.0.Analysis.WellPlateQuan"),
                                             QStringLiteral("WellPlateName"), strUnused)
                && oWrapper.ReadCurrentKeyValues(QStringLiteral("HX3.0.Analysis.WellPlateQuan"), strParameter,
                                                 QStringLiteral("WellPlateName"), q.WellPlateName);
    if (!bAll)
        return false;
    // The two arrays run in parallel and follow the order in which the elements are written; a new
    // figure needs an entry in both, the loop's limit raised and a matching line in the writer.
    QString* const apTexts[] = {&q.SequenceName, &q.MeasureType, &q.ExWavelength, &q.EmWavelength,
                                &q.ExtinctionCoeff, &q.QuantificationFactor};
    const char* const apszNames[] = {"SequenceName",    "MeasureType",    "ExWavelength",
                                     "EmWavelength",    "ExtinctionCoeff", "QuantificationFactor"};
    // Stops at the first figure that cannot be read; the ones before it are already in the record,
    // and the result is false.
    for (int i = 0; i < 6 && bAll; ++i)
        bAll = oWrapper.ReadNextKeyValues(strParameter, strParameter, QString::fromLatin1(apszNames[i]), *apTexts[i]);

    // Only this measure type is rescaled, and only when the file names a version; otherwise the
    // figures stay as read.
    if (q.MeasureType == QStringLiteral("Dye molecules")) {
        QString strVersion;
        readVersionInformation(oWrapper, strVersion);
        if (!strVersion.isEmpty()) {
            // A file of version 4.2 gives factor 4, so a stored 250 becomes 1000; from a current
            // version it stays 250.
            const double dFactor = wellPlateVersionFactor(strVersion);
            q.ExtinctionCoeff = general(q.ExtinctionCoeff.toDouble() * dFactor);
            q.QuantificationFactor = general(q.QuantificationFactor.toDouble() * dFactor);
        }
    }
    return bAll;
}

double CHXSBasePalette::wellPlateVersionFactor(const QString& strVersion)
{
    QString strNumber;
    // Two forms of version text are understood. With the word "version" the number follows the
    // last colon: "Version: 4.3.1" gives "4.3.1". Without a colon the whole text is taken.
    if (strVersion.contains(QStringLiteral("version"), Qt::CaseInsensitive)) {
        strNumber = strVersion.mid(strVersion.lastIndexOf(QLatin1Char(':')) + 1).trimmed();
    } else {
        const QString strTitle = QStringLiteral("Helvix") + QChar(0x2122);
        const QStringList lstWords = strVersion.split(QLatin1Char(' '));
        // The other form is a title with the trade mark sign, whose next word is the number. The
        // title must match a whole word; if it is absent or stands last, the number stays empty.
        const int nTitle = lstWords.indexOf(strTitle);
        if (nTitle >= 0 && nTitle + 1 < lstWords.size())
            strNumber = lstWords.at(nTitle + 1);
    }
    // An empty number still splits into one empty part, so an unrecognised version counts as old
    // and gives factor 4.
    const QStringList lstParts = strNumber.split(QLatin1Char('.'));
    // Parts that are missing or not numeric count as 0, and those after the third are ignored.
    int anParts[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < lstParts.size(); ++i)
        anParts[i] = lstParts.at(i).trimmed().toInt();
    // Files from 4.3.1 on hold the figures as they are, older ones a quarter of them: with three
    // parts or more a major above 4, or 4 with a minor of 3 or more and a third part above 0 (so
    // 4.4.0 counts as old); with two parts from 4.4 on; with fewer the file is old.
    bool bCurrent = false;
    // Traced: 4.3.0 is old because its third part is 0, 4.3.1 and 5.0.0 are current, and the
    // two-part 4.3 is old while 4.4 is current.
    if (lstParts.size() >= 3)
        bCurrent = anParts[0] > 4 || (anParts[0] == 4 && anParts[1] >= 3 && anParts[2] > 0);
    else if (lstParts.size() == 2)
        bCurrent = anParts[0] > 4 || (anParts[0] == 4 && anParts[1] >= 4);
    return bCurrent ? 1.0 : 4.0;
}

// ---- Version --------------------------------------------------------------------------------------

bool CHXSBasePalette::saveVersionInformation(CPLResultXMLWrapper& oWrapper)
{
    const QString strVersion = CHXPreference::getVerString();
    // With no version text no element is written, so a reader sees a missing version instead of an
    // empty one.
    if (strVersion.isEmpty())
        return false;
    oWrapper.writeAtomTag(QStringLiteral("HX3.0.Analysis.Version"), QStringLiteral("VersionInfo"), strVersion);
    return true;
}

bool CHXSBasePalette::readVersionInformation(CPLResultXMLWrapper& oWrapper, QString& strVersion)
{
    // A missing element is not logged; readWellPlateQuantification() ignores this result and tests
    // the text for being empty instead.
    if (!oWrapper.Read1stTagKeyValues(QStringLiteral("HX3.0.Analysis.Version"), QStringLiteral("VersionInfo"), strVersion))
        return false;
    postLogEntry(QStringLiteral("Loading analysis version: ") + strVersion, 1);
    return true;
}

QString CHXSBasePalette::versionRowText(const QString& strVersion)
{
    QString strShown = strVersion;
    // Shows what follows the last colon, so "Version:4.3.1" appears as "4.3.1". Text without the
    // word "version" is shown whole, and an empty outcome becomes "N/A".
    if (strShown.contains(QLatin1String("version"), Qt::CaseInsensitive))
        strShown = strShown.mid(strShown.lastIndexOf(QLatin1Char(':')) + 1);
    return strShown.isEmpty() ? QStringLiteral("N/A") : strShown;
}
