/*
 * Writes a spectral analysis as an XML file and reads such files back. Writing starts with
 * createSpectralXMLFile, goes on through setters that each put out one element or one opening or
 * closing tag, and ends with setCloseSpectralAnalysis, which commits the file. A non-null
 * m_pWriter marks that a file is being written; the setters do nothing without it. Reading starts
 * with loadXMLFile, after which the getters search the document through m_oReader and its cursor.
 * The getters find several elements by their position or by their number of attributes, so the
 * order and contents the setters produce are part of the format.
 */
#include "hxformats/xml/PLSpectralWrapper.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/xml/PLXMLWriter.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <functional>

// The element names, indexed directly by the Element enumeration below. The number stored in each
// entry is not used for the lookup in this code, so a new element must take the same position in
// both lists.
const sElementInfo gsElementInfo[16] = {
    {0, "HX3.0.SpectralAnalysis"},
    {1, "HX3.0.SpectralAnalysis.Attributes"},
    {2, "HX3.0.SpectralAnalysis.ClickInfo"},
    {3, "HX3.0.SpectralAnalysis.ClickInfo.Click"},
    {4, "HX3.0.SpectralAnalysis.Click.Filter.Properties"},
    {5, "HX3.0.SpectralAnalysis.Click.ROI"},
    {6, "HX3.0.SpectralAnalysis.Click.ROI.Properties"},
    {7, "HX3.0.SpectralAnalysis.Click.ROI.Measurements"},
    {8, "HX3.0.SpectralAnalysis.Results"},
    {9, "HX3.0.SpectralAnalysis.Results.Flux"},
    {10, "HX3.0.SpectralAnalysis.Results.Depth"},
    {11, "HX3.0.SpectralAnalysis.Plot.Results"},
    {12, "HX3.0.SpectralAnalysis.Plot.Values"},
    {13, "HX3.0.SpectralAnalysis.Fit.Results"},
    {14, "HX3.0.SpectralAnalysis.Fit.Values"},
    {15, "HX3.0.SpectralAnalysis.Linear.Fit.Values"},
};

namespace {

// The values are positions in gsElementInfo and must stay in its order. A value inserted in the
// middle of just one of the two would shift every later name, for writing and reading alike.
enum Element {
    Root = 0,
    Attributes,
    ClickInfo,
    ClickInfoClick,
    FilterProperties,
    ClickROI,
    ROIProperties,
    ROIMeasurements,
    Results,
    ResultsFlux,
    ResultsDepth,
    PlotResults,
    PlotValues,
    FitResults,
    FitValues,
    LinearFitValues
};

QString name(Element element)
{
    return QString::fromLatin1(gsElementInfo[element].m_szElementName);
}

// Element names are compared without regard to case.
bool is(const QDomElement& element, Element which)
{
    return element.tagName().toLower() == name(which).toLower();
}

// Keeps six significant digits whatever the system locale: 1234567.0 becomes "1.23457e+06" and
// 0.25 stays "0.25". A value read back with realOf therefore carries no more precision than that.
QString real(double value)
{
    return QString::number(value, 'g', 6);
}

QString whole(int value)
{
    return QString::number(value);
}

// Text that is no number, an empty text included, gives 0, so a caller cannot tell a damaged value
// from a true zero.
double realOf(const QString& text)
{
    return text.toDouble();
}

// The whole text must be a decimal integer, otherwise the result is 0: "12" gives 12, but "12.5"
// and "640nm" both give 0. This is why the wavelengths written with a unit are read back as
// strings.
int wholeOf(const QString& text)
{
    return text.toInt(nullptr, 10);
}

// Some getters use this number to recognise the layout of an element before they read it, so an
// attribute added to such an element changes whether it is accepted.
int attributeCount(const QDomElement& element)
{
    return element.attributes().count();
}

} // namespace

CPLSpectralWrapper::CPLSpectralWrapper() = default;

// A file still being written is finished here and the result is dropped. After
// setCloseSpectralAnalysis the writer is already null and nothing happens; call that method to
// learn whether the file was saved.
CPLSpectralWrapper::~CPLSpectralWrapper()
{
    finishFile();
}

// Ends the writing and returns true only when the file was committed. The writer is gone
// afterwards in every case, so a second call returns false and later setters write nothing. The
// closing tag of the root is not written here but by setCloseSpectralAnalysis.
bool CPLSpectralWrapper::finishFile()
{
    if (!m_pWriter)
        return false;
    // The error state belongs to the writer and has to be read before the writer is deleted.
    const bool failed = m_pWriter->hasWriteError();
    delete m_pWriter;
    m_pWriter = nullptr;
    if (failed) {
        // After cancelWriting the commit discards what was written instead of putting it in place,
        // so a file that already stood at the path keeps its old contents.
        m_oOutputFile.cancelWriting();
        m_oOutputFile.commit();
        return false;
    }
    // This has to be asked before the commit, since afterwards the file exists either way. The
    // standard permissions are then applied just to a file that is new at this path.
    const bool existed = QFileInfo::exists(m_strPath);
    if (!hxformats::commitSaveFile(m_oOutputFile))
        return false;
    if (!existed)
        hxformats::applyStandardPermissions(m_strPath);
    return true;
}

// Opens the output and writes the start of the document. When opening fails no writer is created,
// so the setters that follow are silent no-ops and setCloseSpectralAnalysis reports false.
bool CPLSpectralWrapper::createSpectralXMLFile(QString strPath)
{
    m_strPath = strPath;
    m_oOutputFile.setFileName(strPath);
    if (!m_oOutputFile.open(QIODevice::WriteOnly))
        return false;
    m_pWriter = new CPLXMLWriter(&m_oOutputFile, nullptr);
    m_pWriter->setNewLineAfterTags(true);
    m_pWriter->writeRaw(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    m_pWriter->newLine();
    // The root's opening tag goes out as raw text together with the document type. Its name is
    // spelled out here, while the closing tag takes it from gsElementInfo, so the two spellings
    // must agree or the document is not well formed.
    m_pWriter->writeRaw(QStringLiteral("<!DOCTYPE HX3.0.SpectralAnalysis><HX3.0.SpectralAnalysis>"));
    m_pWriter->newLine();
    return true;
}

// Sets nothing: it returns the current time, a comma and the current date in the short formats of
// the system locale. The text differs from machine to machine, and the getters here do not read it
// back.
QString CPLSpectralWrapper::setDateAndTime()
{
    const QLocale locale = QLocale::system();
    return locale.toString(QTime::currentTime(), QLocale::ShortFormat) + QLatin1String(", ")
           + locale.toString(QDate::currentDate(), QLocale::ShortFormat);
}

// Starts one analysis within the root. The getters count these elements to find an analysis by its
// index and expect the click information as the very next sibling, so setOpenClickInfo should be
// the next call.
void CPLSpectralWrapper::setSpectralAttributes(QString strSequenceID, int nClicks, QString strActiveImage,
                                               QString strTissueProperty, QString strSourceModel,
                                               float fIndexOfRefraction)
{
    if (!m_pWriter)
        return;
    AttrMap attributes;
    attributes.insert(QStringLiteral("Active.Image"), strActiveImage);
    attributes.insert(QStringLiteral("Date.Time"), setDateAndTime());
    // The six digits of real hide the widening from float: 1.4f is about 1.39999998 as a double
    // and is still written as "1.4".
    attributes.insert(QStringLiteral("Index.of.Refraction"), real(double(fIndexOfRefraction)));
    attributes.insert(QStringLiteral("No.Of.Clicks"), whole(nClicks));
    attributes.insert(QStringLiteral("SequenceID"), strSequenceID);
    attributes.insert(QStringLiteral("Source.Model"), strSourceModel);
    attributes.insert(QStringLiteral("Tissue.Property"), strTissueProperty);
    m_pWriter->writeAtomTag(name(Attributes), attributes);
}

// Leaves the element open; the clicks go inside it until setCloseClickInfo. The number is written
// as given and is not checked against the clicks that follow.
void CPLSpectralWrapper::setOpenClickInfo(int nTotalClicks)
{
    if (m_pWriter)
        m_pWriter->writeOpenTag(name(ClickInfo), AttrMap(QStringLiteral("Total.Clicks"), whole(nTotalClicks)));
}

void CPLSpectralWrapper::setCloseClickInfo()
{
    if (m_pWriter)
        m_pWriter->writeCloseTag(name(ClickInfo));
}

// Opens one click, which stays open until setCloseClickNumberInfo. Between the two calls
// getClickROIInformation expects this order: filter properties, ROI properties, ROI measurements.
// A click written in another order is refused on reading.
void CPLSpectralWrapper::setClickNumberInfo(QString strClickNumber, QString strImageWavelength)
{
    if (!m_pWriter)
        return;
    AttrMap attributes;
    attributes.insert(QStringLiteral("Click.Number"), strClickNumber);
    attributes.insert(QStringLiteral("Image.Wavelength"), strImageWavelength + QLatin1String("nm"));
    m_pWriter->writeOpenTag(name(ClickInfoClick), attributes);
}

void CPLSpectralWrapper::setCloseClickNumberInfo()
{
    if (m_pWriter)
        m_pWriter->writeCloseTag(name(ClickInfoClick));
}

void CPLSpectralWrapper::setClickNumberFilterProperties(int nCentralWavelength, float fBandWidth,
                                                        float fAvgTransmission)
{
    if (!m_pWriter)
        return;
    AttrMap attributes;
    attributes.insert(QStringLiteral("Avg.Transmission"), real(double(fAvgTransmission)));
    attributes.insert(QStringLiteral("Band.Width"), real(double(fBandWidth)));
    // With the unit appended, 640 is written as "640nm". The reader hands this text back
    // unchanged, unit included.
    attributes.insert(QStringLiteral("Central.Wavelength"), whole(nCentralWavelength) + QLatin1String("nm"));
    m_pWriter->writeAtomTag(name(FilterProperties), attributes);
}

// Writes a ClickROI element that carries the label and holds the properties as its one child. It
// must directly follow the filter properties of the same click, where the reader looks for it.
void CPLSpectralWrapper::setClickNumberROIProperties(QString strROI, _tagsROIProperties p, bool bContour)
{
    if (!m_pWriter)
        return;
    AttrMap head;
    head.insert(QStringLiteral("ROI"), strROI);
    head.insert(QStringLiteral("ROI.Label"), p.m_strLabel);
    AttrMap a;
    a.insert(QStringLiteral("Angle"), real(p.m_dAngle));
    a.insert(QStringLiteral("Area"), real(p.m_dArea));
    a.insert(QStringLiteral("Bkg.Association"), p.m_strBkgAssociation);
    a.insert(QStringLiteral("Bkg.ROI"), p.m_strBkgROI);
    a.insert(QStringLiteral("CmPerPixel"), real(p.m_dCmPerPixel));
    a.insert(QStringLiteral("Fractional.Peak"), real(p.m_dFractionalPeak));
    a.insert(QStringLiteral("Height"), real(p.m_dHeight));
    a.insert(QStringLiteral("Lock.Position"), p.m_strPositionLocked);
    a.insert(QStringLiteral("Lock.Size"), p.m_strSizeLocked);
    a.insert(QStringLiteral("ROI.Pixels"), whole(p.m_nPixels));
    a.insert(QStringLiteral("ROI.Shape"), p.m_strShape);
    a.insert(QStringLiteral("ROI.Type"), p.m_strType);
    a.insert(QStringLiteral("Width"), real(p.m_dWidth));
    a.insert(QStringLiteral("Xc"), real(p.m_dXc));
    a.insert(QStringLiteral("Yc"), real(p.m_dYc));
    // The reader decides by the shape text, not by this flag: it takes the contour attributes only
    // when "ROI.Shape" is exactly "Contour". The flag and p.m_strShape should therefore agree.
    if (bContour) {
        a.insert(QStringLiteral("Contour.Directions"), p.m_strContourDirections);
        a.insert(QStringLiteral("Contour.PeakX"), real(p.m_dContourPeakX));
        a.insert(QStringLiteral("Contour.PeakY"), real(p.m_dContourPeakY));
        a.insert(QStringLiteral("Contour.StartX"), real(p.m_dContourStartX));
        a.insert(QStringLiteral("Contour.StartY"), real(p.m_dContourStartY));
        a.insert(QStringLiteral("Contour.XDelta"), whole(p.m_nContourXDelta));
        a.insert(QStringLiteral("Contour.YDelta"), whole(p.m_nContourYDelta));
    }
    m_pWriter->writeOpenTag(name(ClickROI), head);
    m_pWriter->writeAtomTag(name(ROIProperties), a);
    m_pWriter->writeCloseTag(name(ClickROI));
}

// Writes a second ClickROI element, this time without attributes, around the measurements. It
// shares its name with the element of the properties, and the reader tells the two apart only by
// their order within the click.
void CPLSpectralWrapper::setROIMeasurementsProperties(QString strFilterLabel, double dTotalFlux,
                                                      double dAverageRadiance)
{
    if (!m_pWriter)
        return;
    AttrMap attributes;
    attributes.insert(QStringLiteral("Average.Radiance"), real(dAverageRadiance));
    attributes.insert(QStringLiteral("Filter.Label"), strFilterLabel);
    attributes.insert(QStringLiteral("Total.Flux"), real(dTotalFlux));
    m_pWriter->writeOpenTag(name(ClickROI), AttrMap());
    m_pWriter->writeAtomTag(name(ROIMeasurements), attributes);
    m_pWriter->writeCloseTag(name(ClickROI));
}

// Writes one complete Results element, flux first and depth last. getROISpectralResults takes the
// first and the last child and requires exactly three attributes on each, so another attribute on
// either would make it pass over those values. The units are written but not read back there.
void CPLSpectralWrapper::setSpectralAnalysisResults(QString strROI, double dTotalFlux, double dFluxStdDev,
                                                    QString strFluxUnits, double dAverageDepth,
                                                    double dDepthStdDev, QString strDepthUnits)
{
    if (!m_pWriter)
        return;
    AttrMap flux;
    flux.insert(QStringLiteral("Flux.Std.Dev"), real(dFluxStdDev));
    flux.insert(QStringLiteral("Flux.Units"), strFluxUnits);
    flux.insert(QStringLiteral("Total.Flux"), real(dTotalFlux));
    AttrMap depth;
    depth.insert(QStringLiteral("Average.Depth"), real(dAverageDepth));
    depth.insert(QStringLiteral("Depth.Std.Dev"), real(dDepthStdDev));
    depth.insert(QStringLiteral("Depth.Units"), strDepthUnits);
    m_pWriter->writeOpenTag(name(Results), AttrMap(QStringLiteral("ROI"), strROI));
    m_pWriter->writeAtomTag(name(ResultsFlux), flux);
    m_pWriter->writeAtomTag(name(ResultsDepth), depth);
    m_pWriter->writeCloseTag(name(Results));
}

// The total must equal the number of values written before setCloseSpectralAnalysisPlotResults. On
// reading, groupValues leaves out the whole group when the two differ: a total of 5 over 4 values
// yields none of the 4.
void CPLSpectralWrapper::setOpenSpectralAnalysisPlotResults(QString strROILabel, int nTotalPlotValues)
{
    if (!m_pWriter)
        return;
    AttrMap attributes;
    attributes.insert(QStringLiteral("ROI.Label"), strROILabel);
    attributes.insert(QStringLiteral("Total.Plot.Values"), whole(nTotalPlotValues));
    m_pWriter->writeOpenTag(name(PlotResults), attributes);
}

void CPLSpectralWrapper::setSpectralAnalysisPlotResults(double dIntensity, double dWavelength)
{
    if (!m_pWriter)
        return;
    AttrMap attributes;
    attributes.insert(QStringLiteral("Intensity"), real(dIntensity));
    attributes.insert(QStringLiteral("Wave.Length"), real(dWavelength));
    m_pWriter->writeAtomTag(name(PlotValues), attributes);
}

void CPLSpectralWrapper::setCloseSpectralAnalysisPlotResults()
{
    if (m_pWriter)
        m_pWriter->writeCloseTag(name(PlotResults));
}

// Follows the same rule as the plot group: the total has to match the values written before the
// group is closed, or none of them is returned on reading.
void CPLSpectralWrapper::setOpenSpectralAnalysisFitResults(QString strROILabel, int nTotalFitValues)
{
    if (!m_pWriter)
        return;
    AttrMap attributes;
    attributes.insert(QStringLiteral("ROI.Label"), strROILabel);
    attributes.insert(QStringLiteral("Total.Fit.Values"), whole(nTotalFitValues));
    m_pWriter->writeOpenTag(name(FitResults), attributes);
}

void CPLSpectralWrapper::setSpectralAnalysisFitResults(double dIntensity, double dAttenuation, double dFitValue,
                                                       double dHorizontalError, double dVerticalError)
{
    if (!m_pWriter)
        return;
    AttrMap attributes;
    attributes.insert(QStringLiteral("Attenuation"), real(dAttenuation));
    attributes.insert(QStringLiteral("Fit.Value"), real(dFitValue));
    attributes.insert(QStringLiteral("Horizontal.Error"), real(dHorizontalError));
    attributes.insert(QStringLiteral("Intensity"), real(dIntensity));
    attributes.insert(QStringLiteral("Vertical.Error"), real(dVerticalError));
    m_pWriter->writeAtomTag(name(FitValues), attributes);
}

void CPLSpectralWrapper::setCloseSpectralAnalysisFitResults()
{
    if (m_pWriter)
        m_pWriter->writeCloseTag(name(FitResults));
}

// Call this while no group is open: getLinearFitResults looks only among the direct children of
// the root, and an element inside a plot or fit group would not be found.
void CPLSpectralWrapper::setLinearFitResults(double dValueA, double dValueB)
{
    if (!m_pWriter)
        return;
    AttrMap attributes;
    attributes.insert(QStringLiteral("Linear.fit.value.A"), real(dValueA));
    attributes.insert(QStringLiteral("Linear.fit.value.B"), real(dValueB));
    m_pWriter->writeAtomTag(name(LinearFitValues), attributes);
}

// Closes the root and commits the file. Groups and clicks must have been closed before, since only
// the root's tag is written here. True means that the file is in place under its path.
bool CPLSpectralWrapper::setCloseSpectralAnalysis()
{
    if (!m_pWriter)
        return false;
    m_pWriter->writeCloseTag(name(Root));
    return finishFile();
}

// ---------------------------------------------------------------------------------------------
// Reading. Every query walks the parsed document through the reader's element steps, so the
// reader's cursor ends on the last element a query reached.

namespace {

// Visits the children of \a parent as the reader's element steps reach them; stops when the
// visitor returns true.
void walkChildren(CPLXMLReader& reader, QDomElement parent, const std::function<bool(QDomElement)>& visit)
{
    // The steps go from the local current element, not from the reader's cursor, so a visitor may
    // look at children and siblings, or start a walk of its own, without losing the place of this
    // one.
    const int count = reader.getChildElementCount(parent);
    QDomElement current;
    for (int i = 0; i < count; ++i) {
        current = i == 0 ? reader.getFirstChild(parent) : reader.getNextSiblingElement(current);
        if (visit(current))
            return;
    }
}

} // namespace

// Succeeds when the file could be parsed and its root has the expected name, in any case of
// letters. With another root the result is false although the reader has already taken the
// document.
bool CPLSpectralWrapper::loadXMLFile(QString strPath)
{
    // finishFile uses the same member to check for an existing file and to set permissions, so a
    // load must not come between creating a file and closing it.
    m_strPath = strPath;
    if (!m_oReader.createXMLDocumentFormFile(strPath))
        return false;
    m_oReader.setRootElement();
    return m_oReader.getRootElementTag().toLower() == name(Root).toLower();
}

// Finds the analysis by counting Attributes elements from 0. Output pointers may be null and are
// then skipped; when the result is false none of them has been written. The refraction index is
// handed back as the text in the file, not as a number.
bool CPLSpectralWrapper::getSpectralAttributes(QString* pstrSequenceID, int* pnClicks, QString* pstrActiveImage,
                                               QString* pstrTissueProperty, QString* pstrSourceModel,
                                               int nAnalysisIndex, QString* pstrIndexOfRefraction)
{
    QDomElement root = m_oReader.getRootElement();
    // Only a quick way out for an index beyond the number of children. An index that passes here
    // may still match nothing, and the walk then leaves found false; so does a negative one.
    if (m_oReader.getChildElementCount(root) < nAnalysisIndex)
        return false;
    int counter = -1;
    bool found = false;
    // The counter advances only on Attributes elements, because the first test ends the condition
    // for others. With the children Attributes, ClickInfo, Results, Attributes, index 1 selects
    // the fourth child. Stopping there also leaves the reader's cursor on that element, where
    // getNumberOfClicksForROIIndex goes on.
    walkChildren(m_oReader, root, [&](QDomElement child) {
        if (!is(child, Attributes) || ++counter != nAnalysisIndex)
            return false;
        if (pstrSequenceID)
            *pstrSequenceID = m_oReader.getAttributeValue(child, QStringLiteral("SequenceID"));
        if (pnClicks)
            *pnClicks = wholeOf(m_oReader.getAttributeValue(child, QStringLiteral("No.Of.Clicks")));
        if (pstrActiveImage)
            *pstrActiveImage = m_oReader.getAttributeValue(child, QStringLiteral("Active.Image"));
        if (pstrTissueProperty)
            *pstrTissueProperty = m_oReader.getAttributeValue(child, QStringLiteral("Tissue.Property"));
        if (pstrSourceModel)
            *pstrSourceModel = m_oReader.getAttributeValue(child, QStringLiteral("Source.Model"));
        if (pstrIndexOfRefraction)
            *pstrIndexOfRefraction = m_oReader.getAttributeValue(child, QStringLiteral("Index.of.Refraction"));
        found = true;
        return true;
    });
    return found;
}

// Reads only the first child of the root, and only in the layout with eight attributes that names
// an active wavelength. setSpectralAttributes writes seven, with an active image instead;
// getSpectralAttributes is the method that reads those.
bool CPLSpectralWrapper::getSpectralAnalysisAttributes(QString* pstrSequenceID, int* pnClicks,
                                                       int* pnActiveWavelength, QString* pstrTissueProperty,
                                                       QString* pstrSourceModel)
{
    const QDomElement first = m_oReader.getFirstChild(m_oReader.getRootElement());
    // In an empty root the first child is a null element with an empty tag name, which fails the
    // comparison.
    if (!is(first, Attributes) || attributeCount(first) != 8)
        return false;
    if (pstrSequenceID)
        *pstrSequenceID = m_oReader.getAttributeValue(first, QStringLiteral("SequenceID"));
    if (pnClicks)
        *pnClicks = wholeOf(m_oReader.getAttributeValue(first, QStringLiteral("No.Of.Clicks")));
    if (pnActiveWavelength)
        *pnActiveWavelength = wholeOf(m_oReader.getAttributeValue(first, QStringLiteral("Active.Wavelength")));
    if (pstrTissueProperty)
        *pstrTissueProperty = m_oReader.getAttributeValue(first, QStringLiteral("Tissue.Property"));
    if (pstrSourceModel)
        *pstrSourceModel = m_oReader.getAttributeValue(first, QStringLiteral("Source.Model"));
    return true;
}

// Depends on the reader's cursor: it must stand on an Attributes element, as a successful
// getSpectralAttributes leaves it, so that the next sibling is the click information. The step
// moves the cursor on, so a repeated call starts from a different element.
bool CPLSpectralWrapper::getNumberOfClicksForROIIndex(int* pnClicks)
{
    const QDomElement next = m_oReader.getNextSiblingElement(m_oReader.getCurrentElement());
    if (!is(next, ClickInfo))
        return false;
    if (pnClicks)
        *pnClicks = wholeOf(m_oReader.getAttributeValue(next, QStringLiteral("Total.Clicks")));
    return true;
}

// Both indexes count from 0, the analysis among the Attributes elements and the click within its
// click information. The walk stops at the chosen analysis even when its click cannot be read, and
// the result is then false.
bool CPLSpectralWrapper::getClickAndROIInformationForIndex(_tagSClickROIInformation* pInfo, int nClickIndex,
                                                           int nAnalysisIndex)
{
    QDomElement root = m_oReader.getRootElement();
    if (m_oReader.getChildElementCount(root) < nAnalysisIndex)
        return false;
    int counter = -1;
    bool result = false;
    walkChildren(m_oReader, root, [&](QDomElement child) {
        if (!is(child, Attributes) || ++counter != nAnalysisIndex)
            return false;
        // The click information belongs to the analysis by position alone. If any other element
        // stands directly after the Attributes element, the query fails rather than searching
        // further.
        QDomElement clickInfo = m_oReader.getNextSiblingElement(child);
        result = is(clickInfo, ClickInfo) && getClickROIInformation(pInfo, clickInfo, nClickIndex);
        return true;
    });
    return result;
}

// Fills the record step by step along the fixed order of a click: filter, ROI with its properties,
// ROI with its measurements. It returns false at the first part that is not where it should be,
// and the fields read up to then stay changed. The record should be used only after true.
bool CPLSpectralWrapper::getClickROIInformation(_tagSClickROIInformation* pInfo, QDomElement& clickInfo,
                                                int nClickIndex)
{
    if (!pInfo)
        return false;
    const int children = m_oReader.getChildElementCount(clickInfo);
    if (children == 0 || children < nClickIndex)
        return false;
    // Only Click elements are counted, from 0. The match is kept in click because the walk itself
    // returns nothing; a null element afterwards means that no click had this index.
    int counter = -1;
    QDomElement click;
    walkChildren(m_oReader, clickInfo, [&](QDomElement child) {
        if (!is(child, ClickInfoClick) || ++counter != nClickIndex)
            return false;
        click = child;
        return true;
    });
    if (click.isNull())
        return false;
    auto text = [this](const QDomElement& e, const char* attribute) {
        return m_oReader.getAttributeValue(e, QString::fromLatin1(attribute));
    };
    pInfo->m_strClickNumber = text(click, "Click.Number");
    pInfo->m_strImageWavelength = text(click, "Image.Wavelength");

    const QDomElement filter = m_oReader.getFirstChild(click);
    if (!is(filter, FilterProperties))
        return false;
    pInfo->m_dAvgTransmission = realOf(text(filter, "Avg.Transmission"));
    pInfo->m_dBandWidth = realOf(text(filter, "Band.Width"));
    pInfo->m_strCentralWavelength = text(filter, "Central.Wavelength");

    const QDomElement roi = m_oReader.getNextSiblingElement(filter);
    if (!is(roi, ClickROI))
        return false;
    pInfo->m_strROI = text(roi, "ROI");
    pInfo->m_strROILabel = text(roi, "ROI.Label");

    const QDomElement p = m_oReader.getFirstChild(roi);
    if (!is(p, ROIProperties))
        return false;
    pInfo->m_dAngle = realOf(text(p, "Angle"));
    pInfo->m_dHeight = realOf(text(p, "Height"));
    pInfo->m_strShape = text(p, "ROI.Shape");
    pInfo->m_dWidth = realOf(text(p, "Width"));
    pInfo->m_dXc = realOf(text(p, "Xc"));
    pInfo->m_dYc = realOf(text(p, "Yc"));
    pInfo->m_nPixels = wholeOf(text(p, "ROI.Pixels"));
    pInfo->m_dArea = realOf(text(p, "Area"));
    pInfo->m_dCmPerPixel = realOf(text(p, "CmPerPixel"));
    pInfo->m_strType = text(p, "ROI.Type");
    pInfo->m_strPositionLocked = text(p, "Lock.Position");
    pInfo->m_strSizeLocked = text(p, "Lock.Size");
    pInfo->m_strBkgROI = text(p, "Bkg.ROI");
    pInfo->m_strBkgAssociation = text(p, "Bkg.Association");
    pInfo->m_strSubAssociation = text(p, "Sub.Association");
    pInfo->m_dFractionalPeak = realOf(text(p, "Fractional.Peak"));
    // The comparison respects case, unlike that of the element names. For another shape the
    // contour fields are not touched and keep what the caller's record held before.
    if (pInfo->m_strShape == QLatin1String("Contour")) {
        pInfo->m_strContourDirections = text(p, "Contour.Directions");
        pInfo->m_dContourStartX = realOf(text(p, "Contour.StartX"));
        pInfo->m_dContourStartY = realOf(text(p, "Contour.StartY"));
        pInfo->m_dContourPeakX = realOf(text(p, "Contour.PeakX"));
        pInfo->m_dContourPeakY = realOf(text(p, "Contour.PeakY"));
        pInfo->m_nContourXDelta = wholeOf(text(p, "Contour.XDelta"));
        pInfo->m_nContourYDelta = wholeOf(text(p, "Contour.YDelta"));
    }

    // The sibling after the first ClickROI is the one that setROIMeasurementsProperties writes. A
    // click saved without measurements ends here with false, although its other fields are already
    // filled.
    const QDomElement measured = m_oReader.getNextSiblingElement(roi);
    if (!is(measured, ClickROI))
        return false;
    const QDomElement m = m_oReader.getFirstChild(measured);
    if (!is(m, ROIMeasurements))
        return false;
    pInfo->m_dAverageRadiance = realOf(text(m, "Average.Radiance"));
    pInfo->m_strFilterLabel = text(m, "Filter.Label");
    pInfo->m_dTotalFlux = realOf(text(m, "Total.Flux"));
    return true;
}

// Returns one record for each Results element under the root, in document order and across all
// analyses in the file. The visitor always returns false so that the walk reaches the end.
QList<_tagSROISpectralResults> CPLSpectralWrapper::getROISpectralResults()
{
    QList<_tagSROISpectralResults> list;
    // One working record: a part that is missing keeps what the previous Results element gave.
    _tagSROISpectralResults record;
    walkChildren(m_oReader, m_oReader.getRootElement(), [&](QDomElement e) {
        if (!is(e, Results))
            return false;
        // The label is taken only when it is the single attribute of the element; otherwise the
        // record keeps the label it had.
        if (attributeCount(e) == 1)
            record.m_strROI = m_oReader.getAttributeValue(e, QStringLiteral("ROI"));
        const QDomElement flux = m_oReader.getFirstChild(e);
        if (is(flux, ResultsFlux) && attributeCount(flux) == 3) {
            record.m_dTotalFlux = realOf(m_oReader.getAttributeValue(flux, QStringLiteral("Total.Flux")));
            record.m_dFluxStdDev = realOf(m_oReader.getAttributeValue(flux, QStringLiteral("Flux.Std.Dev")));
        }
        // In an element with one child the first and the last child are the same, and the name
        // test keeps flux values from being taken for depth.
        const QDomElement depth = m_oReader.getLastChild(e);
        if (is(depth, ResultsDepth) && attributeCount(depth) == 3) {
            record.m_dAverageDepth = realOf(m_oReader.getAttributeValue(depth, QStringLiteral("Average.Depth")));
            record.m_dDepthStdDev = realOf(m_oReader.getAttributeValue(depth, QStringLiteral("Depth.Std.Dev")));
        }
        list.append(record);
        return false;
    });
    return list;
}

namespace {

// The values of every group element of kind \a group whose "ROI.Label" matches \a label without
// regard to case and whose count attribute equals its number of children, in document order.
template <typename Record, typename Read>
QList<Record> groupValues(CPLXMLReader& reader, const QString& label, Element group, const QString& countAttribute,
                          Element valueElement, Read read)
{
    QList<Record> list;
    const QString wanted = label.toLower();
    walkChildren(reader, reader.getRootElement(), [&](QDomElement g) {
        if (!is(g, group) || reader.getAttributeValue(g, QStringLiteral("ROI.Label")).toLower() != wanted)
            return false;
        // All children count here, while the inner walk takes only those of the value kind. A
        // count that is missing or unreadable reads as 0 and so rejects every group that has
        // children.
        if (wholeOf(reader.getAttributeValue(g, countAttribute)) != reader.getChildElementCount(g))
            return false;
        walkChildren(reader, g, [&](QDomElement value) {
            if (is(value, valueElement))
                list.append(read(value));
            return false;
        });
        // Going on after a match joins the values of all groups with this label into one list, for
        // instance when several analyses use the same ROI label.
        return false;
    });
    return list;
}

} // namespace

// An empty list may mean an unknown label, a group without values or a total that did not match;
// the three are not told apart.
QList<SPlotResults> CPLSpectralWrapper::getROIPlotResultsForROI(QString strROILabel)
{
    return groupValues<SPlotResults>(m_oReader, strROILabel, PlotResults, QStringLiteral("Total.Plot.Values"),
                                     PlotValues, [this](const QDomElement& value) {
                                         SPlotResults result;
                                         result.m_dIntensity = realOf(m_oReader.getAttributeValue(value, "Intensity"));
                                         result.m_dWavelength =
                                             realOf(m_oReader.getAttributeValue(value, "Wave.Length"));
                                         return result;
                                     });
}

QList<SFitResults> CPLSpectralWrapper::getROIFitResultsForROI(QString strROILabel)
{
    return groupValues<SFitResults>(m_oReader, strROILabel, FitResults, QStringLiteral("Total.Fit.Values"), FitValues,
                                    [this](const QDomElement& value) {
                                        // The parameter hides the function name(Element) inside
                                        // this lambda. A missing or unreadable attribute gives 0
                                        // for its field, and the record is still added.
                                        auto get = [&](const char* name) {
                                            return realOf(m_oReader.getAttributeValue(value, QString::fromLatin1(name)));
                                        };
                                        SFitResults result;
                                        result.m_dIntensity = get("Intensity");
                                        result.m_dAttenuation = get("Attenuation");
                                        result.m_dFitValue = get("Fit.Value");
                                        result.m_dHorizontalError = get("Horizontal.Error");
                                        result.m_dVerticalError = get("Vertical.Error");
                                        return result;
                                    });
}

// Takes the first matching child of the root and ignores later ones. Either pointer may be null,
// and both targets stay unchanged when the result is false.
bool CPLSpectralWrapper::getLinearFitResults(double* pdValueA, double* pdValueB)
{
    bool found = false;
    walkChildren(m_oReader, m_oReader.getRootElement(), [&](QDomElement e) {
        if (!is(e, LinearFitValues))
            return false;
        if (pdValueA)
            *pdValueA = realOf(m_oReader.getAttributeValue(e, QStringLiteral("Linear.fit.value.A")));
        if (pdValueB)
            *pdValueB = realOf(m_oReader.getAttributeValue(e, QStringLiteral("Linear.fit.value.B")));
        // Set as soon as the element exists, whatever its attributes hold; an unreadable value is
        // delivered as 0 together with true.
        found = true;
        return true;
    });
    return found;
}
