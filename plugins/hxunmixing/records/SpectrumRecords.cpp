/*
 * Holds spectra as ordered lists of keyed values, compares them, extracts vectors from them and
 * converts them to and from XML. A spectrum's row state can exist twice, in the stored Ctrl and in
 * a bound row widget: getCurCtrl() pulls it from the widget, while updateCtrl() and setCtrlRef()
 * push it there. Comparison, description and XML output use the stored copy, so call getCurCtrl()
 * first when user edits must count. Lookups by key go through the lowered key text, whereas
 * vectors and equality depend on point order.
 */
#include "records/SpectrumRecords.h"

#include "records/SpumVyreSpectrumCtrl.h"

#include <QHash>
#include <QSet>
#include <QPixmap>

#include <cmath>

// The position in this list is also the position in each row's colour box, and the names are
// stored in XML, so reordering or renaming entries affects both.
const QStringList CSD_strColors = {QStringLiteral("lime"),   QStringLiteral("red"),   QStringLiteral("blue"),
                                   QStringLiteral("magenta"), QStringLiteral("gold"),  QStringLiteral("cyan"),
                                   QStringLiteral("pink"),   QStringLiteral("tomato"), QStringLiteral("green"),
                                   QStringLiteral("brown"),  QStringLiteral("silver"), QStringLiteral("black")};

QString xmlDouble(double dValue)
{
    return QString::number(dValue, 'g', 16);
}

SpectrumPlotParams::~SpectrumPlotParams() = default;

bool SpectrumPlotParams::operator==(const SpectrumPlotParams& o) const
{
    // Comparing the sizes first keeps the indexed access below in range. Origin and the bound row
    // widget do not count, nor does the pen shape, which the row state's own equality leaves out.
    if (Axis != o.Axis || Ctrl != o.Ctrl || Points.size() != o.Points.size())
        return false;
    for (int i = 0; i < Points.size(); ++i) {
        if (Points.at(i).first != o.Points.at(i).first || Points.at(i).second != o.Points.at(i).second)
            return false;
    }
    return true;
}

VTNT::Vector<double> SpectrumPlotParams::getXAxis() const
{
    VTNT::Vector<double> x(Points.size());
    // For the key ("500", "620") the excitation axis yields 500; the emission and time axes both
    // yield 620.
    for (int i = 0; i < Points.size(); ++i)
        x[i] = (Axis == SD_AXIS_EXCITATION ? Points.at(i).first.first : Points.at(i).first.second).toDouble();
    return x;
}

VTNT::Vector<double> SpectrumPlotParams::getSpectrumData() const
{
    VTNT::Vector<double> v(Points.size());
    for (int i = 0; i < Points.size(); ++i)
        v[i] = Points.at(i).second;
    return v;
}

VTNT::Vector<double> SpectrumPlotParams::getSpectrumData(const QList<SSD_KeyPair>& lstKeys) const
{
    QHash<QString, double> oValues;
    for (const auto& oPoint : Points)
        oValues.insert(oPoint.first.toQString(), oPoint.second);
    VTNT::Vector<double> v(lstKeys.size());
    for (int i = 0; i < lstKeys.size(); ++i) {
        // One missing key discards the whole result, so a caller never receives a partly filled
        // vector and can detect the failure by its length.
        const auto it = oValues.constFind(lstKeys.at(i).toQString());
        if (it == oValues.constEnd())
            return VTNT::Vector<double>();
        v[i] = it.value();
    }
    return v;
}

bool SpectrumPlotParams::setSpectrumData(const VTNT::Vector<double>& v)
{
    if (v.dim() != Points.size())
        return false;
    for (int i = 0; i < Points.size(); ++i)
        Points[i].second = v[i];
    // Passing true enables the row even if all the new values are 0, unlike updateCtrl(), which
    // enables it according to hasValidSpectrum().
    if (m_pCtrl && !Points.isEmpty())
        m_pCtrl->setSpectrumValid(true, false);
    return true;
}

void SpectrumPlotParams::setSpectrumKeyPair(const QList<SSD_KeyPair>& lstKeys)
{
    // Earlier values are lost, even for keys that occur again. As every value is now 0,
    // hasValidSpectrum() is false until setSpectrumData() stores something else.
    Points.clear();
    Points.reserve(lstKeys.size());
    for (const SSD_KeyPair& oKey : lstKeys)
        Points.append(qMakePair(oKey, 0.0));
}

void SpectrumPlotParams::updateCtrl(SSD_SpectrumCtrl sCtrl)
{
    Ctrl = sCtrl;
    if (m_pCtrl) {
        m_pCtrl->updateControl(Ctrl);
        m_pCtrl->setSpectrumValid(hasValidSpectrum(), false);
    }
}

SSD_SpectrumCtrl& SpectrumPlotParams::getCurCtrl()
{
    // Overwrites the whole stored state, so a direct change to Ctrl is lost here unless
    // updateCtrl() has pushed it to the widget.
    if (m_pCtrl)
        Ctrl = m_pCtrl->getCurCtrl();
    return Ctrl;
}

void SpectrumPlotParams::setCtrlRef(SpumVyreSpectrumCtrl* pCtrl, bool bEnable)
{
    // Binding sends the stored state to the widget and so replaces what the widget showed.
    // Unbinding leaves Ctrl as last stored; edits not yet pulled with getCurCtrl() do not reach
    // it.
    m_pCtrl = pCtrl;
    if (pCtrl) {
        pCtrl->setSpectrumValid(bEnable, hasValidSpectrum());
        pCtrl->updateControl(Ctrl);
    }
}

bool SpectrumPlotParams::hasValidSpectrum() const
{
    if (Points.isEmpty())
        return false;
    double dSum = 0.0;
    for (const auto& oPoint : Points)
        dSum += oPoint.second * oPoint.second;
    // Squaring keeps positive and negative values from cancelling: 3 and -3 give a norm of about
    // 4.24, hence valid, while all zeros give 0 and are not.
    const double dNorm = std::sqrt(dSum);
    return dNorm > 0.0;
}

QStringList SpectrumPlotParams::getSpecInfo() const
{
    QString strPairs = QStringLiteral("WavelengthPairs: ");
    for (const auto& oPoint : Points)
        strPairs += oPoint.first.toQString() + QLatin1Char(';');
    // The index is shown counting from one, so a stored 0 reads "Index: 1", whereas the XML tag
    // and the row label use the stored number.
    return {QStringLiteral("Index: %1").arg(Ctrl.nIndex + 1), QStringLiteral("Name: %1").arg(Ctrl.strName),
            QStringLiteral("Origin: %1").arg(Origin), strPairs};
}

bool SpectrumPlotParams::isCompatible(const QList<SSD_KeyPair>& lstKeys) const
{
    QSet<QString> oTexts;
    for (const auto& oPoint : Points)
        oTexts.insert(oPoint.first.toQString());
    // A subset test: the spectrum may hold further keys, the order is irrelevant, and an empty
    // list is compatible with any spectrum.
    for (const SSD_KeyPair& oKey : lstKeys) {
        if (!oTexts.contains(oKey.toQString()))
            return false;
    }
    return true;
}

QDomElement SpectrumPlotParams::toXML(QDomDocument& oDoc) const
{
    // The index is kept in the tag name itself, and fromXML() recovers it from there. Creation
    // number, channel and enabled state are not written.
    QDomElement oElement = oDoc.createElement(QStringLiteral("Component%1").arg(Ctrl.nIndex));
    oElement.setAttribute(QStringLiteral("Version"), xmlDouble(1.0));
    oElement.setAttribute(QStringLiteral("Selected"), Ctrl.bSelected ? 1 : 0);
    oElement.setAttribute(QStringLiteral("Name"), Ctrl.strName);
    oElement.setAttribute(QStringLiteral("Color"), Ctrl.strColor);
    oElement.setAttribute(QStringLiteral("Shape"), Ctrl.nShape);
    oElement.setAttribute(QStringLiteral("Axis"), Axis == SD_AXIS_EXCITATION ? QStringLiteral("Excitation")
                                                  : Axis == SD_AXIS_TIME   ? QStringLiteral("Time")
                                                                           : QStringLiteral("Emission"));
    oElement.setAttribute(QStringLiteral("Origin"), Origin);
    // Children are appended in point order and read back in document order, which preserves the
    // order the vectors rely on.
    for (const auto& oPoint : Points) {
        QDomElement oChild = oDoc.createElement(QStringLiteral("Spectrum"));
        oChild.setAttribute(QStringLiteral("Col"), oPoint.first.first);
        oChild.setAttribute(QStringLiteral("Row"), oPoint.first.second);
        oChild.setAttribute(QStringLiteral("Data"), xmlDouble(oPoint.second));
        oElement.appendChild(oChild);
    }
    return oElement;
}

bool SpectrumPlotParams::fromXML(const QDomElement& oElement)
{
    const QString strTag = oElement.tagName();
    if (!strTag.contains(QLatin1String("Component")))
        return false;
    bool bOk = false;
    const double dVersion = oElement.attribute(QStringLiteral("Version")).toDouble(&bOk);
    // The version is compared as a number: toXML() writes 1.0 as "1", which parses back to exactly
    // 1.0. A missing attribute fails the conversion and is rejected.
    if (!bOk || dVersion != 1.0)
        return false;
    // Removing the word leaves the index: "Component3" gives 3, while a bare "Component" leaves
    // empty text, which is no integer and is rejected with the index reset to 0.
    const int nIndex = QString(strTag).remove(QStringLiteral("Component")).toInt(&bOk, 10);
    if (!bOk) {
        Ctrl.nIndex = 0;
        return false;
    }
    // From here on nothing can fail, so the fields are overwritten directly. A bound row widget is
    // not refreshed, and the next getCurCtrl() would bring its old state back; call updateCtrl()
    // or setCtrlRef() after loading.
    Ctrl.nIndex = nIndex;
    Ctrl.bSelected = oElement.attribute(QStringLiteral("Selected")).toInt() != 0;
    Ctrl.strName = oElement.attribute(QStringLiteral("Name"));
    Ctrl.strColor = oElement.attribute(QStringLiteral("Color"));
    Ctrl.nShape = oElement.attribute(QStringLiteral("Shape")).toInt();
    const QString strAxis = oElement.attribute(QStringLiteral("Axis")).toLower();
    // Any other text, including a missing attribute, is read as emission.
    Axis = strAxis == QLatin1String("excitation") ? SD_AXIS_EXCITATION
           : strAxis == QLatin1String("time")     ? SD_AXIS_TIME
                                                  : SD_AXIS_EMISSION;
    Origin = oElement.attribute(QStringLiteral("Origin"));
    const QDomNodeList lstChildren = oElement.elementsByTagName(QStringLiteral("Spectrum"));
    Points.clear();
    Points.reserve(lstChildren.size());
    for (int i = 0; i < lstChildren.size(); ++i) {
        const QDomElement oChild = lstChildren.at(i).toElement();
        Points.append(qMakePair(SSD_KeyPair(oChild.attribute(QStringLiteral("Col")), oChild.attribute(QStringLiteral("Row"))),
                                oChild.attribute(QStringLiteral("Data")).toDouble()));
    }
    return true;
}

SpumVyreColor::SpumVyreColor(const QString& strName, const QColor& oColor)
    : m_strName(strName), m_oColor(oColor), m_pPixmap(new QPixmap(16, 16))
{
    // A new pixmap's content is uninitialised until it is filled. The object owns the swatch, and
    // its deleted copy operations prevent a second deletion.
    m_pPixmap->fill(m_oColor);
}

SpumVyreColor::~SpumVyreColor()
{
    delete m_pPixmap;
}

SpumVyreSpectrumCtrl* SpectrumPlotParams::getCtrlRef() const
{
    // Gives null when no row was bound or when the bound row has since been destroyed.
    return m_pCtrl.data();
}
