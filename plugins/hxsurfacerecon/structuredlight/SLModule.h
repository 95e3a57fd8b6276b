#pragma once
/// \brief One structured-light view of the subject (`CSLModule`) and the parameters that travel
/// between the surface palette and a view (`SSLAParamsTabData`).
///
/// A view is one acquisition with a photograph, a reference image (the projected pattern on the
/// empty stage) and a structure image (the pattern on the subject). The module reads the view's
/// optical geometry from the acquisition record, proposes a crop around the subject, prepares the
/// cropped and transposed images and the subject mask, and, run as a worker thread, computes the
/// height map and the surface mesh. The thread fills only the module's own mesh and height map;
/// the caller puts them into the sequence after the thread has ended. `requestStop` asks a
/// running thread to end at its next check.

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxtoolkit/utility/Coord2d.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class CHXSDataset;
class CILImage;
class CPLClickInfo;
class CSLAnalysis;
class CSLComposite;
class CSLReconstruction;

struct SSLAParamsTabData {
    QString strClickNumber;
    float fCrop[4] = {0, 0, 0, 0};
    bool bFilter1 = false;
    bool bFilter2 = false;
    bool bCloseHoles = false;
    bool bReconstruction = false;
    int nThresholdPercent = 0;
    int nPathAveragingSize = 9;
    int nReserved = 0;
    int nMeshStep = 1;
    bool bDorsal = true;
    int nSubjectType = 0;
    int nSurfaceType = 0;
};


class CSLModule : public QThread {
    Q_OBJECT

public:
    CSLModule();
    ~CSLModule() override;

    bool loadData(CHXSDataset* pDataset, bool bAutoCrop);
    bool loadSLAParams(SSLAParamsTabData& oParams);
    bool setSLAParams(SSLAParamsTabData& oParams);
    bool getSLAParams(SSLAParamsTabData& oParams);
    bool validateCrop();
    bool recalculateHeightPixelCoordinates(float x1, float y1, float x2, float y2);
    bool cropImages();
    bool cropPhotoImage();
    bool cropSLImages();
    bool doThresholdImage();
    bool doStructuredLightAnalysis();
    void resetDataset(CHXSDataset* pDataset);
    bool getRegistrationOffsets(double& dOffset1, double& dOffset2);
    void freeMemory();
    void getCrop(int* pnCrop) const;

    /// Asks a running analysis to end at its next check.
    void requestStop() { m_bStop = true; }
    bool isStopRequested() const { return m_bStop.load(); }

    /// The filter size factor of a field-of-view name: B 2.5, C 5, D 7.5, others 10; 5 on
    /// multi-view systems.
    static double filterFactor(const QByteArray& strFovName, bool bMultiView);
    /// The odd kernel size of the mask filters.
    static int filterKernel(double dCcdPixels, double dFactor, double dBinning);
    /// The automatic mesh step of a height map: max(width, height) / 481 + 1.
    static int automaticMeshStep(int nWidth, int nHeight);
    /// Splits a height-reference text at its commas: the sections before the last comma.
    static QList<double> referenceList(const QString& strText, int nCount);

    // Read by the wizard, the palette and the tests.
    CHXSDataset* dataset() const { return m_pDataset; }
    CSLComposite* composite() const { return m_pComposite; }
    CSLAnalysis* analysis() const { return m_pAnalysis; }
    CSLReconstruction* reconstruction() const { return m_pReconstruction; }
    bool analysisSucceeded() const { return m_bAnalysisSucceeded; }
    double angleOfView() const { return m_dAngleOfView; }
    const float* cropRectangle() const { return m_aCrop; }
    Coord2d topCropLimit() const { return m_oTopLimit; }
    Coord2d bottomCropLimit() const { return m_oBottomLimit; }
    int referenceIndex() const { return m_nReferenceIndex; }
    bool isCropValid() const { return m_bCropValid; }
    QByteArray fovName() const { return m_strFovName; }
    double fieldOfView() const { return m_dFov; }
    double savedCentreX() const { return m_dSavedCentreX; }
    double ccdPixels() const { return m_dCcdPixels; }
    double focusLength() const { return m_dFocusLength; }
    double frequency() const { return m_dFrequency; }
    int meshStep() const { return m_nMeshStep; }
    /// The height map of the last successful run (owned by the module), or null.
    CILImage* heightMap() const;

    bool m_bBuildMesh = true;
    bool m_bRunAnalysis = true;

protected:
    void run() override;

private:
    void automaticCrop();
    /// Frees what a crop makes and the analysis made from it: the cropped structure and reference
    /// images, the reference image, the analysis and its two images.
    void freeCropProducts();
    bool readKey(const char* pszSection, const QString& strKey, QString& strValue);
    /// readKey for a key the analysis cannot do without: a missing one is logged as an error
    /// that names the key and its section.
    bool readRequired(const char* pszSection, const QString& strKey, QString& strValue);

    bool m_bReconstruction = false;
    int m_nPathAveragingSize = 9;
    double m_dCentreX = 0.0, m_dCentreY = 0.0;
    double m_dFov = 0.0;
    double m_dSeparation = 0.0;
    double m_dBinning = 0.0;
    double m_dCcdPixels = 0.0;
    double m_dSubjectSize = 0.0;
    double m_dStage = 0.0;
    double m_dFrequency = 0.0;
    double m_dFocusLength = 0.0;
    double m_dReferenceHeight = -1.0;
    double m_dReferenceX = -1.0, m_dReferenceY = -1.0;
    double m_dAngleOfView = 0.0;
    int m_nMeshStep = 1;
    bool m_bDorsal = true;
    int m_nSubjectType = 0;
    int m_nSurfaceType = 0;
    QList<double> m_lstHeights, m_lstX, m_lstY;
    int m_nReferenceIndex = -1;
    double m_dSavedCentreX = 0.0, m_dSavedCentreY = 0.0;
    float m_aPixelCrop[4] = {0, 0, 0, 0};
    Coord2d m_oTopLimit, m_oBottomLimit;
    float m_aCrop[4] = {0, 0, 0, 0};
    QByteArray m_strFovName;
    CILImage* m_pPhoto = nullptr;
    CILImage* m_pStructureCrop = nullptr;
    CILImage* m_pReferenceCrop = nullptr;
    CILImage* m_pReferenceImage = nullptr;
    CILImage* m_pAnalysisS = nullptr;
    CILImage* m_pAnalysisM = nullptr;
    CHXSDataset* m_pDataset = nullptr;
    CPLClickInfo* m_pRecord = nullptr;
    bool m_bCropValid = false;
    bool m_bViewValid = true;
    bool m_bAnalysisSucceeded = false;
    bool m_bRegionGrowing = true;
    bool m_bMultiView = false;
    CSLComposite* m_pComposite = nullptr;
    CSLAnalysis* m_pAnalysis = nullptr;
    CSLReconstruction* m_pReconstruction = nullptr;
    std::atomic<bool> m_bStop{false};
};
