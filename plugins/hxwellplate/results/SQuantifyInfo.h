#pragma once
/// \brief The well-plate result of one image (`SQuantifyInfo`): a plain value, copied whole.
///
/// The three series hold one entry per sample well, rows top to bottom and, within a row,
/// columns left to right.

#include <QString>
#include <QVector>

struct SQuantifyInfo {
    QString m_strVersion;                ///< result version; new results "4.8.4"
    QString m_strClickNumber;            ///< click number of the image
    QString m_strROIID;                  ///< label of the grid ROI measured on the image
    QString m_strROIShape;               ///< grid type name of the plate
    QVector<float> m_vecDilutionValues;  ///< amount per sample well (x)
    QVector<float> m_vecROIValues;       ///< measured value per sample well, background subtracted (y)
    QVector<float> m_vecFitROIValues;    ///< fitted value per sample well
    QString m_strExcitation;             ///< excitation filter text
    QString m_strEmission;               ///< emission filter text
    float m_fSlope = 0.0f;               ///< slope of the fit; fluorescent results 4 x slope
    float m_fBrightness = 0.0f;          ///< fluorescent results: the extinction-coefficient value
};
