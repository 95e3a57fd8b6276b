// The luminescence tomography palette on a generated tomography sequence opened as the program
// opens one:
// the filter list, Reconstruct with each solver method, the source voxels near the generated
// point source, the result rows, Save into the sequence's "XML" folder, Load after the result was
// cleared, and a damaged result file refused with the shown result unchanged.

#if defined(HX_HAVE_TOMO_TABLE) && defined(HX_HAVE_TOMO_GENERATOR)

#include "LumRoadFixture.h"
#include "TomoPaletteChecks.h"
#include "AnalysisTestSupport.h"
#include "PaletteTextFit.h"
#include "RecordingProgressBar.h"
#include "SequenceFixture.h"
#include "ToolkitTestSupport.h"

#include "HXAcquisitionGenerator.h"
#include "HXTomographyGenerator.h"
#include "ProgramRequests.h"

#include "palette/CHXSSLABTOMPalette.h"
#include "hxtoolkit/results/CHXResultIndex.h"

#include "hxanalysis/pdmap/CDLWindow.h"
#include "hxanalysis/preview/ActiveImageview.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxanalysis/preview/DataAdjustment.h"
#include "hxtest/ProgramData.h"
#include "hxtest/HeldAtLogEntry.h"
#include "hxtest/LargestAllocation.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include "hxanalysis/results/HexText.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageDetails.h"
#include "hxcore/views/HXSSimpleImageView.h"
#include "hxcore/widgets/HXSResultsTabControl.h"
#include "hxcore/plugin/CHXToolPalettePluginBase.h"
#include "hxcore/plugin/HXSPluginConnections.h"
#include "hxcore/widgets/HXSScrollView.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"
#include "hxrecon3d/mapping/GetReconInputFromData.h"
#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxmeshvolume/mesh/mesh.h"
#include "hxmeshvolume/surface/VolumeSurfaceConversion.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hximage/CILImage.h"
#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/scene3d/C3DSGManager.h"
#include "hxcore/view3d/C3DScene.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/dataset/HXSToolInfo.h"
#include "hxcore/windows/HXSImageWindow.h"

#include "hxanalysis/preview/AnalysisImageView.h"
#include "hxanalysis/preview/AnalysisInterfaceToolBox.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"

#include "hxtest/HostileResultEntries.h"
#include "hxtest/RefusedMenuNames.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <QDialog>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QPluginLoader>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QAbstractButton>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

using namespace lumroad;

namespace {

/// Notes and closes every box that would stop a run while it lives ("title: text").
class ModalBoxes {
public:
    ModalBoxes()
    {
        m_oTimer.setInterval(50);
        QObject::connect(&m_oTimer, &QTimer::timeout, [this]() {
            if (QWidget* pModal = QApplication::activeModalWidget()) {
                auto* pBox = qobject_cast<QMessageBox*>(pModal);
                m_lstSeen << pModal->windowTitle() + QStringLiteral(": ") + (pBox ? pBox->text() : QString());
                if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                    pDialog->reject();
            }
        });
        m_oTimer.start();
    }
    QStringList seen() const { return m_lstSeen; }

private:
    QTimer m_oTimer;
    QStringList m_lstSeen;
};

/// Runs the palette's batch over \a strParent as the user does, both result names left at their
/// default; returns the boxes it would have stopped on.
QStringList runBatch(CHXSSLABTOMPalette& palette, const QString& strParent, analysistest::LogEntries& oLog)
{
    palette.m_lstTestBatchNames = QStringList{QString(), QString()};
    CHXSFileDialog::setExistingDirectoryAnswer([&](const QString&) { return strParent; });
    oLog.clear();
    QStringList lstBoxes;
    {
        ModalBoxes oBoxes;
        palette.m_pBatchProcessBtn->click();
        lstBoxes = oBoxes.seen();
    }
    CHXSFileDialog::setExistingDirectoryAnswer(nullptr);
    return lstBoxes;
}

struct Centre {
    double sum = 0.0, x = 0.0, y = 0.0, z = 0.0;
    size_t voxels = 0;
};

Centre centreOf(const C3DVolume* pVolume)
{
    Centre c;
    if (!pVolume)
        return c;
    for (const C3DVolume::Voxel& v : pVolume->voxels()) {
        c.sum += v.intensity;
        c.x += v.intensity * v.x;
        c.y += v.intensity * v.y;
        c.z += v.intensity * v.z;
    }
    c.voxels = pVolume->voxels().size();
    if (c.sum > 0.0) {
        c.x /= c.sum;
        c.y /= c.sum;
        c.z /= c.sum;
    }
    return c;
}

/// What the solver was given: clicks, views, images and the surface.
std::string solverInput(CHXSSLABTOMPalette& palette)
{
    std::string s;
    ReconstructionBase* p = palette.getBTOMModule()->m_p3DRecon;
    if (!p)
        return "no solver";
    const SelectedSeqInfo& seq = p->m_oSelectedSeqInfo;
    s += "views " + std::to_string(seq.m_mapViews.size()) + " points " + std::to_string(p->m_pReconInfo->m_oMesh.points.size())
         + " fov " + std::to_string(seq.m_fFieldOfView) + " wavelengths " + std::to_string(p->m_pReconInfo->m_mapWavelengths.size()) + "\n";
    for (auto it = seq.m_mapClicks.cbegin(); it != seq.m_mapClicks.cend(); ++it) {
        const DataClickInfo* c = it.value();
        s += it.key().toStdString() + " " + c->m_strEmissionFilter.toStdString();
        if (c->m_pImage)
            s += " " + std::to_string(c->m_pImage->getWidth()) + "x" + std::to_string(c->m_pImage->getHeight()) + " type "
                 + std::to_string(int(c->m_pImage->getDataType())) + " max " + std::to_string(c->m_pImage->Max());
        s += "\n";
    }
    for (const BTOMImageEntry& e : palette.getBTOMModule()->m_mapImages)
        s += e.filter.toStdString() + " peak " + std::to_string(e.peakRadiance) + " range " + std::to_string(e.dynamicRange) + "\n";
    return s;
}

QDomElement child(const QDomElement& oParent, const QString& strTag)
{
    return oParent.firstChildElement(strTag);
}

/// Replaces the children of \a oParent by \a nCount elements \a strTag, the i-th with the
/// attributes \a fnAttributes(i, element).
void fillElements(QDomDocument& oDocument, QDomElement oParent, const QString& strTag, size_t nCount,
                  const std::function<void(size_t, QDomElement&)>& fnAttributes)
{
    while (!oParent.firstChild().isNull())
        oParent.removeChild(oParent.firstChild());
    for (size_t i = 0; i < nCount; ++i) {
        QDomElement e = oDocument.createElement(strTag);
        fnAttributes(i, e);
        oParent.appendChild(e);
    }
}

QString exact(float f)
{
    return QString::number(double(f), 'g', 9);
}

/// A result file as the older program wrote it, from one of today's: version "1.0"; the mesh, the
/// maps and the source volume element by element; no "Views"; dynamic ranges instead of
/// thresholds; and a two-pixel height map.
QByteArray asVersionOne(const QByteArray& oCurrent)
{
    QDomDocument oDocument;
    if (!oDocument.setContent(oCurrent))
        return QByteArray();
    QDomElement oRoot = oDocument.documentElement();
    oRoot.setAttribute(QStringLiteral("Version"), QStringLiteral("1.0"));
    // Those programs wrote no version element: the mesh is the root's first child.
    oRoot.removeChild(child(oRoot, QStringLiteral("HX3.0.Analysis.Version")));

    QDomElement oMesh = child(child(oRoot, QStringLiteral("HX3.0.SLA.Data")), QStringLiteral("HX3.0.SLA.Mesh.Data"));
    const size_t nV = oMesh.attribute(QStringLiteral("Total.Vertices")).toULongLong();
    const size_t nT = oMesh.attribute(QStringLiteral("Total.Triangles")).toULongLong();
    std::vector<float> vecVertices;
    std::vector<unsigned int> vecTriangles;
    if (!HXHexText::decode(child(oMesh, QStringLiteral("HX3.0.SLA.Mesh.Vertices")).attribute(QStringLiteral("Text.Data")), nV * 3, vecVertices)
        || !HXHexText::decode(child(oMesh, QStringLiteral("HX3.0.SLA.Mesh.Triangles")).attribute(QStringLiteral("Text.Data")), nT * 3, vecTriangles))
        return QByteArray();
    fillElements(oDocument, oMesh, QStringLiteral("HX3.0.SLA.Mesh.Vertex.Data"), 1, [&](size_t, QDomElement& e) {
        e.setAttribute(QStringLiteral("No.of.Vertices"), QString::number(nV));
    });
    fillElements(oDocument, child(oMesh, QStringLiteral("HX3.0.SLA.Mesh.Vertex.Data")), QStringLiteral("HX3.0.SLA.Mesh.Vertex"), nV,
                 [&](size_t i, QDomElement& e) {
                     e.setAttribute(QStringLiteral("x"), exact(vecVertices[3 * i]));
                     e.setAttribute(QStringLiteral("y"), exact(vecVertices[3 * i + 1]));
                     e.setAttribute(QStringLiteral("z"), exact(vecVertices[3 * i + 2]));
                 });
    QDomElement oTriangles = oDocument.createElement(QStringLiteral("HX3.0.SLA.Triangle.Data"));
    oTriangles.setAttribute(QStringLiteral("No.of.Triangles"), QString::number(nT));
    oMesh.appendChild(oTriangles);
    fillElements(oDocument, oTriangles, QStringLiteral("HX3.0.SLA.Triangle.Data.Triangle"), nT, [&](size_t i, QDomElement& e) {
        e.setAttribute(QStringLiteral("Vertex1"), QString::number(vecTriangles[3 * i]));
        e.setAttribute(QStringLiteral("Vertex2"), QString::number(vecTriangles[3 * i + 1]));
        e.setAttribute(QStringLiteral("Vertex3"), QString::number(vecTriangles[3 * i + 2]));
    });

    QDomElement oData = child(oRoot, QStringLiteral("HX3.0.BTOM.Data"));
    child(oData, QStringLiteral("HX3.0.BTOM.Wavelengths")).removeAttribute(QStringLiteral("Views"));
    for (const char* pszSet : {"Simulated", "Measured"}) {
        const QString strBlock = QStringLiteral("HX3.0.BTOM.%1.Photon.Density").arg(QLatin1String(pszSet));
        QDomElement oBlock = child(oData, strBlock + QStringLiteral(".Data"));
        const size_t nMaps = oBlock.attribute(QStringLiteral("Total.WaveLengths")).toULongLong();
        const size_t nMapVertices = oBlock.attribute(QStringLiteral("Total.Vertices")).toULongLong();
        std::vector<float> vecAll;
        for (QDomElement e = child(oBlock, strBlock + QStringLiteral(".Values")); !e.isNull(); e = e.nextSiblingElement()) {
            std::vector<float> vecMap;
            if (!HXHexText::decode(e.attribute(QStringLiteral("Text.Data")), nMapVertices, vecMap))
                return QByteArray();
            vecAll.insert(vecAll.end(), vecMap.begin(), vecMap.end());
        }
        if (vecAll.size() != nMaps * nMapVertices)
            return QByteArray();
        fillElements(oDocument, oBlock, strBlock + QStringLiteral(".Value"), vecAll.size(), [&](size_t i, QDomElement& e) {
            e.setAttribute(QStringLiteral("Photon.Density"), exact(vecAll[i]));
        });
    }
    QDomElement oVolume = child(oData, QStringLiteral("HX3.0.BTOM.Volume.Data"));
    const size_t nVoxels = oVolume.attribute(QStringLiteral("Total.Voxels")).toULongLong();
    std::vector<float> vecVoxels;
    if (!HXHexText::decode(child(oVolume, QStringLiteral("HX3.0.BTOM.Volume")).attribute(QStringLiteral("Text.Data")), nVoxels * 4, vecVoxels))
        return QByteArray();
    fillElements(oDocument, oVolume, QStringLiteral("HX3.0.BTOM.Volume.Voxel"), nVoxels, [&](size_t i, QDomElement& e) {
        e.setAttribute(QStringLiteral("X"), exact(vecVoxels[4 * i]));
        e.setAttribute(QStringLiteral("Y"), exact(vecVoxels[4 * i + 1]));
        e.setAttribute(QStringLiteral("Z"), exact(vecVoxels[4 * i + 2]));
        e.setAttribute(QStringLiteral("Intensity"), exact(vecVoxels[4 * i + 3]));
    });
    // Dynamic ranges in place of the thresholds.
    QDomElement oThresholds = child(oData, QStringLiteral("HX3.0.BTOM.Threshold.Data"));
    QDomElement oRanges = oDocument.createElement(QStringLiteral("HX3.0.BTOM.Dynamic.Range.Data"));
    oRanges.setAttribute(QStringLiteral("Count"), oThresholds.attribute(QStringLiteral("Count")));
    for (QDomElement e = oThresholds.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QDomElement r = oDocument.createElement(QStringLiteral("HX3.0.BTOM.Dynamic.Range"));
        r.setAttribute(QStringLiteral("DynRange"), exact(1.0f / e.attribute(QStringLiteral("Threshold")).toFloat()));
        oRanges.appendChild(r);
    }
    oData.replaceChild(oRanges, oThresholds);
    QDomElement oHeight = oDocument.createElement(QStringLiteral("HX3.0.BTOM.HeightMap.Data"));
    oHeight.setAttribute(QStringLiteral("Width"), QStringLiteral("2"));
    oHeight.setAttribute(QStringLiteral("Height"), QStringLiteral("1"));
    QDomElement oPixel = oDocument.createElement(QStringLiteral("HX3.0.BTOM.HeightMap.Pixel"));
    const float afHeights[2] = {1.0f, -2.0f};
    oPixel.setAttribute(QStringLiteral("Text.Data"), QString::fromLatin1(HXHexText::encode(afHeights, 2)));
    oHeight.appendChild(oPixel);
    oData.insertBefore(oHeight, child(oData, QStringLiteral("HX3.0.BTOM.Simulated.Photon.Density.Data")));
    return oDocument.toByteArray();
}

QByteArray withVersion(QByteArray oText, const QByteArray& oVersion)
{
    const int i = oText.indexOf("Version=\"2.0\"");
    return i < 0 ? QByteArray() : oText.replace(i, 13, "Version=\"" + oVersion + "\"");
}

QString fileText(const QString& strPath)
{
    QFile oFile(strPath);
    return oFile.open(QIODevice::ReadOnly) ? QString::fromLatin1(oFile.readAll()) : QString();
}

} // namespace

TEST(LumTomographyGenerator, GeneratedClick_CalibratedRadianceIsTheIntendedOne)
{
    // The generator takes its tissue optics and spectrum from the program's data library.
    ASSERT_TRUE(hxtest::installProgramData());
    QTemporaryDir oDir;
    hxacqgen::TomographySpec oSpec;
    oSpec.lstFilters = {620};
    const QString strFolder = hxacqgen::writeTomographySequence(oDir.path(), QStringLiteral("Gen_SEQ"), oSpec);
    ASSERT_FALSE(strFolder.isEmpty());
    CHXSDataset oDataset;
    ASSERT_EQ(oDataset.loadDataset(strFolder + QLatin1Char('/') + oSpec.strClickPrefix + QStringLiteral("01/ClickInfo.txt"),
                                   nullptr, true, false), HXS_NO_PROBLEM);
    EXPECT_EQ(oDataset.getEmissionFilter(), QStringLiteral("620"));
    CILImage oImage;
    ASSERT_EQ(oDataset.getCalibratedLuminImage(HXS_UNIT_RADIANCE, &oImage, QStringLiteral("BTOM")), 0);
    const double dPixel = oSpec.dFovCm * 10.0 / oSpec.nSize;
    double dPeakOfPicture = 0.0;
    ASSERT_TRUE(hxacqgen::tomographyRadiance(oSpec, 0, 0.0, 0.0, dPeakOfPicture));
    double dWorst = 0.0, dPeak = 0.0;
    long nWorstRow = -1, nWorstColumn = -1;
    int nCompared = 0;
    // Every second pixel of the spot, its brightest pixel (row 59, column 60) among them.
    for (long r = 47; r <= 71; r += 2)
        for (long c = 48; c <= 72; c += 2) {
            double dIntended = 0.0;
            ASSERT_TRUE(hxacqgen::tomographyRadiance(oSpec, 0, c * dPixel - oSpec.dFovCm * 5.0,
                                                     (oSpec.nSize - 1 - r) * dPixel - oSpec.dFovCm * 5.0, dIntended));
            float fValue = 0.0f;
            oImage.getValue<float>(r, c, fValue);
            dPeak = std::max(dPeak, dIntended);
            // The spot down to a twentieth of its peak, the peak included; below that lies the
            // read bias's floor, which the picture keeps.
            if (dIntended < 0.05 * dPeakOfPicture)
                continue;
            ++nCompared;
            if (std::fabs(double(fValue) - dIntended) > dWorst + 1e-3 * dIntended) {
                dWorst = std::fabs(double(fValue) - dIntended) - 1e-3 * dIntended;
                nWorstRow = r;
                nWorstColumn = c;
            }
        }
    ASSERT_DOUBLE_EQ(dPeak, dPeakOfPicture);
    EXPECT_GT(nCompared, 20);
    // Within a thousandth and half a count of the brightest pixel's 20000: counts are whole
    // numbers.
    EXPECT_LT(dWorst, 0.5 * dPeakOfPicture / 20000.0) << nWorstRow << " " << nWorstColumn;
}

TEST(LumTomographyGenerator, SideViews_MappedBackToTheTopFacesPhotonDensity)
{
    // The generator takes its tissue optics and spectrum from the program's data library.
    ASSERT_TRUE(hxtest::installProgramData());
    QTemporaryDir oDir;
    hxacqgen::TomographySpec oSpec = hxacqgen::withSideViews(hxacqgen::TomographySpec());
    oSpec.lstFilters = {620};
    const QString strFolder = hxacqgen::writeTomographySequence(oDir.path(), QStringLiteral("Views_SEQ"), oSpec);
    ASSERT_FALSE(strFolder.isEmpty());
    CHXSDataset oDataset;
    ASSERT_EQ(oDataset.loadDataset(strFolder + QLatin1Char('/') + oSpec.strClickPrefix + QStringLiteral("01/ClickInfo.txt"),
                                   nullptr, true, false), HXS_NO_PROBLEM);
    EXPECT_TRUE(oDataset.isMultiViewDataset());
    EXPECT_TRUE(oDataset.isSideViewMirrorEnabled());
    CILImage oImage;
    ASSERT_EQ(oDataset.getCalibratedLuminImage(HXS_UNIT_RADIANCE, &oImage, QStringLiteral("BTOM")), 0);
    ASSERT_EQ(oImage.getWidth(), 480);
    // The reconstruction's input holds the pictures bottom row first.
    oImage.Flip();

    // The surface with the matrices of the three views.
    CHXSSequenceDataset oSequence;
    C3DMesh oSurface(QStringLiteral("surface"));
    ASSERT_TRUE(oSurface.loadFromASCII(QFile::encodeName(strFolder + QStringLiteral("/surface.xmh")).constData()));
    ASSERT_TRUE(oSequence.loadRegistrationMatrices(strFolder + QStringLiteral("/surface.xmh")));
    EXPECT_EQ(oSequence.getRegistrationMatrices().keys(), (QList<int>{-70, 0, 70}));

    Recon3DInfo oInfo;
    ASSERT_TRUE(VolumeSurfaceConversion::convert(oSurface, oInfo.m_oMesh));
    oInfo.m_fIndexOfRefraction = float(oSpec.dIndex);
    oInfo.m_fReflectionCoef = float(hxacqgen::effectiveReflection(oSpec.dIndex));
    VTNT::Vector<double> vecTop(1, 1.0);
    const double dTopCoef = GetReconInputFromData::getPhotonDensityToRadianceCoefs(vecTop, oSpec.dIndex, oInfo.m_fReflectionCoef)[0];
    double dPeak = 0.0;
    ASSERT_TRUE(hxacqgen::tomographyRadiance(oSpec, 0, 0.0, 0.0, dPeak));
    dPeak /= dTopCoef;

    // Each view maps the picture back onto the vertices it sees: on the top face, the generated
    // photon density.
    for (const int nSign : {0, -1, 1}) {
        SCOPED_TRACE(nSign);
        IA3D::mesh_utils::viewinfo oView;
        oView.orthographic = true;
        oView.angle = nSign * 2.0 * oSpec.dMirrorAngle * M_PI / 180.0;
        oView.projection_distance = 400.0;
        oView.field_of_view = oSpec.dFovCm * 10.0;
        oView.reference_height = 20.0;
        oView.camera_height = 300.0;
        oView.resolution = 960;
        oView.mirror_offset = nSign * oSpec.dMirrorOffset;
        std::vector<std::vector<float>> vecMapped(1, std::vector<float>(oInfo.m_oMesh.points.size(), 0.0f));
        std::vector<CILImage*> lstImages{&oImage};
        ASSERT_TRUE(GetReconInputFromData::mapPhotonDensitytoSurface(oInfo, vecMapped, lstImages, oView, 0.0));
        int nCompared = 0;
        double dWorst = 0.0;
        for (size_t v = 0; v < oInfo.m_oMesh.points.size(); ++v) {
            const auto& P = oInfo.m_oMesh.points[v];
            // Top-face vertices off the edges, where the density is at least a twentieth of its
            // peak (dimmer pixels hold few counts).
            if (std::fabs(P.z - 20.0) > 1e-3 || std::fabs(P.x) > 28.0 || std::fabs(P.y) > 18.0 || !(vecMapped[0][v] > 0.0f))
                continue;
            double dRadiance = 0.0;
            ASSERT_TRUE(hxacqgen::tomographyRadiance(oSpec, 0, P.x, P.y, dRadiance));
            const double dExpected = dRadiance / dTopCoef;
            if (dExpected < 0.05 * dPeak)
                continue;
            ++nCompared;
            dWorst = std::max(dWorst, std::fabs(double(vecMapped[0][v]) / dExpected - 1.0));
        }
        EXPECT_GT(nCompared, 10);
        EXPECT_LT(dWorst, 0.01);
    }
}

TEST_F(LumTomographyRoad, AnotherSequenceMadeCurrent_TissueSourceAndIndexStartFromTheDefaults)
{
    // The user picks another tissue for the first sequence, and the hidden index field is left
    // holding no valid index (as a stored result without one leaves it); a second sequence that
    // becomes current starts from the user's defaults: the default tissue, its index, no warning.
    CHXSSLABTOMPalette& palette = *m_pPalette;
    const int nOther = palette.m_pTissuePropsCB->currentIndex() == 0 ? 1 : 0;
    ASSERT_GT(palette.m_pTissuePropsCB->count(), 1);
    palette.m_pTissuePropsCB->setCurrentIndex(nOther);
    ASSERT_NE(palette.m_pTissuePropsCB->currentText(), QStringLiteral("Mouse Tissue"));
    palette.setIndexofRefraction(0.0f);

    hxacqgen::TomographySpec oSecond = oSpec;
    const QString strSecond = hxacqgen::writeTomographySequence(oDir.path(), QStringLiteral("Mouse2_SEQ"), oSecond);
    ASSERT_FALSE(strSecond.isEmpty());
    hxtest::OpenedSequence oOther;
    ASSERT_EQ(oOther.open(strSecond + QLatin1Char('/')), HXS_NO_PROBLEM);
    CHXSChildWindow::setActiveChildWnd(oOther.pWindow);
    m_pLog->clear();
    palette.onSequenceAdded(oOther.pSequence);
    palette.onSequenceChanged(oOther.pSequence);
    EXPECT_EQ(palette.m_strSequenceId, oOther.pSequence->getSequenceID());
    EXPECT_EQ(palette.m_pTissuePropsCB->currentText(), QStringLiteral("Mouse Tissue"));
    EXPECT_EQ(palette.m_pSourceModelCB->currentText(), oSpec.strSpectrum);
    EXPECT_EQ(palette.m_pRefractiveIndexTxt->text().toDouble(), oSpec.dIndex);
    EXPECT_EQ(m_pLog->count(QStringLiteral("Internal medium index of refraction value is wrong, using default."), 2), 0)
        << problems(*m_pLog);
    palette.onSequenceRemoved(oOther.pSequence);
    CHXSChildWindow::setActiveChildWnd(pWindow);
}

TEST_F(LumTomographyRoad, GeneratedSequence_ReconstructSaveAndLoad_SourceNearTheGeneratedOne)
{
    analysistest::LogEntries& oLog = *m_pLog;
    CHXSSLABTOMPalette& palette = *m_pPalette;
    EXPECT_TRUE(palette.m_bValidData);
    EXPECT_TRUE(palette.m_pSLABTOMStartBtn->isEnabled());

    // The optical-property selection filled the tissue list with the names users know, the
    // library's own names kept aside, and shows the choice.
    ASSERT_NE(palette.getOptHandler(), nullptr);
    QStringList lstTissues;
    for (int i = 0; i < palette.m_pTissuePropsCB->count(); ++i)
        lstTissues << palette.m_pTissuePropsCB->itemText(i);
    EXPECT_EQ(lstTissues, (QStringList{QStringLiteral("Mouse Tissue"), QStringLiteral("DHK-2/DQW-2")}));
    EXPECT_TRUE(palette.m_lstTissueNames.contains(QStringLiteral("Liver"))) << palette.m_lstTissueNames.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(palette.m_plblTissueType->text(), QStringLiteral("Tissue: <i>Mouse Tissue</i>"));

    struct Run {
        const char* method;
        double lateral, depth; ///< allowed errors (mm)
    };
    // NNLS, the default method, is the README's road: within 1 mm of the source.
    for (const Run& r : {Run{"NNLS", 1.0, 1.0}, Run{"ART", 3.0, 3.0}}) {
        SCOPED_TRACE(r.method);
        palette.UpdateReconMethod(QString::fromLatin1(r.method));
        palette.onClickRun();
        ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog) << solverInput(palette);
        EXPECT_FALSE(palette.isAnalysisLocked());
        // The run came through the data preview, which handed over one entry per image and closed.
        EXPECT_EQ(palette.getBTOMModule()->m_oDataPreviewParams.m_hashParams.size(), 4);
        EXPECT_FALSE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
        const QStringList lstKeys = column(palette.m_pBTOMResultsLV, 0);
        const QStringList lstValues = column(palette.m_pBTOMResultsLV, 1);
        ASSERT_GE(lstKeys.size(), 4);
        EXPECT_EQ(lstKeys.mid(lstKeys.size() - 2), (QStringList{QStringLiteral("Quantification Selection:"), QStringLiteral("Sequence name:")}));
        EXPECT_TRUE(lstKeys.contains(QStringLiteral("Image Threshold (600)")));
        EXPECT_EQ(lstValues.value(lstKeys.indexOf(QStringLiteral("Tissue Properties"))), QStringLiteral("Mouse Tissue"));
        if (QString::fromLatin1(r.method) == QLatin1String("NNLS")) {
            EXPECT_EQ(lstValues.value(lstKeys.indexOf(QStringLiteral("Final voxel size (mm)"))).toDouble(), 1.25);
        }
        EXPECT_EQ(palette.m_pBTOMResultsLbl->text(), QStringLiteral("BTOM Analysis Results: (Unsaved)"));
        EXPECT_EQ(palette.SLABTOMTabWidget->currentIndex(), 2);
        const Centre c = centreOf(pSequence->getOriginalVoxels());
        ASSERT_GT(c.voxels, 0u);
        std::printf("%s one view: centre (%.2f, %.2f, %.2f) mm, power %.4g photons/s\n", r.method, c.x, c.y, c.z, c.sum);
        EXPECT_LE(std::hypot(c.x - oSpec.adSource[0], c.y - oSpec.adSource[1]), r.lateral) << c.x << " " << c.y;
        EXPECT_LE(std::fabs(c.z - oSpec.adSource[2]), r.depth) << c.z;
        // The total strength: the maps built from the pictures agree with the exact surface
        // density to a few per cent; NNLS holds the power within 20 %, ART (its row action cuts
        // the refined source's rim) within 30 %.
        EXPECT_NEAR(c.sum, oSpec.dStrength, (QString::fromLatin1(r.method) == QLatin1String("NNLS") ? 0.2 : 0.3) * oSpec.dStrength);
        // The window holds both map sets under the filters' names.
        EXPECT_TRUE(pWindow->get3DSGManager()->photonDensityMapNames(true).contains(QStringLiteral("600")));

        // The preview's adjustment view got the subject's photo mask.
        CHXSAnalysisUserInterface* pPreview = palette.getUniversalAnalysisInterface(palette.m_strSequenceId);
        ASSERT_NE(pPreview, nullptr);
        ASSERT_TRUE(pPreview->m_pDataAdjustment && pPreview->m_pDataAdjustment->getActiveView());
        EXPECT_NE(pPreview->m_pDataAdjustment->getActiveView()->m_pPhotoMask, nullptr);

        // "Photon Density Maps" opens the modal map window over the run's maps, one entry per
        // filter; the application may not close while it is open.
        ASSERT_TRUE(palette.m_pPhotonDensityMapsBtn->isEnabled());
        QStringList lstShown;
        bool bCanClose = true;
        QTimer oClose;
        oClose.setInterval(20);
        QObject::connect(&oClose, &QTimer::timeout, [&]() {
            auto* pMaps = qobject_cast<CDLWindow*>(QApplication::activeModalWidget());
            if (!pMaps)
                return;
            oClose.stop();
            for (int i = 0; i < pMaps->selector()->count(); ++i)
                lstShown << pMaps->selector()->itemText(i);
            lstShown << pMaps->objectName();
            bCanClose = CHXUtilityFns::canClose();
            pMaps->reject();
        });
        oClose.start();
        palette.m_pPhotonDensityMapsBtn->click();
        oClose.stop();
        EXPECT_TRUE(lstShown.contains(QStringLiteral("Photon Maps"))) << lstShown.join(QLatin1Char(',')).toStdString();
        for (const char* f : {"600", "620", "640", "660"})
            EXPECT_TRUE(lstShown.contains(QString::fromLatin1(f))) << f << " " << lstShown.join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(bCanClose);
        EXPECT_TRUE(CHXUtilityFns::canClose());
    }

    // Save: the index names "BTOM_1", its file lies in "XML/BTOMResults".
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    palette.onClickResultsSave();
    const QString strIndex = fileText(strFolder + QStringLiteral("/XML/BTOM.txt"));
    ASSERT_TRUE(strIndex.contains(QStringLiteral("BTOM_1"))) << strIndex.toStdString();
    const QString strFile = strIndex.section(QStringLiteral("BTOMResults/"), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString strResult = strFolder + QStringLiteral("/XML/BTOMResults/") + strFile;
    ASSERT_TRUE(QFile::exists(strResult)) << strResult.toStdString();
    EXPECT_FALSE(palette.m_pResultsTabControl->getResultModifiedFlag());
    const QStringList lstSavedKeys = column(palette.m_pBTOMResultsLV, 0);
    const QStringList lstSavedValues = column(palette.m_pBTOMResultsLV, 1);
    const Centre oSaved = centreOf(pSequence->getOriginalVoxels());

    // Cleared and loaded back: the same rows (with the version), voxels and maps.
    palette.clear_BTOM_AnalysisResults();
    pSequence->get3DVolume()->clear();
    palette.m_pSavedResultsCB->setCurrentIndex(palette.m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")));
    palette.onClickResultsLoad();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis loaded successfully.")) << palette.statusHint().toStdString();
    QStringList lstKeys = column(palette.m_pBTOMResultsLV, 0);
    QStringList lstValues = column(palette.m_pBTOMResultsLV, 1);
    ASSERT_EQ(lstKeys.value(lstKeys.size() - 1), QStringLiteral("Version"));
    EXPECT_EQ(lstKeys.mid(0, lstKeys.size() - 1), lstSavedKeys);
    EXPECT_EQ(lstValues.mid(0, lstValues.size() - 1), lstSavedValues);
    const Centre oLoaded = centreOf(pSequence->getOriginalVoxels());
    EXPECT_EQ(oLoaded.voxels, oSaved.voxels);
    EXPECT_NEAR(oLoaded.sum, oSaved.sum, 1e-3 * oSaved.sum);
    EXPECT_TRUE(palette.getBTOMModule()->m_bResultsLoaded);
    EXPECT_TRUE(pWindow->get3DSGManager()->photonDensityMapNames(false).contains(QStringLiteral("640")));

    // A truncated copy of the file under the same entry is refused; the shown rows stay.
    const QByteArray oBytes = [&] {
        QFile f(strResult);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    {
        QFile f(strResult);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(oBytes.left(oBytes.size() / 2));
    }
    palette.cleanupStatusHint();
    oLog.clear();
    palette.onClickResultsLoad();
    EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis loading failed."));
    EXPECT_GE(oLog.count(QStringLiteral("Unable to read analysis data."), 16), 1) << "the reason is in the activity log";
    EXPECT_EQ(column(palette.m_pBTOMResultsLV, 0), lstKeys);

    // The same result as an older program wrote it (version "1.0", element by element) comes
    // back as the same rows, voxels, maps and dynamic ranges.
    const std::vector<std::vector<float>> vecMeasured = palette.getBTOMModule()->m_oMeasuredMaps;
    const std::vector<std::vector<float>> vecSimulated = palette.getBTOMModule()->m_oSimulatedMaps;
    ASSERT_EQ(vecMeasured.size(), 4u);
    const QByteArray oOld = asVersionOne(oBytes);
    ASSERT_FALSE(oOld.isEmpty());
    const QString strOld = oDir.filePath(QStringLiteral("old.xml"));
    {
        QFile f(strOld);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(oOld);
    }
    palette.clear_BTOM_AnalysisResults();
    pSequence->get3DVolume()->clear();
    ASSERT_TRUE(palette.loadBTOMAnalysisDataFromXML(strOld)) << palette.statusHint().toStdString() << problems(oLog);
    EXPECT_EQ(column(palette.m_pBTOMResultsLV, 0), lstKeys);
    const QStringList lstOldValues = column(palette.m_pBTOMResultsLV, 1);
    EXPECT_EQ(lstOldValues.mid(0, lstOldValues.size() - 1), lstValues.mid(0, lstValues.size() - 1));
    EXPECT_EQ(lstOldValues.value(lstOldValues.size() - 1), QStringLiteral("N/A"));
    const Centre oOldLoaded = centreOf(pSequence->getOriginalVoxels());
    EXPECT_EQ(oOldLoaded.voxels, oSaved.voxels);
    EXPECT_NEAR(oOldLoaded.sum, oSaved.sum, 1e-3 * oSaved.sum);
    EXPECT_NEAR(oOldLoaded.z, oSaved.z, 1e-3);
    EXPECT_EQ(palette.getBTOMModule()->m_oMeasuredMaps, vecMeasured);
    EXPECT_EQ(palette.getBTOMModule()->m_oSimulatedMaps, vecSimulated);
    EXPECT_EQ(pSequence->get3DMesh()->getNumOfVertices(), vecMeasured[0].size());
    // The older file's height map is kept with the loaded result.
    ASSERT_EQ(palette.m_oLoadedHeightMap.getWidth(), 2);
    ASSERT_EQ(palette.m_oLoadedHeightMap.getHeight(), 1);
    ASSERT_EQ(palette.m_oLoadedHeightMap.getDataType(), HXS_DT_FLOAT);
    const auto* pHeights = static_cast<const float*>(palette.m_oLoadedHeightMap.get_data());
    EXPECT_EQ(pHeights[0], 1.0f);
    EXPECT_EQ(pHeights[1], -2.0f);

    // Damaged older files and an unknown version are refused; the shown rows stay.
    struct Damaged {
        const char* what;
        QByteArray text;
        QString hint;
    };
    QByteArray oShortMap = oOld;
    oShortMap.remove(oShortMap.indexOf("<HX3.0.BTOM.Measured.Photon.Density.Value "),
                     oShortMap.indexOf("/>", oShortMap.indexOf("<HX3.0.BTOM.Measured.Photon.Density.Value ")) + 2
                         - oShortMap.indexOf("<HX3.0.BTOM.Measured.Photon.Density.Value "));
    QByteArray oNoRanges = oOld;
    oNoRanges.replace("DynRange=", "Other=");
    QByteArray oBadMesh = oOld;
    oBadMesh.replace("No.of.Triangles=", "Other=");
    QByteArray oShortHeight = oOld;
    oShortHeight.replace("Width=\"2\"", "Width=\"3\"");
    // A count of a photon-density block, one more than written (or \a nValue).
    const auto withCountOff = [&](const QByteArray& oText, const QStringList& lstBlocks, const QString& strCount,
                                  qulonglong nValue = 0) {
        QDomDocument oDocument;
        if (!oDocument.setContent(oText))
            return QByteArray();
        QDomElement oData = oDocument.documentElement().firstChildElement(QStringLiteral("HX3.0.BTOM.Data"));
        for (const QString& strBlock : lstBlocks) {
            QDomElement oBlock = oData.firstChildElement(QStringLiteral("HX3.0.BTOM.%1.Photon.Density.Data").arg(strBlock));
            if (oBlock.isNull() || !oBlock.hasAttribute(strCount))
                return QByteArray();
            oBlock.setAttribute(strCount, QString::number(nValue > 0 ? nValue : oBlock.attribute(strCount).toULongLong() + 1));
        }
        return oDocument.toByteArray();
    };
    const QStringList lstSimulated{QStringLiteral("Simulated")};
    const QStringList lstBoth{QStringLiteral("Simulated"), QStringLiteral("Measured")};
    const Damaged cases[] = {
        // The simulated maps give the vertex count; the measured ones must agree with it, and
        // the maps must hold as many values.
        {"simulated wavelength count off", withCountOff(oBytes, lstSimulated, QStringLiteral("Total.WaveLengths")),
         QStringLiteral("Data mismatch in # of wavelengths")},
        {"simulated vertex count off", withCountOff(oBytes, lstSimulated, QStringLiteral("Total.Vertices")),
         QStringLiteral("Unable to read simulated photon density information.")},
        {"measured vertex count off", withCountOff(oBytes, QStringList{QStringLiteral("Measured")}, QStringLiteral("Total.Vertices")),
         QStringLiteral("Data mismatch in number of wave lengths or number of vertices.")},
        {"both vertex counts off, older file", withCountOff(oOld, lstBoth, QStringLiteral("Total.Vertices")),
         QStringLiteral("Unable to read simulated photon density information.")},
        // The largest count the reader takes, in a file that holds a few hundred values.
        {"50,000,000 vertices declared, older file", withCountOff(oOld, lstBoth, QStringLiteral("Total.Vertices"), 50000000),
         QStringLiteral("Unable to read simulated photon density information.")},
        {"version 3.0", withVersion(oBytes, "3.0"), QStringLiteral("Unable to read analysis data.")},
        {"a map value missing", oShortMap, QStringLiteral("Unable to read measured photon density information.")},
        {"no dynamic range", oNoRanges, QStringLiteral("Unable to read dynamic range information.")},
        {"no triangle count", oBadMesh, QStringLiteral("Unable to read mesh information.")},
        {"height map short", oShortHeight, QStringLiteral("Unable to read height map image.")},
    };
    for (const Damaged& d : cases) {
        SCOPED_TRACE(d.what);
        ASSERT_FALSE(d.text.isEmpty());
        QFile f(strOld);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(d.text);
        f.close();
        palette.cleanupStatusHint();
        bool bLoaded = true;
        // Memory follows what the file holds, not the counts it declares.
        const size_t nLargest = hxtest::largestAllocationDuring([&] { bLoaded = palette.loadBTOMAnalysisDataFromXML(strOld); });
        EXPECT_FALSE(bLoaded);
        EXPECT_LT(nLargest, size_t(64) << 20);
        EXPECT_EQ(palette.statusHint(), d.hint);
        EXPECT_EQ(column(palette.m_pBTOMResultsLV, 1), lstOldValues);
        EXPECT_EQ(centreOf(pSequence->getOriginalVoxels()).voxels, oSaved.voxels);
    }
}


TEST_F(LumTomographyRoad, CancelDuringTheRun_StopsNothingSavedPaletteUsableAgain)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    tomotest::InstalledProgressBar<CHXSStatusProgressBar> oBar;
    auto* pBar = oBar.get();
    // The status bar's Cancel, pressed once the analysis thread runs.
    bool bPressed = false;
    QTimer oCancel;
    oCancel.setInterval(10);
    QObject::connect(&oCancel, &QTimer::timeout, [&]() {
        if (!palette.getBTOMModule()->isRunning())
            return;
        if (auto* pButton = pBar->findChild<QPushButton*>(QStringLiteral("m_pCancel")))
            pButton->click();
        CHXProcess::abortProcess();
        bPressed = true;
        oCancel.stop();
    });
    oCancel.start();
    palette.UpdateReconMethod(QStringLiteral("NNLS"));
    palette.onClickRun();
    oCancel.stop();
    ASSERT_TRUE(bPressed);
    EXPECT_FALSE(palette.getBTOMModule()->isRunning());
    EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction canceled."));
    EXPECT_EQ(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
    EXPECT_FALSE(palette.getBTOMModule()->m_bResultsComputed);
    EXPECT_FALSE(palette.m_pPhotonDensityMapsBtn->isEnabled());
    EXPECT_FALSE(palette.isAnalysisLocked());
    EXPECT_TRUE(CHXUtilityFns::canClose());
    ASSERT_NE(pSequence->get3DVolume(), nullptr);
    EXPECT_TRUE(pSequence->get3DVolume()->voxels().empty());
    // Nothing was saved, and the result cannot be saved: there is none.
    EXPECT_FALSE(QFile::exists(strFolder + QStringLiteral("/XML/BTOM.txt")));
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    palette.onClickResultsSave();
    EXPECT_FALSE(QFile::exists(strFolder + QStringLiteral("/XML/BTOM.txt")));
    EXPECT_TRUE(QDir(strFolder + QStringLiteral("/XML/BTOMResults")).entryList(QDir::Files).isEmpty());

    // The palette is usable again: the next run goes through.
    CHXProcess::setLongProcessIds(0);
    palette.cleanupStatusHint();
    palette.onClickRun();
    EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(*m_pLog);
    EXPECT_GT(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
    EXPECT_FALSE(pSequence->getOriginalVoxels() == nullptr || pSequence->getOriginalVoxels()->voxels().empty());
}

// A solver parameter the solver refuses stops the run before it starts, named as an error in the
// activity log; a run that goes through ends the long-process kinds of a reconstruction, so none
// is left set for the next long process.
TEST_F(LumTomographyRoad, Run_RefusedSolverParameterIsAnErrorAndARunLeavesNoProcessKindSet)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    analysistest::LogEntries& oLog = *m_pLog;
    tomotest::InstalledProgressBar<CHXSStatusProgressBar> oBar;
    palette.UpdateReconMethod(QStringLiteral("NNLS"));
    auto* pStart = palette.getBTOMModule()->m_p3DRecon->findChild<QLineEdit*>(QStringLiteral("StartVsize"));
    ASSERT_NE(pStart, nullptr);
    const QString strStart = pStart->text();
    pStart->setText(QStringLiteral("nan"));
    oLog.clear();
    palette.onClickRun();
    const QString strInvalid = QStringLiteral("Invalid reconstruction parameters - please verify parameters in setting tab.");
    EXPECT_EQ(palette.statusHint(), strInvalid);
    EXPECT_EQ(oLog.count(strInvalid, 3), 1) << problems(oLog);
    EXPECT_EQ(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
    EXPECT_FALSE(palette.getBTOMModule()->m_bResultsComputed);

    pStart->setText(strStart);
    ASSERT_TRUE(CHXProcess::startLongProcess(0, HXS_LONGPROCESS_SPECTRAL_ROI, true, QString()));
    palette.cleanupStatusHint();
    palette.onClickRun();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog);
    CHXProcess::startLongProcess(0, HXS_LONGPROCESS_NONE, true, QString());
    EXPECT_FALSE(CHXProcess::isProcessInProgress(HXS_LONGPROCESS_SPECTRAL_ROI));
    CHXProcess::endLongProcess(HXS_LONGPROCESS_NONE);
    CHXProcess::setLongProcessIds(0);
}

// A start with no filter checked is refused and the tool palette is brought up to date for the
// window; a run while the window shows the measured photon-density maps shows the new result's
// measured maps, one while it shows the fitted ones its fitted maps.
TEST_F(LumTomographyRoad, RunRequest_ToolPaletteAfterARefusal_ResultShownInTheMapKindTheWindowShows)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.UpdateReconMethod(QStringLiteral("NNLS"));
    QSignalSpy oToolPalette(pWindow, SIGNAL(updateToolPalette()));
    QTreeWidget* pList = palette.m_pSeqWavelengthsLV;
    QList<Qt::CheckState> lstStates;
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        lstStates << pList->topLevelItem(i)->checkState(0);
        pList->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    }
    palette.onClickRun();
    EXPECT_EQ(oToolPalette.count(), 1);
    EXPECT_EQ(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
    EXPECT_FALSE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        pList->topLevelItem(i)->setCheckState(0, lstStates.at(i));

    S3DToolsPDMapData& oMaps = pSequence->getToolInfo()->get3DControls()->m_sPDMapData;
    struct Case {
        const char* name;
        int nShown;   ///< the kind the window shows before the run (1 measured)
    };
    for (const Case& c : {Case{"measured maps shown", 1}, Case{"fitted maps shown", 0}}) {
        SCOPED_TRACE(c.name);
        oMaps.m_oMapTypes = QStringList{QStringLiteral("Simulated"), QStringLiteral("Measured")};
        oMaps.m_nMapType = c.nShown;
        palette.cleanupStatusHint();
        palette.onClickRun();
        ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(*m_pLog);
        EXPECT_EQ(oMaps.m_nMapType, c.nShown);
    }
}

TEST_F(LumTomographyRoad, HostileIndexEntries_LoadAndDeleteTouchNothingOutsideAndKeepTheIndex)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    const QString strXml = strFolder + QStringLiteral("/XML");
    const hxtest::HostileResultEntries oTargets(strXml, QStringLiteral("BTOMResults"));
    const QString strIndex = strXml + QStringLiteral("/BTOM.txt");
    hxtest::ModalBoxCloser oCloser(QMessageBox::Ok, true);
    for (const hxtest::HostileResultEntries::Entry& e : oTargets.table()) {
        SCOPED_TRACE(e.what);
        const QByteArray baIndex =
            hxtest::HostileResultEntries::indexText(QStringLiteral("BTOM"), QStringLiteral("Hostile"), e.stored);
        hxtest::HostileResultEntries::write(strIndex, baIndex);
        palette.m_pResultsTabControl->updateSavedResultsForSelSeqId(palette.m_strSequenceId);
        palette.m_pSavedResultsCB->setEditText(QStringLiteral("Hostile"));
        const int nBoxes = oCloser.texts().size();
        // The load names its failure in a box (the fixture's answer otherwise keeps boxes away);
        // the delete goes on without its question.
        palette.m_eTestSaveAnswer = QMessageBox::NoButton;
        palette.onClickResultsLoad();
        palette.m_eTestSaveAnswer = QMessageBox::No;
        ASSERT_GT(oCloser.texts().size(), nBoxes);
        EXPECT_EQ(oCloser.texts().last(), QStringLiteral("BTOM Analysis loading failed. Result file is not available on disk"));
        EXPECT_EQ(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
        EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
        palette.m_pSavedResultsCB->setEditText(QStringLiteral("Hostile"));
        palette.onClickResultsDelete();
        EXPECT_TRUE(oTargets.targetsIntact());
        if (!e.missingFile) {
            EXPECT_EQ(hxtest::HostileResultEntries::read(strIndex), baIndex);
        }
    }
}

// Load of a name whose result cannot be found: an index that cannot be read, a name the index
// does not list, an entry without a file name and an entry whose file is gone each name what was
// missing in the activity log and in a box, and nothing is shown.
TEST_F(LumTomographyRoad, LoadOfAResultThatCannotBeFound_LogAndBoxNameWhatIsMissing)
{
    analysistest::LogEntries& oLog = *m_pLog;
    CHXSSLABTOMPalette& palette = *m_pPalette;
    const QString strXml = strFolder + QStringLiteral("/XML");
    const QString strIndex = strXml + QStringLiteral("/BTOM.txt");
    ASSERT_TRUE(QDir().mkpath(strXml + QStringLiteral("/BTOMResults")));
    struct Case {
        const char* what;
        QByteArray index;    ///< the index's text; empty: the index is a folder that cannot be read
        const char* name;    ///< typed into the Name box
        int logType;
        const char* log;
        const char* box;
    };
    const char* pszNoData = "Unable to load BTOM analysis data";
    const Case cases[] = {
        {"the index cannot be read", QByteArray(), "BTOM_1", 1, "Unable to load BTOM.txt file", pszNoData},
        {"a name the index does not list", hxtest::HostileResultEntries::indexText("BTOM", "BTOM_1", "BTOMResults/gone.xml"),
         "Other", 3, "No results exist with this name.", pszNoData},
        {"an entry without a file name", "*** BTOM 1:\t\nMenuName:\tNoFile\n\n", "NoFile", 3,
         "No result file exist for this result: NoFile", pszNoData},
        {"an entry whose file is gone", hxtest::HostileResultEntries::indexText("BTOM", "BTOM_1", "BTOMResults/gone.xml"),
         "btom_1", -1, nullptr, "BTOM Analysis loading failed. Result file is not available on disk"},
    };
    hxtest::ModalBoxCloser oCloser(QMessageBox::Ok, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(strIndex);
        QDir(strIndex).removeRecursively();
        if (c.index.isEmpty())
            ASSERT_TRUE(QDir().mkpath(strIndex));
        else
            hxtest::HostileResultEntries::write(strIndex, c.index);
        palette.m_pSavedResultsCB->setEditText(QString::fromLatin1(c.name));
        oLog.clear();
        const int nBoxes = oCloser.texts().size();
        palette.m_eTestSaveAnswer = QMessageBox::NoButton;
        palette.onClickResultsLoad();
        palette.m_eTestSaveAnswer = QMessageBox::No;
        ASSERT_EQ(oCloser.texts().size(), nBoxes + 1);
        EXPECT_EQ(oCloser.texts().last(), QString::fromLatin1(c.box));
        QStringList lstLogged;
        for (const auto& e : oLog.entries())
            if (e.first == 1 || e.first == 3)
                lstLogged << QString::number(e.first) + QStringLiteral(" ") + e.second;
        if (c.log)
            EXPECT_TRUE(lstLogged.contains(QString::number(c.logType) + QStringLiteral(" ") + QString::fromLatin1(c.log)))
                << lstLogged.join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_TRUE(lstLogged.filter(QStringLiteral("No file exist")).isEmpty()) << lstLogged.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
        EXPECT_NE(palette.statusHint(), QStringLiteral("Loading BTOM Analysis..."));
    }
    QDir(strIndex).removeRecursively();
}

// Delete: a stored name outside the results folder and an index that cannot be read stop the
// delete before the index is written, the first named once in the log, the second without a word,
// and the sequence's result files stay unchanged; an entry whose file is gone is removed and the
// result files count as changed.
TEST_F(LumTomographyRoad, DeleteStoppedBeforeTheIndex_NamedOnceResultFilesUnchanged)
{
    analysistest::LogEntries& oLog = *m_pLog;
    CHXSSLABTOMPalette& palette = *m_pPalette;
    const QString strXml = strFolder + QStringLiteral("/XML");
    const QString strIndex = strXml + QStringLiteral("/BTOM.txt");
    const hxtest::HostileResultEntries oTargets(strXml, QStringLiteral("BTOMResults"));
    struct Case {
        const char* what;
        QString stored;      ///< the entry's file name; empty: the index is a folder that cannot be read
        const char* log;     ///< the one error the delete logs, none when null
        bool changed;        ///< the sequence's result files count as changed
        bool entryGone;
    };
    const Case cases[] = {
        {"a stored name a step up", QStringLiteral("BTOMResults/../x.xml"),
         "The stored file name does not name a file of the results folder. BTOMResults/../x.xml", false, false},
        {"an index that cannot be read", QString(), nullptr, false, false},
        {"an entry whose file is gone", QStringLiteral("BTOMResults/gone.xml"), nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(strIndex);
        QDir(strIndex).removeRecursively();
        // The list shows the entry; the index may then become unreadable behind the palette's back.
        hxtest::HostileResultEntries::write(
            strIndex, hxtest::HostileResultEntries::indexText(QStringLiteral("BTOM"), QStringLiteral("Doomed"),
                                                              c.stored.isEmpty() ? QStringLiteral("BTOMResults/gone.xml") : c.stored));
        palette.m_pResultsTabControl->updateSavedResultsForSelSeqId(palette.m_strSequenceId);
        ASSERT_TRUE(palette.m_pResultsTabControl->getMenuNames().contains(QStringLiteral("Doomed")));
        if (c.stored.isEmpty()) {
            ASSERT_TRUE(QFile::remove(strIndex));
            ASSERT_TRUE(QDir().mkpath(strIndex));
        }
        palette.m_pSavedResultsCB->setEditText(QStringLiteral("Doomed"));
        pSequence->setBTOMResultFilesModified(false);
        oLog.clear();
        palette.onClickResultsDelete();
        QStringList lstErrors;
        for (const auto& e : oLog.entries())
            if (e.first == 3)
                lstErrors << e.second;
        EXPECT_EQ(lstErrors, c.log ? QStringList{QString::fromLatin1(c.log)} : QStringList()) << lstErrors.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pSequence->areBTOMResultFilesModified(), c.changed);
        if (!c.stored.isEmpty()) {
            EXPECT_EQ(fileText(strIndex).contains(QStringLiteral("Doomed")), !c.entryGone);
        }
        EXPECT_TRUE(oTargets.targetsIntact());
    }
    QDir(strIndex).removeRecursively();
}

// Save: a results folder that cannot be made is named in the box "Unable to save BTOM analysis
// data"; an overwrite whose old file cannot be removed saves and logs the file that stays.
TEST_F(LumTomographyRoad, SaveFailuresAndAnOldFileThatStays_BoxAndLogNameThem)
{
    analysistest::LogEntries& oLog = *m_pLog;
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.onClickRun();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog);
    const QString strXml = strFolder + QStringLiteral("/XML");
    ASSERT_TRUE(QDir().mkpath(strXml));

    // The results folder's name is taken by a file.
    hxtest::HostileResultEntries::write(strXml + QStringLiteral("/BTOMResults"), "not a folder");
    {
        hxtest::ModalBoxCloser oCloser(QMessageBox::Ok, true);
        palette.m_eTestSaveAnswer = QMessageBox::NoButton;
        palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
        palette.onClickResultsSave();
        palette.m_eTestSaveAnswer = QMessageBox::No;
        EXPECT_EQ(oCloser.texts(), QStringList{QStringLiteral("Unable to save BTOM analysis data")});
    }
    EXPECT_TRUE(palette.m_pResultsTabControl->getResultModifiedFlag());
    ASSERT_TRUE(QFile::remove(strXml + QStringLiteral("/BTOMResults")));

    // An entry "BTOM_1" whose file is a folder with something in it: the overwrite saves the new
    // result and says which file stays.
    ASSERT_TRUE(QDir().mkpath(strXml + QStringLiteral("/BTOMResults/old.xml/inside")));
    hxtest::HostileResultEntries::write(strXml + QStringLiteral("/BTOM.txt"),
                                        hxtest::HostileResultEntries::indexText(QStringLiteral("BTOM"), QStringLiteral("BTOM_1"),
                                                                                QStringLiteral("BTOMResults/old.xml")));
    palette.m_pResultsTabControl->updateSavedResultsForSelSeqId(palette.m_strSequenceId);
    palette.m_eTestSaveAnswer = QMessageBox::Yes;
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    oLog.clear();
    palette.onClickResultsSave();
    palette.m_eTestSaveAnswer = QMessageBox::No;
    EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis saved successfully.")) << problems(oLog);
    EXPECT_EQ(oLog.count(QStringLiteral("Unable to remove currently existing XML file: BTOMResults/old.xml"), 3), 1) << problems(oLog);
    EXPECT_FALSE(fileText(strXml + QStringLiteral("/BTOM.txt")).contains(QStringLiteral("old.xml")));
}

// A save refused for its name says why in a box, as a refused rename does, and the first one
// leaves the sequence without an "XML" folder.
TEST_F(LumTomographyRoad, RefusedResultName_FirstSave_ToldInABoxNoXmlFolderMade)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    const QString strXml = strFolder + QStringLiteral("/XML");
    ASSERT_FALSE(QFileInfo::exists(strXml));
    palette.m_eTestSaveAnswer = QMessageBox::NoButton;
    for (const hxtest::RefusedMenuName& c : hxtest::refusedMenuNames()) {
        SCOPED_TRACE(c.what);
        hxtest::ModalBoxCloser oBoxes(QMessageBox::Ok, true);
        palette.m_pSavedResultsCB->setEditText(c.name);
        EXPECT_FALSE(palette.saveResultsForSequence(palette.m_strSequenceId));
        EXPECT_EQ(oBoxes.texts(), QStringList{c.message});
        EXPECT_FALSE(QFileInfo::exists(strXml));
    }
    palette.m_eTestSaveAnswer = QMessageBox::No;
}

TEST_F(LumTomographyRoad, Align_SurfaceProjectedOverThePhotographInItsOwnWindow)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    ASSERT_TRUE(palette.m_bValidData);
    EXPECT_FALSE(palette.m_pCheckAlignmentBtn->isHidden());
    CHXSDataset* pFirst = pSequence->getDatasets().first();
    ASSERT_NE(pFirst->getImage(HXS_IMAGE_PHOTOGRAPHIC), nullptr);
    const CILImage oPhoto(*pFirst->getImage(HXS_IMAGE_PHOTOGRAPHIC)->getImage());

    // The 60 x 40 mm slab seen from above: 255 over its top face, 0 well outside it, and nothing
    // but those two values.
    CILImage oMask(oPhoto);
    ASSERT_TRUE(palette.getMeshProjectionMask(&oMask));
    const long nWidth = oMask.getWidth(), nHeight = oMask.getHeight();
    ASSERT_EQ(nWidth, oPhoto.getWidth());
    ASSERT_EQ(nHeight, oPhoto.getHeight());
    const double dPixel = oSpec.dFovCm * 10.0 / double(nWidth);
    // Image column of x (mm), image row of y (mm): rows run downwards.
    const auto at = [&](double x, double y) {
        double d = -1.0;
        oMask.getValue(long(std::lround(double(nHeight - 1) - (y / dPixel + nHeight / 2.0))),
                       long(std::lround(x / dPixel + nWidth / 2.0)), d);
        return d;
    };
    EXPECT_EQ(at(0.0, 0.0), 255.0);
    EXPECT_EQ(at(25.0, 15.0), 255.0);
    EXPECT_EQ(at(-25.0, -15.0), 255.0);
    EXPECT_EQ(at(40.0, 0.0), 0.0);
    EXPECT_EQ(at(0.0, 28.0), 0.0);
    long nOn = 0;
    for (long r = 0; r < nHeight; ++r)
        for (long c = 0; c < nWidth; ++c) {
            double d = 0.0;
            oMask.getValue(r, c, d);
            ASSERT_TRUE(d == 0.0 || d == 255.0) << r << " " << c << " " << d;
            nOn += d > 0.0 ? 1 : 0;
        }
    // About the slab's 60 x 40 mm area.
    EXPECT_NEAR(double(nOn) * dPixel * dPixel, 2400.0, 400.0);

    // Without usable data nothing is projected: the image stays the photograph.
    palette.m_bValidData = false;
    CILImage oUnchanged(oPhoto);
    EXPECT_TRUE(palette.getMeshProjectionMask(&oUnchanged));
    double dPhoto = 0.0, dKept = 0.0;
    oPhoto.getValue(nHeight / 2, nWidth / 2, dPhoto);
    oUnchanged.getValue(nHeight / 2, nWidth / 2, dKept);
    EXPECT_EQ(dKept, dPhoto);
    palette.m_bValidData = true;

    // "Align" shows the overlay, photograph-sized, in a modal window of its own.
    bool bShown = false;
    hxtoolkittest::whenModalOfTypeShown<QDialog>([&](QDialog* pWindow) {
        auto* pView = pWindow->findChild<CHXSSimpleImageView*>(QStringLiteral("SimpleImageView"));
        bShown = pView && pView->getImage() && pView->getImage()->getWidth() == nWidth;
        pWindow->reject();
    });
    palette.m_pCheckAlignmentBtn->click();
    EXPECT_TRUE(bShown);

    // A surface that is no longer valid gives no mask and no window.
    pWindow->get3DMesh()->clearMeshData();
    CILImage oRefused(oPhoto);
    EXPECT_FALSE(palette.getMeshProjectionMask(&oRefused));
    double dRefused = 0.0;
    oRefused.getValue(nHeight / 2, nWidth / 2, dRefused);
    EXPECT_EQ(dRefused, dPhoto);
}

TEST_F(LumTomographyRoad, PreviewPicture_CopiedPrintedAndExportedAsImageAndDicom)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    CHXSAnalysisUserInterface* pPreview = nullptr;
    QImage oShown;
    ASSERT_NO_FATAL_FAILURE(showPreview(pPreview, oShown));

    // The preview's copy button puts its picture on the clipboard.
    QApplication::clipboard()->clear();
    pPreview->m_pToolBox->m_pCopyToClipboardButton->click();
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), oShown);
    // Printing takes it only while the preview is the shown tab.
    EXPECT_EQ(palette.getPrintPreviewPixmap().toImage().convertToFormat(QImage::Format_RGB32), oShown);
    ASSERT_TRUE(pWindow->setActiveTab(QStringLiteral("Sequence View")));
    EXPECT_TRUE(palette.getPrintPreviewPixmap().isNull());
    // Another tab name copies nothing.
    QApplication::clipboard()->clear();
    palette.CopyToClipboard(QStringLiteral("Sequence View"));
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());

    // The export button writes the picture in the chosen format; the chosen format comes first
    // the next time.
    QStringList lstFiltersAsked;
    QString strAnswer, strAnswerFilter;
    CHXSFileDialog::setSaveFileAnswer([&](const QString& strCaption, const QString& strFilter, QString* pSelected) {
        EXPECT_EQ(strCaption, QStringLiteral("Export Graphics"));
        lstFiltersAsked << strFilter;
        if (pSelected)
            *pSelected = strAnswerFilter;
        return strAnswer;
    });
    const auto forget = qScopeGuard([] { CHXSFileDialog::setSaveFileAnswer(nullptr); });
    strAnswer = oDir.filePath(QStringLiteral("preview.png"));
    strAnswerFilter = QStringLiteral("PNG Image (*.png)");
    pPreview->m_pToolBox->m_pExportGraphicsButton->click();
    QImage oPng(strAnswer);
    ASSERT_FALSE(oPng.isNull()) << strAnswer.toStdString();
    EXPECT_EQ(oPng.convertToFormat(QImage::Format_RGB32), oShown);

    strAnswer = oDir.filePath(QStringLiteral("preview.dcm"));
    strAnswerFilter = QStringLiteral("DICOM (*.dcm)");
    palette.onClickExportGraphics();
    DcmFileFormat oFile;
    ASSERT_TRUE(oFile.loadFile(QFile::encodeName(strAnswer).constData()).good()) << strAnswer.toStdString();
    DcmDataset* pData = oFile.getDataset();
    Uint16 nRows = 0, nColumns = 0, nSamples = 0;
    ASSERT_TRUE(pData->findAndGetUint16(DCM_Rows, nRows).good());
    ASSERT_TRUE(pData->findAndGetUint16(DCM_Columns, nColumns).good());
    ASSERT_TRUE(pData->findAndGetUint16(DCM_SamplesPerPixel, nSamples).good());
    ASSERT_EQ(int(nRows), oShown.height());
    ASSERT_EQ(int(nColumns), oShown.width());
    ASSERT_EQ(nSamples, 3);
    const Uint8* pPixels = nullptr;
    unsigned long nCount = 0;
    ASSERT_TRUE(pData->findAndGetUint8Array(DCM_PixelData, pPixels, &nCount).good());
    ASSERT_GE(nCount, 3ul * nRows * nColumns);
    int nDiffering = 0;
    for (int y = 0; y < oShown.height(); ++y)
        for (int x = 0; x < oShown.width(); ++x) {
            const QRgb c = oShown.pixel(x, y);
            const Uint8* p = pPixels + 3 * (size_t(y) * nColumns + size_t(x));
            nDiffering += (p[0] != qRed(c) || p[1] != qGreen(c) || p[2] != qBlue(c)) ? 1 : 0;
        }
    EXPECT_EQ(nDiffering, 0);

    strAnswer.clear();
    palette.onClickExportGraphics();
    ASSERT_EQ(lstFiltersAsked.size(), 3);
    EXPECT_TRUE(lstFiltersAsked[1].startsWith(QStringLiteral("PNG Image (*.png)"))) << lstFiltersAsked[1].toStdString();
    EXPECT_TRUE(lstFiltersAsked[2].startsWith(QStringLiteral("DICOM (*.dcm)"))) << lstFiltersAsked[2].toStdString();

    // A name with a dot before its extension: the extension after the last dot is the format
    // that comes first the next time.
    strAnswer = oDir.filePath(QStringLiteral("day.2.png"));
    strAnswerFilter = QStringLiteral("PNG Image (*.png)");
    palette.onClickExportGraphics();
    EXPECT_FALSE(QImage(strAnswer).isNull());
    strAnswer.clear();
    palette.onClickExportGraphics();
    ASSERT_EQ(lstFiltersAsked.size(), 5);
    EXPECT_TRUE(lstFiltersAsked[4].startsWith(QStringLiteral("PNG Image (*.png)"))) << lstFiltersAsked[4].toStdString();
}

namespace {

/// The palette module as the program loads it from its plug-in folder.
QPluginLoader& paletteModule()
{
    static QPluginLoader oLoader(QStringLiteral(HX_PROGRAM_PLUGIN_DIR) + QStringLiteral("/libhxlumpalette.so"));
    return oLoader;
}

/// Releases the module's root object and its palette while the application exists.
class ReleasePaletteModule : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (paletteModule().isLoaded())
            paletteModule().unload();
    }
};
const ::testing::Environment* const g_pReleaseModule = ::testing::AddGlobalTestEnvironment(new ReleasePaletteModule);

} // namespace

TEST_F(LumTomographyRoad, ProgramCopyAndPrint_ModuleRootHandsOverThePreviewPicture)
{
    auto* pRoot = qobject_cast<CHXToolPalettePluginBase*>(paletteModule().instance());
    ASSERT_NE(pRoot, nullptr) << paletteModule().errorString().toStdString();
    lumtest::ProgramRequests oProgram;
    lumtest::ProgramPrinting oMenu;
    int nConnected = 0;
    for (const hxplugin::SPluginConnection& oRow : hxplugin::kPalettePluginConnections) {
        const QByteArray strSignal(oRow.pszSignal);
        if (!strSignal.startsWith("copyToClipboard(") && !strSignal.startsWith("getPrintPixmap(")
            && !strSignal.startsWith("printPixmap(") && !strSignal.startsWith("printPreview("))
            continue;
        ASSERT_EQ(hxplugin::connectPluginRow(oRow, pRoot, &oProgram, &oMenu), hxplugin::EConnectResult::Connected)
            << oRow.pszSignal << " -> " << oRow.pszSlot;
        ++nConnected;
    }
    ASSERT_EQ(nConnected, 4);

    // The data preview is shown; before the program has asked for the palette, its requests find
    // nothing to hand over.
    CHXSAnalysisUserInterface* pPreview = nullptr;
    QImage oShown;
    ASSERT_NO_FATAL_FAILURE(showPreview(pPreview, oShown));
    emit oProgram.getPrintPixmap(true);
    emit oProgram.getPrintPixmap(false);
    EXPECT_TRUE(oMenu.lstPreviewed.isEmpty());
    EXPECT_TRUE(oMenu.lstPrinted.isEmpty());
    ASSERT_NE(pRoot->getPalette(), nullptr);

    // Copy with the preview tab named, in any case, puts the preview's picture on the clipboard.
    for (const char* pszTab : {"Data Preview", "data preview"}) {
        QApplication::clipboard()->clear();
        emit oProgram.copyToClipboard(QString::fromLatin1(pszTab));
        EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), oShown) << pszTab;
    }
    // Another tab's Copy is not the palette's.
    QApplication::clipboard()->clear();
    emit oProgram.copyToClipboard(QStringLiteral("Sequence View"));
    EXPECT_TRUE(QApplication::clipboard()->image().isNull());

    // Print Preview gets the picture through the preview signal only, Print through the printer's.
    emit oProgram.getPrintPixmap(true);
    ASSERT_EQ(oMenu.lstPreviewed.size(), 1);
    EXPECT_TRUE(oMenu.lstPrinted.isEmpty());
    EXPECT_EQ(oMenu.lstPreviewed[0].toImage().convertToFormat(QImage::Format_RGB32), oShown);
    emit oProgram.getPrintPixmap(false);
    ASSERT_EQ(oMenu.lstPrinted.size(), 1);
    EXPECT_EQ(oMenu.lstPreviewed.size(), 1);
    EXPECT_EQ(oMenu.lstPrinted[0].toImage().convertToFormat(QImage::Format_RGB32), oShown);

    // With another tab shown the palette has nothing to print, and nothing is sent.
    ASSERT_TRUE(pWindow->setActiveTab(QStringLiteral("Sequence View")));
    emit oProgram.getPrintPixmap(true);
    emit oProgram.getPrintPixmap(false);
    EXPECT_EQ(oMenu.lstPreviewed.size(), 1);
    EXPECT_EQ(oMenu.lstPrinted.size(), 1);
}

namespace {

/// Closes every message box that comes up while it lives and counts them: for steps after which
/// no question may come.
class NoQuestion {
public:
    NoQuestion()
    {
        m_oTimer.setInterval(10);
        QObject::connect(&m_oTimer, &QTimer::timeout, [this]() {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_lstTexts << pBox->text();
                if (QAbstractButton* pNo = pBox->button(QMessageBox::No))
                    pNo->click();
                else
                    pBox->reject();
            }
        });
        m_oTimer.start();
    }
    QStringList m_lstTexts;

private:
    QTimer m_oTimer;
};

double voxelSum(const C3DVolume* pVolume)
{
    double dSum = 0.0;
    for (const C3DVolume::Voxel& v : pVolume->voxels())
        dSum += v.intensity;
    return dSum;
}

} // namespace

TEST_F(LumTomographyRoad, ToolPalette_ControlsShowTheirWholeTexts)
{
    // The program's palette in the tool palette's stack under the desktop fonts of 9 and 10
    // points: the method row and the property lists show their texts whole within its fixed
    // width.
    auto* pRoot = qobject_cast<CHXToolPalettePluginBase*>(paletteModule().instance());
    ASSERT_NE(pRoot, nullptr) << paletteModule().errorString().toStdString();
    analysistest::expectWholeTextsInToolStack(pRoot, {"SLABTOMTabWidget", "m_BTOMmethod", 2,
                                                      {"m_pBatchProcessBtn", "m_pCheckAlignmentBtn", "m_pSLABTOMStartBtn"},
                                                      {"m_pTissuePropsCB", "m_pSourceModelCB"}, true});
}

// The module root makes its palette once per start: deleted by the tool palette that held it, it
// is not made again until the program starts the module anew.
TEST_F(LumTomographyRoad, ModuleRoot_PaletteDeletedByItsHolder_NotMadeAgainUntilTheNextStart)
{
    auto* pRoot = qobject_cast<CHXToolPalettePluginBase*>(paletteModule().instance());
    ASSERT_NE(pRoot, nullptr) << paletteModule().errorString().toStdString();
    pRoot->init();
    QPointer<QWidget> pFirst = pRoot->getPalette();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pRoot->getPalette(), pFirst.data());
    delete pFirst.data();
    EXPECT_EQ(pRoot->getPalette(), nullptr);
    // The program's notifications find no palette and change nothing.
    pRoot->onSignalSequenceChanged(pSequence);
    pRoot->init();
    EXPECT_NE(pRoot->getPalette(), nullptr);
}

TEST_F(LumTomographyRoad, ProgramNotifications_ModuleRootAsksSavesClearsAndShowsTheUnit)
{
    auto* pRoot = qobject_cast<CHXToolPalettePluginBase*>(paletteModule().instance());
    ASSERT_NE(pRoot, nullptr) << paletteModule().errorString().toStdString();
    lumtest::ProgramRequests oProgram;
    lumtest::ProgramPrinting oMenu;
    const QList<QByteArray> lstSignals{"datasetRemoved(", "sequenceAdded(", "sequenceChanged(", "sequenceRemoved(", "advancedOptionChanged(",
                                       "askToSaveExistingResults(", "shoot3DViewChanged(", "shootApplyQuantificationResult(",
                                       "shoot3DSceneChanged(", "updatePluginValidity(", "signalLoadFile("};
    QList<QByteArray> lstConnected;
    for (const hxplugin::SPluginConnection& oRow : hxplugin::kPalettePluginConnections) {
        const QByteArray strSignal(oRow.pszSignal);
        const auto it = std::find_if(lstSignals.cbegin(), lstSignals.cend(), [&](const QByteArray& s) { return strSignal.startsWith(s); });
        if (it == lstSignals.cend())
            continue;
        ASSERT_EQ(hxplugin::connectPluginRow(oRow, pRoot, &oProgram, &oMenu), hxplugin::EConnectResult::Connected)
            << oRow.pszSignal << " -> " << oRow.pszSlot;
        lstConnected << *it;
    }
    for (const QByteArray& s : lstSignals)
        EXPECT_TRUE(lstConnected.contains(s)) << s.constData();

    auto* pPalette = qobject_cast<CHXSBasePalette*>(pRoot->getPalette());
    ASSERT_NE(pPalette, nullptr);
    EXPECT_EQ(pRoot->getPalette(), pPalette);
    auto* pResults = pPalette->findChild<QTreeWidget*>(QStringLiteral("m_pBTOMResultsLV"));
    auto* pMapsButton = pPalette->findChild<QPushButton*>(QStringLiteral("m_pPhotonDensityMapsBtn"));
    auto* pSaveButton = pPalette->findChild<QPushButton*>(QStringLiteral("m_pSaveResultsBtn"));
    auto* pSource = pPalette->findChild<QComboBox*>(QStringLiteral("m_pSourceModelCB"));
    auto* pSourceCaption = pPalette->findChild<QLabel*>(QStringLiteral("textLabel2_2"));
    auto* pPlot = pPalette->findChild<QComboBox*>(QStringLiteral("m_pPlotCB"));
    auto* pFilters = pPalette->findChild<QTreeWidget*>(QStringLiteral("m_pSeqWavelengthsLV"));
    auto* pSavedResults = pPalette->findChild<QComboBox*>(QStringLiteral("m_pSavedResultsCB"));
    ASSERT_TRUE(pResults && pMapsButton && pSaveButton && pSource && pSourceCaption && pPlot && pFilters && pSavedResults);
    pSource->setCurrentText(oSpec.strSpectrum);

    // The program's sequence notifications reach the palette; with the sequence window on its
    // sequence view it is usable.
    ASSERT_TRUE(pWindow->setActiveTab(QStringLiteral("Sequence View")));
    emit oProgram.sequenceAdded(pSequence);
    emit oProgram.sequenceChanged(pSequence);
    ASSERT_FALSE(oProgram.lstValidity.isEmpty());
    EXPECT_EQ(oProgram.lstValidity.last().pWidget, pPalette);
    EXPECT_TRUE(oProgram.lstValidity.last().bValid);
    EXPECT_EQ(pFilters->topLevelItemCount(), 4);

    // The advanced option brings the source spectrum choice and the plot choice back.
    pSource->hide();
    pSourceCaption->hide();
    pPlot->setEnabled(false);
    emit oProgram.advancedOptionChanged(false);
    EXPECT_FALSE(pSource->isHidden());
    EXPECT_FALSE(pSourceCaption->isHidden());
    EXPECT_TRUE(pPlot->isEnabled());

    // A run of the palette's own: its scene change goes round the program and back, and the
    // palette keeps its result.
    ASSERT_TRUE(QMetaObject::invokeMethod(pPalette, "onClickRun"));
    ASSERT_EQ(pPalette->statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(*m_pLog);
    EXPECT_TRUE(oProgram.lstSceneChanges.contains(QStringLiteral("BTOM")));
    const int nRows = pResults->topLevelItemCount();
    ASSERT_GT(nRows, 4);
    EXPECT_TRUE(pMapsButton->isEnabled());
    const double dReconstructed = voxelSum(pSequence->get3DVolume());
    ASSERT_GT(dReconstructed, 0.0);

    // The program asks to save (windows closing, log-out): the unsaved result is offered with
    // Cancel; Cancel keeps it and tells the program.
    const QString strQuestion = QStringLiteral("Save the BTOM results  for sequence [%1]?").arg(pSequence->getSequenceID());
    const QString strIndex = strFolder + QStringLiteral("/XML/BTOM.txt");
    CHXSMessageBox::setCancelClicked(false);
    Shown oShown;
    answerNextBox(QMessageBox::Cancel, oShown);
    emit oProgram.askToSaveExistingResults();
    EXPECT_EQ(oShown.strText, strQuestion);
    EXPECT_EQ(oShown.eButtons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(oShown.eDefault, QMessageBox::No);
    EXPECT_TRUE(CHXSMessageBox::isCancelClicked());
    CHXSMessageBox::setCancelClicked(false);
    EXPECT_EQ(pResults->topLevelItemCount(), nRows);
    EXPECT_FALSE(fileText(strIndex).contains(QLatin1String("BTOM_")));

    // Another palette fills the scene: the result is offered again, without Cancel; Yes saves it
    // under the next automatic name, then the result and its map and save buttons go.
    Shown oSceneShown;
    answerNextBox(QMessageBox::Yes, oSceneShown);
    emit oProgram.shoot3DSceneChanged(QStringLiteral("QTOM"));
    EXPECT_EQ(oSceneShown.strText, strQuestion);
    EXPECT_EQ(oSceneShown.eButtons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(fileText(strIndex).contains(QLatin1String("BTOM_1"))) << fileText(strIndex).toStdString();
    EXPECT_EQ(pResults->topLevelItemCount(), 0);
    EXPECT_FALSE(pMapsButton->isEnabled());
    EXPECT_FALSE(pSaveButton->isEnabled());
    {
        // Nothing is left unsaved: a further request asks nothing.
        NoQuestion oNone;
        emit oProgram.askToSaveExistingResults();
        QApplication::processEvents();
        EXPECT_TRUE(oNone.m_lstTexts.isEmpty()) << oNone.m_lstTexts.join(QLatin1Char('|')).toStdString();
    }

    // The saved result loaded back: the palette's own scene name ("btom" in any case) and a 3D
    // view change that keeps results leave it; another palette's scene change asks nothing of a
    // saved result and only turns the map and save buttons off.
    {
        NoQuestion oNone;
        pSavedResults->setCurrentIndex(pSavedResults->findText(QStringLiteral("BTOM_1")));
        ASSERT_TRUE(QMetaObject::invokeMethod(pPalette, "onClickResultsLoad"));
        ASSERT_EQ(pPalette->statusHint(), QStringLiteral("BTOM Analysis loaded successfully.")) << problems(*m_pLog);
        EXPECT_EQ(pResults->topLevelItemCount(), nRows + 1);
        EXPECT_NEAR(voxelSum(pSequence->get3DVolume()), dReconstructed, 1e-3 * dReconstructed);
        ASSERT_TRUE(pMapsButton->isEnabled());
        emit oProgram.shoot3DSceneChanged(QStringLiteral("btom"));
        emit oProgram.shoot3DViewChanged(false);
        EXPECT_EQ(pResults->topLevelItemCount(), nRows + 1);
        EXPECT_TRUE(pMapsButton->isEnabled());
        emit oProgram.shoot3DSceneChanged(QStringLiteral("Surface"));
        EXPECT_FALSE(pMapsButton->isEnabled());
        EXPECT_FALSE(pSaveButton->isEnabled());
        EXPECT_EQ(pResults->topLevelItemCount(), nRows + 1);
        EXPECT_TRUE(oNone.m_lstTexts.isEmpty()) << oNone.m_lstTexts.join(QLatin1Char('|')).toStdString();
    }

    // A calibration applied to luminescence results shows the sources in its unit: cells are the
    // reconstructed values over the calibration's factor, a factor not above 0 keeps the values,
    // no calibration brings photons per second back; a fluorescence calibration is not this
    // palette's.
    C3DScene* pScene = pWindow->get3DScene();
    ASSERT_NE(pScene, nullptr);
    struct Unit {
        const char* type;
        const char* factor;
        RECONTYPE kind;
        double divider; ///< of the reconstructed sum, 0: the sum before the step
        const char* unit;
    };
    const Unit units[] = {
        {"Cells", "0", BTOM, 0.0, "cells"},
        {"Cells", "4", QTOM, 0.0, "cells"},
        {"Cells", "4", BTOM, 4.0, "cells"},
        {"Cells", "2.5", BTOM, 2.5, "cells"},
        {"", "", BTOM, 1.0, "photons/sec"},
    };
    for (const Unit& u : units) {
        SCOPED_TRACE(std::string(u.factor) + " " + std::to_string(int(u.kind)));
        const double dBefore = voxelSum(pSequence->get3DVolume());
        const QString strUnitBefore = pScene->getDisplayPhotonUnit();
        pSequence->m_oWPQuantData.MeasureType = QString::fromLatin1(u.type);
        pSequence->m_oWPQuantData.QuantificationFactor = QString::fromLatin1(u.factor);
        emit oProgram.shootApplyQuantificationResult(u.kind);
        const double dExpected = u.divider > 0.0 ? dReconstructed / u.divider : dBefore;
        EXPECT_NEAR(voxelSum(pSequence->get3DVolume()), dExpected, 1e-4 * dExpected);
        EXPECT_EQ(pScene->getDisplayPhotonUnit(), u.kind == BTOM ? QString::fromLatin1(u.unit) : strUnitBefore);
    }

    // A 3D view change that clears results clears the shown one.
    emit oProgram.shoot3DViewChanged(true);
    EXPECT_EQ(pResults->topLevelItemCount(), 0);

    // A removed dataset that the palette did not show changes nothing.
    CHXSDataset oOther;
    emit oProgram.datasetRemoved(&oOther);
    EXPECT_EQ(pFilters->topLevelItemCount(), 4);

    // A change of the sequence's properties: the palette checks the sequence again before the
    // validity goes out; one filter left is too few, and another tab of the window leaves the
    // palette unusable.
    oProgram.lstValidity.clear();
    emit pSequence->sequencePropertyChanged(pSequence);
    ASSERT_EQ(oProgram.lstValidity.size(), 1);
    EXPECT_TRUE(oProgram.lstValidity.last().bValid);
    pWindow->setActiveTab(QStringLiteral("3D View"));
    emit pSequence->sequencePropertyChanged(pSequence);
    EXPECT_TRUE(oProgram.lstValidity.last().bValid);
    while (pFilters->topLevelItemCount() > 1)
        delete pFilters->takeTopLevelItem(0);
    emit pSequence->sequencePropertyChanged(pSequence);
    ASSERT_EQ(oProgram.lstValidity.size(), 3);
    EXPECT_EQ(oProgram.lstValidity.last().pWidget, pPalette);
    EXPECT_FALSE(oProgram.lstValidity.last().bValid);

    // The batch run's request to open a sequence reaches the program with the caller's status and
    // no download record.
    ESTATUS eStatus = HXS_NO_PROBLEM;
    int nRecord = 0;
    ASSERT_TRUE(QMetaObject::invokeMethod(pPalette, "signalBTOMLoadFile", Qt::DirectConnection, Q_ARG(QString, strFolder),
                                          Q_ARG(bool, true), Q_ARG(ESTATUS*, &eStatus),
                                          Q_ARG(downloaded_save_data*, reinterpret_cast<downloaded_save_data*>(&nRecord))));
    ASSERT_EQ(oMenu.lstLoads.size(), 1);
    EXPECT_EQ(oMenu.lstLoads[0].strPath, strFolder);
    EXPECT_TRUE(oMenu.lstLoads[0].bShow);
    EXPECT_EQ(oMenu.lstLoads[0].pStatus, &eStatus);
    EXPECT_EQ(oMenu.lstLoads[0].pDownload, nullptr);

    // The sequence closes: the palette lets it go.
    emit oProgram.sequenceRemoved(pSequence);
    EXPECT_EQ(pFilters->topLevelItemCount(), 0);
}

TEST_F(LumTomographyRoad, AskToSave_AnswersByClosingStateAndCancel_ResultKeptOrCleared)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.m_eTestSaveAnswer = QMessageBox::NoButton;
    const auto resetAnswers = qScopeGuard([] {
        CHXUtilityFns::setCloseAllClicked(false);
        CHXUtilityFns::setNoToAllClicked(false);
        CHXSMessageBox::setCancelClicked(false);
    });
    const QString strQuestion = QStringLiteral("Save the BTOM results  for sequence [%1]?").arg(palette.m_strSequenceId);
    using B = QMessageBox;
    struct Case {
        const char* what;
        bool closeAll, noToAll, withCancel, unsaved;
        B::StandardButton answer; ///< NoButton: no question may come
        B::StandardButtons buttons;
        bool returned, kept, noToAllAfter, cancelAfter;
    };
    // The shown rows are no saved result here, so Yes fails to save: the result stays unsaved.
    const Case cases[] = {
        {"No, with Cancel", false, false, true, true, B::No, B::Yes | B::No | B::Cancel, true, false, false, false},
        {"No, without Cancel", false, false, false, true, B::No, B::Yes | B::No, true, false, false, false},
        {"closing all: No to All", true, false, false, true, B::NoToAll, B::Yes | B::No | B::NoToAll, true, false, true, false},
        {"closing all: No", true, false, false, true, B::No, B::Yes | B::No | B::NoToAll, true, false, false, false},
        {"closing all, with Cancel: Cancel", true, false, true, true, B::Cancel, B::Yes | B::No | B::Cancel, false, true, false, true},
        {"Cancel", false, false, true, true, B::Cancel, B::Yes | B::No | B::Cancel, false, true, false, true},
        {"Yes, the save fails", false, false, true, true, B::Yes, B::Yes | B::No | B::Cancel, false, true, false, false},
        {"after No to All, closing all", true, true, true, true, B::NoButton, {}, true, true, true, false},
        {"after No to All", false, true, false, true, B::NoButton, {}, true, true, true, false},
        {"nothing unsaved", false, false, true, false, B::NoButton, {}, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        palette.m_pBTOMResultsLV->clear();
        for (const char* pszKey : {"Reduced Chi2", "Number of voxels"}) {
            auto* pItem = new QTreeWidgetItem(palette.m_pBTOMResultsLV);
            pItem->setText(0, QString::fromLatin1(pszKey));
            pItem->setText(1, QStringLiteral("1"));
        }
        palette.m_pResultsTabControl->setResultModifiedFlag(c.unsaved);
        CHXUtilityFns::setCloseAllClicked(c.closeAll);
        CHXUtilityFns::setNoToAllClicked(c.noToAll);
        CHXSMessageBox::setCancelClicked(false);
        Shown oShown;
        bool bReturned = false;
        if (c.answer == B::NoButton) {
            NoQuestion oNone;
            bReturned = palette.askToSaveExistingResults(c.withCancel);
            QApplication::processEvents();
            EXPECT_TRUE(oNone.m_lstTexts.isEmpty()) << oNone.m_lstTexts.join(QLatin1Char('|')).toStdString();
        } else {
            answerNextBox(c.answer, oShown);
            // A save that fails says so in a box of its own.
            Shown oFailure;
            if (!c.returned && c.answer == B::Yes)
                answerNextBox(B::Ok, oFailure);
            bReturned = palette.askToSaveExistingResults(c.withCancel);
            if (!c.returned && c.answer == B::Yes) {
                EXPECT_EQ(oFailure.strText, QStringLiteral("BTOM Analysis saving failed."));
            }
            EXPECT_EQ(oShown.strText, strQuestion);
            EXPECT_EQ(oShown.eButtons, c.buttons);
            EXPECT_EQ(oShown.eDefault, B::No);
        }
        EXPECT_EQ(bReturned, c.returned);
        EXPECT_EQ(palette.m_pBTOMResultsLV->topLevelItemCount(), c.kept ? 2 : 0);
        EXPECT_EQ(palette.m_pResultsTabControl->getResultModifiedFlag(), c.kept && c.unsaved);
        EXPECT_EQ(CHXUtilityFns::getNoToAllClicked(), c.noToAllAfter);
        EXPECT_EQ(CHXSMessageBox::isCancelClicked(), c.cancelAfter);
        EXPECT_FALSE(QFile::exists(strFolder + QStringLiteral("/XML/BTOM.txt")) && fileText(strFolder + QStringLiteral("/XML/BTOM.txt")).contains(QLatin1String("BTOM_")));
        // The palette takes sequence changes again once the question is over.
        EXPECT_TRUE(palette.m_bAcceptSequenceChange);
    }
}

TEST_F(LumTomographyRoad, PaletteControls_AdvancedOptionsResultButtonsAndValidity)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.m_pSourceModelCB->hide();
    palette.textLabel2_2->hide();
    palette.m_pPlotCB->setEnabled(false);
    for (const bool bAdvanced : {true, false}) {
        palette.advanced_mode_options(bAdvanced);
        EXPECT_FALSE(palette.m_pSourceModelCB->isHidden()) << bAdvanced;
        EXPECT_FALSE(palette.textLabel2_2->isHidden()) << bAdvanced;
        EXPECT_TRUE(palette.m_pPlotCB->isEnabled()) << bAdvanced;
    }

    // The result buttons: only the map and save buttons follow.
    palette.m_pExportResultsBtn->setEnabled(true);
    palette.disableResultsTab(true);
    EXPECT_FALSE(palette.m_pPhotonDensityMapsBtn->isEnabled());
    EXPECT_FALSE(palette.m_pSaveResultsBtn->isEnabled());
    EXPECT_TRUE(palette.m_pExportResultsBtn->isEnabled());
    palette.disableResultsTab(false);
    EXPECT_TRUE(palette.m_pPhotonDensityMapsBtn->isEnabled());
    EXPECT_TRUE(palette.m_pSaveResultsBtn->isEnabled());

    // Validity: luminescence data with at least two filters listed.
    ASSERT_TRUE(palette.m_bValidData);
    while (palette.m_pSeqWavelengthsLV->topLevelItemCount() > 2)
        delete palette.m_pSeqWavelengthsLV->takeTopLevelItem(0);
    palette.updatePaletteValidity();
    EXPECT_TRUE(palette.m_bValidData);
    delete palette.m_pSeqWavelengthsLV->takeTopLevelItem(0);
    palette.updatePaletteValidity();
    EXPECT_FALSE(palette.m_bValidData);
    // Without a current sequence the flag keeps its value.
    palette.m_bValidData = true;
    palette.m_strSequenceId = QStringLiteral("NoSuchSequence");
    palette.updatePaletteValidity();
    EXPECT_TRUE(palette.m_bValidData);
    palette.m_strSequenceId = pSequence->getSequenceID();
}

/// The voxels a window's 3D view shows, and what its 3D tools say of the source "Original".
struct ShownSource {
    Centre centre;
    bool bShown = false;
    bool bToolsShowVoxels = false;
    double dToolsVoxelSize = 0.0;
};

ShownSource shownSource(CHXSSequenceWindow* pWindow)
{
    ShownSource o;
    C3DVolume* pVolume = pWindow->get3DVolume();
    o.centre = centreOf(pVolume);
    o.bShown = pVolume && pVolume->isValid() && pVolume->isDisplayed();
    const tag_s3DSourceControls oOriginal =
        pWindow->getToolInfo()->get3DControls()->m_oSourceControls.value(QStringLiteral("Original"));
    o.bToolsShowVoxels = oOriginal.bVolumeShown;
    o.dToolsVoxelSize = oOriginal.dVoxelSize;
    return o;
}

TEST_F(LumTomographyRoad, SavedResult_LoadedAfterReopening_ShowsTheSavedVoxels)
{
    analysistest::LogEntries& oLog = *m_pLog;
    m_pPalette->onClickRun();
    ASSERT_EQ(m_pPalette->statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog);
    const ShownSource oRun = shownSource(pWindow);
    ASSERT_GT(oRun.centre.voxels, 0u);
    ASSERT_TRUE(oRun.bShown);
    m_pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    m_pPalette->onClickResultsSave();
    ASSERT_TRUE(fileText(strFolder + QStringLiteral("/XML/BTOM.txt")).contains(QStringLiteral("BTOM_1")));

    // In the same session a load replaces what the 3D view shows, even when it is something else.
    {
        C3DVolume* pShown = pWindow->get3DVolume();
        std::vector<C3DVolume::Voxel> vecHalved = pShown->voxels();
        for (C3DVolume::Voxel& v : vecHalved)
            v.intensity *= 0.5f;
        ASSERT_TRUE(pShown->loadVoxelData(pShown->getVoxelSize(), static_cast<unsigned long>(vecHalved.size()),
                                          vecHalved.data(), pShown->getAttribMinValue() * 0.5f,
                                          pShown->getAttribMaxValue() * 0.5f));
    }
    m_pPalette->m_pSavedResultsCB->setCurrentIndex(m_pPalette->m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")));
    m_pPalette->onClickResultsLoad();
    ASSERT_EQ(m_pPalette->statusHint(), QStringLiteral("BTOM Analysis loaded successfully.")) << problems(oLog);
    EXPECT_NEAR(shownSource(pWindow).centre.sum, oRun.centre.sum, 1e-3 * oRun.centre.sum);

    // As after a restart of the program: the sequence opened again in a new window, with a new
    // palette, the surface not imported (first) or imported before the load (second).
    for (const bool bImportSurface : {false, true}) {
        SCOPED_TRACE(bImportSurface ? "surface imported first" : "no surface imported");
        m_pPalette->onSequenceRemoved(pSequence);
        m_pPalette.reset();
        oOpened.close();
        ASSERT_EQ(oOpened.open(strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
        pSequence = oOpened.pSequence;
        pWindow = oOpened.pWindow;
        pSequence->setSequenceLoadSuccess(true);
        CHXSChildWindow::setActiveChildWnd(pWindow);
        if (bImportSurface) {
            ASSERT_TRUE(pSequence->get3DMesh()->loadFromASCII(
                QFile::encodeName(strFolder + QStringLiteral("/surface.xmh")).constData()));
            ASSERT_TRUE(pSequence->loadRegistrationMatrices(strFolder + QStringLiteral("/surface.xmh")));
        }
        m_pPalette.reset(new CHXSSLABTOMPalette(nullptr, "", false, Qt::WindowFlags()));
        CHXSSLABTOMPalette& palette = *m_pPalette;
        palette.loadPluginsFrom(QStringLiteral(HX_LUM_SOLVER_DIR));
        palette.m_eTestSaveAnswer = QMessageBox::No;
        palette.onSequenceAdded(pSequence);
        palette.onSequenceChanged(pSequence);
        ASSERT_GE(palette.m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")), 0);
        palette.m_pSavedResultsCB->setCurrentIndex(palette.m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")));
        palette.onClickResultsLoad();
        ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis loaded successfully.")) << problems(oLog);
        EXPECT_EQ(palette.m_pBTOMResultsLbl->text(), QStringLiteral("BTOM Results: BTOM_1 (Loaded)"));
        // The 3D view shows the saved voxels, refined for display as after the run, and the 3D
        // tools show the source "Original" with its voxels and their size.
        const ShownSource oLoaded = shownSource(pWindow);
        EXPECT_TRUE(oLoaded.bShown);
        EXPECT_EQ(oLoaded.centre.voxels, oRun.centre.voxels);
        EXPECT_NEAR(oLoaded.centre.sum, oRun.centre.sum, 1e-3 * oRun.centre.sum);
        EXPECT_NEAR(oLoaded.centre.x, oRun.centre.x, 1e-3);
        EXPECT_NEAR(oLoaded.centre.z, oRun.centre.z, 1e-3);
        EXPECT_TRUE(oLoaded.bToolsShowVoxels);
        EXPECT_GT(oLoaded.dToolsVoxelSize, 0.0);
        EXPECT_EQ(pSequence->get3DMesh()->getNumOfVertices(), palette.getBTOMModule()->m_oMeasuredMaps.at(0).size());
    }
}

TEST_F(LumTomographyRoad, SaveAndLoad_StatusBarShowsEachStepAndTheLoadNamesMissingBlocks)
{
    analysistest::LogEntries& oLog = *m_pLog;
    tomotest::InstalledProgressBar<analysistest::RecordingProgressBar> oBar;
    auto* pBar = oBar.get();
    oLog.clear();
    m_pPalette->onClickRun();
    ASSERT_EQ(m_pPalette->statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog);
    // The run's hint stands in the log when the run begins and again once its threads run.
    EXPECT_EQ(oLog.count(QStringLiteral("Performing BTOM reconstruction..."), 16), 2);

    pBar->m_lstSteps.clear();
    m_pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    m_pPalette->onClickResultsSave();
    EXPECT_EQ(pBar->m_lstSteps.join('\n').toStdString(),
              (QStringList{QStringLiteral("1/9 Saving BTOM analysis: Saving analysis settings..."),
                           QStringLiteral("2/9 Saving BTOM analysis: Saving mesh data..."),
                           QStringLiteral("3/9 Saving analysis: Saving BTOM settings..."),
                           // The palette files its quantification choice with the sequence.
                           pSequence->m_oWPQuantData.WellPlateName.isEmpty()
                               ? QStringLiteral("4/9 Saving analysis: No well plate quantification parameters...")
                               : QStringLiteral("4/9 Saving analysis: Saving well plate quantification parameters..."),
                           QStringLiteral("5/9 Saving analysis: Saving photon density maps : Simulated..."),
                           QStringLiteral("6/9 Saving analysis: Saving photon density maps : Measured..."),
                           QStringLiteral("7/9 Saving analysis: Saving source volume data..."),
                           QStringLiteral("8/9 Saving analysis: Saving BTOM analysis results...")})
                  .join('\n')
                  .toStdString());
    QString strError;
    const QString strFile =
        CHXResultIndex(strFolder + QStringLiteral("/XML"), CHXResultIndex::tomographyKind(QStringLiteral("BTOM"))).resultPath(QStringLiteral("BTOM_1"), strError);
    ASSERT_TRUE(QFile::exists(strFile)) << strError.toStdString();

    pBar->m_lstSteps.clear();
    m_pPalette->m_pSavedResultsCB->setCurrentIndex(m_pPalette->m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")));
    m_pPalette->onClickResultsLoad();
    ASSERT_EQ(m_pPalette->statusHint(), QStringLiteral("BTOM Analysis loaded successfully.")) << problems(oLog);
    ASSERT_FALSE(pBar->m_lstSteps.isEmpty());
    EXPECT_EQ(pBar->m_lstSteps.first(), QStringLiteral("1/15 Loading BTOM Analysis: Reading XML file..."));
    for (const char* pszStep : {"2/15 Loading BTOM analysis: Reading mesh surface...", "3/15 Loading well plate quantification parameters...",
                                "5/15 Loading BTOM analysis: reading measured photon densities...",
                                "7/15 Loading BTOM analysis: Reading results..."})
        EXPECT_TRUE(pBar->m_lstSteps.contains(QLatin1String(pszStep))) << pszStep << "\n" << pBar->m_lstSteps.join('\n').toStdString();

    // A file without its optical properties and its result rows still loads; the log names what
    // it lacked.
    QFile oFile(strFile);
    ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
    QString strContent = QString::fromLatin1(oFile.readAll());
    oFile.close();
    for (const QString& strBlock : {QStringLiteral("HX3.0.BTOM.Optical.Properties"), QStringLiteral("HX3.0.BTOM.Results")}) {
        const int nStart = strContent.indexOf(QLatin1Char('<') + strBlock + QLatin1Char(' '));
        const int nOpen = nStart >= 0 ? nStart : strContent.indexOf(QLatin1Char('<') + strBlock + QLatin1Char('>'));
        const QString strClose = QStringLiteral("</") + strBlock + QLatin1Char('>');
        const int nEnd = strContent.indexOf(strClose, nOpen);
        ASSERT_TRUE(nOpen >= 0 && nEnd > nOpen) << strBlock.toStdString();
        strContent.remove(nOpen, nEnd + strClose.size() - nOpen);
    }
    ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    oFile.write(strContent.toLatin1());
    oFile.close();
    oLog.clear();
    m_pPalette->onClickResultsLoad();
    EXPECT_EQ(m_pPalette->statusHint(), QStringLiteral("BTOM Analysis loaded successfully.")) << problems(oLog);
    QStringList lstLogged;
    for (const auto& oEntry : oLog.entries())
        lstLogged << oEntry.second;
    for (const char* pszText : {"Unable to read optical properties.", "Unable to read BTOM results output."})
        EXPECT_TRUE(lstLogged.contains(QLatin1String(pszText))) << pszText << "\n" << lstLogged.join('\n').toStdString();
    EXPECT_EQ(column(m_pPalette->m_pBTOMResultsLV, 0), QStringList{QStringLiteral("Version")});

    // A file that names another solver but cannot be loaded (saved for another sequence, or with
    // maps that do not fit its mesh) changes nothing: the method the user had stays chosen.
    QComboBox* pMethods = m_pPalette->m_BTOMmethod;
    ASSERT_GT(pMethods->count(), 1);
    const QString strMethod = pMethods->currentText();
    const QString strOther = pMethods->itemText(pMethods->currentIndex() == 0 ? 1 : 0);
    ASSERT_TRUE(strContent.contains(QStringLiteral("PluginName=\"") + strMethod + QLatin1Char('"')));
    QString strNamed = strContent;
    strNamed.replace(QStringLiteral("PluginName=\"") + strMethod + QLatin1Char('"'), QStringLiteral("PluginName=\"") + strOther + QLatin1Char('"'));
    QString strForeign = strNamed;
    strForeign.replace(QRegularExpression(QStringLiteral("SequenceID=\"[^\"]*\"")), QStringLiteral("SequenceID=\"Other\""));
    QString strShortMaps = strNamed;
    const QRegularExpressionMatch oVertices =
        QRegularExpression(QStringLiteral("Measured\\.Photon\\.Density\\.Data[^>]*Total\\.Vertices=\"([0-9]+)\"")).match(strNamed);
    ASSERT_TRUE(oVertices.hasMatch());
    strShortMaps.replace(oVertices.capturedStart(1), oVertices.capturedLength(1), QStringLiteral("3"));
    ASSERT_NE(strForeign, strNamed);
    for (const QString& strBroken : {strForeign, strShortMaps}) {
        ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oFile.write(strBroken.toLatin1());
        oFile.close();
        hxtest::ModalBoxCloser oCloser(QMessageBox::Ok, true);
        m_pPalette->onClickResultsLoad();
        EXPECT_NE(m_pPalette->statusHint(), QStringLiteral("BTOM Analysis loaded successfully."));
        EXPECT_EQ(pMethods->currentText(), strMethod);
    }
    // The same file, whole, takes its solver.
    ASSERT_TRUE(oFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    oFile.write(strNamed.toLatin1());
    oFile.close();
    m_pPalette->onClickResultsLoad();
    EXPECT_EQ(m_pPalette->statusHint(), QStringLiteral("BTOM Analysis loaded successfully.")) << problems(oLog);
    EXPECT_EQ(pMethods->currentText(), strOther);
}

// The result rows of a saved file are read as many as its results block names: a block naming
// more rows than it holds refuses the file, one naming fewer gives that many.
TEST_F(LumTomographyRoad, SavedResultRows_ReadAsManyAsTheFileNames)
{
    analysistest::LogEntries& oLog = *m_pLog;
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.onClickRun();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog);
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    palette.onClickResultsSave();
    const QStringList lstFiles = QDir(strFolder + QStringLiteral("/XML/BTOMResults")).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_EQ(lstFiles.size(), 1);
    const QString strFile = strFolder + QStringLiteral("/XML/BTOMResults/") + lstFiles.first();
    QDomDocument oDocument;
    {
        QFile oFile(strFile);
        ASSERT_TRUE(oFile.open(QIODevice::ReadOnly));
        ASSERT_TRUE(oDocument.setContent(&oFile));
    }
    QDomElement oResults =
        child(child(oDocument.documentElement(), QStringLiteral("HX3.0.BTOM.Data")), QStringLiteral("HX3.0.BTOM.Results"));
    ASSERT_FALSE(oResults.isNull());
    const int nRows = oResults.attribute(QStringLiteral("Count")).toInt();
    ASSERT_GT(nRows, 2);
    const QString strFirstKey = child(oResults, QStringLiteral("HX.3.0.BTOM.Results")).attribute(QStringLiteral("Key"));
    for (const int nNamed : {nRows + 1, 2}) {
        SCOPED_TRACE(nNamed);
        oResults.setAttribute(QStringLiteral("Count"), nNamed);
        hxtest::HostileResultEntries::write(strFile, oDocument.toByteArray());
        palette.clear_BTOM_AnalysisResults();
        palette.m_pSavedResultsCB->setCurrentIndex(palette.m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")));
        palette.onClickResultsLoad();
        if (nNamed > nRows) {
            EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis loading failed."));
            EXPECT_EQ(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
        } else {
            ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis loaded successfully.")) << problems(oLog);
            // The two rows named, then the version row a load adds.
            const QStringList lstKeys = column(palette.m_pBTOMResultsLV, 0);
            ASSERT_EQ(lstKeys.size(), 3) << lstKeys.join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(lstKeys.first(), strFirstKey);
            EXPECT_EQ(lstKeys.last(), QStringLiteral("Version"));
        }
    }
    // Without its data element the file names no solver and no parameters: the file is refused,
    // and a refused file changes nothing, so the method the user chose stays.
    palette.UpdateReconMethod(QStringLiteral("ART"));
    oDocument.documentElement().removeChild(child(oDocument.documentElement(), QStringLiteral("HX3.0.BTOM.Data")));
    hxtest::HostileResultEntries::write(strFile, oDocument.toByteArray());
    palette.clear_BTOM_AnalysisResults();
    palette.m_pSavedResultsCB->setCurrentIndex(palette.m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")));
    oLog.clear();
    palette.onClickResultsLoad();
    EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis loading failed."));
    EXPECT_EQ(oLog.count(QStringLiteral("Unable to read analysis parameters."), 1), 1);
    EXPECT_EQ(palette.m_BTOMmethod->currentText(), QStringLiteral("ART"));
}

TEST_F(LumTomographyRoad, SwitchToAnotherSequence_TheResultsLabelNamesNoResultOverTheEmptyTable)
{
    analysistest::LogEntries& oLog = *m_pLog;
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.onClickRun();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog);
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    palette.onClickResultsSave();
    palette.m_pSavedResultsCB->setCurrentIndex(palette.m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")));
    palette.onClickResultsLoad();
    ASSERT_EQ(palette.m_pBTOMResultsLbl->text(), QStringLiteral("BTOM Results: BTOM_1 (Loaded)")) << problems(oLog);

    // A second generated sequence, its own click numbers, made the palette's.
    hxacqgen::TomographySpec oOther;
    oOther.strClickPrefix = QStringLiteral("TOM2026050599");
    const QString strOther = hxacqgen::writeTomographySequence(oDir.path(), QStringLiteral("Mouse2_SEQ"), oOther);
    ASSERT_FALSE(strOther.isEmpty());
    hxtest::OpenedSequence oSecond;
    ASSERT_EQ(oSecond.open(strOther + QLatin1Char('/')), HXS_NO_PROBLEM);
    CHXSChildWindow::setActiveChildWnd(oSecond.pWindow);
    palette.onSequenceAdded(oSecond.pSequence);
    palette.onSequenceChanged(oSecond.pSequence);
    EXPECT_EQ(palette.m_strSequenceId, oSecond.pSequence->getSequenceID());
    EXPECT_EQ(palette.m_pBTOMResultsLV->topLevelItemCount(), 0);
    EXPECT_EQ(palette.m_pBTOMResultsLbl->text(), QStringLiteral("BTOM Result:"));
    palette.onSequenceRemoved(oSecond.pSequence);
    CHXSChildWindow::setActiveChildWnd(pWindow);
    palette.onSequenceChanged(pSequence);
}

TEST_F(LumTomographyRoad, FailedRun_ResultShownBeforeStaysShown)
{
    analysistest::LogEntries& oLog = *m_pLog;
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.onClickRun();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog);
    // A saved result is not asked about before the next run.
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    palette.onClickResultsSave();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis saved successfully.")) << problems(oLog);
    // A second saved result, the one the Name box shows.
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_2"));
    palette.onClickResultsSave();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis saved successfully.")) << problems(oLog);
    ASSERT_EQ(palette.m_pSavedResultsCB->currentText(), QStringLiteral("BTOM_2"));
    const QStringList lstKeys = column(palette.m_pBTOMResultsLV, 0);
    const QStringList lstValues = column(palette.m_pBTOMResultsLV, 1);
    const QString strLabel = palette.m_pBTOMResultsLbl->text();
    const ShownSource oBefore = shownSource(pWindow);
    ASSERT_GT(oBefore.centre.voxels, 0u);

    // A starting grid of 1 mm holds far more voxels than there are samples: the run fails.
    auto* pStart = palette.getBTOMModule()->m_p3DRecon->findChild<QLineEdit*>(QStringLiteral("StartVsize"));
    ASSERT_NE(pStart, nullptr);
    pStart->setText(QStringLiteral("1"));
    palette.onClickRun();
    EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction failed."));
    EXPECT_NE(problems(oLog).find("Too many initial unknown voxels!"), std::string::npos) << problems(oLog);
    EXPECT_FALSE(palette.isAnalysisLocked());
    // The rows, their label, the voxels in the 3D view and the maps are those of before.
    EXPECT_EQ(column(palette.m_pBTOMResultsLV, 0), lstKeys);
    EXPECT_EQ(column(palette.m_pBTOMResultsLV, 1), lstValues);
    EXPECT_EQ(palette.m_pBTOMResultsLbl->text(), strLabel);
    EXPECT_EQ(palette.m_pSavedResultsCB->currentText(), QStringLiteral("BTOM_2"));
    const ShownSource oAfter = shownSource(pWindow);
    EXPECT_TRUE(oAfter.bShown);
    EXPECT_EQ(oAfter.centre.voxels, oBefore.centre.voxels);
    EXPECT_NEAR(oAfter.centre.sum, oBefore.centre.sum, 1e-3 * oBefore.centre.sum);
    EXPECT_FALSE(palette.m_pResultsTabControl->getResultModifiedFlag());
    EXPECT_TRUE(palette.m_pPhotonDensityMapsBtn->isEnabled());
    EXPECT_TRUE(pWindow->get3DSGManager()->photonDensityMapNames(true).contains(QStringLiteral("620")));
}

/// The road on a sequence whose first member is the structured-light click (no luminescent
/// image), with the source off the centre.
class LumTomographyRoadStructuredLightFirst : public LumTomographyRoad {
protected:
    LumTomographyRoadStructuredLightFirst()
    {
        oSpec.bStructuredLightFirst = true;
        oSpec.adSource[0] = 3.6;
    }
};

TEST_F(LumTomographyRoadStructuredLightFirst, Reconstruct_OffCentreSourceShownInThe3DView)
{
    ASSERT_EQ(pSequence->getDataset(0)->getImage(HXS_IMAGE_LUMINESCENT), nullptr);
    m_pPalette->onClickRun();
    ASSERT_EQ(m_pPalette->statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(*m_pLog);
    const Centre oFound = centreOf(pSequence->getOriginalVoxels());
    ASSERT_GT(oFound.voxels, 0u);
    EXPECT_NEAR(oFound.x, oSpec.adSource[0], 1.0);
    // The 3D view keeps the refined voxels inside the surface as the first luminescent picture
    // sees it, 12.5 cm wide: all of the source.
    const ShownSource oShown = shownSource(pWindow);
    EXPECT_TRUE(oShown.bShown);
    ASSERT_GT(oShown.centre.voxels, oFound.voxels);
    EXPECT_NEAR(oShown.centre.x, oFound.x, 0.5);
    EXPECT_EQ(problems(*m_pLog).find("wrong FOV size"), std::string::npos) << problems(*m_pLog);
}

/// The same road on a sequence whose pictures also hold the two mirrors' side views.
class LumTomographyRoadThreeViews : public LumTomographyRoad {
protected:
    LumTomographyRoadThreeViews() { oSpec = hxacqgen::withSideViews(oSpec); }
};

TEST_F(LumTomographyRoadThreeViews, Reconstruct_AllThreeViewsMappedSourceNearTheGeneratedOne)
{
    analysistest::LogEntries& oLog = *m_pLog;
    CHXSSLABTOMPalette& palette = *m_pPalette;
    ASSERT_TRUE(palette.m_bValidData);
    EXPECT_EQ(pSequence->getRegistrationMatrices().size(), 3);
    palette.UpdateReconMethod(QStringLiteral("NNLS"));
    palette.onClickRun();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog) << solverInput(palette);
    // Every click is seen from the top and through both mirrors.
    const SelectedSeqInfo& seq = palette.getBTOMModule()->m_p3DRecon->m_oSelectedSeqInfo;
    EXPECT_EQ(seq.m_mapViews.uniqueKeys(), (QList<int>{-70, 0, 70})) << solverInput(palette);
    EXPECT_EQ(seq.m_mapViews.size(), 12);
    // One source, within 1 mm of the generated one, with its power within 20 %: the mirrors'
    // views land where the solver's default mirror offset maps them.
    const Centre c = centreOf(pSequence->getOriginalVoxels());
    ASSERT_GT(c.voxels, 0u);
    std::printf("NNLS three views: centre (%.2f, %.2f, %.2f) mm, power %.4g photons/s\n", c.x, c.y, c.z, c.sum);
    EXPECT_LE(std::sqrt(std::pow(c.x - oSpec.adSource[0], 2) + std::pow(c.y - oSpec.adSource[1], 2)
                        + std::pow(c.z - oSpec.adSource[2], 2)),
              1.0)
        << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(c.sum, oSpec.dStrength, 0.2 * oSpec.dStrength);
    // No second or third source beside it (views mapped with another offset than the one they
    // were taken with put sources of a third of the power each some 15 mm to either side): a few
    // single voxels at the slab's rim, where the side views see the top face at a grazing angle,
    // hold some per cent of the power between them, no more.
    double dFar = 0.0;
    for (const C3DVolume::Voxel& v : pSequence->getOriginalVoxels()->voxels())
        if (std::hypot(v.x - c.x, v.y - c.y) > 10.0)
            dFar += v.intensity;
    EXPECT_LT(dFar, 0.1 * c.sum) << "power away from the source";

    // Without the matrices a multi-view sequence is refused before anything is calibrated.
    const QString strPlain = oDir.filePath(QStringLiteral("plain.xmh"));
    ASSERT_TRUE(pSequence->get3DMesh()->export2ASCII(QFile::encodeName(strPlain).constData()));
    ASSERT_TRUE(pSequence->loadRegistrationMatrices(strPlain));
    ASSERT_TRUE(pSequence->getRegistrationMatrices().isEmpty());
    palette.onClickRun();
    EXPECT_NE(palette.statusHint(), QStringLiteral("BTOM reconstruction successful."));
    EXPECT_NE(problems(oLog).find("Registration matrices are not available to do multi-view BTOM reconstruction."),
              std::string::npos) << problems(oLog);
}

/// The source of the last run against the generated one: within 1 mm, its power within 20 %.
void expectGeneratedSource(const Centre& c, const hxacqgen::TomographySpec& oSpec)
{
    ASSERT_GT(c.voxels, 0u);
    EXPECT_LE(std::sqrt(std::pow(c.x - oSpec.adSource[0], 2) + std::pow(c.y - oSpec.adSource[1], 2)
                        + std::pow(c.z - oSpec.adSource[2], 2)),
              1.0)
        << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(c.sum, oSpec.dStrength, 0.2 * oSpec.dStrength);
}

// A saved three-view result loaded after a restart of the program (the sequence opened again, its
// surface not imported: the result brings it with the views' matrices) is reconstructed again
// from all three views.
TEST_F(LumTomographyRoadThreeViews, SavedResult_LoadedAfterARestart_ReconstructedAgainFromAllThreeViews)
{
    analysistest::LogEntries& oLog = *m_pLog;
    m_pPalette->onClickRun();
    ASSERT_EQ(m_pPalette->statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog);
    m_pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    m_pPalette->onClickResultsSave();
    ASSERT_TRUE(fileText(strFolder + QStringLiteral("/XML/BTOM.txt")).contains(QStringLiteral("BTOM_1")));

    m_pPalette->onSequenceRemoved(pSequence);
    m_pPalette.reset();
    oOpened.close();
    ASSERT_EQ(oOpened.open(strFolder + QLatin1Char('/')), HXS_NO_PROBLEM);
    pSequence = oOpened.pSequence;
    pWindow = oOpened.pWindow;
    pSequence->setSequenceLoadSuccess(true);
    CHXSChildWindow::setActiveChildWnd(pWindow);
    ASSERT_TRUE(pSequence->getRegistrationMatrices().isEmpty());
    m_pPalette.reset(new CHXSSLABTOMPalette(nullptr, "", false, Qt::WindowFlags()));
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.loadPluginsFrom(QStringLiteral(HX_LUM_SOLVER_DIR));
    palette.m_eTestSaveAnswer = QMessageBox::No;
    palette.onSequenceAdded(pSequence);
    palette.onSequenceChanged(pSequence);
    palette.m_pSavedResultsCB->setCurrentIndex(palette.m_pSavedResultsCB->findText(QStringLiteral("BTOM_1")));
    palette.onClickResultsLoad();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis loaded successfully.")) << problems(oLog);
    // The result's matrices are the sequence's again.
    EXPECT_EQ(pSequence->getRegistrationMatrices().keys(), (QList<int>{-70, 0, 70}));

    oLog.clear();
    palette.onClickRun();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog) << solverInput(palette);
    EXPECT_EQ(problems(oLog).find("Registration matrices are not available"), std::string::npos) << problems(oLog);
    const SelectedSeqInfo& seq = palette.getBTOMModule()->m_p3DRecon->m_oSelectedSeqInfo;
    EXPECT_EQ(seq.m_mapViews.uniqueKeys(), (QList<int>{-70, 0, 70})) << solverInput(palette);
    expectGeneratedSource(centreOf(pSequence->getOriginalVoxels()), oSpec);
}

// Batch over a folder holding a three-view sequence with a saved result: the program opens the
// sequence (without its surface), the saved result is loaded and reconstructed again from all
// three views, and the summary gets its two lines.
TEST_F(LumTomographyRoadThreeViews, Batch_SavedThreeViewResult_ReconstructedAgainAndWrittenToTheSummary)
{
    analysistest::LogEntries& oLog = *m_pLog;
    m_pPalette->onClickRun();
    ASSERT_EQ(m_pPalette->statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog);
    m_pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    m_pPalette->onClickResultsSave();
    ASSERT_TRUE(fileText(strFolder + QStringLiteral("/XML/BTOM.txt")).contains(QStringLiteral("BTOM_1")));
    m_pPalette->onSequenceRemoved(pSequence);
    oOpened.close();
    pSequence = nullptr;
    pWindow = nullptr;

    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.m_eTestSaveAnswer = QMessageBox::NoButton;
    std::vector<std::unique_ptr<hxtest::OpenedSequence>> vecOpened;
    // The batch closes the windows it had opened, with their sequences.
    const auto forgetOpened = qScopeGuard([&]() {
        for (auto& o : vecOpened) {
            if (o->pWindow && !o->pWindow->getSequenceDataset())
                o->pSequence = nullptr;
            if (o->pSequence)
                palette.onSequenceRemoved(o->pSequence);
        }
    });
    QList<int> lstViews;
    QObject::connect(&palette, &CHXSSLABTOMPalette::signalBTOMLoadFile,
                     [&](QString strPath, bool, ESTATUS* pStatus, downloaded_save_data*) {
                         vecOpened.push_back(std::make_unique<hxtest::OpenedSequence>());
                         hxtest::OpenedSequence& o = *vecOpened.back();
                         *pStatus = o.open(strPath + QLatin1Char('/'));
                         if (*pStatus != HXS_NO_PROBLEM)
                             return;
                         o.pSequence->setSequenceLoadSuccess(true);
                         CHXSChildWindow::setActiveChildWnd(o.pWindow);
                         palette.onSequenceAdded(o.pSequence);
                         palette.onSequenceChanged(o.pSequence);
                     });
    // The views of the batch's run, read when it has shown its result.
    QObject::connect(palette.m_pSavedResultsCB, &QComboBox::currentTextChanged, [&]() {
        if (ReconstructionBase* p = palette.getBTOMModule()->m_p3DRecon)
            if (palette.getBTOMModule()->m_bResultsComputed)
                lstViews = p->m_oSelectedSeqInfo.m_mapViews.uniqueKeys();
    });
    const QStringList lstBoxes = runBatch(palette, oDir.path(), oLog);
    EXPECT_TRUE(lstBoxes.isEmpty()) << lstBoxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(problems(oLog).find("skipped"), std::string::npos) << problems(oLog);
    EXPECT_EQ(lstViews, (QList<int>{-70, 0, 70}));

    const QStringList lstSummaries = QDir(oDir.path()).entryList({QStringLiteral("BTOM_BatchRun_*.csv")}, QDir::Files);
    ASSERT_EQ(lstSummaries.size(), 1);
    const QStringList lstLines = fileText(oDir.path() + QLatin1Char('/') + lstSummaries.first()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lstLines.size(), 3) << lstLines.join(QLatin1Char('\n')).toStdString() << problems(oLog);
    const QStringList lstLoaded = lstLines[1].split(QLatin1Char(','));
    const QStringList lstNew = lstLines[2].split(QLatin1Char(','));
    ASSERT_EQ(lstLoaded.size(), 10);
    ASSERT_EQ(lstNew.size(), 12);
    EXPECT_EQ(lstLoaded[1], QStringLiteral("BTOM_1"));
    EXPECT_EQ(lstNew[1], QStringLiteral("BTOM_2"));
    for (const QStringList& lstLine : {lstLoaded, lstNew}) {
        EXPECT_NEAR(lstLine[2].toDouble(), oSpec.dStrength, 0.2 * oSpec.dStrength) << lstLine.join(QLatin1Char(',')).toStdString();
        EXPECT_NEAR(lstLine[8].toDouble(), oSpec.adSource[2], 1.0) << lstLine.join(QLatin1Char(',')).toStdString();
    }
    // The same settings and views give the same source again.
    EXPECT_NEAR(lstNew[2].toDouble(), lstLoaded[2].toDouble(), 1e-3 * lstLoaded[2].toDouble());
}

/// The filter rows of the palette's list by name: checked, selected.
QMap<QString, QPair<bool, bool>> rowMarks(const QTreeWidget* pList)
{
    QMap<QString, QPair<bool, bool>> marks;
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pItem = pList->topLevelItem(i);
        marks.insert(pItem->text(0), qMakePair(pItem->checkState(0) == Qt::Checked, pItem->isSelected()));
    }
    return marks;
}

QTreeWidgetItem* rowNamed(const QTreeWidget* pList, const QString& strName)
{
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        if (pList->topLevelItem(i)->text(0) == strName)
            return pList->topLevelItem(i);
    return nullptr;
}

/// A sequence whose images are not all fit for a reconstruction: the 600 nm picture peaks at
/// 500 counts above the read bias, the 620 nm one at 499, the 640 nm one lies below the read bias
/// but for a small bright disc, and the camera of the 660 nm one saturates at 5000 counts.
class LumTomographyRoadUnsuitableImages : public LumTomographyRoad {
protected:
    void alterSequence() override
    {
        const int w = oSpec.nSize;
        const auto writeCounts = [&](int nFilter, const std::function<double(double)>& fnCounts) {
            CILImage oImage;
            ASSERT_TRUE(oImage.InitWithType(HXS_DT_UINT16, w, w));
            auto* pPixels = static_cast<uint16_t*>(oImage.get_data());
            for (int r = 0; r < w; ++r)
                for (int c = 0; c < w; ++c)
                    pPixels[r * w + c] = static_cast<uint16_t>(std::lround(hxacqgen::kReadBias
                                                                           + fnCounts(std::hypot(r - w / 2, c - w / 2))));
            oImage.RefreshImageStats();
            ASSERT_TRUE(oImage.saveAsTIFF(QFile::encodeName(clickFolder(nFilter) + QStringLiteral("/luminescent.tif")).constData()));
        };
        // A flat top of 6 pixels' radius, then a smooth fall.
        const auto spot = [](double dPeak) {
            return [dPeak](double d) { return d <= 6.0 ? dPeak : dPeak * std::exp(-(d - 6.0) * (d - 6.0) / 50.0); };
        };
        ASSERT_NO_FATAL_FAILURE(writeCounts(0, spot(500.0)));
        ASSERT_NO_FATAL_FAILURE(writeCounts(1, spot(499.0)));
        // Ten counts below the read bias outside a disc of 15 pixels (a twentieth of the picture).
        ASSERT_NO_FATAL_FAILURE(writeCounts(2, [](double d) { return d <= 15.0 ? 2000.0 : -10.0; }));
        QFile oRecord(clickFolder(3) + QStringLiteral("/ClickInfo.txt"));
        ASSERT_TRUE(oRecord.open(QIODevice::ReadOnly));
        QByteArray oText = oRecord.readAll();
        oRecord.close();
        // The key goes on the line after the camera section's title, with the record's line ends.
        const int nTitle = oText.indexOf("*** Camera System Info:");
        ASSERT_GE(nTitle, 0);
        const int nEnd = oText.indexOf('\n', nTitle);
        ASSERT_GT(nEnd, nTitle);
        oText.insert(nEnd + 1, QByteArray("CCD Saturation Level:\t5000") + (oText.at(nEnd - 1) == '\r' ? "\r\n" : "\n"));
        ASSERT_TRUE(oRecord.open(QIODevice::WriteOnly | QIODevice::Truncate));
        oRecord.write(oText);
    }
};

TEST_F(LumTomographyRoadUnsuitableImages, SequenceOpened_OnlyTheSuitableImageCheckedAndSelected)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    // The pictures are what the fixture meant, calibrated in counts as the palette reads them.
    const struct {
        int filter;
        double max, min;
        bool saturated;
    } pictures[] = {{0, 500.0, 0.0, false}, {1, 499.0, 0.0, false}, {2, 2000.0, -10.0, false}};
    for (const auto& p : pictures) {
        CHXSDataset* pDataset = pSequence->getDataset(p.filter);
        ASSERT_NE(pDataset, nullptr);
        CILImage oCounts;
        ASSERT_EQ(pDataset->getCalibratedLuminImage(HXS_UNIT_COUNTS, &oCounts, QStringLiteral("BTOM")), 0);
        oCounts.RefreshImageStats();
        EXPECT_NEAR(oCounts.Max(), p.max, 1e-3) << p.filter;
        EXPECT_NEAR(oCounts.Min(), p.min, 1e-3) << p.filter;
        EXPECT_EQ(pDataset->isLuminescentImageSaturated(), p.saturated) << p.filter;
    }
    ASSERT_TRUE(pSequence->getDataset(3)->isLuminescentImageSaturated());

    // Listed, all four; only the 600 nm image, at 500 counts and without dark pixels, is chosen.
    const QTreeWidget* pList = palette.m_pSeqWavelengthsLV;
    const QMap<QString, QPair<bool, bool>> expected{{QStringLiteral("600"), {true, true}},
                                                     {QStringLiteral("620"), {false, false}},
                                                     {QStringLiteral("640"), {false, false}},
                                                     {QStringLiteral("660"), {false, false}}};
    EXPECT_EQ(rowMarks(pList), expected);
    EXPECT_EQ(palette.notSuggestedImagesFromDatasets(palette.m_strSequenceId),
              (QStringList{QStringLiteral("620"), QStringLiteral("640")}));

    // A row the user selects goes back: the selection shows the automatic choice.
    m_pPalette->m_pSeqWavelengthsLV->setCurrentItem(rowNamed(pList, QStringLiteral("620")), 0, QItemSelectionModel::Select);
    EXPECT_EQ(rowMarks(pList), expected);

    // One checked image is too few for a run: no data preview, the message in the log.
    m_pLog->clear();
    palette.onClickRun();
    EXPECT_FALSE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
    EXPECT_EQ(m_pLog->count(QStringLiteral("At least two wavelengths should be selected for the reconstruction..."), 3), 1);
    // The request showed the window: it draws before it goes with the fixture.
    QApplication::processEvents();
}

TEST_F(LumTomographyRoad, CheckMarksWhileThePreviewIsOpen_PreviewFollowsTooFewCloseIt)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    QTreeWidget* pList = palette.m_pSeqWavelengthsLV;
    // The generated pictures (about 20000 counts) are all chosen.
    for (const auto& marks : rowMarks(pList))
        EXPECT_EQ(marks, qMakePair(true, true));
    EXPECT_TRUE(palette.notSuggestedImagesFromDatasets(palette.m_strSequenceId).isEmpty());

    // "Manual Recon" opens the data preview with the checked images and waits.
    ASSERT_NO_FATAL_FAILURE(chooseManualRecon());
    palette.onClickRun();
    ASSERT_TRUE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
    CHXSAnalysisUserInterface* pPreview = palette.getUniversalAnalysisInterface(palette.m_strSequenceId);
    ASSERT_NE(pPreview, nullptr);
    const auto previewed = [&]() { return QStringList(pPreview->imageSelection().keys()); };
    ASSERT_EQ(previewed(), (QStringList{QStringLiteral("600"), QStringLiteral("620"), QStringLiteral("640"), QStringLiteral("660")}));
    QStringList lstHanded;
    QObject::connect(&palette, &CHXSSLABTOMPalette::_SignalUpdateDataPreview,
                     [&](QString& strName, ImageData&) { lstHanded << strName; });

    // A row named "Open" (no filter's wavelength) is never handed to the preview.
    auto* pOpen = new QTreeWidgetItem;
    pOpen->setText(0, QStringLiteral("Open"));
    pOpen->setCheckState(0, Qt::Unchecked);
    pList->addTopLevelItem(pOpen);

    const QString strMessage = QStringLiteral("At least two wavelengths should be selected for the reconstruction...");
    const struct {
        const char* row;
        Qt::CheckState state;
        QStringList previewed; ///< the preview's images afterwards
        QStringList handed;    ///< the rows handed to the preview
    } steps[] = {
        {"600", Qt::Unchecked, {"620", "640", "660"}, {"600"}},
        {"600", Qt::Checked, {"600", "620", "640", "660"}, {"600"}},
        {"Open", Qt::Checked, {"600", "620", "640", "660"}, {}},
        {"Open", Qt::Unchecked, {"600", "620", "640", "660"}, {}},
        {"620", Qt::Unchecked, {"600", "640", "660"}, {"620"}},
        {"640", Qt::Unchecked, {"600", "660"}, {"640"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.row) + (step.state == Qt::Checked ? " checked" : " unchecked"));
        lstHanded.clear();
        m_pLog->clear();
        rowNamed(pList, QString::fromLatin1(step.row))->setCheckState(0, step.state);
        EXPECT_EQ(previewed(), step.previewed);
        EXPECT_EQ(lstHanded, step.handed);
        EXPECT_EQ(m_pLog->count(strMessage, 3), 0);
        EXPECT_TRUE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
    }

    // A checked row already in the checked set, reported as changed again, changes nothing.
    lstHanded.clear();
    emit pList->itemChanged(rowNamed(pList, QStringLiteral("660")), 0);
    EXPECT_TRUE(lstHanded.isEmpty());
    EXPECT_EQ(previewed(), (QStringList{QStringLiteral("600"), QStringLiteral("660")}));

    // One image left: the preview closes and the log says why.
    rowNamed(pList, QStringLiteral("660"))->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(lstHanded.isEmpty());
    EXPECT_EQ(m_pLog->count(strMessage, 3), 1);
    EXPECT_FALSE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
}

TEST_F(LumTomographyRoad, SequenceWithoutSurfaceData_NoFilterOfTheSequenceBeforeOffered)
{
    // A luminescent sequence of two filters without a structured-light or CT acquisition made the
    // palette's after the tomography sequence: nothing of the tomography sequence stays offered.
    CHXSSLABTOMPalette& palette = *m_pPalette;
    QList<hxacqgen::AcquisitionSpec> lstClicks;
    for (const char* pszFilter : {"600", "620"}) {
        hxacqgen::AcquisitionSpec oClick;
        oClick.strClickNumber = QStringLiteral("PLN20250303140%1").arg(QLatin1String(pszFilter));
        oClick.lstExtraLuminescentKeys = {{QStringLiteral("Filter"), QLatin1String(pszFilter) + QStringLiteral("nm")}};
        lstClicks << oClick;
    }
    const QString strPlain = hxacqgen::writeSequence(oDir.path(), QStringLiteral("Plain_SEQ"), lstClicks);
    ASSERT_FALSE(strPlain.isEmpty());
    hxtest::OpenedSequence oPlain;
    ASSERT_EQ(oPlain.open(strPlain + QLatin1Char('/')), HXS_NO_PROBLEM);
    ASSERT_FALSE(oPlain.pSequence->isSLASequence());
    CHXSChildWindow::setActiveChildWnd(oPlain.pWindow);
    palette.onSequenceAdded(oPlain.pSequence);
    palette.onSequenceChanged(oPlain.pSequence);
    EXPECT_EQ(palette.m_strSequenceId, oPlain.pSequence->getSequenceID());
    EXPECT_EQ(palette.m_pSeqWavelengthsLV->topLevelItemCount(), 0);
    EXPECT_FALSE(palette.m_bValidData);
    // Start is offered for the sequence made current; with no filter listed it opens no data
    // preview and says why.
    EXPECT_TRUE(palette.m_pSLABTOMStartBtn->isEnabled());
    m_pLog->clear();
    palette.onClickRun();
    EXPECT_FALSE(oPlain.pWindow->isTabPresent(QStringLiteral("Data Preview")));
    EXPECT_EQ(m_pLog->count(QStringLiteral("At least two wavelengths should be selected for the reconstruction..."), 3), 1);
    // The request showed the window: it draws before it goes with the test.
    QApplication::processEvents();
    // A change of its images keeps it so.
    oPlain.pSequence->signalUpdateSequenceInPalettes();
    EXPECT_EQ(palette.m_pSeqWavelengthsLV->topLevelItemCount(), 0);
    EXPECT_FALSE(palette.m_bValidData);
    palette.onSequenceRemoved(oPlain.pSequence);
    CHXSChildWindow::setActiveChildWnd(pWindow);
}

TEST_F(LumTomographyRoad, SequenceImagesChanged_ListChosenAgainButNotWhileARunHoldsIt)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    QTreeWidget* pList = palette.m_pSeqWavelengthsLV;
    rowNamed(pList, QStringLiteral("620"))->setCheckState(0, Qt::Unchecked);
    // While the analysis is locked (a run reads the images) the list stays as it is.
    palette.lockAnalysisData(true);
    pSequence->signalUpdateSequenceInPalettes();
    palette.lockAnalysisData(false);
    EXPECT_EQ(rowNamed(pList, QStringLiteral("620"))->checkState(0), Qt::Unchecked);
    // Afterwards a change of the sequence's images chooses them again.
    pSequence->signalUpdateSequenceInPalettes();
    for (const auto& marks : rowMarks(pList))
        EXPECT_EQ(marks, qMakePair(true, true));
}

// The start button follows the filter list and the asked state only while a data window is
// active, and only a sequence window lets it on; with no data window active it keeps its state.
TEST_F(LumTomographyRoad, StartButtonStatus_FollowsTheActiveDataWindowElseKeepsItsState)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    ASSERT_EQ(palette.m_pSeqWavelengthsLV->topLevelItemCount(), 4);
    CHXSDataset* pMember = pSequence->getDatasets().first();
    auto pImageWindow = std::make_unique<CHXSImageWindow>(pMember, nullptr, "ImageWindow", Qt::Window);
    const auto restore = qScopeGuard([this]() { CHXSChildWindow::setActiveChildWnd(pWindow); });
    struct Case {
        const char* what;
        CHXSChildWindow* active;
        bool before, enable, after;
    };
    const Case cases[] = {
        {"no data window, asked on", nullptr, false, true, false},
        {"no data window, asked off", nullptr, true, false, true},
        {"the sequence window, asked on", pWindow, false, true, true},
        {"the sequence window, asked off", pWindow, true, false, false},
        {"an image window, asked on", pImageWindow.get(), true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHXSChildWindow::setActiveChildWnd(c.active);
        palette.m_pSLABTOMStartBtn->setEnabled(c.before);
        palette.updateStartButtonStatus(c.enable);
        EXPECT_EQ(palette.m_pSLABTOMStartBtn->isEnabled(), c.after);
    }
}

TEST_F(LumTomographyRoad, Preview_EveryThumbnailDrawsItsLightOnly)
{
    // Each thumbnail overlays its luminescent picture from its threshold up: where no light
    // reaches the camera the photograph shows (the overlay is transparent there), over the
    // source the light is drawn.
    CHXSAnalysisUserInterface* pPreview = nullptr;
    QImage oShown;
    ASSERT_NO_FATAL_FAILURE(showPreview(pPreview, oShown));
    const QList<tagSThumbnailImage*> lstThumbnails = pPreview->m_pImageView->thumbnails();
    ASSERT_EQ(lstThumbnails.size(), 4);
    for (tagSThumbnailImage* pRecord : lstThumbnails) {
        CILImage* pLight = AnalysisImageView::shownImage(pRecord);
        ASSERT_NE(pLight, nullptr) << pRecord->strLabel.toStdString();
        const CILPalette oPalette = *pLight->getPalette();
        const int w = int(pLight->getWidth()), h = int(pLight->getHeight());
        double dCorner = 0.0, dSource = 0.0;
        ASSERT_EQ(pLight->getValue(2, 2, dCorner), 0);
        ASSERT_EQ(pLight->getValue(w / 2, h / 2, dSource), 0);
        EXPECT_EQ(oPalette.colorForValue(dCorner).alpha, 0)
            << pRecord->strLabel.toStdString() << ": a pixel without light at " << dCorner << " is drawn from "
            << oPalette.GetImageMin();
        EXPECT_GT(oPalette.colorForValue(dSource).alpha, 0) << pRecord->strLabel.toStdString();
    }
}

// A batch over a parent folder that holds, beside a sequence with a saved result, sequences that
// were never reconstructed: each is loaded, recorded, reconstructed, saved and recorded again
// without a question; one whose surface was never imported cannot be reconstructed and keeps its
// first line only, with the reason in the log.
TEST_F(LumTomographyRoad, Batch_SequencesWithoutASavedResult_ReconstructedSavedAndRecordedWithoutAQuestion)
{
    analysistest::LogEntries& oLog = *m_pLog;
    // The sequence of the fixture gets a saved result, as the README's road makes one.
    m_pPalette->onClickRun();
    ASSERT_EQ(m_pPalette->statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog);
    m_pPalette->m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    m_pPalette->onClickResultsSave();
    ASSERT_TRUE(fileText(strFolder + QStringLiteral("/XML/BTOM.txt")).contains(QStringLiteral("BTOM_1")));
    m_pPalette->onSequenceRemoved(pSequence);
    oOpened.close();
    pSequence = nullptr;
    pWindow = nullptr;
    // Two fresh generator sequences beside it, with no saved result: the first with its surface
    // imported, the second without.
    for (const char* pszName : {"Fresh1_SEQ", "Fresh2_SEQ"}) {
        hxacqgen::TomographySpec oFresh;
        oFresh.strClickPrefix = QStringLiteral("TOM%1").arg(QLatin1String(pszName).left(6));
        ASSERT_FALSE(hxacqgen::writeTomographySequence(oDir.path(), QString::fromLatin1(pszName), oFresh).isEmpty());
    }
    const auto withSurface = [](const QString& strName) { return strName != QLatin1String("Fresh2_SEQ"); };

    // The program opens each sequence the batch asks for, with the surface the sequence carries,
    // and makes it the palette's.
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.m_eTestSaveAnswer = QMessageBox::NoButton;
    std::vector<std::unique_ptr<hxtest::OpenedSequence>> vecOpened;
    QStringList lstAsked;
    const auto open = [&](const QString& strPath) {
        vecOpened.push_back(std::make_unique<hxtest::OpenedSequence>());
        hxtest::OpenedSequence& o = *vecOpened.back();
        const ESTATUS eStatus = o.open(strPath + QLatin1Char('/'));
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
        o.pSequence->setSequenceLoadSuccess(true);
        CHXSChildWindow::setActiveChildWnd(o.pWindow);
        if (withSurface(QFileInfo(strPath).fileName())) {
            o.pSequence->get3DMesh()->loadFromASCII(QFile::encodeName(strPath + QStringLiteral("/surface.xmh")).constData());
            o.pSequence->loadRegistrationMatrices(strPath + QStringLiteral("/surface.xmh"));
        }
        palette.onSequenceAdded(o.pSequence);
        palette.onSequenceChanged(o.pSequence);
        return eStatus;
    };
    const QMetaObject::Connection oAnswer = QObject::connect(
        &palette, &CHXSSLABTOMPalette::signalBTOMLoadFile, [&](QString strPath, bool, ESTATUS* pStatus, downloaded_save_data*) {
            lstAsked << QFileInfo(strPath).fileName();
            *pStatus = open(strPath);
        });
    // Any box that would stop the batch is noted and closed.
    const QStringList lstBoxes = runBatch(palette, oDir.path(), oLog);
    QObject::disconnect(oAnswer);

    EXPECT_EQ(lstAsked, (QStringList{QStringLiteral("Fresh1_SEQ"), QStringLiteral("Fresh2_SEQ"), QStringLiteral("Mouse1_SEQ")}));
    EXPECT_TRUE(lstBoxes.isEmpty()) << lstBoxes.join(QLatin1Char('\n')).toStdString();
    // The summary: the header, two lines for each sequence with a surface, the first line only
    // for the one without.
    const QStringList lstSummaries = QDir(oDir.path()).entryList({QStringLiteral("BTOM_BatchRun_*.csv")}, QDir::Files);
    ASSERT_EQ(lstSummaries.size(), 1);
    const QStringList lstLines = fileText(oDir.path() + QLatin1Char('/') + lstSummaries.first()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const std::string strSummary = lstLines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(lstLines.size(), 6) << strSummary << problems(oLog);
    struct Row {
        const char* sequence;
        const char* loaded;  ///< the Name box's text before the load; null: not checked
        const char* saved;   ///< the new result's name; null: no second line
        bool sourceBefore;   ///< line 1 holds the saved source
    };
    const Row aRows[] = {{"Fresh1_SEQ", nullptr, "BTOM_1", false}, {"Fresh2_SEQ", nullptr, nullptr, false}, {"Mouse1_SEQ", "BTOM_1", "BTOM_2", true}};
    int nLine = 1;
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.sequence);
        const QStringList lstLoaded = lstLines.value(nLine++).split(QLatin1Char(','));
        ASSERT_EQ(lstLoaded.size(), 10) << strSummary;
        EXPECT_EQ(lstLoaded[0], QLatin1String(r.sequence));
        if (r.loaded) {
            EXPECT_EQ(lstLoaded[1], QLatin1String(r.loaded));
        }
        if (r.sourceBefore) {
            EXPECT_NEAR(lstLoaded[2].toDouble(), oSpec.dStrength, 0.2 * oSpec.dStrength) << strSummary;
            EXPECT_NEAR(lstLoaded[8].toDouble(), oSpec.adSource[2], 1.0) << strSummary;
        } else {
            // Nothing loaded: no source, and no result values of the sequence run before it.
            EXPECT_EQ(lstLoaded.mid(2, 7), (QStringList{QStringLiteral("0"), QString(), QString(), QString(), QStringLiteral("0"),
                                                        QStringLiteral("0"), QStringLiteral("0")}))
                << strSummary;
        }
        const QString strIndex = oDir.path() + QLatin1Char('/') + QLatin1String(r.sequence) + QStringLiteral("/XML/BTOM.txt");
        if (!r.saved) {
            int nNamed = 0;
            for (const auto& e : oLog.entries())
                nNamed += e.second.startsWith(QStringLiteral("BTOM_BATCH: %1 skipped: the reconstruction gave no result").arg(QLatin1String(r.sequence)));
            EXPECT_EQ(nNamed, 1) << problems(oLog);
            EXPECT_FALSE(QFileInfo::exists(strIndex));
            continue;
        }
        const QStringList lstNew = lstLines.value(nLine++).split(QLatin1Char(','));
        ASSERT_EQ(lstNew.size(), 12) << strSummary;
        EXPECT_EQ(lstNew[0], QLatin1String(r.sequence));
        EXPECT_EQ(lstNew[1], QLatin1String(r.saved));
        EXPECT_NEAR(lstNew[2].toDouble(), oSpec.dStrength, 0.2 * oSpec.dStrength) << strSummary;
        EXPECT_EQ(lstNew[3], QStringLiteral("1.25")) << strSummary;
        EXPECT_NEAR(lstNew[8].toDouble(), oSpec.adSource[2], 1.0) << strSummary;
        if (r.sourceBefore) {
            // The same settings give the same source again.
            EXPECT_GE(lstNew[10].toDouble(), 0.0);
            EXPECT_LT(lstNew[10].toDouble(), 5.0) << strSummary;
        } else {
            EXPECT_EQ(lstNew[10], QStringLiteral("-1")) << strSummary;
        }
        EXPECT_TRUE(fileText(strIndex).contains(QLatin1String(r.saved))) << fileText(strIndex).toStdString();
    }
    // The result the batch saved for the fresh sequence loads again, with the source it recorded.
    const double dSavedFlux = lstLines.value(2).section(QLatin1Char(','), 2, 2).toDouble();
    ASSERT_EQ(open(oDir.path() + QStringLiteral("/Fresh1_SEQ")), HXS_NO_PROBLEM);
    hxtest::OpenedSequence& oAgain = *vecOpened.back();
    const int nRow = palette.m_pSavedResultsCB->findText(QStringLiteral("BTOM_1"));
    ASSERT_GE(nRow, 0);
    palette.m_pSavedResultsCB->setCurrentIndex(nRow);
    palette.onClickResultsLoad();
    EXPECT_EQ(palette.statusHint(), QStringLiteral("BTOM Analysis loaded successfully.")) << problems(oLog);
    const Centre oReloaded = centreOf(oAgain.pWindow->get3DVolume());
    EXPECT_NEAR(oReloaded.sum, dSavedFlux, 1e-4 * dSavedFlux);
    for (auto& o : vecOpened) {
        if (o->pWindow && !o->pWindow->getSequenceDataset())
            o->pSequence = nullptr;
        if (o->pSequence)
            palette.onSequenceRemoved(o->pSequence);
    }
}

// A save name typed for the batch that the sequence already uses: the saved result of that name
// stays as it is, the log says so, and the sequence keeps its first line only.
TEST_F(LumTomographyRoad, Batch_SaveNameInUse_SavedResultKeptAndNamedInTheLog)
{
    analysistest::LogEntries& oLog = *m_pLog;
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.onClickRun();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(oLog);
    palette.m_pSavedResultsCB->setEditText(QStringLiteral("BTOM_1"));
    palette.onClickResultsSave();
    const QString strIndex = fileText(strFolder + QStringLiteral("/XML/BTOM.txt"));
    ASSERT_TRUE(strIndex.contains(QStringLiteral("BTOM_1")));
    const QStringList lstFiles = QDir(strFolder + QStringLiteral("/XML/BTOMResults")).entryList(QDir::Files);
    ASSERT_EQ(lstFiles.size(), 1);
    const QString strResult = strFolder + QStringLiteral("/XML/BTOMResults/") + lstFiles.first();
    const QString strSaved = fileText(strResult);
    palette.onSequenceRemoved(pSequence);
    oOpened.close();
    pSequence = nullptr;
    pWindow = nullptr;

    std::unique_ptr<hxtest::OpenedSequence> pOpened;
    QObject::connect(&palette, &CHXSSLABTOMPalette::signalBTOMLoadFile,
                     [&](QString strPath, bool, ESTATUS* pStatus, downloaded_save_data*) {
                         pOpened = std::make_unique<hxtest::OpenedSequence>();
                         *pStatus = pOpened->open(strPath + QLatin1Char('/'));
                         if (*pStatus != HXS_NO_PROBLEM)
                             return;
                         pOpened->pSequence->setSequenceLoadSuccess(true);
                         CHXSChildWindow::setActiveChildWnd(pOpened->pWindow);
                         pOpened->pSequence->get3DMesh()->loadFromASCII(QFile::encodeName(strPath + QStringLiteral("/surface.xmh")).constData());
                         pOpened->pSequence->loadRegistrationMatrices(strPath + QStringLiteral("/surface.xmh"));
                         palette.onSequenceAdded(pOpened->pSequence);
                         palette.onSequenceChanged(pOpened->pSequence);
                     });
    palette.m_lstTestBatchNames = QStringList{QString(), QStringLiteral("BTOM_1")};
    CHXSFileDialog::setExistingDirectoryAnswer([&](const QString&) { return oDir.path(); });
    oLog.clear();
    QStringList lstBoxes;
    {
        ModalBoxes oBoxes;
        palette.m_pBatchProcessBtn->click();
        lstBoxes = oBoxes.seen();
    }
    CHXSFileDialog::setExistingDirectoryAnswer(nullptr);

    EXPECT_TRUE(lstBoxes.isEmpty()) << lstBoxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(oLog.count(QStringLiteral("BTOM results are present under \"BTOM_1\"; the batch does not overwrite them."), 2), 1)
        << problems(oLog);
    EXPECT_EQ(fileText(strFolder + QStringLiteral("/XML/BTOM.txt")), strIndex);
    EXPECT_EQ(QDir(strFolder + QStringLiteral("/XML/BTOMResults")).entryList(QDir::Files), lstFiles);
    EXPECT_EQ(fileText(strResult), strSaved);
    const QStringList lstSummaries = QDir(oDir.path()).entryList({QStringLiteral("BTOM_BatchRun_*.csv")}, QDir::Files);
    ASSERT_EQ(lstSummaries.size(), 1);
    const QStringList lstLines = fileText(oDir.path() + QLatin1Char('/') + lstSummaries.first()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lstLines.size(), 2) << lstLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lstLines[1].startsWith(QStringLiteral("Mouse1_SEQ,BTOM_1,"))) << lstLines[1].toStdString();
    if (pOpened && pOpened->pWindow && !pOpened->pWindow->getSequenceDataset())
        pOpened->pSequence = nullptr;
    if (pOpened && pOpened->pSequence)
        palette.onSequenceRemoved(pOpened->pSequence);
}

TEST_F(LumTomographyRoad, Batch_SequenceOpenInTheProgram_SkippedAndLeftOpenTheOthersAskedFor)
{
    analysistest::LogEntries& oLog = *m_pLog;
    // The fixture's sequence is open, as the user opened it to reach the palette; a fresh one
    // lies beside it in the same parent folder.
    ASSERT_TRUE(CHXSSequenceDataset::isLoadedSequenceInfo(strFolder + QLatin1Char('/'), nullptr));
    hxacqgen::TomographySpec oFresh;
    oFresh.strClickPrefix = QStringLiteral("TOMFresh1");
    ASSERT_FALSE(hxacqgen::writeTomographySequence(oDir.path(), QStringLiteral("Fresh1_SEQ"), oFresh).isEmpty());

    CHXSSLABTOMPalette& palette = *m_pPalette;
    QStringList lstAsked;
    QObject::connect(&palette, &CHXSSLABTOMPalette::signalBTOMLoadFile,
                     [&](QString strPath, bool, ESTATUS* pStatus, downloaded_save_data*) {
                         lstAsked << QFileInfo(strPath).fileName();
                         // The program answers a sequence it has loaded already with success
                         // (after its box saying so), and leaves the palette's sequence as it was;
                         // the fresh one does not load here.
                         *pStatus = QFileInfo(strPath).fileName() == QLatin1String("Mouse1_SEQ") ? HXS_NO_PROBLEM
                                                                                                 : static_cast<ESTATUS>(6);
                     });
    const QStringList lstBoxes = runBatch(palette, oDir.path(), oLog);

    // The open sequence is not opened again, says why in the log, and its window stays.
    EXPECT_EQ(lstAsked, QStringList{QStringLiteral("Fresh1_SEQ")});
    EXPECT_TRUE(lstBoxes.isEmpty()) << lstBoxes.join(QLatin1Char('\n')).toStdString();
    int nNamed = 0;
    for (const auto& e : oLog.entries())
        nNamed += e.second == QStringLiteral("BTOM_BATCH: Mouse1_SEQ skipped: it is open in the program; close it to "
                                             "batch-run it.");
    EXPECT_EQ(nNamed, 1) << problems(oLog);
    ASSERT_EQ(CHXSSequenceWindow::getSequenceWindow(pSequence), pWindow);
    EXPECT_FALSE(pWindow->isClosing());
    EXPECT_FALSE(QFileInfo::exists(strFolder + QStringLiteral("/XML")));
}

#endif

/// The three views with a finer surface: more data, so that one pass of the solver takes a while.
class LumTomographyRoadFine : public LumTomographyRoad {
protected:
    LumTomographyRoadFine()
    {
        oSpec = hxacqgen::withSideViews(oSpec);
        oSpec.dMeshStep = 1.25;
    }
};

TEST_F(LumTomographyRoadFine, ClosedDuringAPass_TheRunEndsWithinTheStopBound)
{
    analysistest::LogEntries& oLog = *m_pLog;
    CHXSSLABTOMPalette& palette = *m_pPalette;
    palette.UpdateReconMethod(QStringLiteral("NNLS"));
    // The palette closes (what its destructor does first) once the solver has finished its first
    // pass and works on the next one: the solver is held where it logs the end of that pass
    // until the close has asked the run to stop.
    bool bRunningAtClose = false;
    qint64 nCloseMs = -1;
    QObject oContext;
    hxtest::HeldAtLogEntry oHeld(
        &oContext, QStringLiteral("BTOMNNLS_solve_G("),
        [&]() {
            bRunningAtClose = palette.getBTOMModule()->isRunning();
            QElapsedTimer oWatch;
            oWatch.start();
            palette.destroy();
            nCloseMs = oWatch.elapsed();
        },
        [&palette]() { return palette.getBTOMModule()->isInterruptionRequested(); });
    palette.onClickRun();
    ASSERT_TRUE(oHeld.reached()) << "the solver never logged the end of its first pass" << problems(oLog);
    EXPECT_FALSE(oHeld.timedOut()) << "the solver was let go without the close";
    ASSERT_TRUE(bRunningAtClose) << "the run ended before its second pass" << problems(oLog);
    EXPECT_FALSE(palette.getBTOMModule()->isRunning());
    EXPECT_GE(nCloseMs, 0);
    EXPECT_LT(nCloseMs, qint64(hxtoolkit::kWorkerStopBoundMs));
    for (const auto& e : oLog.entries())
        EXPECT_FALSE(e.second.contains(QLatin1String("did not end within"))) << e.second.toStdString();
    EXPECT_FALSE(palette.getBTOMModule()->m_bResultsComputed);
}

TEST_F(LumTomographyRoad, MedianFilterSwitch_TheRunsGoesIntoTheNextPreviewDroppedWithTheSequence)
{
    CHXSSLABTOMPalette& palette = *m_pPalette;
    ASSERT_NO_FATAL_FAILURE(chooseManualRecon());
    const auto openPreview = [&]() -> CHXSAnalysisUserInterface* {
        palette.onClickRun();
        EXPECT_TRUE(pWindow->isTabPresent(QStringLiteral("Data Preview")));
        CHXSAnalysisUserInterface* pPreview = palette.getUniversalAnalysisInterface(palette.m_strSequenceId);
        EXPECT_TRUE(pPreview && pPreview->m_pMedianFilterchkBox && pPreview->m_pImageView);
        return pPreview;
    };

    // A sequence's first preview filters its pictures; the user unticks the filter and runs.
    CHXSAnalysisUserInterface* pPreview = openPreview();
    ASSERT_TRUE(pPreview && pPreview->m_pMedianFilterchkBox && pPreview->m_pImageView);
    EXPECT_TRUE(pPreview->m_pMedianFilterchkBox->isChecked());
    pPreview->m_pMedianFilterchkBox->setChecked(false);
    pPreview->onClickStart();
    ASSERT_EQ(palette.statusHint(), QStringLiteral("BTOM reconstruction successful.")) << problems(*m_pLog);
    const QStringList lstKeys = column(palette.m_pBTOMResultsLV, 0);
    const int nMedian = lstKeys.indexOf(QStringLiteral("Median Filter"));
    ASSERT_GE(nMedian, 0);
    EXPECT_EQ(column(palette.m_pBTOMResultsLV, 1).value(nMedian), QStringLiteral("FALSE"));

    // A new preview of the sequence (the run's own went, as it goes when the sequence's images
    // change) opens as the run was made, its view unfiltered too.
    if (CHXSAnalysisUserInterface* pRuns = palette.getUniversalAnalysisInterface(palette.m_strSequenceId))
        pRuns->onClickCancel();
    QApplication::processEvents();
    ASSERT_EQ(palette.getUniversalAnalysisInterface(palette.m_strSequenceId), nullptr);
    pPreview = openPreview();
    ASSERT_TRUE(pPreview && pPreview->m_pMedianFilterchkBox && pPreview->m_pImageView);
    EXPECT_FALSE(pPreview->m_pMedianFilterchkBox->isChecked());
    EXPECT_FALSE(pPreview->m_pImageView->m_bMedianFilter);
    pPreview->onClickCancel();
    QApplication::processEvents();

    // The switch goes with the sequence when it closes: made the palette's again, as a sequence
    // opened anew, its first preview filters.
    palette.onSequenceRemoved(pSequence);
    palette.onSequenceAdded(pSequence);
    palette.onSequenceChanged(pSequence);
    pPreview = openPreview();
    ASSERT_TRUE(pPreview && pPreview->m_pMedianFilterchkBox && pPreview->m_pImageView);
    EXPECT_TRUE(pPreview->m_pMedianFilterchkBox->isChecked());
    EXPECT_TRUE(pPreview->m_pImageView->m_bMedianFilter);
}
