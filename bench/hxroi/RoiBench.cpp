// ROI measurement, masks, automatic ROIs, the subject finder and the record store, each against
// one statistics pass (CILImage::imageStats with an all-ones mask) over the same 2048 x 2048 float
// image in the same run; the record store against the same keys in a QHash. The ratios are
// printed after the run.

#include "HxBench.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIAuto.h"
#include "hxcore/roi/ROIBase.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIMeasurementManager.h"
#include "hxcore/roi/ROIShapes.h"
#include "hxcore/roi/ROIStatistics.h"
#include "hxcore/roi/SubjectROIAuto.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include <QCoreApplication>
#include <QHash>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The contour and the subject finder below use fixed positions, such as 1024 for the middle, that
// assume this size. Changing it means changing them too.
constexpr long kSize = 2048;

// Calls value once per pixel and stores the result row by row. The image is allocated here and the
// caller takes it over: textured() keeps it in a unique_ptr, BlobDataset passes it to its image
// list.
CILImage* floatImage(const std::function<float(long, long)>& value)
{
    auto* p = new CILImage;
    p->InitWithType(HXS_DT_FLOAT, kSize, kSize);
    auto* d = static_cast<float*>(p->get_data());
    for (long y = 0; y < kSize; ++y)
        for (long x = 0; x < kSize; ++x)
            d[y * kSize + x] = value(x, y);
    // The pixels were written through the raw pointer, so the image's statistics must be worked
    // out again afterwards.
    p->RefreshImageStats();
    return p;
}

// The waves span 500 - 300 to 500 + 300 and the remainder adds 0 to 96, so values lie between 200
// and 896. They depend on position alone, so every run measures the same pixels.
const CILImage& textured()
{
    static std::unique_ptr<CILImage> p(floatImage([](long x, long y) {
        return static_cast<float>(500.0 + 300.0 * std::sin(x * 0.01) * std::cos(y * 0.013) + (x * 7 + y * 13) % 97);
    }));
    return *p;
}

// One byte per pixel, shared by the measuring benchmarks so that a buffer is not allocated for
// each ROI. It is filled with ones just once; nothing here resets it between calls.
std::vector<unsigned char>& maskBlock()
{
    static std::vector<unsigned char> block(static_cast<size_t>(kSize * kSize), 1);
    return block;
}

// 100 ellipses and rectangles of 20 to 120 pixels in image coordinates, half of them turned.
std::vector<std::unique_ptr<CROIBase>>& hundredROIs()
{
    static std::vector<std::unique_ptr<CROIBase>> rois;
    if (rois.empty()) {
        // The fixed seed gives the same ROIs on each run, which keeps the timings comparable.
        std::mt19937 rng(7);
        // The margin of 100 keeps every ROI inside the image even when turned: the largest, 120 x
        // 120, reaches sqrt(60 * 60 + 60 * 60), about 85 pixels, from its centre.
        std::uniform_real_distribution<double> pos(100, kSize - 100), size(20, 120), angle(-80, 80);
        for (int i = 0; i < 100; ++i) {
            std::unique_ptr<CROIBase> p;
            if (i % 2)
                p = std::make_unique<CROICircle>();
            else
                p = std::make_unique<CROIRectangle>();
            // The type code is set apart from the class, so it must follow the same i % 2 test as
            // the choice above.
            p->setObjectType(i % 2 ? 0x10000001 : 0x10000002);
            p->setCenterPos(pos(rng), pos(rng));
            p->setSize(size(rng), size(rng));
            // i % 4 < 2 takes one rectangle and one circle out of every four (0 and 1, but not 2
            // and 3), so 25 of each shape are turned.
            if (i % 4 < 2)
                p->setRotationAngle(angle(rng));
            rois.push_back(std::move(p));
        }
    }
    return rois;
}

// The unit of cost for this program: one pass over all 4194304 pixels. The mask is built outside
// the loop, so just the pass itself is timed.
void BM_StatsPass(benchmark::State& state)
{
    const CILImage& image = textured();
    std::vector<unsigned char> ones(static_cast<size_t>(kSize * kSize), 1);
    for (auto _ : state) {
        _tagRoiMeasInfo info;
        image.imageStats(&info, false, reinterpret_cast<const char*>(ones.data()), 0, 0);
        benchmark::DoNotOptimize(info.dTotal);
    }
}

void BM_MeasureHundredROIs(benchmark::State& state)
{
    const CILImage& image = textured();
    auto& rois = hundredROIs();
    for (auto _ : state) {
        for (auto& p : rois) {
            _tagRoiMeasInfo info;
            unsigned int n = 0;
            // The const_cast is there because the function takes a non-const image. The same image
            // serves the other benchmarks, so measuring must leave its pixels as they are. With n
            // at 0 and no cell array, just the whole ROI is measured.
            HX_MeasureROI(p.get(), const_cast<CILImage*>(&image), &info, maskBlock().data(), nullptr, nullptr, n);
            benchmark::DoNotOptimize(info.dTotal);
        }
    }
}

// Centred at 1024 with a size of 2048, the grid covers the image exactly. Its 48 * 32 = 1536 cells
// hold about 2731 pixels each.
std::unique_ptr<CROIGrid> wholeGrid()
{
    auto p = std::make_unique<CROIGrid>();
    p->setObjectType(0x10000073);
    p->setGridSize(48, 32);
    p->setCenterPos(kSize / 2.0, kSize / 2.0);
    p->setSize(kSize, kSize);
    return p;
}

void BM_MeasureGrid48x32(benchmark::State& state)
{
    const CILImage& image = textured();
    auto grid = wholeGrid();
    std::vector<_tagRoiMeasInfo> cells(48 * 32);
    for (auto _ : state) {
        _tagRoiMeasInfo info;
        // Tells the call how many cell records fit, 1536 here. It is set again on each iteration
        // so that no value carries over from the call before.
        unsigned int n = static_cast<unsigned int>(cells.size());
        HX_MeasureROI(grid.get(), const_cast<CILImage*>(&image), &info, maskBlock().data(), nullptr, cells.data(), n);
        benchmark::DoNotOptimize(cells.back().dTotal);
    }
}

void BM_MaskGrid48x32(benchmark::State& state)
{
    auto grid = wholeGrid();
    std::vector<float> mask(static_cast<size_t>(kSize * kSize));
    for (auto _ : state) {
        // Clears what the previous iteration drew. This is inside the timing, so the result
        // includes writing 16 MiB of zeros.
        std::fill(mask.begin(), mask.end(), 0.0f);
        CROIManager::setROIMaskImage_Core_tmpl<float>(grid.get(), mask.data(), kSize, kSize);
        benchmark::DoNotOptimize(mask.data());
    }
}

void BM_MeasureContour600(benchmark::State& state)
{
    const CILImage& image = textured();
    // A closed outline of a disc of radius 300 through 8-adjacent pixels.
    std::vector<Coord2d> points;
    // The circumference is about 1885 pixels, so 2400 steps are 0.79 pixels apart and the pixel
    // index changes by at most one in x and y. Some points repeat: i = 4 and i = 5 both fall in
    // pixel (1323, 1027). The added 0.5 moves each point to its pixel's centre.
    for (int i = 0; i < 2400; ++i) {
        const double a = 2 * M_PI * i / 2400;
        points.emplace_back(std::floor(1024 + 300 * std::cos(a)) + 0.5, std::floor(1024 + 300 * std::sin(a)) + 0.5);
    }
    CROIContour contour;
    contour.setObjectType(0x1000000F);
    contour.setEdgeCoords(points.data(), static_cast<long>(points.size()));
    for (auto _ : state) {
        _tagRoiMeasInfo info;
        unsigned int n = 0;
        HX_MeasureROI(&contour, const_cast<CILImage*>(&image), &info, maskBlock().data(), nullptr, nullptr, n);
        benchmark::DoNotOptimize(info.dTotal);
    }
}

// A dataset whose photograph (2048 pixels, 1 object unit = 2048 / 362 pixels) is the analysis image.
struct PhotoDataset {
    PhotoDataset()
    {
        // BM_MeasureDatasetHundredROIs drops the stored records under this same name, so the two
        // strings must stay equal.
        d.setClickNumber(QStringLiteral("BENCH1"));
        // The dataset gets its own copy, as textured() keeps ownership of the shared image.
        d.getImageList()->addNewImage(HXS_IMAGE_PHOTOGRAPHIC, new CILImage(textured()), QString());
        auto* pSection = new CPLSection(QStringLiteral("photographic image"), QStringLiteral("p.TIF"));
        pSection->addKeyValue(QStringLiteral("Field of View"), QStringLiteral("10"));
        d.getClickInfo()->addSection(pSection);
        d.setActiveImage(HXS_IMAGE_PHOTOGRAPHIC);
        for (auto& p : hundredROIs()) {
            double x = 0, y = 0, w = 0, h = 0;
            p->getCenterPos(x, y);
            p->getSize(w, h);
            // Turns pixels into object units, with y counted from the other edge. An ROI centred
            // at (1024, 1024) with size 100 runs from (172.16, 189.84) to (189.84, 172.16). The
            // rotation angle is not passed on, so these ROIs are all unturned.
            const double k = 362.0 / kSize;
            d.roiManager()->createFreeHandCircleRectROI(p->getObjectType(), (x - w / 2) * k, 362 - (y - h / 2) * k,
                                                        (x + w / 2) * k, 362 - (y + h / 2) * k);
        }
    }
    CHXSDataset d;
};

void BM_MeasureDatasetHundredROIs(benchmark::State& state)
{
    // Static, so the dataset is built once, ahead of the loop, even when the benchmark function is
    // entered several times.
    static PhotoDataset dataset;
    for (auto _ : state) {
        state.PauseTiming();
        // Results left from the previous iteration could otherwise be reused, and the loop would
        // time little more than a lookup. Both the ROIs' measurements and the stored records are
        // dropped, with the clock stopped. The cast gives the null pointer a type, which selects
        // the CROIBase overload.
        dataset.d.roiManager()->setMeasurementInvalid(static_cast<CROIBase*>(nullptr));
        CRoiMeasurementManager::getRoiMeasurementManager()->onDatasetClose(QStringLiteral("BENCH1"));
        state.ResumeTiming();
        dataset.d.MeasureROIAndMakeMeasRecords(true);
    }
}

// A dataset whose luminescent working image holds about 50 blobs.
struct BlobDataset {
    BlobDataset()
    {
        d.setClickNumber(QStringLiteral("BENCH2"));
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> pos(60, kSize - 60);
        std::vector<std::pair<double, double>> centres;
        // Draws positions until 50 lie more than 60 pixels from each other. The 41 x 41 squares
        // written below reach at most about 30 pixels from a centre, so no two blobs overlap.
        // Their exclusion discs cover at most about 15% of the area, so there is room left for
        // each new centre.
        while (centres.size() < 50) {
            const double x = pos(rng), y = pos(rng);
            bool bApart = true;
            for (const auto& c : centres)
                bApart = bApart && std::hypot(c.first - x, c.second - y) > 60;
            if (bApart)
                centres.emplace_back(x, y);
        }
        std::vector<float> v(static_cast<size_t>(kSize * kSize), 20.0f);
        // Adds a peak of about 1000 to the background of 20. At 20 pixels from the centre the term
        // is 1000 * exp(-8), about 0.3, so cutting the blob off there leaves hardly a step.
        // Centres keep 60 pixels from the border, so the indices stay inside v.
        for (const auto& c : centres)
            for (long y = long(c.second) - 20; y <= long(c.second) + 20; ++y)
                for (long x = long(c.first) - 20; x <= long(c.first) + 20; ++x)
                    v[static_cast<size_t>(y * kSize + x)] +=
                        1000.0f * static_cast<float>(std::exp(-((x - c.first) * (x - c.first) + (y - c.second) * (y - c.second)) / 50.0));
        // The lambda holds v by reference, which works because floatImage reads all the values
        // before it returns.
        d.getImageList()->addNewImage(HXS_IMAGE_WORKING_LUMINESCENT,
                                      floatImage([&](long x, long y) { return v[static_cast<size_t>(y * kSize + x)]; }),
                                      QString());
        auto* pSection = new CPLSection(QStringLiteral("luminescent image"), QStringLiteral("l.TIF"));
        pSection->addKeyValue(QStringLiteral("Field of View"), QStringLiteral("10"));
        d.getClickInfo()->addSection(pSection);
        d.setActiveImage(HXS_IMAGE_WORKING_LUMINESCENT);
        settings.dThresholdPercent = 50;
        settings.dMinSize = 4;
        settings.dLowerLimitMultiple = 1;
        settings.dColorScaleMin = 200;
        // Both automatic benchmarks run again and again on this one dataset; without replacement,
        // ROIs from earlier iterations could pile up.
        settings.bReplaceROIs = true;
        // Kept as the starting point for BM_AutoOne, in pixels.
        firstCentre = centres.front();
    }
    CHXSDataset d;
    tagAutoROIInfo settings;
    std::pair<double, double> firstCentre;
};

BlobDataset& blobs()
{
    static BlobDataset dataset;
    return dataset;
}

void BM_AutoAll(benchmark::State& state)
{
    BlobDataset& b = blobs();
    for (auto _ : state) {
        CROIAuto autoROI;
        bool bContinue = true;
        // The fourth-from-last choices differ from BM_AutoOne: 0 with an empty point searches the
        // whole image, while 1 there starts from a seed.
        autoROI.createAutoROIs(&b.d, 0x10010001L, 0, &b.settings, &bContinue, true, HXSPT());
    }
    // Read after the loop, so it shows the state left by the last iteration. About 50, one for
    // each blob, is what the image should give.
    state.counters["ROIs"] = b.d.roiManager()->roiCount();
}

void BM_AutoOne(benchmark::State& state)
{
    BlobDataset& b = blobs();
    HXSPT seed;
    // The seed lies off the peak, about 3.6 pixels away, where the blob is still near 20 + 1000 *
    // exp(-13 / 50), about 791. It is therefore well inside the blob without being its maximum.
    seed.x = static_cast<float>(b.firstCentre.first + 3);
    seed.y = static_cast<float>(b.firstCentre.second - 2);
    for (auto _ : state) {
        CROIAuto autoROI;
        bool bContinue = true;
        autoROI.createAutoROIs(&b.d, 0x10010001L, 1, &b.settings, &bContinue, true, seed);
    }
}

void BM_SubjectFinder(benchmark::State& state)
{
    // Three animals; the two on the left touch through a bridge that one erosion pass cuts.
    std::vector<unsigned short> photo(static_cast<size_t>(kSize * kSize), 800);
    auto ellipse = [&](double cx, double cy, double a, double b) {
        for (long y = 0; y < kSize; ++y)
            for (long x = 0; x < kSize; ++x)
                if ((x - cx) * (x - cx) / (a * a) + (y - cy) * (y - cy) / (b * b) <= 1)
                    photo[static_cast<size_t>(y * kSize + x)] = 20000;
    };
    ellipse(400, 1024, 250, 500);
    ellipse(1000, 1024, 250, 500);
    ellipse(1650, 1024, 250, 500);
    for (long y = 700; y < 706; ++y)
        for (long x = 600; x < 800; ++x)
            photo[static_cast<size_t>(y * kSize + x)] = 20000;
    size_t nFound = 0;
    for (auto _ : state) {
        // A fresh list on each iteration, so the count reported at the end belongs to one search
        // and not to the sum of them.
        std::vector<SubjectROIAuto::rect> rects;
        SubjectROIAuto::find_subject_roi(photo.data(), kSize, kSize, rects);
        nFound = rects.size();
    }
    state.counters["subjects"] = static_cast<double>(nFound);
}

// Filled on first use with 20 names: i is padded to four digits, so 7 gives CLK20240007.
QStringList& clickNumbers()
{
    static QStringList l;
    if (l.isEmpty())
        for (int i = 0; i < 20; ++i)
            l.append(QStringLiteral("CLK2024%1").arg(i, 4, 10, QLatin1Char('0')));
    return l;
}

// One name for each cell of a grid of 32 rows and 48 columns, 1536 in all. With the 20 click
// numbers this makes 30720 distinct keys.
QStringList& cellNames()
{
    static QStringList l;
    if (l.isEmpty())
        for (int r = 1; r <= 32; ++r)
            for (int c = 1; c <= 48; ++c)
                l.append(QStringLiteral("ROI 1 row %1 col %2").arg(r).arg(c));
    return l;
}

void BM_StoreRows(benchmark::State& state)
{
    CRoiMeasurementManager* s = CRoiMeasurementManager::getRoiMeasurementManager();
    for (auto _ : state) {
        for (const QString& click : clickNumbers())
            for (const QString& name : cellNames()) {
                auto* pRow = new CMeasurementInfoForDisplay;
                pRow->m_strClickNumber = click;
                pRow->m_strROIName = name;
                // The row is handed to the store and not deleted here, unlike in the hash
                // baseline, where a vector owns the rows.
                s->addMeasurementRecord(pRow, true);
            }
        // Looks every key up again, so n reaches 30720 when all are found. Using n afterwards
        // keeps the compiler from dropping the searches.
        long n = 0;
        for (const QString& click : clickNumbers())
            for (const QString& name : cellNames())
                n += s->findMeasInfoForId(click, name) != nullptr;
        benchmark::DoNotOptimize(n);
        state.PauseTiming();
        // The store is one shared object that outlives the loop, so it has to be emptied, click by
        // click, or the next iteration would add the same keys to a full store.
        for (const QString& click : clickNumbers())
            s->onDatasetClose(click);
        state.ResumeTiming();
    }
}

void BM_StoreRowsHashBaseline(benchmark::State& state)
{
    for (auto _ : state) {
        QHash<QString, CMeasurementInfoForDisplay*> hash;
        // The hash keeps plain pointers into these rows. They stay valid as the vector grows,
        // because that moves the unique_ptrs and not the rows they own.
        std::vector<std::unique_ptr<CMeasurementInfoForDisplay>> rows;
        for (const QString& click : clickNumbers())
            for (const QString& name : cellNames()) {
                rows.push_back(std::make_unique<CMeasurementInfoForDisplay>());
                rows.back()->m_strClickNumber = click;
                rows.back()->m_strROIName = name;
                // The separator keeps the two parts of the key apart: without it, "A" with "BC"
                // and "AB" with "C" would give the same key. The lookup below must build its key
                // in the same way.
                hash.insert(click + QChar(0x1F) + name, rows.back().get());
            }
        long n = 0;
        for (const QString& click : clickNumbers())
            for (const QString& name : cellNames())
                n += hash.value(click + QChar(0x1F) + name, nullptr) != nullptr;
        benchmark::DoNotOptimize(n);
    }
}

// The largest relative difference between HX_MeasureROI and one statistics pass over a full
// image mask of the same pixels.
double statisticsAgreement()
{
    const CILImage& image = textured();
    double dWorst = 0;
    std::vector<unsigned char> mask(static_cast<size_t>(kSize * kSize));
    for (auto& p : hundredROIs()) {
        // The mask is reused, so the previous ROI has to be cleared or its pixels would be counted
        // with this one's.
        std::fill(mask.begin(), mask.end(), 0);
        CROIManager::setROIMaskImage_Core_tmpl<unsigned char>(p.get(), mask.data(), kSize, kSize);
        _tagRoiMeasInfo full, box;
        image.imageStats(&full, false, reinterpret_cast<const char*>(mask.data()), 0, 0);
        unsigned int n = 0;
        HX_MeasureROI(p.get(), const_cast<CILImage*>(&image), &box, nullptr, nullptr, nullptr, n);
        // All five differences are divided by the size of the total, not by their own value: for
        // 2500 pixels with a mean of 500, a mean that is off by 1 counts as 1 / 1250000. The floor
        // of 1 avoids dividing by zero.
        for (double a : {full.dMean - box.dMean, full.dTotal - box.dTotal, full.dStdDev - box.dStdDev,
                         full.dMin - box.dMin, full.dMax - box.dMax})
            dWorst = std::max(dWorst, std::fabs(a) / std::max(1.0, std::fabs(full.dTotal)));
        // A different pixel count means that different areas were measured, so it is reported as 1
        // however close the other values are.
        if (full.nPixels != box.nPixels)
            dWorst = 1;
    }
    return dWorst;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Comes after QCoreApplication, whose constructor on Unix takes the locale from the
    // environment. With "C", numbers are read and printed with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    // The fixtures are built here so that their cost does not land in the first benchmark that
    // uses them.
    textured();
    hundredROIs();
    blobs();
    // Printed for information: a large difference does not stop the run.
    std::printf("statistics of HX_MeasureROI against a full-mask pass: worst relative difference %.3g\n",
                statisticsAgreement());
    // Eight entries are divided by StatsPass, so their ratios read as a number of passes over the
    // image. The record store touches no pixels and is divided by the hash baseline instead.
    const hxbench::RatioEntry entries[] = {
        {"StatsPass", BM_StatsPass, nullptr, 0},
        {"MeasureHundredROIs", BM_MeasureHundredROIs, "StatsPass", 5},
        {"MeasureGrid48x32", BM_MeasureGrid48x32, "StatsPass", 10},
        {"MaskGrid48x32", BM_MaskGrid48x32, "StatsPass", 10},
        {"MeasureContour600", BM_MeasureContour600, "StatsPass", 3},
        {"MeasureDatasetHundredROIs", BM_MeasureDatasetHundredROIs, "StatsPass", 8},
        {"AutoAll", BM_AutoAll, "StatsPass", 60},
        {"AutoOne", BM_AutoOne, "StatsPass", 5},
        {"SubjectFinder", BM_SubjectFinder, "StatsPass", 40},
        {"StoreRowsHashBaseline", BM_StoreRowsHashBaseline, nullptr, 0},
        {"StoreRows", BM_StoreRows, "StoreRowsHashBaseline", 3},
    };
    return hxbench::runRatioBenchmarks(entries, argc, argv);
}
