/*
 * Looks up elements of a loaded result document by their tags and turns their attributes into
 * parameter records and registration matrices; matrices are also written in the form that is read
 * back. Both parameter readers share one walk from the root to the input element and fill the
 * record only once that walk has succeeded. Matrix text passes through the log in both directions.
 */
#include "hxanalysis/results/AnalysisResultXMLWrapper.h"

#include "hxformats/xml/PLXMLWriter.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QDomElement>

#include <cmath>
#include <limits>

namespace {

bool sameTag(const QDomElement& oElement, const QString& strTag)
{
    return oElement.tagName().compare(strTag, Qt::CaseInsensitive) == 0;
}

// Looks at direct children only and returns the first match in document order, or a null element.
QDomElement childTagged(const QDomElement& oParent, const QString& strTag)
{
    for (QDomElement e = oParent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (sameTag(e, strTag))
            return e;
    return QDomElement();
}

// A missing attribute and text that is no whole number, such as "2.5", both read as 0.
int intAttribute(const QDomElement& e, const char* pszName)
{
    return e.attribute(QString::fromLatin1(pszName)).trimmed().toInt();
}

// Any number but 0 counts as set, so "3" is true, while the word "true" reads as 0 and gives
// false.
bool flagAttribute(const QDomElement& e, const char* pszName)
{
    return intAttribute(e, pszName) != 0;
}

double numberAttribute(const QDomElement& e, const char* pszName)
{
    return e.attribute(QString::fromLatin1(pszName)).trimmed().toDouble();
}

QString matrixText(const _SFMatrix& oMatrix, int nElements)
{
    QString strText;
    for (int i = 0; i < nElements && i < 16; ++i)
        strText += QString::number(static_cast<double>(oMatrix.m[i]), 'g', 6) + QLatin1Char(' ');
    return strText;
}

const int g_nMatrixElements = 16;

} // namespace

AnalysisResultXMLWrapper::AnalysisResultXMLWrapper() = default;

AnalysisResultXMLWrapper::~AnalysisResultXMLWrapper() = default;

// Walks three levels, each tag built from the type: for "BTOM" it starts at "HX3.0.BTOM.Data"
// below the root. A missing level gives a null element, which the callers report as false.
QDomElement AnalysisResultXMLWrapper::inputParameters(const QString& strType)
{
    const QString strPrefix = QStringLiteral("HX3.0.") + strType;
    const QDomElement oData = childTagged(m_oReader.getRootElement(), strPrefix + QStringLiteral(".Data"));
    if (oData.isNull())
        return QDomElement();
    const QDomElement oParams = childTagged(oData, strPrefix + QStringLiteral(".Parameters"));
    if (oParams.isNull())
        return QDomElement();
    // Only the first child element is considered; an input element standing behind another one is
    // not found.
    const QDomElement oInput = oParams.firstChildElement();
    if (oInput.isNull() || !sameTag(oInput, strPrefix + QStringLiteral(".Input.Parameters")))
        return QDomElement();
    return oInput;
}

bool AnalysisResultXMLWrapper::getAnalysisParamsData(const QString& strType, ParamsTabData* pData)
{
    const QDomElement e = inputParameters(strType);
    if (e.isNull() || !pData)
        return false;
    pData->m_fIndexOfRefraction = static_cast<float>(numberAttribute(e, "Index.Of.Refraction"));
    // The attribute holds a size, but the record keeps only whether it differs from 0.
    pData->m_bMedianFilter = flagAttribute(e, "Median.Filter.Size");
    pData->m_nDataType = intAttribute(e, "Data.Type");
    return true;
}

bool AnalysisResultXMLWrapper::getAnalysisParamsTabData(const QString& strType, GAParamsTabData* pData)
{
    const QDomElement e = inputParameters(strType);
    if (e.isNull() || !pData)
        return false;
    pData->m_nNumberSamples = intAttribute(e, "Number.Samples");
    // Attribute names are looked up exactly as spelt, here and for "Panalty" below; changing a
    // letter would make the value read as 0 without an error.
    pData->m_nVoxelDecimationThreshold = intAttribute(e, "Voxel.Decimation.Threthold");
    pData->m_dRelativeError = numberAttribute(e, "Relative.Error");
    pData->m_dAngleLimit = numberAttribute(e, "Angle.Limit");
    pData->m_dIndexOfRefraction = e.attribute(QStringLiteral("Index.Of.Refraction")).trimmed().toFloat();
    pData->m_bWeighting = flagAttribute(e, "Weighting");
    pData->m_bUniformSamples = flagAttribute(e, "Is.Uniform.Samples");
    pData->m_bFitLog = flagAttribute(e, "Fit.Log");
    pData->m_bPenalty = flagAttribute(e, "Panalty");
    pData->m_bMedianFilter = flagAttribute(e, "Median.Filter.Size");
    return true;
}

void AnalysisResultXMLWrapper::setRegistrationMatrices(const QString& /*strTag*/,
                                                       const QMap<int, _SFMatrix>& mapMatrices)
{
    for (auto it = mapMatrices.cbegin(); it != mapMatrices.cend(); ++it) {
        const QString strMatrix = matrixText(it.value(), g_nMatrixElements);
        // Logged before the writer is checked, so the matrices reach the log even when there is
        // nothing to write to.
        postLogEntry(QStringLiteral("Saving Reg. Matrix ") + strMatrix, 1);
        if (!m_pWriter)
            continue;
        AttrMap oAttributes;
        oAttributes.insert(QStringLiteral("View.Angle"), QString::number(it.key()));
        oAttributes.insert(QStringLiteral("Matrix"), strMatrix);
        m_pWriter->writeAtomTag(QStringLiteral("HX3.0.Analysis.Reg.Mats.Mat"), oAttributes);
    }
}

bool AnalysisResultXMLWrapper::getRegistrationMatrices(const QString& strDataTag, QMap<int, _SFMatrix>* pMatrices)
{
    if (!pMatrices)
        return false;
    const QDomElement oData = childTagged(m_oReader.getRootElement(), strDataTag);
    if (oData.isNull())
        return false;
    // "HX3.0.<type>.Data" names the group the palettes write, "HX3.0.<type>.Reg.Mats".
    QString strType = strDataTag;
    // Cuts the type out of the data tag: "HX3.0.BTOM.Data" loses 6 characters in front and 5 at
    // the end, leaves "BTOM", and the group looked for is "HX3.0.BTOM.Reg.Mats".
    if (strType.startsWith(QStringLiteral("HX3.0."), Qt::CaseInsensitive))
        strType = strType.mid(6);
    if (strType.endsWith(QStringLiteral(".Data"), Qt::CaseInsensitive))
        strType.chop(5);
    QDomElement oGroup;
    // The loop condition tests oGroup too, so the search ends at the first group under either
    // name.
    for (QDomElement e = oData.firstChildElement(); !e.isNull() && oGroup.isNull(); e = e.nextSiblingElement())
        if (sameTag(e, QStringLiteral("HX3.0.Analysis.Reg.Mats"))
            || sameTag(e, QStringLiteral("HX3.0.") + strType + QStringLiteral(".Reg.Mats")))
            oGroup = e;
    if (oGroup.isNull())
        return false;
    // The count comes from the file; the bound keeps the writes into the matrix within its 16
    // elements, and a missing or negative count gives 0.
    const int nElements = qBound(0, intAttribute(oGroup, "Total.Mat.Elems"), 16);

    // Emptied only now, so a missing data element or group leaves the caller's map as it was.
    pMatrices->clear();
    for (QDomElement e = oGroup.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        // A child of another kind ends the reading; the matrices read before it stay.
        if (!sameTag(e, QStringLiteral("HX3.0.Analysis.Reg.Mats.Mat")))
            return false;
        // An angle that is no number, or past every int, names no view: the reading ends there.
        const double dAngle = std::trunc(e.attribute(QStringLiteral("View.Angle")).trimmed().toDouble());
        // Written as a negated range test so that NaN, which fails both comparisons, is refused as
        // well; converting such a value to int would be undefined.
        if (!(dAngle >= double(std::numeric_limits<int>::min()) && dAngle <= double(std::numeric_limits<int>::max())))
            return false;
        // The fraction is already cut off: "45.9" becomes key 45.
        const int nKey = static_cast<int>(dAngle);
        const QString strMatrix = e.attribute(QStringLiteral("Matrix"));
        const QStringList lstParts = strMatrix.split(QLatin1Char(' '));
        _SFMatrix oMatrix;
        // The text ends with a space, so 16 elements split into 17 parts, the last one empty; the
        // element count keeps it out.
        for (int i = 0; i < nElements && i < lstParts.size(); ++i)
            oMatrix.m[i] = lstParts.at(i).toFloat();
        postLogEntry(QStringLiteral("Loading Reg. Matrix ") + strMatrix, 1);
        // A second matrix for the same angle replaces the first.
        pMatrices->insert(nKey, oMatrix);
    }
    return true;
}
