// Flat-field coefficients, the CCD defect map and its repair, and the read-bias level, on small
// records and images built by the tests.

#include "hxtoolkit/ccd/HXCCDFunctions.h"

#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

// Returns a section on the heap. The callers pass it straight to CPLClickInfo::addSection and keep
// no pointer to it.
CPLSection* makeSection(const QString& key, const QString& name, const Entries& entries)
{
    auto* section = new CPLSection(key, name);
    for (const auto& e : entries)
        section->addKeyValue(e.first, e.second);
    return section;
}

// A w x h 16-bit image whose pixel (row r, column c) holds base + 10 r + c.
CILImage gradientImage(long width, long height, int base = 100)
{
    CILImage image;
    // InitWithType takes width before height, while setValue takes row before column. In images up
    // to ten pixels wide no two pixels share a value, so a value tells where it came from: 131 is
    // row 3, column 1.
    image.InitWithType(HXS_DT_UINT16, width, height);
    for (long r = 0; r < height; ++r)
        for (long c = 0; c < width; ++c)
            image.setValue(r, c, static_cast<unsigned short>(base + 10 * r + c));
    return image;
}

int pixel(const CILImage& image, long row, long column)
{
    unsigned short v = 0;
    image.getValue(row, column, v);
    return v;
}

// Runs getCCDMapData on a section built from the entries and returns the numbers as a vector,
// which is easier to compare than an array with a count.
std::vector<int> parse(const Entries& camera, CILImage& image, ESTATUS& status)
{
    CPLSection section("Camera System Info", "");
    for (const auto& e : camera)
        section.addKeyValue(e.first, e.second);
    int* values = nullptr;
    int count = 0;
    status = getCCDMapData(&section, &image, values, &count);
    // On refusal the pointer may still be null, and the count is then ignored, giving an empty
    // vector. An array that was handed out belongs to the caller and is freed with delete[].
    std::vector<int> out(values, values + (values ? count : 0));
    delete[] values;
    return out;
}

} // namespace

TEST(CcdDefectMap, GetCCDMapData_TextForms_ParsedOrRefused)
{
    // A map has three segments, each closed by -1: rows, columns, then pixels with a fill value.
    // Binning 2 turns 4,10,21 into 2,5,10 in whole numbers and leaves the separators at -1.
    // Numbered keys are joined as they stand, so the commas between the pieces must be in the
    // texts. With the mirror flag on the 8 x 8 image, 1,2,3 becomes 7,6,5, which is 8 minus each
    // entry.
    struct Case {
        const char* name;
        Entries camera;
        float binning;
        bool mirrored;
        ESTATUS status;
        std::vector<int> values;
    } cases[] = {
        {"plain map", {{"CCDmap", "0,5,9,-1,3,0,7,-1,4,4,0,-1"}}, 1.f, false, HXS_NO_PROBLEM,
         {0, 5, 9, -1, 3, 0, 7, -1, 4, 4, 0, -1}},
        {"binning divides all but the last entry", {{"CCDmap", "4,10,21,-1,-1,6,7,500,-1"}}, 2.f, false,
         HXS_NO_PROBLEM, {2, 5, 10, -1, -1, 3, 3, 250, -1}},
        {"continued over numbered keys", {{"CCDmap", "0,5,9,-1,"}, {"CCDmap1", "3,0,7,-1"}, {"CCDmap2", ",4,4,0,-1"}},
         1.f, false, HXS_NO_PROBLEM, {0, 5, 9, -1, 3, 0, 7, -1, 4, 4, 0, -1}},
        {"mirror flag turns the row segment", {{"CCDmap", "1,2,3,-1,-1,-1"}}, 1.f, true, HXS_NO_PROBLEM,
         {7, 6, 5, -1, -1, -1}},
        {"two separators and no continuation", {{"CCDmap", "0,5,9,-1,3,0,7,-1"}}, 1.f, false, HXS_ID_NOT_FOUND, {}},
        {"minus ten counts as a separator in the test", {{"CCDmap", "-10,5,9,-1,3,0,7,-1"}}, 1.f, false,
         HXS_NO_PROBLEM, {-10, 5, 9, -1, 3, 0, 7, -1}},
        {"no map at all", {{"Other", "1"}}, 1.f, false, HXS_ID_NOT_FOUND, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CILImage image = gradientImage(8, 8);
        // Binning and mirroring are read from the image, not from the camera section, so the same
        // map text gives different numbers for different images.
        image.setBinningFactor(c.binning);
        image.setMirrored(c.mirrored);
        ESTATUS status = HXS_NO_PROBLEM;
        const std::vector<int> values = parse(c.camera, image, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(values, c.values);
    }

    CILImage image = gradientImage(4, 4);
    int* values = nullptr;
    int count = 0;
    // A missing camera section gives the same status as a section without a map.
    EXPECT_EQ(getCCDMapData(nullptr, &image, values, &count), HXS_ID_NOT_FOUND);
}

TEST(CcdDefectMap, UpdateCCDData_SegmentsAndFillValue)
{
    // Row 0 is defective in columns 5 to 9; column 3 in rows 0 to 7 and column 6 in rows 1 to 2;
    // then come pixels (4, 4) and (2, 3) and fill value 0. Rows and columns take three numbers per
    // defect, pixels two, so the odd number left over in the last segment is the fill value.
    int values[] = {0, 5, 9, -1, 3, 0, 7, 6, 1, 2, -1, 4, 4, 2, 3, 0, -1};
    ccdMap map;
    ASSERT_EQ(updateCCDData(&map, values, int(std::size(values))), HXS_NO_PROBLEM);
    EXPECT_EQ(map.nRowDefects, 1);
    // The map points into the array and copies nothing, so the array must outlive the map. The
    // columns start at index 4, after the first separator, and the pixels at index 11, after the
    // second.
    EXPECT_EQ(map.pnRowDefects, values);
    EXPECT_EQ(map.nColumnDefects, 2);
    EXPECT_EQ(map.pnColumnDefects, values + 4);
    // The fill value closing segment 3 is not taken as a pixel.
    EXPECT_EQ(map.nPixelDefects, 2);
    EXPECT_EQ(map.pnPixelDefects, values + 11);
    EXPECT_EQ(map.nFillValue, 0);
    EXPECT_FALSE(isPixelOK(&map, 0, 7));
    // Column 10 is the first one past the row defect, which ends at column 9.
    EXPECT_TRUE(isPixelOK(&map, 0, 10));
    EXPECT_FALSE(isPixelOK(&map, 6, 3));
    EXPECT_FALSE(isPixelOK(&map, 2, 3));
    EXPECT_TRUE(isPixelOK(&map, 5, 5));

    // All three separators are required, even where a segment is empty. Here the third one is
    // missing.
    int twoSeparators[] = {1, 2, 3, -1, 4, 5, 6, -1};
    EXPECT_EQ(updateCCDData(&map, twoSeparators, int(std::size(twoSeparators))), HXS_INVALID_DATA_TYPE);
}

TEST(CcdDefectRepair, FixCCDDefects_NeighbourRepairOnSmallMap)
{
    // 8 x 8 gradient, value 100 + 10 r + c. Defects: column 0 (rows 0-7), column 7 (rows 0-1),
    // columns 3, 4, 5 (rows 2-3, so column 4 is flanked by defects), row 6 (columns 1-2), pixel
    // (0, 5) in row 0 and pixel (5, 0) in column 0.
    CILImage image = gradientImage(8, 8);
    CPLSection camera("Camera System Info", "");
    // In order: row 6 with columns 1 to 2; five column defects, each as column, first row, last
    // row; pixels (0, 5) and (5, 0); and fill value 0. A fill value below 1 selects the repair
    // from neighbours.
    camera.addKeyValue("CCDmap", "6,1,2,-1,0,0,7,7,0,1,3,2,3,4,2,3,5,2,3,-1,0,5,5,0,0,-1");
    ASSERT_EQ(fixCCDDefects(&camera, &image), HXS_NO_PROBLEM);

    // Pixel (2, 4) has defects on both sides, so it takes (122 + 126) / 2 = 124 from columns 2 and
    // 6. Pixel (6, 1) takes (151 + 171) / 2 = 161. Pixel (0, 5) has no row above it and takes (104
    // + 114) / 2 = 109 from column 4. Pixel (5, 0) gets its 151 from column 1 through the column
    // repair.
    struct Expect {
        long row, column;
        int value;
        const char* why;
    } expected[] = {
        {3, 0, 131, "first column takes the column after it"},
        {1, 7, 116, "last column takes the column before it"},
        {2, 4, 124, "a column between defective columns takes the mean two columns away"},
        {2, 3, 122, "first column of a defect block takes the usable column before it"},
        {6, 1, 161, "row defect: mean of the rows above and below"},
        {0, 5, 109, "pixel in row 0: mean of rows 0 and 1 of the column to its left"},
        {5, 0, 151, "pixel in column 0 is left as it was (repaired only as part of column 0)"},
        {4, 4, 144, "untouched pixel"},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.why);
        EXPECT_EQ(pixel(image, e.row, e.column), e.value);
    }
    // The largest value is that of pixel (7, 7), 100 + 70 + 7. The defect of column 7 ends at row
    // 1 and does not reach it.
    EXPECT_EQ(image.Max(), 177.0);
}

TEST(CcdDefectRepair, FixCCDDefects_FillValueAndRefusals)
{
    // A fill value of at least 1 writes it into every defect pixel, clipped to the image.
    CILImage image = gradientImage(6, 6);
    CPLSection camera("Camera System Info", "");
    // In a 6 x 6 image row 1 is clipped to columns 4 and 5, and column 2, given for rows -5 to 0,
    // to row 0. Pixel (5, 5) is filled, while (7, 7) lies outside and is skipped. The fill value
    // is 900.
    camera.addKeyValue("CCDmap", "1,4,40,-1,2,-5,0,-1,5,5,7,7,900,-1");
    ASSERT_EQ(fixCCDDefects(&camera, &image), HXS_NO_PROBLEM);
    // Pixels (1, 3) and (1, 2) lie right beside filled ones and keep their gradient values, which
    // shows that clipping does not shift the ranges.
    EXPECT_EQ(pixel(image, 1, 3), 113);
    EXPECT_EQ(pixel(image, 1, 4), 900);
    EXPECT_EQ(pixel(image, 1, 5), 900);
    EXPECT_EQ(pixel(image, 0, 2), 900);
    EXPECT_EQ(pixel(image, 1, 2), 112);
    EXPECT_EQ(pixel(image, 5, 5), 900);
    // The gradient alone ends at 155, so the maximum has to reflect the pixels written by the
    // repair.
    EXPECT_EQ(image.Max(), 900.0);

    // Maps that cannot be used leave the image as it was.
    for (const char* text : {"0,5,9,-1,3,0,7,-1", "-10,2,3,-1,5,-1"}) {
        SCOPED_TRACE(text);
        CILImage untouched = gradientImage(6, 6);
        CPLSection bad("Camera System Info", "");
        bad.addKeyValue("CCDmap", text);
        // The two texts fail at different stages, so no particular status is expected. The first
        // has too few separators for getCCDMapData. In the second, -10 passes that text test as a
        // separator, but just two entries are really -1, which updateCCDData refuses.
        EXPECT_NE(fixCCDDefects(&bad, &untouched), HXS_NO_PROBLEM);
        EXPECT_EQ(pixel(untouched, 1, 2), 112);
        EXPECT_EQ(pixel(untouched, 0, 1), 101);
    }
    EXPECT_EQ(fixCCDDefects(nullptr, &image), HXS_ID_NOT_FOUND);
    EXPECT_EQ(fixCCDDefects(&camera, nullptr), HXS_ID_NOT_FOUND);
}

namespace {

// Builds a record with the two sections the coefficient lookup reads: the luminescent image, for
// f-number and field of view, and the camera, for shelves and coefficients. The caller owns the
// record.
CPLClickInfo* flatFieldRecord(const Entries& image, const Entries& camera)
{
    auto* record = new CPLClickInfo;
    record->addSection(makeSection("luminescent image", "lumin.tif", image));
    record->addSection(makeSection("Camera System Info", "", camera));
    return record;
}

} // namespace

TEST(FlatField, GetFlatFieldCoefficients_KeysFallbacksAndCapacity)
{
    const Entries shelves = {{"Shelf Position A FOV", "6.5"}, {"Shelf Position B FOV", "12.5"},
                             {"Shelf Position C FOV", "19.2"}};
    // Field of view 12.5 belongs to shelf B and the f-number is 2, so the keys looked for contain
    // "Shelf Position B" and "f/2".
    const Entries image = {{"f Number", "2"}, {"Field of View", "12.5"}};
    // The FF5 key is tried first, then the older Flat Field key. If both are missing, a camera
    // whose description contains ANDOR gets 1 followed by five zeros, and another camera gets an
    // error with count 0. For multi-view the MV key is used even though a shelf key is present:
    // the result is 7, not 1.
    struct Case {
        const char* name;
        Entries camera;
        bool multiView;
        ESTATUS status;
        std::vector<float> values;
    } cases[] = {
        {"new key of shelf B", {{"Shelf Position B FF5 f/2 Coefs", "1.2,0.5"}}, false, HXS_NO_PROBLEM, {1.2f, 0.5f}},
        {"old key when the new one is missing", {{"Shelf Position B Flat Field f/2 Coefs", "3,4,5"}}, false,
         HXS_NO_PROBLEM, {3.f, 4.f, 5.f}},
        {"multi-view key", {{"MV Flat Field f/2 Coefs", "7"}, {"Shelf Position B FF5 f/2 Coefs", "1"}}, true,
         HXS_NO_PROBLEM, {7.f}},
        {"default coefficients of some cameras", {{"Camera System Info", "an ANDOR camera"}}, false, HXS_NO_PROBLEM,
         {1.f, 0.f, 0.f, 0.f, 0.f, 0.f}},
        {"no value for either key", {{"Camera System Info", "other"}}, false, HXS_UNKNOWN_ERROR, {}},
        {"never more values than the caller's room",
         {{"Shelf Position B FF5 f/2 Coefs", "1,2,3,4,5,6,7,8,9,10,11,12"}}, false, HXS_NO_PROBLEM,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Entries camera = shelves;
        camera.insert(camera.end(), c.camera.begin(), c.camera.end());
        std::unique_ptr<CPLClickInfo> record(flatFieldRecord(image, camera));
        // One element more than the capacity of 10 passed to the call. The last one must still
        // hold -99 afterwards, also when the key lists twelve coefficients.
        float values[11];
        std::fill(std::begin(values), std::end(values), -99.f);
        int count = -1;
        EXPECT_EQ(getFlatFieldCoefficients(*record, values, 10, count, c.multiView, HXS_IMAGE_LUMINESCENT), c.status);
        // Fatal on a mismatch, because the count is the bound for indexing both arrays below.
        ASSERT_EQ(count, int(c.values.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_FLOAT_EQ(values[i], c.values[size_t(i)]);
        EXPECT_EQ(values[10], -99.f);
    }

    std::unique_ptr<CPLClickInfo> record(flatFieldRecord(image, shelves));
    float values[10];
    int count = -1;
    // The record has a luminescent image section but no photographic one. The count is set to 0 on
    // failure, so a caller may loop over it without looking at the status.
    EXPECT_EQ(getFlatFieldCoefficients(*record, values, 10, count, false, HXS_IMAGE_PHOTOGRAPHIC),
              HXS_INVALID_POINTER);
    EXPECT_EQ(count, 0);
    CPLClickInfo noCamera;
    noCamera.addSection(makeSection("luminescent image", "l.tif", image));
    // Set back to -1 so that the 0 expected below can come from nothing but this call.
    count = -1;
    EXPECT_EQ(getFlatFieldCoefficients(noCamera, values, 10, count, false, HXS_IMAGE_LUMINESCENT),
              HXS_SECTION_NOT_FOUND);
    EXPECT_EQ(count, 0);

    CPLSection camera("Camera System Info", "");
    for (const auto& e : shelves)
        camera.addKeyValue(e.first, e.second);
    QString fov = "12.5", shelf, key;
    EXPECT_EQ(getShelfPositionFromFOV(camera, fov, shelf), HXS_NO_PROBLEM);
    EXPECT_EQ(shelf, "B");
    fov = "30";
    shelf.clear();
    // No shelf has a field of view of 30, and the shelf letter stays empty.
    EXPECT_EQ(getShelfPositionFromFOV(camera, fov, shelf), HXS_NOT_SUPPORTED);
    // Building the key succeeds even though no shelf matches. The letter is simply missing, which
    // leaves two blanks in the key, so this status does not tell whether a shelf was found.
    EXPECT_EQ(getNewFFKeyForFNumberAndFOV(camera, "4", fov, key), HXS_NO_PROBLEM);
    EXPECT_EQ(key, "Shelf Position  FF5 f/4 Coefs");
    // With zoom lens support and a field of view for position Z in the section, the same 30 now
    // resolves to Z.
    camera.addKeyValue("Zoom Lens Support", "Yes");
    camera.addKeyValue("Shelf Position Z FOV", "30");
    EXPECT_EQ(getShelfPositionFromFOV(camera, fov, shelf), HXS_NO_PROBLEM);
    EXPECT_EQ(shelf, "Z");
}

TEST(ReadBias, MeasureReadBias_StoredMeasuredAndRefused)
{
    // Two pixels with a mean of 5500. The default multiplier of 10 gives the level 550, and a
    // multiplier of 20 gives 275.
    CILImage bias;
    bias.InitWithType(HXS_DT_UINT16, 2, 1);
    bias.setValue(0L, 0L, static_cast<unsigned short>(5000));
    bias.setValue(0L, 1L, static_cast<unsigned short>(6000));

    // A stored level wins over measuring: with 480 stored the image, which would give 550, is not
    // used. Stored levels need no image. With limits 550 to 900 the image, whose pixels scale to
    // 500 and 600, is refused. A multiplier of 0 is ignored in favour of 10, since dividing by it
    // would give no level.
    struct Case {
        const char* name;
        std::vector<std::pair<QString, Entries>> sections;
        bool withImage;
        ESTATUS status;
        float level;
    } cases[] = {
        {"stored in the dark-charge section", {{"darkcharge image", {{"Read Bias Level", "612.5"}}}}, false,
         HXS_NO_PROBLEM, 612.5f},
        {"stored in the read-bias-only section", {{"readbiasonly image", {{"Read Bias Level", "600"}}}}, false,
         HXS_NO_PROBLEM, 600.f},
        {"nothing stored and no image", {}, false, HXS_UNKNOWN_ERROR, 0.f},
        {"stored in the read-bias section", {{"readbias image", {{"Read Bias Level", "480"}}}}, true, HXS_NO_PROBLEM,
         480.f},
        {"measured without camera limits", {}, true, HXS_NO_PROBLEM, 550.f},
        {"measured with multiplier and limits",
         {{"readbias image", {{"Data Multiplier", "20"}}},
          {"Camera System Info", {{"Read Bias Lower Limit", "200"}, {"Read Bias Upper Limit", "400"}}}},
         true, HXS_NO_PROBLEM, 275.f},
        {"image outside the limits",
         {{"Camera System Info", {{"Read Bias Lower Limit", "550"}, {"Read Bias Upper Limit", "900"}}}}, true,
         HXS_UNKNOWN_ERROR, 0.f},
        {"a zero multiplier keeps the default",
         {{"readbias image", {{"Data Multiplier", "0"}}}, {"Camera System Info", {{"Other", "1"}}}}, true,
         HXS_NO_PROBLEM, 550.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPLClickInfo record;
        for (const auto& s : c.sections)
            record.addSection(makeSection(s.first, "", s.second));
        // Starts at -1 so that the 0 expected on failure is seen to be written by the call.
        float level = -1.f;
        EXPECT_EQ(measureReadBias(record, c.withImage ? &bias : nullptr, &level), c.status);
        EXPECT_FLOAT_EQ(level, c.level);
    }
}

TEST(ReadBias, CreateReadSigmaImage_AccumulatesFramesInRange)
{
    // Builds an image one row high with a column for each value, so that column c follows one
    // pixel through the frames.
    auto image = [](std::initializer_list<int> values) {
        CILImage out;
        out.InitWithType(HXS_DT_UINT16, long(values.size()), 1);
        long c = 0;
        for (int v : values)
            out.setValue(0L, c++, static_cast<unsigned short>(v));
        return out;
    };
    // Sum and count start at 9 to show that frame index 0 starts them afresh; otherwise the first
    // pixel would end at 39 instead of 30.
    CILImage sum = image({9, 9, 9, 9});
    CILImage count = image({9, 9, 9, 9});
    CILImage mask = image({0, 0, 0, 0});
    CILImage first = image({10, 500, 1000, 20});
    CILImage second = image({30, 700, 10, 60000});
    // The null argument is allowed. Index 0 begins a new accumulation and index 1 adds to it, so
    // the frames have to be passed in this order.
    ASSERT_TRUE(createReadSigmaImage(&first, &sum, nullptr, &count, &mask, 10.f, 1000.f, 0));
    ASSERT_TRUE(createReadSigmaImage(&second, &sum, nullptr, &count, &mask, 10.f, 1000.f, 1));
    // Both limits are exclusive. Column 0 drops 10 and keeps 30; column 1 adds 500 and 700; column
    // 2 drops 1000 and 10 and stays at 0; column 3 keeps 20 and drops 60000. The mask describes
    // the latest frame: column 3 ends at 0 although its count is 1.
    const int sums[] = {30, 1200, 0, 20};
    const int counts[] = {1, 2, 0, 1};
    const int masks[] = {1, 1, 0, 0};
    for (long c = 0; c < 4; ++c) {
        EXPECT_EQ(pixel(sum, 0, c), sums[c]);
        EXPECT_EQ(pixel(count, 0, c), counts[c]);
        EXPECT_EQ(pixel(mask, 0, c), masks[c]);
    }
    // The images must agree in size: a sum of two pixels for a frame of four is refused with
    // false.
    CILImage wrongSize = image({1, 2});
    EXPECT_FALSE(createReadSigmaImage(&first, &wrongSize, nullptr, &count, &mask, 10.f, 1000.f, 1));
}
