#pragma once
/// \brief The acquisition setup from which an image section of an acquisition record is written.
///
/// The dataset model and the acquisition support fill one of these and hand it by pointer to
/// CPLClickInfo::addImageSection()/addTiffImageSection(), which only read it. Fields named
/// m_strExtra.., m_iExtra.., m_bExtra.. are read by no operation of this library; they are carried
/// for the callers (the background and reference matching compares some of them). The record owns
/// its texts and its point list.

#include "hxformats_export.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <cstdint>

struct HXFORMATS_EXPORT sIASetupInfo {
    sIASetupInfo();
    sIASetupInfo(const sIASetupInfo&) = default;
    sIASetupInfo& operator=(const sIASetupInfo&) = default;
    virtual ~sIASetupInfo();

    int m_iSystemMode = 0;          ///< 1: height-reference and grid keys; 2: multi-view keys
    int m_iXrayImagingMode = 0;     ///< 1 "Large Animal", 2 "High Resolution", else "Mouse"
    QString m_strExtra3 = QStringLiteral("Medium");
    QString m_strExtra4 = QStringLiteral("Medium");
    QString m_strExcitationFilter = QStringLiteral("Block");
    QString m_strEmissionFilter = QStringLiteral("Open");
    QString m_strLoadState = QStringLiteral("Load");
    QString m_strFluorescenceLevel = QStringLiteral("High");
    QString m_strLumFNumber = QStringLiteral("2");
    QString m_strPhotoFNumber = QStringLiteral("8");
    QString m_strExtra11 = QStringLiteral("");
    QString m_strExtra12 = QStringLiteral("Unlocked");
    QString m_strExtra13 = QStringLiteral("");
    QString m_strExtra14 = QStringLiteral("");
    QString m_strDemandTemperature = QStringLiteral("");
    QString m_strMeasuredTemperature = QStringLiteral("");
    QString m_strExposureUnits = QStringLiteral("sec");
    QString m_strExtra18 = QStringLiteral("1");
    QString m_strExtra19 = QStringLiteral("1");
    QString m_strHeightReference = QStringLiteral("");
    QString m_strHeightReferencePixelX = QStringLiteral("");
    QString m_strHeightReferencePixelY = QStringLiteral("");
    QString m_strStructureFrequency = QStringLiteral("Coarse");
    QString m_strExtra24;
    QString m_strExtra25 = QStringLiteral("");
    QString m_strExtra26;
    QString m_strXrayFNumber = QStringLiteral("8");
    QString m_strExtra28 = QStringLiteral("Low");
    QString m_strXrayTubeFilter = QStringLiteral("out");
    std::int64_t m_tAcquisitionTime = 0; ///< seconds since 1970; the constructor stamps "now"
    // Flag block: the 2nd flag marks a fluorescent acquisition, the 13th the side-view mirror.
    bool m_bExtraFlag1 = false;
    bool m_bFluorescent = false;
    bool m_bExtraFlag3 = false;
    bool m_bExtraFlag4 = false;
    bool m_bExtraFlag5 = false;
    bool m_bExtraFlag6 = false;
    bool m_bExtraFlag7 = false;
    bool m_bExtraFlag8 = false;
    bool m_bExtraFlag9 = false;
    bool m_bExtraFlag10 = false;
    bool m_bExtraFlag11 = false;
    bool m_bExtraFlag12 = false;
    bool m_bSideViewMirror = false;
    bool m_bExtraFlag14 = false;
    bool m_bExtraFlag15 = false;
    int m_iLumBinning = 1;
    int m_iPhotoBinning = 1;
    int m_iStructureBinning = 1;
    int m_iXrayBinning = 1;
    int m_iRawBinning = 1;
    int m_iBlemishBinning = 1;
    int m_iEMGain = 0;
    int m_iExtra39 = 0;
    int m_iFilterPosition = 0;
    int m_iExtra41 = 0;
    float m_fReadBiasLevel = 0.0f;
    float m_fStructureFrequency = 1.0f;
    float m_fStageDistance = 0.0f;
    double m_dLumExposure = 0.0;
    double m_dPhotoExposure = 0.0;
    double m_dExtra47 = 0.0;
    double m_dFluorescenceLevel = 0.0;
    double m_dFieldOfView = 0.0;
    double m_dSubjectSize = 1.5;
    double m_dXrayTubeVoltage = 0.0;
    double m_dXrayPlateCurrent = 0.0;
    double m_dXrayExposure = 0.0;
    float m_fXrayReadBiasLevel = 0.0f;
    double m_dImagingAngle = 0.0;
    bool m_bFLGrid = false;
    bool m_bExtra57 = false;
    QString m_strFLGridName = QStringLiteral("");
    int m_iFLXMotorPosition = 0;
    int m_iFLYMotorPosition = 0;
    float m_fFLXSpot = 0.0f;
    float m_fFLYSpot = 0.0f;
    int m_iFLGridX = 0;
    int m_iFLGridY = 0;
    QList<QPoint> m_oFLGridPositions;
    QString m_strFLXSpots;
    QString m_strFLYSpots;
    QString m_strFLXMotorPositions;
    QString m_strFLYMotorPositions;
    bool m_bExtra70 = false;
    QString m_strExtra71;
    bool m_bExtra72 = false;
    int m_iExtra73 = 0;
    int m_iExtra74 = 0;
    QString m_strExtra75 = QStringLiteral("Auto");
    QString m_strExtra76 = QStringLiteral("18");
    QString m_strExtra77 = QStringLiteral("Auto");
    double m_dExtra78 = -1.0;
    bool m_bExtra79a = false;
    bool m_bExtra79b = false;
    QString m_strExtra80 = QStringLiteral("");
};
