#pragma once
/// \brief Records of the unmixing engine: methods, MCR settings, constraints, results, display
/// ranges, the image table and the ROIs of component images.

#include "numerics/VtntTypes.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CILImage;

/// The unmixing method (stored in result files, compared by the palette).
enum ESD_METHOD { SD_METHOD_LIBRARY = 0, SD_METHOD_GUIDED = 1, SD_METHOD_AUTOMATIC = 2, SD_METHOD_MANUAL = 3 };

/// Level handed to `setStatus`: 16 progress and status, 2 warnings, 3 errors.
typedef long LOGLEVEL;

/// The kind of seed spectrum of a component; 0 is a library spectrum, 3 a fresh record.
typedef int ESPECTRUMTYPE;

/// One component's constraint settings for the MCR run.
struct SEditConstraintsParams {
    int SpectrumType = 3;
    QString InitGuess = QStringLiteral("Auto");
    bool Locked = false;
    QString Unimodality = QStringLiteral("N/A");
    QString HighPass = QStringLiteral("N/A");
    QString LowPass = QStringLiteral("N/A");
    QString SolutionMask = QStringLiteral("All");
    QString PureMask = QStringLiteral("N/A");
};

/// The engine's MCR settings; the names in the comments are the attributes of older result files.
struct SMCRParams {
    bool m_bTransMode = false;     ///< "TransMode", kept and saved only
    int m_nComponents = 2;         ///< "Components"
    int m_nDownSplRate = 1;        ///< "DownSplRate", kept and saved only
    int m_nMaxIterations = 200;    ///< "MaxIterations"
    int m_nDenoisePCA = 1;         ///< "DenoisePCA"
    double m_dUnimodTol = 5.0;     ///< "UnimodTol", percent
    int m_nPCAMode = 1;            ///< "PCAMode", kept and saved only
    int m_nWeightingMode = 0;      ///< "WeightingMode"
    int m_nNormalization = 1;      ///< "Normalization"
    int m_nNonNegMode = 2;         ///< "NonNegMode"
    bool m_bAutoSorting = true;    ///< "AutoSorting"
    bool m_bForceAF = false;       ///< "ForceAF"
    int m_nUnits = 0;              ///< "Units"
    QList<SEditConstraintsParams> m_lstConstraints; ///< "Constraints"
};

struct SXYPair {
    double x = 0.0;
    double y = 0.0;
};

/// Results of the last computation: concentrations one row per component and one column per
/// cube row; spectra one row per component and one column per selected key.
struct SSpectralUnmixingResults {
    QList<SXYPair> lstXYPairs;
    SMCRParams sMCRParams;
    VTNT::Matrix<double> oConcentrations;
    VTNT::Matrix<double> oSpectra;
    int nUnits = 0;
};

/// The display range of one component image as fractions of its value range.
struct SImageMinMaxControl {
    double MinRatio = 0.1;
    double MaxRatio = 0.9;
    double dThird = 1.0;
};

/// One layer of the composite picture.
struct SCompositeImageControl {
    double MinRatio = 0.1;
    double MaxRatio = 0.9;
    double dThird = 1.0;
    QColor oColor = Qt::red;
    bool bFlag = false;
    QString strName;
};

/// One image of the engine's image table.
struct SSD_Datainfo {
    QString strName = QLatin1String("");
    int nType = 4;
    QString strExcitation = QLatin1String("");
    QString strEmission = QLatin1String("");
    QString strSpot = QLatin1String("");
    QString strInterval = QLatin1String("");
    QString strTimePoint = QLatin1String("");
    CILImage* pImage = nullptr;
    bool bFlag = false;
};

/// The ROIs of one unmixed component image.
struct SSpecResultROIData {
    QStringList lstNames;
    QStringList lstRecords;
    QString strComponent;

    bool operator==(const SSpecResultROIData& o) const
    {
        return strComponent == o.strComponent && lstRecords == o.lstRecords && lstNames == o.lstNames;
    }
};
