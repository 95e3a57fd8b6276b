// Background, reference and X-ray matching: the setup rules, the searches from the end of a list,
// the age of stored backgrounds and references read from background summaries and reference
// indexes generated in a temporary support root, and the copy of a chosen background into a new
// acquisition record.

#include "AcquisitionTestSupport.h"

#include "hxtoolkit/acquisition/HXNewRecords.h"
#include "hxtoolkit/acquisition/HXSetupMatching.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLBkgSummaryInfo.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/util/PLPaths.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <functional>
#include <limits>

using acquisitiontest::makeSection;

namespace {

/// A click number of user \a user acquired \a hoursAgo hours before now.
QString clickNumberAged(double hoursAgo, const QString& user = "BKG")
{
    // Fractional hours become whole seconds, so 0.5 gives -1800 s, and a negative age gives a time
    // ahead of now. The text keeps whole seconds in local time, the zone in which getDateTime is
    // expected to read it back.
    const QDateTime when = QDateTime::currentDateTime().addSecs(qint64(-hoursAgo * 3600.0));
    return user + when.toString("yyyyMMddHHmmss");
}

QString nameOf(CPLSection* section)
{
    // A null section becomes "none", so that a search without a result can stand in the same
    // expected column as a found name. The false leaves out a comment that follows the name.
    if (!section)
        return "none";
    QString name;
    section->getSectionName(&name, false);
    return name;
}

// ---------------------------------------------------------------------------------------------
// Setup rules

TEST(AcquisitionMatchingRules, Luminescent_Cases_FitOrNot)
{
    // Each row changes at most one field of a copy of the wanted setup, so a failing row points at
    // the one comparison that moved.
    struct Case {
        const char* what;
        std::function<void(sIASetupInfo&)> change; ///< applied to the candidate
        bool full;
        bool fits;
    };
    // Comparisons of NaN with a number by less or greater are false, so a rule written as "reject
    // when the difference exceeds the tolerance" would let it through. The row using it requires
    // that NaN does not fit.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The exposure rows sit on both sides of a tolerance: 1.000005 is 5e-6 away and fits, 1.00002
    // is 2e-5 away and does not. Temperature "-80" fails the short comparison yet passes the full
    // one, while the field of view counts in the full one and is ignored in the short one.
    const Case cases[] = {
        {"same setup, short", [](sIASetupInfo&) {}, false, true},
        {"same setup, full", [](sIASetupInfo&) {}, true, true},
        {"exposure 1.000005", [](sIASetupInfo& s) { s.m_dLumExposure = 1.000005; }, false, true},
        {"exposure 1.00002", [](sIASetupInfo& s) { s.m_dLumExposure = 1.00002; }, false, false},
        {"exposure not a number", [nan](sIASetupInfo& s) { s.m_dLumExposure = nan; }, false, false},
        {"other binning", [](sIASetupInfo& s) { s.m_iLumBinning = 8; }, false, false},
        {"temperature with blanks", [](sIASetupInfo& s) { s.m_strDemandTemperature = " -90 "; }, false, true},
        {"other temperature", [](sIASetupInfo& s) { s.m_strDemandTemperature = "-80"; }, false, false},
        {"other temperature, full", [](sIASetupInfo& s) { s.m_strDemandTemperature = "-80"; }, true, true},
        {"f-number case", [](sIASetupInfo& s) { s.m_strLumFNumber = "F1"; }, true, true},
        {"other f-number", [](sIASetupInfo& s) { s.m_strLumFNumber = "f2"; }, true, false},
        {"other fluorescence level", [](sIASetupInfo& s) { s.m_strFluorescenceLevel = "Low"; }, true, false},
        {"other excitation filter", [](sIASetupInfo& s) { s.m_strExcitationFilter = "465"; }, true, false},
        {"emission filter case", [](sIASetupInfo& s) { s.m_strEmissionFilter = "OPEN"; }, true, true},
        {"other emission filter", [](sIASetupInfo& s) { s.m_strEmissionFilter = "520"; }, true, false},
        {"field of view within 1e-5", [](sIASetupInfo& s) { s.m_dFieldOfView = 12.500005; }, true, true},
        {"field of view off", [](sIASetupInfo& s) { s.m_dFieldOfView = 12.6; }, true, false},
        {"field of view off, short", [](sIASetupInfo& s) { s.m_dFieldOfView = 12.6; }, false, true},
    };
    // Fields not set here keep the defaults of sIASetupInfo, and some rows depend on them: "OPEN"
    // must equal the default emission filter apart from case, and "Low" must differ from the
    // default fluorescence level.
    sIASetupInfo wanted;
    wanted.m_dLumExposure = 1.0;
    wanted.m_iLumBinning = 4;
    wanted.m_strDemandTemperature = "-90";
    wanted.m_strLumFNumber = "f1";
    wanted.m_dFieldOfView = 12.5;
    for (const Case& c : cases) {
        // A fresh copy for every row keeps the change of one row out of the next.
        sIASetupInfo candidate = wanted;
        c.change(candidate);
        EXPECT_EQ(isLuminParametersMatched(&wanted, &candidate, c.full), c.fits) << c.what;
    }
    // A missing setup on either side is no fit rather than a crash; the two calls cover the
    // candidate in the short form and the wanted setup in the full form.
    EXPECT_FALSE(isLuminParametersMatched(&wanted, nullptr, false));
    EXPECT_FALSE(isLuminParametersMatched(nullptr, &wanted, true));
}

TEST(AcquisitionMatchingRules, PhotoXrayAndReference_Cases_FitOrNot)
{
    using Rule = std::function<bool(const sIASetupInfo&, const sIASetupInfo&)>;
    // The wrappers give rules with different parameter lists one signature, so that a single table
    // and a single loop can serve them all.
    const Rule photo = [](const sIASetupInfo& w, const sIASetupInfo& c) { return isPhotoParametersMatched(&w, &c); };
    const Rule xray = [](const sIASetupInfo& w, const sIASetupInfo& c) { return isXrayParametersMatched(&w, &c); };
    const Rule reference = [](const sIASetupInfo& w, const sIASetupInfo& c) {
        return isFLReferenceParametersMatched(w, c, true);
    };
    // Same rule with the binning switch off. It has a single row, in which binning 2 against 4
    // fits, while the same change fails under the rule above.
    const Rule referenceAnyBinning = [](const sIASetupInfo& w, const sIASetupInfo& c) {
        return isFLReferenceParametersMatched(w, c, false);
    };
    struct Case {
        const char* what;
        // Points at one of the local rules above, which must therefore stay in scope as long as
        // the table is used.
        const Rule* rule;
        std::function<void(sIASetupInfo&)> change;
        bool fits;
    };
    // The photo rule compares numbers exactly: 0.2 + 1e-9 is already another exposure. The X-ray
    // rule allows about 0.01 on voltage, exposure and angle, so 35.005 fits 35.0 and 35.02 does
    // not, but its field of view is exact again. F-numbers are case-sensitive in both, unlike the
    // load state and the tube filter.
    const Case cases[] = {
        {"photo: same", &photo, [](sIASetupInfo&) {}, true},
        {"photo: f-number case counts", &photo, [](sIASetupInfo& s) { s.m_strPhotoFNumber = "F8"; }, false},
        {"photo: load state case", &photo, [](sIASetupInfo& s) { s.m_strLoadState = "LOAD"; }, true},
        {"photo: exposure exact", &photo, [](sIASetupInfo& s) { s.m_dPhotoExposure += 1e-9; }, false},
        {"photo: angle exact", &photo, [](sIASetupInfo& s) { s.m_dImagingAngle = 0.001; }, false},
        {"photo: binning", &photo, [](sIASetupInfo& s) { s.m_iPhotoBinning = 2; }, false},
        {"xray: same", &xray, [](sIASetupInfo&) {}, true},
        {"xray: tube filter case", &xray, [](sIASetupInfo& s) { s.m_strXrayTubeFilter = "OUT"; }, true},
        {"xray: other tube filter", &xray, [](sIASetupInfo& s) { s.m_strXrayTubeFilter = "in"; }, false},
        {"xray: voltage within 0.01", &xray, [](sIASetupInfo& s) { s.m_dXrayTubeVoltage += 0.005; }, true},
        {"xray: voltage off", &xray, [](sIASetupInfo& s) { s.m_dXrayTubeVoltage += 0.02; }, false},
        {"xray: current off", &xray, [](sIASetupInfo& s) { s.m_dXrayPlateCurrent += 0.02; }, false},
        {"xray: exposure within 0.01", &xray, [](sIASetupInfo& s) { s.m_dXrayExposure += 0.009; }, true},
        {"xray: angle within 0.01", &xray, [](sIASetupInfo& s) { s.m_dImagingAngle += 0.009; }, true},
        {"xray: f-number case counts", &xray, [](sIASetupInfo& s) { s.m_strXrayFNumber = "f8"; }, false},
        {"xray: field of view exact", &xray, [](sIASetupInfo& s) { s.m_dFieldOfView += 1e-9; }, false},
        {"reference: same", &reference, [](sIASetupInfo&) {}, true},
        {"reference: emission filter ignored", &reference, [](sIASetupInfo& s) { s.m_strEmissionFilter = "840"; },
         true},
        {"reference: excitation case", &reference, [](sIASetupInfo& s) { s.m_strExcitationFilter = "745X"; }, true},
        {"reference: level", &reference, [](sIASetupInfo& s) { s.m_strFluorescenceLevel = "Low"; }, false},
        {"reference: binning", &reference, [](sIASetupInfo& s) { s.m_iLumBinning = 2; }, false},
        {"reference: binning not compared", &referenceAnyBinning, [](sIASetupInfo& s) { s.m_iLumBinning = 2; },
         true},
        {"reference: angle exact", &reference, [](sIASetupInfo& s) { s.m_dImagingAngle = 0.001; }, false},
    };
    // The two f-numbers are given in opposite case, "f8" for the photo and "F8" for the X-ray, so
    // that each case row can flip its own. The load state, tube filter, level and angle are left
    // at their defaults, which the rows rely on.
    sIASetupInfo wanted;
    wanted.m_dPhotoExposure = 0.2;
    wanted.m_iPhotoBinning = 4;
    wanted.m_strPhotoFNumber = "f8";
    wanted.m_strXrayFNumber = "F8";
    wanted.m_dXrayExposure = 5.0;
    wanted.m_dXrayTubeVoltage = 35.0;
    wanted.m_dXrayPlateCurrent = 0.4;
    wanted.m_dFieldOfView = 12.5;
    wanted.m_strExcitationFilter = "745x";
    wanted.m_iLumBinning = 4;
    for (const Case& c : cases) {
        sIASetupInfo candidate = wanted;
        c.change(candidate);
        EXPECT_EQ((*c.rule)(wanted, candidate), c.fits) << c.what;
    }
}

// The time has to be found whatever stands before it: the valid rows have prefixes of 0, 3 and 20
// characters. Digits that form no calendar time, or too few of them, must give an invalid time
// instead of a rolled-over one.
TEST(AcquisitionMatchingRules, GetDateTime_Texts_LocalTimeOrInvalid)
{
    struct Case {
        const char* text;
        QDateTime expected; ///< invalid when the text holds no time
    };
    const Case cases[] = {
        {"ABC20240305090702", QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), Qt::LocalTime)},
        {"20240305090702", QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2), Qt::LocalTime)},
        {"Background Click XYZ19991231235959", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::LocalTime)},
        {"ABC20241340090702", QDateTime()}, // month 13
        {"ABC20240305250702", QDateTime()}, // hour 25
        {"ABC2024030509", QDateTime()},     // too short: parts missing
        {"not a click number", QDateTime()},
        {"", QDateTime()},
    };
    for (const Case& c : cases) {
        const QDateTime got = getDateTime(c.text);
        // Validity is compared first, and the value only for rows that expect a time.
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(got, c.expected) << c.text;
        }
    }
    // The limit is in hours: 7200 s exceed 1.0, 1800 s do not. Both ages lie far from the limit,
    // so a slow run cannot change the outcome.
    EXPECT_TRUE(isDateTimeExpired(QDateTime::currentDateTime().addSecs(-2 * 3600), 1.0f));
    EXPECT_FALSE(isDateTimeExpired(QDateTime::currentDateTime().addSecs(-1800), 1.0f));
    EXPECT_FALSE(isDateTimeExpired(QDateTime(), 0.5f)); // an invalid time counts as now
}

// ---------------------------------------------------------------------------------------------
// Candidate lists

TEST(AcquisitionMatchingLists, Searches_LastFitWins_ListsUnchanged)
{
    // The setup differs from the entries only where a line below changes one, so every entry
    // starts as a fit for all the searches of this test.
    sIASetupInfo wanted;
    wanted.m_dLumExposure = 60;
    wanted.m_iLumBinning = 8;
    wanted.m_dPhotoExposure = 0.5;
    wanted.m_dXrayExposure = 10;

    QList<SIAImage*> images;
    for (int i = 0; i < 4; ++i) {
        images.append(new SIAImage);
        images.last()->m_sSetup = wanted;
        images.last()->m_pImage = new CILImage(acquisitiontest::makeImage(1, 1, i));
    }
    images[3]->m_sSetup.m_iLumBinning = 4; // the last one does not fit
    // Entries 0 to 2 all fit, so getting entry 2 shows that the walk runs from the end and stops
    // at its first fit.
    EXPECT_EQ(findMatchingImageFromList(images, &wanted, true), images[2]);
    sIASetupInfo nothing = wanted;
    // An exposure of 1 against 60 fails even the short comparison, so no entry is left to choose.
    nothing.m_dLumExposure = 1;
    EXPECT_EQ(findMatchingImageFromList(images, &nothing, false), nullptr);
    // The search only reads the list. The entries still belong to the test, which deletes all four
    // itself.
    EXPECT_EQ(images.size(), 4);
    qDeleteAll(images);

    QList<SIAImageInfo*> infos;
    for (int i = 0; i < 3; ++i) {
        infos.append(new SIAImageInfo);
        infos.last()->m_sSetup = wanted;
    }
    // Two entries are each spoiled for one rule only. The photo search passes entry 2 because of
    // its exposure and takes entry 1, whose tube filter it ignores; the X-ray search takes entry
    // 2, since the photo exposure means nothing to it.
    infos[2]->m_sSetup.m_dPhotoExposure = 0.25;
    infos[1]->m_sSetup.m_strXrayTubeFilter = "in";
    EXPECT_EQ(findMatchingPhotoFromList(infos, &wanted), infos[1]);
    EXPECT_EQ(findMatchingXrayFromList(infos, &wanted), infos[2]);
    QList<SIAImageInfo*> empty;
    EXPECT_EQ(findMatchingPhotoFromList(empty, &wanted), nullptr);
    EXPECT_EQ(infos.size(), 3);
    qDeleteAll(infos);
}

TEST(AcquisitionMatchingLists, FindMatchingImageFromList2_ExpiredEntries_DeletedUpToTheFit)
{
    // Unlike the searches above, this one changes the list it is given: expired entries met on the
    // way are removed and deleted, so pointers to them must not be used after the call.
    sIASetupInfo wanted;
    wanted.m_dLumExposure = 30;
    // One reading of the clock serves all entries. The ages nearest to the expiry limit are 600 s,
    // which is kept, and 3700 s, which is deleted, so the few moments the test takes do not
    // matter.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    struct Entry {
        qint64 age;   ///< seconds
        bool fits;
    };
    // From the start: old fitting, recent fitting, old, recent non-fitting, old.
    const Entry entries[] = {{7200, true}, {600, true}, {4000, true}, {60, false}, {3700, false}};
    QList<SIAImageInfo*> list;
    for (const Entry& e : entries) {
        auto* info = new SIAImageInfo;
        info->m_sSetup = wanted;
        // The age is judged by the acquisition time in the setup, in seconds since the epoch, and
        // not by a click number as in the stored summaries.
        info->m_sSetup.m_tAcquisitionTime = now - e.age;
        if (!e.fits)
            info->m_sSetup.m_dLumExposure = 31;
        list.append(info);
    }
    // The survivors are remembered by pointer because the indexes shift: the recent non-fitting
    // entry moves from index 3 to index 2 when the one before it goes.
    SIAImageInfo* oldest = list[0];
    SIAImageInfo* recentFit = list[1];
    SIAImageInfo* recentOther = list[3];
    // Walking from the end: the old last entry goes, the recent non-fitting one stays, the old one
    // before it goes, the recent fitting one is returned; the oldest one is never looked at.
    EXPECT_EQ(findMatchingImageFromList2(list, &wanted, false), recentFit);
    // Age is decided before the setup: the entry of 4000 s has the wanted setup and is deleted all
    // the same. The one of 7200 s stays only because the walk ended at index 1.
    EXPECT_EQ(list, (QList<SIAImageInfo*>{oldest, recentFit, recentOther}));
    // With a setup that nothing fits the walk reaches the start and deletes the oldest entry too.
    sIASetupInfo other = wanted;
    // Binning 16 is in none of the entries, so no fit can end the walk early.
    other.m_iLumBinning = 16;
    EXPECT_EQ(findMatchingImageFromList2(list, &other, false), nullptr);
    EXPECT_EQ(list, (QList<SIAImageInfo*>{recentFit, recentOther}));
    // Only the two entries still listed are freed here; the search has already deleted the others.
    qDeleteAll(list);
}

// ---------------------------------------------------------------------------------------------
// Stored backgrounds and references

class AcquisitionMatchingStores : public ::testing::Test {
protected:
    /// Writes a background summary into the dark-charge folder of the support root and loads it.
    QList<CPLSection*> loadSummary(const QStringList& sections)
    {
        // The file name is appended without a separator, so the folder path has to end in one.
        const QString path = getHXPath(HX_DARKCHARGE_PATH, true) + "BkgSummary.txt";
        hxtest::writeFile(path, ("Background summary\n\n" + sections.join("\n")).toLatin1());
        // This is an EXPECT because the fatal ASSERT macros return without a value and cannot
        // stand in a function that returns a list. After a failed load the callers still get
        // whatever list the summary yields.
        EXPECT_EQ(m_summary.load(path), HXS_NO_PROBLEM);
        QList<CPLSection*> list;
        m_summary.getSectionList(list);
        return list;
    }
    static QString background(const QString& clickNumber, const QString& exposure, int binning,
                              const QString& temperature)
    {
        // The two-argument arg fills %1 and %2 in one pass, so a percent sign in either text is
        // not taken for a place marker; the later calls fill %3 and %4. The fixed lines are the
        // values that the copy into a new record is checked against.
        return QString("*** Background Click:\t%1\nExposure Time:\t%2\nBinning Factor:\t%3\nDemand Temperature:\t%4\n"
                       "Measured Temperature:\t-89.7\nTemperature Lock Status:\tLocked\nData Multiplier:\t10\n"
                       "Read Bias Level:\t550 counts\n")
            .arg(clickNumber, exposure)
            .arg(binning)
            .arg(temperature);
    }

    // Declared before the summary, so that the temporary root is set up first and is torn down
    // last.
    hxtoolkittest::TemporaryRoot m_dir;
    CPLBkgSummaryInfo m_summary;
};

// A background must first fit by exposure, binning and temperature and be no older than 48 hours;
// among those left the youngest wins, whatever its place in the list.
TEST_F(AcquisitionMatchingStores, GetMatchingBkgImageSection_Summaries_MostRecentFit)
{
    sIASetupInfo wanted;
    wanted.m_dLumExposure = 60;
    wanted.m_iLumBinning = 4;
    wanted.m_strDemandTemperature = "-90";

    // The click numbers are made once and used both as input and as expected name. Making them
    // again in the expected column could cross a second and give another text.
    const QString twoHours = clickNumberAged(2);
    const QString oneHour = clickNumberAged(1);
    const QString halfHourOther = clickNumberAged(0.5);
    // An empty user gives the bare 14 digits, so that two names with different prefixes can carry
    // exactly the same second.
    const QString stamp = clickNumberAged(1, QString());
    const QString fortySeven = clickNumberAged(47);
    struct Case {
        const char* what;
        QStringList sections;
        QString expected;
    };
    // In the first row the 60.000004 s background differs by 4e-6 and still fits, and it beats the
    // two-hour one by age; the half-hour one is younger but has binning 8. In the row with missing
    // keys the one-hour section would win if it took over the binning and temperature of the
    // section before it.
    const Case cases[] = {
        {"youngest fit wins",
         {background(twoHours, "60 sec", 4, "-90"), background(oneHour, "60.000004 sec", 4, " -90"),
          background(halfHourOther, "60 sec", 8, "-90")},
         oneHour},
        {"same age: the later section",
         {background("BKA" + stamp, "60 sec", 4, "-90"), background("BKB" + stamp, "60 s", 4, "-90")},
         "BKB" + stamp},
        {"older than 48 hours never",
         {background(clickNumberAged(49), "60 sec", 4, "-90")},
         "none"},
        {"47 hours is still fine", {background(fortySeven, "60 sec", 4, "-90")}, fortySeven},
        {"other temperature", {background(oneHour, "60 sec", 4, "-80")}, "none"},
        {"exposure without a unit reads as 0", {background(oneHour, "60", 4, "-90")}, "none"},
        {"name without a time never chosen",
         {background(twoHours, "60 sec", 4, "-90"), background("BKGnotime", "60 sec", 4, "-90"),
          background("BKG20241340090702", "60 sec", 4, "-90")},
         twoHours},
        {"missing keys read as defaults, not as the previous section's",
         {background(twoHours, "60 sec", 4, "-90"), "*** Background Click:\t" + oneHour + "\nExposure Time:\t60 sec\n"},
         twoHours},
        {"empty summary", {}, "none"},
    };
    for (const Case& c : cases) {
        // All rows share the summary of the fixture, so it is emptied before the next one is
        // loaded.
        m_summary.clearData();
        QList<CPLSection*> list = loadSummary(c.sections);
        EXPECT_EQ(nameOf(getMatchingBkgImageSection(list, &wanted)), c.expected) << c.what;
    }
}

// Here no setup is compared: the choice rests on the time in the section name. The reference
// search also takes a limit in days, the background search takes none.
TEST_F(AcquisitionMatchingStores, FindMostRecent_AgesAndLimits_YoungestWithinLimit)
{
    QList<CPLSection*> owned;
    // Numbers the section keys by the count so far, which keeps them distinct, and records every
    // section for deletion at the end, since the lists below only borrow the pointers.
    auto section = [&owned](const QString& name) {
        owned.append(makeSection("Background Click" + QString::number(owned.size() + 1), name, {}));
        return owned.last();
    };
    CPLSection* threeDays = section(clickNumberAged(72));
    CPLSection* tenDays = section(clickNumberAged(240));
    CPLSection* future = section(clickNumberAged(-5));
    CPLSection* garbage = section("XRAYREF");

    // The order is deliberately not by age, and the entry without a time comes last, so neither
    // the first nor the last place can explain the result.
    QList<CPLSection*> references{tenDays, threeDays, garbage};
    // 72 hours are 3 days, within 7 but not within 2. With a limit of 11 the reference of 240
    // hours, or 10 days, is allowed too, and the younger one must still win.
    EXPECT_EQ(findMostRecentXRayRefInfo(references, 7), threeDays);
    EXPECT_EQ(findMostRecentXRayRefInfo(references, 2), nullptr);
    EXPECT_EQ(findMostRecentXRayRefInfo(references, 11), threeDays);
    // Alone in the list the ten-day reference is accepted, which shows that above it lost by age
    // and not by the limit.
    QList<CPLSection*> onlyOld{tenDays};
    EXPECT_EQ(findMostRecentXRayRefInfo(onlyOld, 11), tenDays);

    // A time in the future has a negative age and wins over older ones.
    QList<CPLSection*> backgrounds{future, section(clickNumberAged(1))};
    EXPECT_EQ(findMostRecentBkgInfo(backgrounds), future);
    QList<CPLSection*> none;
    EXPECT_EQ(findMostRecentBkgInfo(none), nullptr);
    // Entries without a time and null entries are passed over, so a list of nothing else behaves
    // like an empty one.
    QList<CPLSection*> onlyGarbage{garbage, nullptr};
    EXPECT_EQ(findMostRecentBkgInfo(onlyGarbage), nullptr);
    qDeleteAll(owned);
}

// Each entry is one line with its keys separated by semicolons and is read by FLload, not by load
// as the background summary is. The choice goes by place in the index: the last fit wins, as these
// names hold no time.
TEST_F(AcquisitionMatchingStores, FluorescentReferenceIndex_Setups_LastFittingReference)
{
    const QString path = getHXPath(HX_FLREFERENCE_PATH, true) + "FLReferenceIndex.txt";
    hxtest::writeFile(path,
                      "*** Fluorescent reference:REF1;fov:12.5;binning factor:4;fluorescence level:High;"
                      "excitation filter:745;emission filter:840;Imaging Angle:0\n"
                      "*** Fluorescent reference:REF2;fov:12.5;binning factor:4;fluorescence level:high;"
                      "excitation filter:745;emission filter:800;Imaging Angle:0\n"
                      "*** Fluorescent reference:REF3;fov:19.2;binning factor:4;fluorescence level:High;"
                      "excitation filter:745;emission filter:840;Imaging Angle:0\n"
                      "*** Fluorescent reference:REF4;binning factor:2;excitation filter:745\n"
                      "*** Fluorescent reference:REF5;fov:19.2;binning factor:x;fluorescence level:Low;"
                      "excitation filter:675;Imaging Angle:0\n");
    CPLBkgSummaryInfo index;
    ASSERT_EQ(index.FLload(path), HXS_NO_PROBLEM);
    QList<CPLSection*> references;
    index.getSectionList(references);
    ASSERT_EQ(references.size(), 5);

    // The level keeps its default, which must equal "High" apart from case for REF1 to REF3 to
    // fit. No emission filter is set, since the rule ignores it: REF1 and REF2 differ in it and
    // both fit.
    sIASetupInfo wanted;
    wanted.m_dFieldOfView = 12.5;
    wanted.m_iLumBinning = 4;
    wanted.m_strExcitationFilter = "745";
    struct Case {
        const char* what;
        std::function<void(sIASetupInfo&)> change;
        bool compareBinning;
        const char* expected;
    };
    // Shared by two rows that differ only in whether binning is compared, so the malformed binning
    // of REF5 is the sole reason for their different results.
    const auto likeRef5 = [](sIASetupInfo& s) {
        s.m_strExcitationFilter = "675";
        s.m_dFieldOfView = 19.2;
        s.m_strFluorescenceLevel = "low";
    };
    // With binning 2 compared, REF4 has the right binning and excitation but reads its missing
    // field of view as 0, not 12.5, so nothing fits.
    const Case cases[] = {
        {"the later of two fits", [](sIASetupInfo&) {}, true, "REF2"},
        {"other field of view", [](sIASetupInfo& s) { s.m_dFieldOfView = 19.2; }, true, "REF3"},
        {"binning 2 with binning compared", [](sIASetupInfo& s) { s.m_iLumBinning = 2; }, true, "none"},
        {"other excitation", [](sIASetupInfo& s) { s.m_strExcitationFilter = "675"; }, true, "none"},
        {"excitation 675 at 19.2, low", likeRef5, false, "REF5"},
        // REF5's binning "x" reads as 0, which never equals 4.
        {"malformed binning compared", likeRef5, true, "none"},
        // REF4 lacks fov and level: it reads the defaults (0, "High") ...
        {"defaults of a sparse entry", [](sIASetupInfo& s) { s.m_dFieldOfView = 0; }, false, "REF4"},
        // ... and never the values of REF5 read just before it.
        {"no values carried over",
         [](sIASetupInfo& s) {
             // This is the field of view and level of REF5 with the excitation of REF4. REF4 would
             // fit only if those two values had stayed from the entry read just before it.
             s.m_dFieldOfView = 19.2;
             s.m_strFluorescenceLevel = "Low";
         },
         false, "none"},
    };
    for (const Case& c : cases) {
        sIASetupInfo w = wanted;
        c.change(w);
        EXPECT_EQ(nameOf(findMatchingFluorescentReferenceImageFromList(references, w, c.compareBinning)), c.expected)
            << c.what;
    }
}

TEST_F(AcquisitionMatchingStores, UpdateDarkChargeImageSection_Types_KeysCopiedAndReadBack)
{
    const QString bkgClick = clickNumberAged(3);
    QList<CPLSection*> list = loadSummary({background(bkgClick, "60 sec", 4, "-90")});
    // Fatal, because the first section is used below without a further check.
    ASSERT_EQ(list.size(), 1);

    struct Case {
        tag_eimagetype type;
        const char* section;
        const char* exposure;
        const char* readBiasLevel; ///< null: not copied
    };
    // The type decides two things separately: the target section and the exposure text. The dark
    // charge gets "60" out of "60 sec", the read bias gets "0.0", and the luminescent type writes
    // into the read-bias section but keeps the 60 of the background.
    const Case cases[] = {
        {HXS_IMAGE_DARKCHARGE, "darkcharge image", "60", "550"},
        {HXS_IMAGE_READBIAS, "readbias image", "0.0", nullptr},
        {HXS_IMAGE_LUMINESCENT, "readbias image", "60", nullptr}, // any other type: the read-bias section
    };
    sIASetupInfo setup;
    for (const Case& c : cases) {
        CPLClickInfo record;
        ASSERT_EQ(createNewClickInfo(&record, "NEW", false), HXS_NO_PROBLEM);
        // Both possible targets are added for every row, so a copy into the wrong one is not
        // hidden by a missing section.
        ASSERT_EQ(addTiffImageSection(&record, HXS_IMAGE_DARKCHARGE, "NEW", &setup, false), HXS_NO_PROBLEM);
        ASSERT_EQ(addTiffImageSection(&record, HXS_IMAGE_READBIAS, "NEW", &setup, false), HXS_NO_PROBLEM);
        updateDarkChargeImageSection(&record, list.first(), c.type);

        // The type number in the folder name keeps the rows from overwriting each other's record.
        const QString folder = m_dir.path() + "/record" + QString::number(int(c.type));
        ASSERT_EQ(saveNewClickInfo(folder, &record), HXS_NO_PROBLEM);
        // The check goes through the saved file, so it also covers that the copied keys survive
        // writing and reading.
        CPLClickInfo loaded;
        ASSERT_EQ(loaded.loadClickInfo(folder + "/ClickInfo.txt", false), HXS_NO_PROBLEM);
        CPLSection* target = loaded[c.section];
        ASSERT_NE(target, nullptr);
        EXPECT_EQ((*target)["Background Click"], bkgClick) << c.section;
        EXPECT_EQ((*target)["Background Exposure (Seconds)"], c.exposure) << c.section;
        EXPECT_EQ((*target)["Data Multiplier"], "10") << c.section;
        EXPECT_EQ((*target)["Binning Factor"], "4") << c.section;
        EXPECT_EQ((*target)["Demand Temperature"], "-90") << c.section;
        EXPECT_EQ((*target)["Measured Temperature"], "-89.7") << c.section;
        EXPECT_EQ((*target)["Temperature Lock Status"], "Locked") << c.section;
        if (c.readBiasLevel) {
            EXPECT_EQ((*target)["Read Bias Level"], c.readBiasLevel) << c.section;
        } else {
            // Only the background's own value is ruled out, which leaves open what the new section
            // holds under this key by itself.
            EXPECT_NE((*target)["Read Bias Level"], "550") << c.section;
        }
    }

    // Nothing happens without a background or without the target section.
    CPLClickInfo bare;
    // Its binning of 1 differs from the 4 of the background, so a copy that went ahead would show
    // in the value as well as in the extra keys.
    bare.addSection(makeSection("darkcharge image", "background.TIF", {{"Binning Factor", "1"}}));
    updateDarkChargeImageSection(&bare, nullptr, HXS_IMAGE_DARKCHARGE);
    updateDarkChargeImageSection(&bare, list.first(), HXS_IMAGE_READSIGMA); // no "readbsigma image"
    updateDarkChargeImageSection(nullptr, list.first(), HXS_IMAGE_DARKCHARGE);
    QStringList keys;
    bare["darkcharge image"]->getKeyList(&keys);
    EXPECT_EQ(keys, QStringList{"Binning Factor"});
    EXPECT_EQ((*bare["darkcharge image"])["Binning Factor"], "1");
}

} // namespace
