#pragma once
/// \brief The value types in which the unmixing plug-in talks about spectra.
///
/// An image of a sequence is identified by an `SSD_KeyPair` (excitation and emission filter, or for
/// a temporal sequence its interval and time point). A spectrum, `SpectrumPlotParams`, is an ordered
/// list of such keys with one value each, the state of the row control that shows it
/// (`SSD_SpectrumCtrl`), its axis and a text telling where it came from. It refers to its console
/// row (`SpumVyreSpectrumCtrl`) through a guarded pointer and never owns it. Spectra are written into
/// result documents and spectrum lists as one "Component<index>" element.

#include "numerics/VtntTypes.h"

#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class QPixmap;
class SpumVyreSpectrumCtrl;

/// Along which filter a spectrum varies (stored as int).
enum ESD_AXIS { SD_AXIS_EMISSION = 0, SD_AXIS_EXCITATION = 1, SD_AXIS_TIME = 2 };

/// A double as the result documents write it: general notation, up to 16 significant digits
/// ("2", "0.1").
QString xmlDouble(double dValue);

/// The twelve plot colour names, index 0 to 11.
extern const QStringList CSD_strColors;

/// The key of one image: first the excitation filter (or interval), second the emission filter (or
/// time point). Equality ignores case.
struct SSD_KeyPair {
    QString first = QLatin1String("");
    QString second = QLatin1String("");

    SSD_KeyPair() = default;
    SSD_KeyPair(const QString& strFirst, const QString& strSecond) : first(strFirst), second(strSecond) {}

    /// "first,second", both lowered.
    QString toQString() const { return first.toLower() + QLatin1Char(',') + second.toLower(); }
    bool operator==(const SSD_KeyPair& o) const
    {
        return first.toLower() == o.first.toLower() && second.toLower() == o.second.toLower();
    }
    bool operator!=(const SSD_KeyPair& o) const { return !(*this == o); }
};

/// The state of one spectrum's row control. Equality compares selected, index, name and colour.
struct SSD_SpectrumCtrl {
    bool bSelected = true;
    int nIndex = 0;
    int nCreation = -1;
    int nChannel = 0;
    QString strName;
    QString strColor = QStringLiteral("Black");
    int nShape = 1;
    bool bEnabled = false;

    bool operator==(const SSD_SpectrumCtrl& o) const
    {
        return bSelected == o.bSelected && nIndex == o.nIndex && strName == o.strName && strColor == o.strColor;
    }
    bool operator!=(const SSD_SpectrumCtrl& o) const { return !(*this == o); }
};

/// One spectrum: axis, row state, (key, value) points, origin and the guarded row widget.
class SpectrumPlotParams
{
public:
    SpectrumPlotParams() = default;
    SpectrumPlotParams(const SpectrumPlotParams&) = default;
    SpectrumPlotParams& operator=(const SpectrumPlotParams&) = default;
    virtual ~SpectrumPlotParams();

    /// Axes equal, stored states equal, same points (keys ignoring case, values exactly).
    bool operator==(const SpectrumPlotParams& o) const;
    bool operator!=(const SpectrumPlotParams& o) const { return !(*this == o); }

    /// For axis 1 each key's first string, else its second, as a number (0 when not one).
    VTNT::Vector<double> getXAxis() const;
    /// The values in stored order.
    VTNT::Vector<double> getSpectrumData() const;
    /// The value under each given key (by key text; a later duplicate wins); empty when one is missing.
    VTNT::Vector<double> getSpectrumData(const QList<SSD_KeyPair>& lstKeys) const;
    /// Stores \a v as the values when its length equals the point count; false otherwise.
    bool setSpectrumData(const VTNT::Vector<double>& v);
    /// One point per key, each with the value 0.
    void setSpectrumKeyPair(const QList<SSD_KeyPair>& lstKeys);
    /// Stores the state and shows it in the row widget when there is one.
    void updateCtrl(SSD_SpectrumCtrl sCtrl);
    /// The state, read from the row widget first when there is one.
    SSD_SpectrumCtrl& getCurCtrl();
    bool isSelected() { return getCurCtrl().bSelected; }
    /// Binds the record to a row widget (null unbinds).
    void setCtrlRef(SpumVyreSpectrumCtrl* pCtrl, bool bEnable);
    SpumVyreSpectrumCtrl* getCtrlRef() const;
    /// At least one point and a Euclidean norm above 0.
    bool hasValidSpectrum() const;
    /// "Index: ", "Name: ", "Origin: " and "WavelengthPairs: " lines.
    QStringList getSpecInfo() const;
    /// Every given key's text is among the spectrum's key texts.
    bool isCompatible(const QList<SSD_KeyPair>& lstKeys) const;
    /// The "Component<index>" element (not inserted anywhere).
    QDomElement toXML(QDomDocument& oDoc) const;
    /// Reads a "Component<index>" element of version 1; false (nothing changed, except the index
    /// for a number that is not an integer) otherwise.
    bool fromXML(const QDomElement& oElement);

    int Axis = SD_AXIS_EMISSION;
    SSD_SpectrumCtrl Ctrl;
    QVector<QPair<SSD_KeyPair, double>> Points;
    QString Origin;

private:
    QPointer<SpumVyreSpectrumCtrl> m_pCtrl;
};

/// A named plot colour with a 16 x 16 swatch for combo boxes.
class SpumVyreColor
{
public:
    SpumVyreColor(const QString& strName, const QColor& oColor);
    ~SpumVyreColor();
    SpumVyreColor(const SpumVyreColor&) = delete;
    SpumVyreColor& operator=(const SpumVyreColor&) = delete;

    QString m_strName;
    QColor m_oColor;
    QPixmap* m_pPixmap = nullptr;
};
