// Optical factors read from the camera section: illumination powers, power through ND2 and the
// filter label of an image section.

#include "hxcore/corrections/HXSIntensityCalibration.h"

#include "CorrectionTestSupport.h"

#include "hxformats/constants/PLConstants.h"

#include <gtest/gtest.h>

#include <cmath>

using corrtest::addSection;

namespace {

// Puts camera and image sections into a bare click record, without files or a dataset, and checks
// what the optical functions read from them. Each table row builds a new record, adds its entries
// through this helper or addSection and compares one result. The first two tests expect powers,
// where unusable entries give 0. The last expects a filter text with a status. The section pointer
// returned belongs to the record, so the record has to outlive its use.
CPLSection* camera(CPLClickInfo& record, const QStringList& entries)
{
    addSection(record, PLConstants::CAMERAINFO_SECTION_KEY, entries);
    return record[PLConstants::CAMERAINFO_SECTION_KEY];
}

/// Photons per second for a power through ND2 as the camera gives it: 1e-6 / (1.989e-16 / λ) × Q.
double photons(double q, double lambda)
{
    return 1e-6 / (1.989e-16 / lambda) * q;
}

} // namespace

// The entry must hold exactly four numbers: the third is the high and the fourth the low power,
// both in thousandths. A fifth number makes the entry unusable and the result 0, like a missing
// entry.
TEST(ExcitationPower, Entry_Table_PowerInUnits)
{
    struct Case {
        const char* name;
        QStringList entries;
        bool high;
        bool carrier;
        double expected;
    };
    // 3000 gives 3.0 and 500 gives 0.5. The carrier multiplies by its recorded coefficient, 0.5 x
    // 2 = 1.0, or by 1.65 when none is recorded. That product, 4.95, is expected in single
    // precision because the comparison is close enough to tell it from the double.
    const Case cases[] = {
        {"high level", {"Spectral Imaging Excitation GFP=1, 2, 3000, 500"}, true, false, 3.0},
        {"low level", {"Spectral Imaging Excitation GFP=1, 2, 3000, 500"}, false, false, 0.5},
        {"five numbers", {"Spectral Imaging Excitation GFP=1, 2, 3000, 500, 7"}, true, false, 0.0},
        {"missing entry", {"Spectral Imaging Excitation DsRed=1, 2, 3000, 500"}, true, false, 0.0},
        {"carrier without coefficient: 1.65", {"Spectral Imaging Excitation GFP=1, 2, 3000, 500"}, true, true,
         static_cast<float>(3.0 * 1.65)},
        {"carrier with coefficient", {"Spectral Imaging Excitation GFP=1, 2, 3000, 500", "Carrelo Power Coefficient=2"},
         false, true, 1.0},
    };
    for (const Case& c : cases) {
        CPLClickInfo record;
        EXPECT_DOUBLE_EQ(HX_GetExcitationPower(camera(record, c.entries), QStringLiteral("GFP"), c.high, c.carrier),
                         c.expected)
            << c.name;
    }
    // A null section reads like a missing entry, whereas the ND2 function below answers -1.
    EXPECT_DOUBLE_EQ(HX_GetExcitationPower(nullptr, QStringLiteral("GFP"), true, false), 0.0);
}

// The power is scaled to the wavelength with responses from the filter entries or a built-in
// table, then turned into photons per second. Entries for the wavelength and for 640 are both
// required; without either the result is 0.
TEST(PowerThroughND2, Entries_Table_PhotonsPerSecond)
{
    struct Case {
        const char* name;
        QStringList entries;
        const char* wavelength;
        bool high;
        double expected;
    };
    // About 5.56e4 at 700 nm. The fifth-field row multiplies it by the 640 ratio 0.8 to get the
    // divisor.
    const double lowE700 = std::exp(700.0 / 148.42697) * 497.91024 + 4.54028;
    // The first row gives 14.9 / 0.982 x 0.903, about 13.70, before the photon conversion. A
    // recorded 640 excitation replaces the 14.9 by 204 / 102 = 2. In the fifth-field row the ND2
    // entry's third number 7.5 is used as it stands, even though the low level is asked for: 7.5 /
    // (0.8 x 5.56e4) x 0.5 is about 8.4e-5.
    const Case cases[] = {
        {"default power 14.9 and table response", {"Spectral Imaging Filter 600=1, 2, 0.9, 0.8", "Spectral Imaging Filter 640=1, 2, 0.9, 0.8"},
         "600", true, photons(14.9 / 0.982 * 0.903, 600)},
        {"only the 640nm form recorded", {"Spectral Imaging Filter 600nm=1,2,3,4", "Spectral Imaging Filter 640nm=1,2,3,4"},
         "600", true, photons(14.9 / 0.982 * 0.903, 600)},
        {"640 source power / 102", {"Spectral Imaging Filter 600=1,2,3,4", "Spectral Imaging Filter 640=1,2,3,4",
                                    "Spectral Imaging Excitation 640=1, 2, 204, 9"},
         "600", true, photons(2.0 / 0.982 * 0.903, 600)},
        {"fifth field: response, 640 ratio and ND2 power",
         {"Spectral Imaging Filter 700=1,2,3,4,0.5", "Spectral Imaging Filter 640=1,2,3,4,0.8",
          "Spectral Imaging Excitation ND2=1, 2, 7.5, 3"},
         "700", false, photons(7.5 / (0.8 * lowE700) * 0.5, 700)},
        {"850 is not in the table", {"Spectral Imaging Filter 850=1,2,3,4", "Spectral Imaging Filter 640=1,2,3,4"},
         "850", true, 0.0},
        {"no 640 entry", {"Spectral Imaging Filter 600=1,2,3,4"}, "600", true, 0.0},
        {"no entry for the wavelength", {"Spectral Imaging Filter 640=1,2,3,4"}, "600", true, 0.0},
        {"640 response recorded as 0", {"Spectral Imaging Filter 700=1,2,3,4,0.5", "Spectral Imaging Filter 640=1,2,3,0"},
         "700", true, 0.0},
    };
    for (const Case& c : cases) {
        CPLClickInfo record;
        const double power = HX_GetTransmissionPowerThroughND2(camera(record, c.entries),
                                                               QString::fromLatin1(c.wavelength), c.high, false);
        // The tolerance is relative, so rows that expect 0 allow no deviation at all.
        EXPECT_NEAR(power, c.expected, std::fabs(c.expected) * 1e-12) << c.name;
        // Guards the row whose 640 response is 0: it must end in 0, not in an infinite quotient.
        EXPECT_TRUE(std::isfinite(power)) << c.name;
    }
    EXPECT_DOUBLE_EQ(HX_GetTransmissionPowerThroughND2(nullptr, QStringLiteral("600"), true, false), -1.0);
}

// The filter text is looked up in steps: the emission filter, then the filter, then the position
// number, whose label is read from the camera section under either of two keys. A label for
// another position does not count, and the text stays empty when nothing is found.
TEST(FilterNumberString, ImageSection_Table_FilterText)
{
    struct Case {
        const char* name;
        QStringList image;
        QStringList cameraEntries;
        ESTATUS status;
        const char* text;
    };
    const Case cases[] = {
        {"emission filter first", {"Emission filter=620", "Filter=Open"}, {}, HXS_NO_PROBLEM, "620"},
        {"filter", {"Filter=GFP"}, {}, HXS_NO_PROBLEM, "GFP"},
        {"position label", {"Filter Position=3"}, {"Filter Position 3 label=DsRed"}, HXS_NO_PROBLEM, "DsRed"},
        {"emission position label", {"Filter Position=3"}, {"EM Filter Position 3 label=Cy5.5"}, HXS_NO_PROBLEM,
         "Cy5.5"},
        {"no position label", {"Filter Position=3"}, {"Filter Position 2 label=GFP"}, HXS_ID_NOT_FOUND, ""},
        {"nothing", {"Binning Factor=4"}, {"Filter Position 3 label=GFP"}, HXS_ID_NOT_FOUND, ""},
    };
    for (const Case& c : cases) {
        CPLClickInfo record;
        addSection(record, PLConstants::LUMINESCENT_IMAGE_SECTION, c.image);
        // Called for the section it adds; the function under test finds it through the record.
        camera(record, c.cameraEntries);
        QString text;
        EXPECT_EQ(HX_getFilterNumberString(record[PLConstants::LUMINESCENT_IMAGE_SECTION], &record, &text), c.status)
            << c.name;
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.name;
    }
}
