#pragma once
/// \brief The height map of one structured-light view (`CSLAnalysis`).
///
/// Takes the composite image (the structure pattern on the subject, the reference pattern around
/// it), the reference image and the subject mask, all transposed (rotated left, then flipped) and
/// of double pixels. It validates inputs and parameters, measures the wrapped fringe phase of both
/// patterns by Fourier-transform profilometry, unwraps both inside the mask by quality-guided
/// unwrapping and turns the phase difference into heights above the stage. Each step logs what
/// it does; a failure returns its status (16 invalid height map, 19 invalid parameter, 21 wrong
/// pixel type, 32 size mismatch, 34 memory, 45 missing image, 47 analysis failed).

#include "hximage/CILImage.h"

#include <QString>

#include <atomic>

class CSLAnalysis {
public:
    CSLAnalysis(CILImage* pComposite, CILImage* pReference, CILImage* pMask, const QString& strFovName);
    virtual ~CSLAnalysis();

    CSLAnalysis(const CSLAnalysis&) = delete;
    CSLAnalysis& operator=(const CSLAnalysis&) = delete;

    int validateInputData();
    static int isValidImage(CILImage* pImage, int* pnWidth, int* pnHeight, HXSDataTypes eType);
    int generatePhaseImages();
    int generateUnwrappedPhaseImages();
    int generateHeightMapImage();
    void freeMemory();

    /// The erosion size of a CCD width and binning: the odd size of the mask erosion.
    static int erosionSize(double dCcdPixels, double dBinning);

    CILImage* heightMap() const { return m_pHeightMap; }
    CILImage& qualityMap() { return m_oQualityMap; }
    CILImage& erodedMask() { return m_oErodedMask; }
    int erosion() const { return m_nErosionSize; }
    /// The flag the analysis' loops poll; set by the thread that owns the run.
    void setStopFlag(const std::atomic<bool>* pStop) { m_pStop = pStop; }

    int m_nValidationStatus = 48;
    bool m_bMultiView = false;
    bool m_bRegionGrowing = true;
    double m_dCentreX = 0.0, m_dCentreY = 0.0;
    double m_dFov = 0.0;
    double m_dSeparation = 0.0;
    double m_dBinning = 0.0;
    double m_dCcdPixels = 0.0;
    double m_dSubjectHeight = 0.0;
    double m_dStage = 0.0;
    double m_dFrequency = 0.0;
    double m_dFocusLength = 0.0;
    double m_dReferenceHeight = 0.0;
    double m_dReferenceX = 0.0, m_dReferenceY = 0.0;
    int m_nPathAveragingSize = 9;

private:
    bool stopped() const { return m_pStop && m_pStop->load(); }
    static void release(double*& p);

    int m_nErosionSize = 0;
    QString m_strFovName;
    CILImage* m_pComposite = nullptr;
    CILImage* m_pReference = nullptr;
    CILImage* m_pHeightMap = nullptr;
    CILImage* m_pMask = nullptr;
    CILImage m_oErodedMask;
    CILImage m_oQualityMap;
    int m_nWidth = 0, m_nHeight = 0;
    double* m_pCompositeData = nullptr;
    double* m_pReferenceData = nullptr;
    double* m_pCompositePhase = nullptr;
    double* m_pReferencePhase = nullptr;
    double* m_pCompositeUnwrapped = nullptr;
    double* m_pReferenceUnwrapped = nullptr;
    double* m_pHeightData = nullptr;
    const std::atomic<bool>* m_pStop = nullptr;
};
