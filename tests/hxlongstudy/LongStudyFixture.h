#pragma once
// Tomography results written as the palettes write them, a message-box answerer and the fixture
// of a study folder with accented and CJK names: shared by the result-file tests and the window
// tests of the longitudinal study browser.

#include "analysis/CBTOMAnalysis.h"
#include "analysis/CQTOMAnalysis.h"

#include "hxtest/ProgramData.h"
#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxanalysis/results/AnalysisResultXMLWrapper.h"
#include "hxanalysis/results/HexText.h"
#include "hxanalysis/results/SAnalysisBase.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/results/CHXResultIndex.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>



/// Writes results as the tomography palettes do: through the palette base's volume block and the
/// result index.
class CResultWriter : public CHXSBasePalette {
public:
    CResultWriter()
        : CHXSBasePalette(nullptr, "", false, Qt::WindowFlags())
    {
    }

    /// A \a nSide x \a nSide layer of voxels of \a fSize at z = 0, intensity \a fBase + column.
    static std::vector<C3DVolume::Voxel> layer(int nSide, float fSize, float fBase, float fStep = 1.0f)
    {
        std::vector<C3DVolume::Voxel> vec;
        for (int y = 0; y < nSide; ++y)
            for (int x = 0; x < nSide; ++x) {
                C3DVolume::Voxel v;
                v.x = float(x) * fSize;
                v.y = float(y) * fSize;
                v.z = 0.0f;
                v.id = 1 + y * nSide + x;
                v.intensity = fBase + fStep * float(x);
                vec.push_back(v);
            }
        return vec;
    }

    /// A flat square surface around the voxels, 2 x 2 vertices.
    static C3DMesh surface(const std::vector<C3DVolume::Voxel>& vecVoxels, float fSize)
    {
        C3DMesh oMesh{QString()};
        float x0 = vecVoxels.front().x, x1 = x0, y0 = vecVoxels.front().y, y1 = y0;
        for (const C3DVolume::Voxel& v : vecVoxels) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
        const float h = fSize / 2.0f;
        const float afVertices[12] = {x0 - h, y0 - h, 0, x1 + h, y0 - h, 0, x1 + h, y1 + h, 0, x0 - h, y1 + h, 0};
        const unsigned int anTriangles[6] = {0, 1, 2, 0, 2, 3};
        oMesh.loadData(afVertices, 4, anTriangles, 2, DiffColor{0.6f, 0.6f, 0.6f});
        return oMesh;
    }

    /// Saves the result \a strName of \a strKind in the sequence folder \a strSequence, as the
    /// tomography palettes lay a result file out: surface, sequence, wavelength, photon density
    /// maps, source volume and results; \a oBody, when set, replaces the file's text after it
    /// was written. \a strMeasureType, when set, is stored as its well-plate quantification.
    bool save(const QString& strSequence, const QString& strKind, const QString& strName,
              const std::vector<C3DVolume::Voxel>& vecVoxels, float fSize, const QString& strVersion = "2.0",
              const QByteArray& oBody = QByteArray(), const QString& strMeasureType = QString(),
              const QString& strFactor = QString(), double dChi2 = 1.5)
    {
        CHXResultIndex oIndex(strSequence + QStringLiteral("/XML"), CHXResultIndex::tomographyKind(strKind));
        CHXResultIndex::SavePlan oPlan;
        QString strError, strFile;
        if (!oIndex.planSave(strName, false, [](const QString&) { return true; }, oPlan, strError))
            return false;
        auto writer = [&](const QString& strPath) {
            std::unique_ptr<SAnalysisBase> pRecord(strKind == "BTOM" ? static_cast<SAnalysisBase*>(new SBTOMAnalysis)
                                                                     : new SQTOMAnalysis);
            float fMin = vecVoxels.front().intensity, fMax = fMin;
            for (const C3DVolume::Voxel& v : vecVoxels) {
                fMin = std::min(fMin, v.intensity);
                fMax = std::max(fMax, v.intensity);
            }
            pRecord->m_oVolume.loadVoxelData(fSize, vecVoxels.size(), vecVoxels.data(), fMin, fMax);
            pRecord->m_oMesh = surface(vecVoxels, fSize);
            pRecord->m_oWPQuantData.WellPlateName = strMeasureType.isEmpty() ? QString() : QStringLiteral("Plate");
            pRecord->m_oWPQuantData.MeasureType = strMeasureType;
            pRecord->m_oWPQuantData.QuantificationFactor = strFactor;
            const bool bV2 = strVersion != QLatin1String("1.0");
            const QString p = QStringLiteral("HX3.0.") + strKind;
            const bool bBTOM = strKind == "BTOM";
            const QString strCount = bBTOM ? QStringLiteral("Total.WaveLengths") : QStringLiteral("Total.ImageSource");
            AnalysisResultXMLWrapper oWriter;
            if (!oWriter.createXMLFile(strPath, strVersion))
                return false;
            if (bV2)
                saveMesh(oWriter, pRecord.get());
            else {
                oWriter.writeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
                pRecord->m_oMesh.export2XML(&oWriter);
                oWriter.closeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
            }
            oWriter.writeOpenTag(p + QStringLiteral(".Data"));
            oWriter.writeOpenTag(p + QStringLiteral(".SequenceID"));
            oWriter.writeAtomTag(p + QStringLiteral(".SequenceID.Name"), QStringLiteral("SequenceID"),
                                 QFileInfo(strSequence).fileName());
            oWriter.closeOpenTag(p + QStringLiteral(".SequenceID"));
            oWriter.writeOpenTag(p + (bBTOM ? QStringLiteral(".Wavelengths") : QStringLiteral(".Imagesource")),
                                 QStringLiteral("Count"), int(lstMapNames.size()));
            for (const QString& strMap : lstMapNames)
                oWriter.writeAtomTag(p + (bBTOM ? QStringLiteral(".Wavelength.Name") : QStringLiteral(".Imagesource.Name")),
                                     bBTOM ? QStringLiteral("Wavelength") : QStringLiteral("ImgSources"), strMap);
            oWriter.closeOpenTag(p + (bBTOM ? QStringLiteral(".Wavelengths") : QStringLiteral(".Imagesource")));
            if (!strMeasureType.isEmpty())
                saveWellPlateQuantification(oWriter, pRecord.get());
            for (const char* pszSet : {".Simulated.Photon.Density", ".Measured.Photon.Density"}) {
                QStringList lstNames{QStringLiteral("Total.Vertices"), strCount};
                QStringList lstValues{QStringLiteral("4"), QString::number(lstMapNames.size())};
                oWriter.writeOpenTag(p + QLatin1String(pszSet) + QStringLiteral(".Data"), lstNames, lstValues);
                for (int k = 0; k < lstMapNames.size(); ++k) {
                    // Map 0 rises from vertex 0 to vertex 3, map 1 falls, and so on.
                    std::vector<float> vecMap{1.0f, 2.0f, 3.0f, 4.0f};
                    if (k % 2 == 1)
                        std::reverse(vecMap.begin(), vecMap.end());
                    if (bV2)
                        oWriter.writeAtomTag(p + QLatin1String(pszSet) + QStringLiteral(".Values"), QStringLiteral("Text.Data"),
                                             QString::fromLatin1(HXHexText::encode(vecMap.data(), vecMap.size())));
                    else
                        for (float f : vecMap)
                            oWriter.writeAtomTag(p + QLatin1String(pszSet) + QStringLiteral(".Value"),
                                                 QStringLiteral("Photon.Density"), QString::number(double(f)));
                }
                oWriter.closeOpenTag(p + QLatin1String(pszSet) + QStringLiteral(".Data"));
            }
            QString strType = strKind;
            if (bV2)
                saveVolumeData(oWriter, pRecord.get(), strType);
            else {
                // The per-voxel layout of the first file version.
                QStringList lstNames{QStringLiteral("Total.Voxels"), QStringLiteral("Voxel.Size")};
                QStringList lstValues{QString::number(vecVoxels.size()), QString::number(double(fSize))};
                oWriter.writeOpenTag(p + QStringLiteral(".Volume.Data"), lstNames, lstValues);
                for (const C3DVolume::Voxel& v : vecVoxels) {
                    QStringList lstN{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("Intensity")};
                    QStringList lstV{QString::number(double(v.x)), QString::number(double(v.y)), QString::number(double(v.z)),
                                     QString::number(double(v.intensity))};
                    oWriter.writeAtomTag(p + QStringLiteral(".Volume.Voxel"), lstN, lstV);
                }
                oWriter.closeOpenTag(p + QStringLiteral(".Volume.Data"));
            }
            const QStringList lstKeys{QStringLiteral("Total source flux (p/s)"), QStringLiteral("Final voxel size (mm)"),
                                      bBTOM ? QStringLiteral("Starting vsize (best)") : QStringLiteral("Starting vsize"),
                                      QStringLiteral("Reduced Chi2")};
            const QStringList lstValues{QStringLiteral("1e9"), QString::number(double(fSize)),
                                        QString::number(double(fSize) * 2.0), QString::number(dChi2)};
            oWriter.writeOpenTag(p + QStringLiteral(".Results"), QStringLiteral("Count"), int(lstKeys.size()));
            for (int i = 0; i < lstKeys.size(); ++i) {
                QStringList lstN{QStringLiteral("Key"), QStringLiteral("Value")};
                QStringList lstV{lstKeys[i], lstValues[i]};
                oWriter.writeAtomTag(QStringLiteral("HX.3.0.") + strKind + QStringLiteral(".Results"), lstN, lstV);
            }
            oWriter.closeOpenTag(p + QStringLiteral(".Results"));
            oWriter.closeOpenTag(p + QStringLiteral(".Data"));
            oWriter.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
            if (!oWriter.close())
                return false;
            if (oBody.isEmpty())
                return true;
            QFile oFile(strPath);
            return oFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && oFile.write(oBody) == oBody.size();
        };
        return oIndex.commitSave(oPlan, writer, strFile, strError);
    }

    /// The wavelengths (or image sources) of the results saved next, one photon density map each.
    QStringList lstMapNames{QStringLiteral("620")};
};

/// Answers every message box the window shows, as a user pressing its default button would, and
/// keeps its text and whether user input was allowed while it was up.
class CBoxAnswerer {
public:
    CBoxAnswerer()
    {
        m_oTimer.setInterval(10);
        QObject::connect(&m_oTimer, &QTimer::timeout, [this] {
            QMessageBox* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox || !pBox->isVisible())
                return;
            lstTexts << pBox->text();
            lstInputAllowed << !CHXProcess::getDisableUserInteraction();
            QAbstractButton* pButton = pBox->defaultButton();
            if (!pButton && !pBox->buttons().isEmpty())
                pButton = pBox->buttons().first();
            if (pButton)
                pButton->click();
            else
                pBox->done(0);
        });
        m_oTimer.start();
    }
    QStringList lstTexts;
    QList<bool> lstInputAllowed;

private:
    QTimer m_oTimer;
};

struct StudyFixture : ::testing::Test {
    QTemporaryDir oDir;
    // Accented and CJK folder names: the paths must survive every step.
    QString root() const { return oDir.filePath(QStringLiteral("Étude 研究")); }
    QString sequence(const QString& strID) const { return root() + QLatin1Char('/') + strID; }
    CResultWriter oWriter;
    CBoxAnswerer oBoxes;

    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(root()));
        // The tomography samples take their tissue optics from the program's data library.
        ASSERT_TRUE(hxtest::installProgramData());
    }
};

