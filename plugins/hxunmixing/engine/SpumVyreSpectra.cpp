// Reference spectra of the optical data library sampled at the selected keys, tissue attenuation,
// the initial guesses and suggested constraints of MCR, and the solution spectra after a run.

#include "engine/CHXSSpumVyre.h"

#include "engine/SpumVyreLog_p.h"

#include "hxtoolkit/acquisition/HXDatabase.h"

#include <cmath>
#include <map>
#include <tuple>

namespace {

// Reads the spectrum \a strName of the family the data kind selects.
void readSpectrum(int nDataKind, bool bCherenkov, QString strName, sSourceSpecFileParameters* pRecord)
{
    // Any non-zero data kind goes to the LIB reader, so the Cherenkov flag counts only for kind 0.
    if (nDataKind != 0) {
        CHXDatabase::readLIBSource(strName, pRecord);
    } else if (bCherenkov) {
        // The RAD reader gets the bare name. QString::remove takes out each case-sensitive match,
        // so the axis suffix that getInitialGuess appends is gone again: "AbcEm" is read as "Abc".
        strName.remove(QStringLiteral("Em"));
        strName.remove(QStringLiteral("Ex"));
        CHXDatabase::readRADSource(strName, pRecord);
    } else {
        CHXDatabase::readSource(strName, pRecord);
    }
}

} // namespace

// Samples the spectrum at exactly the given wavelengths, without interpolation; a wavelength that
// has no row in the file stays 0. The scale is the peak of the whole file, not of the samples, so
// the result may peak below 1. With a file peak of 200 and 50 at 600, the sample for "600" is
// 0.25.
VTNT::Vector<double> CHXSSpumVyre::getLIBSpectrum(QString strName, QStringList lstWavelengths)
{
    sSourceSpecFileParameters oRecord;
    readSpectrum(m_eDataKind, m_bCherenkovData, strName, &oRecord);
    double m = 0.0;
    for (int i = 0; i < oRecord.m_nCount; ++i)
        m = std::max(m, oRecord.m_pdIntensity[i]);
    VTNT::Vector<double> v(lstWavelengths.size());
    // A file whose intensities are all zero or negative has no scale: its samples stay 0.
    if (!(m > 0.0))
        return v;
    for (int i = 0; i < lstWavelengths.size(); ++i) {
        const double dWavelength = lstWavelengths.at(i).toDouble();
        for (int r = 0; r < oRecord.m_nCount; ++r) {
            if (oRecord.m_pdWavelength[r] == dWavelength) {
                v[i] = oRecord.m_pdIntensity[r] / m;
                break;
            }
        }
    }
    return v;
}

// Unlike getLIBSpectrum this gives the raw intensity and interpolates linearly. Outside the file's
// range, or with an empty file, it gives 1.0, the factor that leaves the product in
// getInitialGuess unchanged. Rows (600, 10) and (620, 30) give 10 * 15/20 + 30 * 5/20 = 15 at 605.
double CHXSSpumVyre::getLIBSpectrumIntensityForWL(QString strName, QString strWavelength)
{
    sSourceSpecFileParameters oRecord;
    readSpectrum(m_eDataKind, m_bCherenkovData, strName, &oRecord);
    const double dLambda = strWavelength.toDouble();
    for (int r = 0; r < oRecord.m_nCount; ++r) {
        const double x1 = oRecord.m_pdWavelength[r];
        if (x1 == dLambda)
            return oRecord.m_pdIntensity[r];
        // The first row beyond the wavelength ends the search, so the rows must ascend; row r - 1
        // is then the lower neighbour.
        if (x1 > dLambda) {
            if (r == 0)
                return 1.0;
            const double x0 = oRecord.m_pdWavelength[r - 1];
            const double y0 = oRecord.m_pdIntensity[r - 1];
            const double y1 = oRecord.m_pdIntensity[r];
            return y0 * (x1 - dLambda) / (x1 - x0) + y1 * (dLambda - x0) / (x1 - x0);
        }
    }
    return 1.0;
}

// Gives the relative transmission of a tissue per wavelength, scaled so that the largest value is
// 1. An empty table or a subject type with no default tissue gives all ones, which changes nothing
// when multiplied in.
VTNT::Vector<double> CHXSSpumVyre::getTissueAbsorption(QString strTissue, QStringList lstWavelengths)
{
    VTNT::Vector<double> v(lstWavelengths.size(), 1.0);
    if (strTissue.isEmpty()) {
        if (m_strSubjectType.contains(QLatin1String("Phantom")))
            strTissue = QStringLiteral("DHK-2");
        else if (m_strSubjectType.contains(QLatin1String("Mouse")))
            strTissue = QStringLiteral("Muscle");
        else if (m_strSubjectType.isEmpty())
            strTissue = QStringLiteral("DHK-2");
        else
            return v;
    }
    sTissuePropFileParameters oTable;
    CHXDatabase::readOpticalProperty(strTissue, &oTable);
    const int nRows = oTable.m_nCount;
    if (nRows <= 0)
        return v;
    for (int i = 0; i < lstWavelengths.size(); ++i) {
        const double dLambda = lstWavelengths.at(i).toDouble();
        // k becomes the last row at or below the wavelength, which needs ascending rows. Below the
        // table it stays -1 and the first row is used; at or beyond the end the last row is used,
        // so nothing is extrapolated.
        int k = -1;
        for (int r = 0; r < nRows; ++r)
            if (oTable.m_pfWavelength[r] <= dLambda)
                k = r;
        double dMua = 0.0;
        double dMus = 0.0;
        if (k < 0) {
            dMua = oTable.m_pdMua[0];
            dMus = oTable.m_pdMusPrime[0];
        } else if (k == nRows - 1) {
            dMua = oTable.m_pdMua[nRows - 1];
            dMus = oTable.m_pdMusPrime[nRows - 1];
        } else {
            const double x0 = oTable.m_pfWavelength[k];
            const double x1 = oTable.m_pfWavelength[k + 1];
            // Two rows with the same wavelength would divide by zero; t = 0 then takes row k.
            const double t = x1 > x0 ? (dLambda - x0) / (x1 - x0) : 0.0;
            dMua = oTable.m_pdMua[k] + t * (oTable.m_pdMua[k + 1] - oTable.m_pdMua[k]);
            dMus = oTable.m_pdMusPrime[k] + t * (oTable.m_pdMusPrime[k + 1] - oTable.m_pdMusPrime[k]);
        }
        dMua /= 10.0;
        dMus /= 10.0;
        // The diffusion formulas for effective attenuation and diffusion coefficient. Table values
        // 0.2 and 9.8 become 0.02 and 0.98, so dMueff = sqrt(0.06) = 0.245, dD = 1/3 and the
        // unscaled sample is exp(-1.225) * 3 = 0.88.
        const double dMueff = std::sqrt(3.0 * dMua * (dMua + dMus));
        const double dD = 1.0 / (3.0 * (dMua + dMus));
        v[i] = std::exp(-5.0 * dMueff) / dD;
    }
    double dMax = 0.0;
    for (VTNT::Subscript i = 0; i < v.dim(); ++i)
        dMax = std::max(dMax, v[i]);
    if (dMax > 0.0)
        for (VTNT::Subscript i = 0; i < v.dim(); ++i)
            v[i] /= dMax;
    return v;
}

// Builds one seed value per selected key. A name containing "Auto" gives an empty vector, while an
// unsupported type gives zeros of full length and a warning, so a caller can tell the two apart by
// size.
VTNT::Vector<double> CHXSSpumVyre::getInitialGuess(ESPECTRUMTYPE eType, QString strName)
{
    if (strName.contains(QLatin1String("Auto")))
        return VTNT::Vector<double>();
    VTNT::Vector<double> v(m_lstSelected.size());
    if (eType != 0) {
        setStatus(QStringLiteral("do not support this type of initial guess!"), hxunmix::LogWarning);
        return v;
    }
    // Cuts an axis ending that the name already has, so that the suffix added next is not doubled:
    // on the emission axis "Abcex" becomes "AbcEm".
    if (m_eDataKind != 0 && (strName.endsWith(QLatin1String("ex"), Qt::CaseInsensitive)
                             || strName.endsWith(QLatin1String("em"), Qt::CaseInsensitive)))
        strName.chop(2);
    strName += m_eAxis == SD_AXIS_EXCITATION ? QStringLiteral("Ex") : QStringLiteral("Em");
    for (int i = 0; i < m_lstSelected.size(); ++i) {
        QString strAxis = m_eAxis == SD_AXIS_EXCITATION ? m_lstSelected.at(i).first : m_lstSelected.at(i).second;
        QString strOther = m_eAxis == SD_AXIS_EXCITATION ? m_lstSelected.at(i).second : m_lstSelected.at(i).first;
        // The result is ignored for the key on the scanned axis, but for the other key it decides
        // whether that key contributes a factor.
        toDigitalFilter(strAxis);
        v[i] = getLIBSpectrumIntensityForWL(strName, strAxis);
        if (toDigitalFilter(strOther))
            v[i] *= getLIBSpectrumIntensityForWL(strName, strOther);
    }
    return v;
}

// Proposes one constraint record per wizard probe, ordered by spectral position instead of wizard
// order. m_lstSortedComponentNames is filled in the same order, so entry i of both lists means the
// same component; updateSolutionSpectrum takes its names from there.
QList<SEditConstraintsParams> CHXSSpumVyre::getSuggestedConstraints()
{
    const int N = m_lstWizardProbes.size();
    QList<SEditConstraintsParams> lstResult;
    if (N < 2 || m_lstWizardProbes.contains(QStringLiteral("Unknown")) || m_eDataKind == 0) {
        for (int i = 0; i < N; ++i)
            lstResult.append(SEditConstraintsParams());
        return lstResult;
    }
    m_lstSortedComponentNames.clear();
    const QString strSuffix = m_eAxis == SD_AXIS_EXCITATION ? QStringLiteral("Ex") : QStringLiteral("Em");
    const QStringList lstWavelengths = m_lstAxisLabels;
    // Sort key (peak · 1000 + centroid, then the component's position): components whose keys
    // are equal keep one entry each.
    std::map<std::tuple<double, int>, int> mapOrder;
    // Indexed by wizard position, so the sorted loop below must look it up with k, not with b.
    QVector<QString> vHighPass(N, QStringLiteral("N/A"));
    for (int i = 0; i < N; ++i) {
        QString t = m_lstWizardProbes.at(i).trimmed();
        if (t.contains(QLatin1String("TissueAF")))
            t = QStringLiteral("ALFree");
        if (t.contains(QLatin1String("Food")))
            t = QStringLiteral("ALFood");
        VTNT::Vector<double> s = getLIBSpectrum(t + strSuffix, lstWavelengths);
        const bool bBackground = t == QLatin1String("ALFree") || t == QLatin1String("ALFood");
        if (!bBackground) {
            if (m_strSubjectType.contains(QLatin1String("Phantom")))
                s *= getTissueAbsorption(QStringLiteral("DHK-2"), lstWavelengths);
            else if (m_strSubjectType.contains(QLatin1String("Mouse")))
                s *= getTissueAbsorption(QStringLiteral("Muscle"), lstWavelengths);
        }
        double dWeighted = 0.0;
        double dSum = 0.0;
        int p = 0;
        for (VTNT::Subscript k = 0; k < s.dim(); ++k) {
            dWeighted += lstWavelengths.at(static_cast<int>(k)).toDouble() * s[k];
            dSum += s[k];
            // The strict comparison keeps the first of equal peaks.
            if (s[k] > s[p])
                p = static_cast<int>(k);
        }
        // An all-zero spectrum has no centroid: it sorts by its peak position alone.
        const double c = dSum > 0.0 ? dWeighted / dSum : 0.0;
        double dPeak = s.dim() > 0 ? lstWavelengths.at(p).toDouble() : 0.0;
        // The high pass is the last wavelength up to the peak where the signal is at most an
        // eighth of it. Samples 0.05, 0.09, 0.4, 0.8 at 580, 600, 620, 640 have the limit 0.1 and
        // give "600".
        if (s.dim() > 0 && s[p] >= 0.5 && p > 0) {
            int nLast = -1;
            for (int k = 0; k <= p; ++k)
                if (s[k] <= s[p] / 8.0)
                    nLast = k;
            if (nLast >= 0)
                vHighPass[i] = lstWavelengths.at(nLast);
        }
        // A background whose minimum exceeds half its peak is nearly flat, so its peak position
        // says little; it sorts as if it peaked at the first wavelength.
        if (bBackground && s.dim() > 0) {
            double dMin = s[0];
            for (VTNT::Subscript k = 0; k < s.dim(); ++k)
                dMin = std::min(dMin, s[k]);
            if (s[p] > 0.0 && dMin / s[p] > 0.5)
                dPeak = lstWavelengths.at(0).toDouble();
        }
        // The peak decides and the centroid only separates equal peaks while wavelengths stay
        // below 1000: peak 620 with centroid 634 gives 620634, before 640 with 610, which gives
        // 640610.
        mapOrder[std::make_tuple(dPeak * 1000.0 + c, i)] = i;
    }
    int b = 0;
    for (const auto& oEntry : mapOrder) {
        const int k = oEntry.second;
        SEditConstraintsParams sRecord;
        // Only the component that sorts first can be locked, and only for an axis that begins at
        // 720 or below.
        if (b == 0 && m_lstWizardProbes.at(k).contains(QLatin1String("TissueAF")) && !m_lstAxisLabels.isEmpty()
            && m_lstAxisLabels.at(0).toDouble() <= 720.0)
            sRecord.Locked = true;
        sRecord.LowPass = QStringLiteral("N/A");
        sRecord.HighPass = vHighPass.at(k);
        lstResult.append(sRecord);
        m_lstSortedComponentNames.append(m_lstWizardProbes.at(k).trimmed());
        ++b;
    }
    return lstResult;
}

// Kept apart from m_lstSpectra, which updateSolutionSpectrum overwrites.
void CHXSSpumVyre::setSpectrumList(QList<SpectrumPlotParams> lstSpectra)
{
    m_lstGivenSpectra = lstSpectra;
}

// Turns each solution row into plot points. While the number of components is unchanged only the
// points are replaced, so names and colours already set survive a new run; another number rebuilds
// the whole list.
void CHXSSpumVyre::updateSolutionSpectrum()
{
    if (isRunning())
        setStatus(QStringLiteral("Creating plots from spectrum unmixing results..."), hxunmix::LogStatus);
    const int N = m_sResults.oSpectra.num_rows();
    const bool bRebuild = m_lstSpectra.size() != N;
    if (bRebuild)
        m_lstSpectra.clear();
    for (int i = 0; i < N; ++i) {
        QVector<QPair<SSD_KeyPair, double>> vPoints;
        // Stops at the shorter of selection and columns, so a result of another width is not read
        // past its end.
        for (int j = 0; j < m_lstSelected.size() && j < m_sResults.oSpectra.num_cols(); ++j)
            vPoints.append(qMakePair(m_lstSelected.at(j), m_sResults.oSpectra[i][j]));
        if (bRebuild) {
            SpectrumPlotParams oSpectrum;
            oSpectrum.Axis = m_eAxis;
            oSpectrum.Ctrl.strName = m_lstSortedComponentNames.size() == N ? m_lstSortedComponentNames.at(i)
                                                                          : QStringLiteral("UMX%1").arg(i + 1);
            oSpectrum.Ctrl.nIndex = i;
            // The colours repeat once the components outnumber the list.
            oSpectrum.Ctrl.strColor = CSD_strColors.at(i % CSD_strColors.size());
            oSpectrum.Points = vPoints;
            m_lstSpectra.append(oSpectrum);
        } else {
            m_lstSpectra[i].Points = vPoints;
        }
    }
}
