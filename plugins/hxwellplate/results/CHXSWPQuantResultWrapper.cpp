/*
 * Writes a well-plate result element by element into a save file. The calls must follow the
 * nesting: createXMLFile, the root, its description, the click list, then for each click its ROI,
 * result and plot with values, with each opened element closed from the inside out and finish at
 * the end. The tag methods use the writer without checking it, so they may be called only between
 * a successful createXMLFile and finish. All of them share that one writer and the file behind it.
 */
#include "results/CHXSWPQuantResultWrapper.h"

#include "rules/HXWellPlateRules.h"

#include <QDateTime>
#include <QLocale>

namespace {
// Each element name is its parent's name plus a suffix, so a change to the root name reaches all
// tags. The constants must stay in this order, since each is built from an earlier one.
const QString kRoot = QStringLiteral("HX4.0.WellPlateQuantification");
const QString kClickInfo = kRoot + QStringLiteral(".ClickInfo");
const QString kClick = kClickInfo + QStringLiteral(".Click");
const QString kPlot = kClick + QStringLiteral(".Plot");

QString yesNo(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

CHXSWPQuantResultWrapper::CHXSWPQuantResultWrapper() = default;

CHXSWPQuantResultWrapper::~CHXSWPQuantResultWrapper()
{
    // The writer holds a pointer to the file and therefore goes first. A file still open at this
    // point was not committed, and its content is discarded.
    m_pWriter.reset();
    if (m_oFile.isOpen())
        m_oFile.cancelWriting();
}

bool CHXSWPQuantResultWrapper::createXMLFile(const QString& strPath)
{
    m_strPath = strPath;
    m_oFile.setFileName(strPath);
    // The save file collects the output apart from the target, so Truncate does not empty an
    // existing result.
    if (!m_oFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_pWriter = std::make_unique<CPLXMLWriter>(&m_oFile, nullptr);
    m_pWriter->setNewLineAfterTags(true);
    // The declaration and the document type are not elements, so they go out as raw lines instead
    // of through the tag calls.
    m_pWriter->writeRaw(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    m_pWriter->newLine();
    m_pWriter->writeRaw(QStringLiteral("<!DOCTYPE HX4.0.WellPlateQuantification.data>"));
    m_pWriter->newLine();
    return true;
}

void CHXSWPQuantResultWrapper::openWellPlateQuantification()
{
    m_pWriter->writeOpenTag(kRoot, AttrMap(QStringLiteral("Date.Time"), getDateAndTime()));
}

void CHXSWPQuantResultWrapper::setWPQuantDescription(const QString& strName, bool bBkgCorrected,
                                                     bool bAppliedToSequence, const QString& strSampleWells,
                                                     const QString& strBkgWells, const QString& strTitleID,
                                                     int nRecords, const QString& strActiveClick,
                                                     const QString& strMeasurementType, const QString& strVersion)
{
    // The two flags become the words "true" and "false"; the other texts are passed on as given,
    // and the writer takes care of escaping.
    AttrMap attrs;
    attrs.insert(QStringLiteral("Active.Click"), strActiveClick);
    attrs.insert(QStringLiteral("Apply.To.Sequence"), yesNo(bAppliedToSequence));
    attrs.insert(QStringLiteral("Bkg.Correction"), yesNo(bBkgCorrected));
    attrs.insert(QStringLiteral("Bkg.Correction.Position"), strBkgWells);
    attrs.insert(QStringLiteral("HX.Version"), strVersion);
    attrs.insert(QStringLiteral("Measurement.Name"), strName);
    attrs.insert(QStringLiteral("Measurement.Position"), strSampleWells);
    attrs.insert(QStringLiteral("Measurement.Type"), strMeasurementType);
    attrs.insert(QStringLiteral("No.Of.Clicks"), QString::number(nRecords));
    attrs.insert(QStringLiteral("TitleID"), strTitleID);
    m_pWriter->writeAtomTag(kRoot + QStringLiteral(".Description"), attrs);
}

// The count stands in the opening tag, ahead of the clicks, so the caller must know it beforehand
// and then write that many Click elements.
void CHXSWPQuantResultWrapper::openWPQuantClickInfo(int nRecords)
{
    m_pWriter->writeOpenTag(kClickInfo, AttrMap(QStringLiteral("Clicks.Count"), QString::number(nRecords)));
}

void CHXSWPQuantResultWrapper::openWPQuantClickInfoClick(const QString& strClickNumber)
{
    m_pWriter->writeOpenTag(kClick, AttrMap(QStringLiteral("Click.Number"), strClickNumber));
}

void CHXSWPQuantResultWrapper::setWPQuantClickInfoClickROI(const QString& strROIID, const QString& strShape)
{
    AttrMap attrs;
    attrs.insert(QStringLiteral("ROI.ID"), strROIID);
    attrs.insert(QStringLiteral("ROI.Shape"), strShape);
    m_pWriter->writeAtomTag(kClick + QStringLiteral(".ROI"), attrs);
}

// Brightness and slope are written as they come, without any factor; 0.5 becomes "5.000e-01".
void CHXSWPQuantResultWrapper::setWPQuantClickInfoClickResult(const QString& strExcitation,
                                                              const QString& strEmission, float fBrightness,
                                                              float fSlope)
{
    AttrMap attrs;
    attrs.insert(QStringLiteral("Brightness"), hxwellplate::xmlNumber(fBrightness));
    attrs.insert(QStringLiteral("Click.Emission"), strEmission);
    attrs.insert(QStringLiteral("Click.Excitation"), strExcitation);
    attrs.insert(QStringLiteral("Slope"), hxwellplate::xmlNumber(fSlope));
    m_pWriter->writeAtomTag(kClick + QStringLiteral(".Result"), attrs);
}

// As with the clicks, the number of points is written before the points themselves.
void CHXSWPQuantResultWrapper::openWPQuantClickInfoClickPlot(int nPoints)
{
    m_pWriter->writeOpenTag(kPlot, AttrMap(QStringLiteral("Values.Count"), QString::number(nPoints)));
}

void CHXSWPQuantResultWrapper::setWPQuantClickInfoClickPlotValue(float fDilution, float fROIValue, float fFitValue)
{
    AttrMap attrs;
    attrs.insert(QStringLiteral("x.DilutionValue"), hxwellplate::xmlNumber(fDilution));
    attrs.insert(QStringLiteral("y.FitROIValue"), hxwellplate::xmlNumber(fFitValue));
    attrs.insert(QStringLiteral("y.ROIValue"), hxwellplate::xmlNumber(fROIValue));
    m_pWriter->writeAtomTag(kPlot + QStringLiteral(".Values"), attrs);
}

void CHXSWPQuantResultWrapper::closeWPQuantClickInfoClickPlot()
{
    m_pWriter->writeCloseTag(kPlot);
}

void CHXSWPQuantResultWrapper::closeWPQuantClickInfoClick()
{
    m_pWriter->writeCloseTag(kClick);
}

void CHXSWPQuantResultWrapper::closeWPQuantClickInfo()
{
    m_pWriter->writeCloseTag(kClickInfo);
}

void CHXSWPQuantResultWrapper::closeWellPlateQuantification()
{
    m_pWriter->writeCloseTag(kRoot);
}

bool CHXSWPQuantResultWrapper::finish()
{
    // There is no writer when createXMLFile failed or was not called, or when finish has already
    // run, so a second call returns false.
    if (!m_pWriter)
        return false;
    // The error state belongs to the writer and must be read before the writer is released.
    const bool bFailed = m_pWriter->hasWriteError();
    m_pWriter.reset();
    if (bFailed) {
        m_oFile.cancelWriting();
        return false;
    }
    // The commit can still fail by itself, so success is known only from its result.
    return m_oFile.commit();
}

QString CHXSWPQuantResultWrapper::getDateAndTime()
{
    const QLocale locale = QLocale::system();
    // Taken once, so that time and date belong to the same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.time(), QLocale::ShortFormat) + QStringLiteral(", ")
        + locale.toString(now.date(), QLocale::ShortFormat);
}
