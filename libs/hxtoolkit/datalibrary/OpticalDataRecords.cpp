// Storage of the optical data records: each owns arrays of HX_OPTICAL_TABLE_CAPACITY values, copied
// deeply, so that a record can be held by value, copied and assigned without sharing or leaking.

#include "hxtoolkit/datalibrary/SPITextFileReader.h"

#include <algorithm>

namespace {

// Builds a column of the full fixed capacity, whatever number of rows is filled later. Every
// column has this one length, so a single row index is valid across all arrays of a record.
template <typename T>
T* newArray()
{
    // The trailing parentheses zero the elements. The tissue reader depends on this: a sigma
    // column that the table header does not name is never written and has to read as 0.
    return new T[HX_OPTICAL_TABLE_CAPACITY]();
}

// Copies the full capacity, not just the rows in use, so a non-null source must point to an array
// of that length. Null gives null, which lets a record that was never allocated, or was released,
// be copied as it is.
template <typename T>
T* copyArray(const T* source)
{
    if (!source)
        return nullptr;
    // Left without zeroing because the copy below overwrites every element.
    T* copy = new T[HX_OPTICAL_TABLE_CAPACITY];
    std::copy(source, source + HX_OPTICAL_TABLE_CAPACITY, copy);
    return copy;
}

// Takes ownership of value and frees what target held, so target must be null or come from new[].
// The replacement is built while the call's arguments are evaluated, before the delete; if that
// allocation throws, target still owns its old array.
template <typename T>
void replaceArray(T*& target, T* value)
{
    delete[] target;
    target = value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tissue optical properties

tagSTissuePropFileParameters::tagSTissuePropFileParameters(const tagSTissuePropFileParameters& other)
    : m_strName(other.m_strName)
    , m_pfWavelength(copyArray(other.m_pfWavelength))
    , m_pdMua(copyArray(other.m_pdMua))
    , m_pdSigmaMua(copyArray(other.m_pdSigmaMua))
    , m_pdMusPrime(copyArray(other.m_pdMusPrime))
    , m_pdSigmaMusPrime(copyArray(other.m_pdSigmaMusPrime))
    , m_pdMueff(copyArray(other.m_pdMueff))
    , m_pdSigmaMueff(copyArray(other.m_pdSigmaMueff))
    , m_fIndexOfRefraction(other.m_fIndexOfRefraction)
    , m_nCount(other.m_nCount)
    , m_bUnitsCm(other.m_bUnitsCm)
{
}

tagSTissuePropFileParameters& tagSTissuePropFileParameters::operator=(const tagSTissuePropFileParameters& other)
{
    // Saves needless allocations. Assigning a record to itself would also work without it, since
    // each copy is finished before the old array is freed.
    if (this == &other)
        return *this;
    m_strName = other.m_strName;
    replaceArray(m_pfWavelength, copyArray(other.m_pfWavelength));
    replaceArray(m_pdMua, copyArray(other.m_pdMua));
    replaceArray(m_pdSigmaMua, copyArray(other.m_pdSigmaMua));
    replaceArray(m_pdMusPrime, copyArray(other.m_pdMusPrime));
    replaceArray(m_pdSigmaMusPrime, copyArray(other.m_pdSigmaMusPrime));
    replaceArray(m_pdMueff, copyArray(other.m_pdMueff));
    replaceArray(m_pdSigmaMueff, copyArray(other.m_pdSigmaMueff));
    m_fIndexOfRefraction = other.m_fIndexOfRefraction;
    m_nCount = other.m_nCount;
    m_bUnitsCm = other.m_bUnitsCm;
    return *this;
}

tagSTissuePropFileParameters::~tagSTissuePropFileParameters()
{
    release();
}

// Frees any earlier columns, so pointers taken from the record before this call dangle afterwards.
// The row count, name, units flag and refractive index keep their values; the reader sets the
// count once its rows are stored.
void tagSTissuePropFileParameters::allocate()
{
    replaceArray(m_pfWavelength, newArray<float>());
    replaceArray(m_pdMua, newArray<double>());
    replaceArray(m_pdSigmaMua, newArray<double>());
    replaceArray(m_pdMusPrime, newArray<double>());
    replaceArray(m_pdSigmaMusPrime, newArray<double>());
    replaceArray(m_pdMueff, newArray<double>());
    replaceArray(m_pdSigmaMueff, newArray<double>());
}

void tagSTissuePropFileParameters::release()
{
    // The element type is spelled out because it cannot be deduced from nullptr.
    replaceArray<float>(m_pfWavelength, nullptr);
    replaceArray<double>(m_pdMua, nullptr);
    replaceArray<double>(m_pdSigmaMua, nullptr);
    replaceArray<double>(m_pdMusPrime, nullptr);
    replaceArray<double>(m_pdSigmaMusPrime, nullptr);
    replaceArray<double>(m_pdMueff, nullptr);
    replaceArray<double>(m_pdSigmaMueff, nullptr);
    // With the pointers null and the count 0, the record reads as empty, and a second release,
    // such as the one in the destructor, does nothing harmful.
    m_nCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Source spectra

tagSSourceSpecFileParameters::tagSSourceSpecFileParameters(const tagSSourceSpecFileParameters& other)
    : m_strName(other.m_strName)
    , m_pdWavelength(copyArray(other.m_pdWavelength))
    , m_pdIntensity(copyArray(other.m_pdIntensity))
    , m_nCount(other.m_nCount)
    , m_dPeakWavelength(other.m_dPeakWavelength)
    , m_dZeroWavelength(other.m_dZeroWavelength)
    , m_dMaxWavelength(other.m_dMaxWavelength)
    , m_dMinWavelength(other.m_dMinWavelength)
{
}

tagSSourceSpecFileParameters& tagSSourceSpecFileParameters::operator=(const tagSSourceSpecFileParameters& other)
{
    if (this == &other)
        return *this;
    m_strName = other.m_strName;
    replaceArray(m_pdWavelength, copyArray(other.m_pdWavelength));
    replaceArray(m_pdIntensity, copyArray(other.m_pdIntensity));
    m_nCount = other.m_nCount;
    m_dPeakWavelength = other.m_dPeakWavelength;
    m_dZeroWavelength = other.m_dZeroWavelength;
    m_dMaxWavelength = other.m_dMaxWavelength;
    m_dMinWavelength = other.m_dMinWavelength;
    return *this;
}

tagSSourceSpecFileParameters::~tagSSourceSpecFileParameters()
{
    release();
}

// Must run before the column pointers are collected for parsing, as openRecord does. The readers
// call it only once their container or file has opened, so a failed open leaves the record's
// previous data in place.
void tagSSourceSpecFileParameters::allocate()
{
    replaceArray(m_pdWavelength, newArray<double>());
    replaceArray(m_pdIntensity, newArray<double>());
}

void tagSSourceSpecFileParameters::release()
{
    replaceArray<double>(m_pdWavelength, nullptr);
    replaceArray<double>(m_pdIntensity, nullptr);
    m_nCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Colour-sensor responses

tagSColorSensorRGBspecFileParameters::tagSColorSensorRGBspecFileParameters(
    const tagSColorSensorRGBspecFileParameters& other)
    : m_strName(other.m_strName)
    , m_pdWavelength(copyArray(other.m_pdWavelength))
    , m_pdRed(copyArray(other.m_pdRed))
    , m_pdGreen(copyArray(other.m_pdGreen))
    , m_pdBlue(copyArray(other.m_pdBlue))
    , m_nCount(other.m_nCount)
{
}

tagSColorSensorRGBspecFileParameters& tagSColorSensorRGBspecFileParameters::operator=(
    const tagSColorSensorRGBspecFileParameters& other)
{
    if (this == &other)
        return *this;
    m_strName = other.m_strName;
    replaceArray(m_pdWavelength, copyArray(other.m_pdWavelength));
    replaceArray(m_pdRed, copyArray(other.m_pdRed));
    replaceArray(m_pdGreen, copyArray(other.m_pdGreen));
    replaceArray(m_pdBlue, copyArray(other.m_pdBlue));
    m_nCount = other.m_nCount;
    return *this;
}

tagSColorSensorRGBspecFileParameters::~tagSColorSensorRGBspecFileParameters()
{
    release();
}

// Leaves m_nCount alone, so a count from an earlier load stays until parsing succeeds and stores a
// new one.
void tagSColorSensorRGBspecFileParameters::allocate()
{
    replaceArray(m_pdWavelength, newArray<double>());
    replaceArray(m_pdRed, newArray<double>());
    replaceArray(m_pdGreen, newArray<double>());
    replaceArray(m_pdBlue, newArray<double>());
}

void tagSColorSensorRGBspecFileParameters::release()
{
    replaceArray<double>(m_pdWavelength, nullptr);
    replaceArray<double>(m_pdRed, nullptr);
    replaceArray<double>(m_pdGreen, nullptr);
    replaceArray<double>(m_pdBlue, nullptr);
    m_nCount = 0;
}

// Looks up one stored row without interpolating. When the table is unusable the three outputs are
// left untouched, so the caller should initialise them.
void tagSColorSensorRGBspecFileParameters::getRGBresponse(double wavelength, double& red, double& green,
                                                          double& blue) const
{
    if (m_nCount < 1 || m_nCount > HX_OPTICAL_TABLE_CAPACITY || !m_pdWavelength || !m_pdRed || !m_pdGreen
        || !m_pdBlue)
        return;
    const double first = m_pdWavelength[0];
    const double last = m_pdWavelength[m_nCount - 1];
    // Refuses a single-row table, a descending one and NaN end points, and keeps the division
    // below from dividing by zero.
    if (!(last > first))
        return;
    // Wavelengths outside the table take the nearest end row. The argument order matters for NaN:
    // the comparison in std::max is then false and yields first, so NaN reads row 0 and never
    // reaches the integer cast.
    const double w = std::min(last, std::max(first, wavelength));
    // Computes the row from the position between the end points, which presumes evenly spaced
    // wavelengths; the rows between are not searched. The cast truncates: with 31 rows from 400 to
    // 700, 556 gives 30 * 156 / 300 = 15.6, so row 15, at 550, is used.
    int index = static_cast<int>((m_nCount - 1) * (w - first) / (last - first));
    // Keeps the index within the filled rows even if floating-point rounding shifts the quotient
    // at either end.
    index = std::min(m_nCount - 1, std::max(0, index));
    red = m_pdRed[index];
    green = m_pdGreen[index];
    blue = m_pdBlue[index];
}
