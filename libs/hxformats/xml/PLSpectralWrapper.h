#pragma once
/// \brief The results file of planar spectral analyses: written element by element, read back by
/// queries.
///
/// For every analysis the file holds its attributes, for every acquisition ("click") the image
/// wavelength, the emission filter and the properties and measurements of the analysed ROI, then
/// the ROI's total flux and source depth, the intensity-against-wavelength plot and the fit
/// values. The writing operations check nothing: the nesting of the file is the order of the
/// calls (createSpectralXMLFile, then per analysis setSpectralAttributes, setOpenClickInfo, the
/// clicks, setCloseClickInfo, setSpectralAnalysisResults, the plot group and the fit group, and
/// last setCloseSpectralAnalysis).
///
/// The file is written through a save file: an existing file of that name stays as it was until
/// the new one is complete. setCloseSpectralAnalysis() completes it and reports whether every byte
/// reached the disk; destroying the object completes an unfinished file as it stands. One object
/// writes at most one file; the same class reads a file back with loadXMLFile() and the queries.

#include "hxformats_export.h"
#include "hxformats/xml/PLXMLReader.h"

#include <QList>
#include <QSaveFile>
#include <QString>

#include <cstdint>

class CPLXMLWriter;

/// One entry of the element-name table: its number (the position) and the element's name.
struct sElementInfo {
    int m_iElementNumber;
    char m_szElementName[64];
};

/// The element names of the results file, by position 0 to 15.
extern HXFORMATS_EXPORT const sElementInfo gsElementInfo[16];

/// Properties of one analysed ROI, as the palette hands them to the writer.
struct _tagsROIProperties {
    int m_nCount = 0; ///< kept by the palette, not stored
    QString m_strText; ///< kept by the palette, not stored
    QString m_strLabel;
    QString m_strShape;
    double m_dXc = 0;
    double m_dYc = 0;
    double m_dAngle = 0;
    double m_dWidth = 0;
    double m_dHeight = 0;
    double m_dCmPerPixel = 0;
    int m_nPixels = 0;
    double m_dArea = 0;
    QString m_strPositionLocked;
    QString m_strSizeLocked;
    QString m_strType;
    std::int64_t m_llNumber = 0; ///< kept by the palette, not stored
    QString m_strContourDirections;
    double m_dContourStartX = 0;
    double m_dContourStartY = 0;
    double m_dContourPeakX = 0;
    double m_dContourPeakY = 0;
    int m_nContourXDelta = 0;
    int m_nContourYDelta = 0;
    double m_dFractionalPeak = 0;
    QString m_strBkgAssociation;
    QString m_strSubAssociation; ///< not stored by the writer
    QString m_strBkgROI;
};

/// Results of one ROI (one Results element).
struct _tagSROISpectralResults {
    QString m_strSequenceID; ///< left empty by the query; the palette keeps the sequence there
    QString m_strROI;
    double m_dTotalFlux = 0;
    double m_dFluxStdDev = 0;
    double m_dAverageDepth = 0;
    double m_dDepthStdDev = 0;
};

/// One value of an intensity-against-wavelength plot.
struct SPlotResults {
    QString m_strText; ///< left empty by the query
    double m_dIntensity = 0;
    double m_dWavelength = 0;
};

/// One value of a fit.
struct SFitResults {
    QString m_strText; ///< left empty by the query
    double m_dIntensity = 0;
    double m_dAttenuation = 0;
    double m_dFitValue = 0;
    double m_dHorizontalError = 0;
    double m_dVerticalError = 0;
};

/// The information of one click and its first ROI entry.
struct _tagSClickROIInformation {
    QString m_strClickNumber;
    QString m_strImageWavelength;
    double m_dAvgTransmission = 0;
    double m_dBandWidth = 0;
    QString m_strCentralWavelength;
    QString m_strROI;
    QString m_strROILabel;
    QString m_strShape;
    QString m_strType;
    double m_dXc = 0;
    double m_dYc = 0;
    double m_dAngle = 0;
    double m_dWidth = 0;
    double m_dHeight = 0;
    double m_dCmPerPixel = 0;
    int m_nPixels = 0;
    double m_dArea = 0;
    double m_dAverageRadiance = 0;
    QString m_strFilterLabel;
    double m_dTotalFlux = 0;
    QString m_strPositionLocked;
    QString m_strSizeLocked;
    QString m_strContourDirections;
    double m_dContourStartX = 0;
    double m_dContourStartY = 0;
    double m_dContourPeakX = 0;
    double m_dContourPeakY = 0;
    int m_nContourXDelta = 0;
    int m_nContourYDelta = 0;
    double m_dFractionalPeak = 0;
    QString m_strBkgAssociation;
    QString m_strSubAssociation;
    QString m_strBkgROI;
};

class HXFORMATS_EXPORT CPLSpectralWrapper {
public:
    CPLSpectralWrapper();
    virtual ~CPLSpectralWrapper();

    CPLSpectralWrapper(const CPLSpectralWrapper&) = delete;
    CPLSpectralWrapper& operator=(const CPLSpectralWrapper&) = delete;

    // Writing.
    bool createSpectralXMLFile(QString strPath);
    QString setDateAndTime();
    void setSpectralAttributes(QString strSequenceID, int nClicks, QString strActiveImage, QString strTissueProperty,
                               QString strSourceModel, float fIndexOfRefraction);
    void setOpenClickInfo(int nTotalClicks);
    void setCloseClickInfo();
    void setClickNumberInfo(QString strClickNumber, QString strImageWavelength);
    void setCloseClickNumberInfo();
    void setClickNumberFilterProperties(int nCentralWavelength, float fBandWidth, float fAvgTransmission);
    void setClickNumberROIProperties(QString strROI, _tagsROIProperties properties, bool bContour);
    void setROIMeasurementsProperties(QString strFilterLabel, double dTotalFlux, double dAverageRadiance);
    void setSpectralAnalysisResults(QString strROI, double dTotalFlux, double dFluxStdDev, QString strFluxUnits,
                                    double dAverageDepth, double dDepthStdDev, QString strDepthUnits);
    void setOpenSpectralAnalysisPlotResults(QString strROILabel, int nTotalPlotValues);
    void setSpectralAnalysisPlotResults(double dIntensity, double dWavelength);
    void setCloseSpectralAnalysisPlotResults();
    void setOpenSpectralAnalysisFitResults(QString strROILabel, int nTotalFitValues);
    void setSpectralAnalysisFitResults(double dIntensity, double dAttenuation, double dFitValue,
                                       double dHorizontalError, double dVerticalError);
    void setCloseSpectralAnalysisFitResults();
    void setLinearFitResults(double dValueA, double dValueB);
    /// Writes the closing root line and completes the file; false when the file could not be
    /// written whole (the old file, if any, is then left as it was).
    bool setCloseSpectralAnalysis();

    // Reading.
    bool loadXMLFile(QString strPath);
    QList<_tagSROISpectralResults> getROISpectralResults();
    bool getSpectralAttributes(QString* pstrSequenceID, int* pnClicks, QString* pstrActiveImage,
                               QString* pstrTissueProperty, QString* pstrSourceModel, int nAnalysisIndex,
                               QString* pstrIndexOfRefraction);
    bool getSpectralAnalysisAttributes(QString* pstrSequenceID, int* pnClicks, int* pnActiveWavelength,
                                       QString* pstrTissueProperty, QString* pstrSourceModel);
    bool getNumberOfClicksForROIIndex(int* pnClicks);
    bool getClickAndROIInformationForIndex(_tagSClickROIInformation* pInfo, int nClickIndex, int nAnalysisIndex);
    bool getClickROIInformation(_tagSClickROIInformation* pInfo, QDomElement& clickInfo, int nClickIndex);
    QList<SPlotResults> getROIPlotResultsForROI(QString strROILabel);
    QList<SFitResults> getROIFitResultsForROI(QString strROILabel);
    bool getLinearFitResults(double* pdValueA, double* pdValueB);

private:
    bool finishFile();

    QSaveFile m_oOutputFile;
    CPLXMLReader m_oReader;
    CPLXMLWriter* m_pWriter = nullptr;
    QString m_strPath;
};
