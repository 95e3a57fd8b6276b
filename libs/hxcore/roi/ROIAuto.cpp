/*
 * Creates regions of interest automatically, on the luminescent image by growing a region from a
 * bright pixel, and on the photograph from boxes found by a subject search. `createAutoROIs` picks
 * the path from the type code and the mode; the measurement paths meet in
 * `createSingleMeasAutoROI`, which sets a level, fills the region, measures or traces it and hands
 * the result to the ROI manager. "Auto All" repeats that step from the brightest pixel down, with
 * a byte map of available pixels shared between the steps. Events are served on the way, so the
 * dataset can vanish and is watched through guarded pointers.
 */
#include "hxcore/roi/ROIAuto.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSImageList.h"
#include "hxcore/roi/ROIManager.h"
#include "hxcore/roi/ROIManagerSupport_p.h"
#include "hxcore/roi/ROIStatistics.h"
#include "hxcore/roi/ROIWindowAccess_p.h"
#include "hxcore/roi/SubjectROIAuto.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Compared with a type code after masking, so the low digit, which selects the shape, does not
// matter: 0x10010001 & 0xF00F0000 gives this value.
constexpr long kAutoMeasurement = 0x10010000L;

// Pixel values of an image of any pixel type.
double valueAt(const CILImage& image, size_t i)
{
    const void* p = image.get_data();
    switch (image.getDataType()) {
    case HXS_DT_UINT8: return static_cast<const uint8_t*>(p)[i];
    case HXS_DT_UINT16: return static_cast<const uint16_t*>(p)[i];
    case HXS_DT_INT64: return static_cast<double>(static_cast<const int64_t*>(p)[i]);
    case HXS_DT_FLOAT: return static_cast<const float*>(p)[i];
    case HXS_DT_DOUBLE: return static_cast<const double*>(p)[i];
    default: return 0.0;
    }
}

// The peaks of "Auto All" in the order the repeated search for the first largest available pixel
// meets them: the pixels of at least \a dLowerLimit that are available at the start, by value
// (largest first), then by position in row order. Pixels only ever become unavailable during a
// run, so walking this list and skipping unavailable pixels finds the same peaks as searching the
// whole image at every step.
struct PeakCandidate {
    double dValue;
    size_t nAt;
};

template <typename T>
void collectPeaks(const T* p, const unsigned char* pMask, size_t n, double dLowerLimit, std::vector<PeakCandidate>& out)
{
    // A NaN pixel fails the comparison and stays out of the list, which the ordering used by the
    // sort relies on.
    for (size_t i = 0; i < n; ++i)
        if (pMask[i] == 1 && static_cast<double>(p[i]) >= dLowerLimit)
            out.push_back({static_cast<double>(p[i]), i});
}

std::vector<PeakCandidate> peakCandidates(const CILImage& image, const unsigned char* pMask, double dLowerLimit)
{
    std::vector<PeakCandidate> out;
    const size_t n = static_cast<size_t>(image.getWidth() * image.getHeight());
    const void* p = image.get_data();
    switch (image.getDataType()) {
    case HXS_DT_UINT8: collectPeaks(static_cast<const uint8_t*>(p), pMask, n, dLowerLimit, out); break;
    case HXS_DT_UINT16: collectPeaks(static_cast<const uint16_t*>(p), pMask, n, dLowerLimit, out); break;
    case HXS_DT_INT64: collectPeaks(static_cast<const int64_t*>(p), pMask, n, dLowerLimit, out); break;
    case HXS_DT_FLOAT: collectPeaks(static_cast<const float*>(p), pMask, n, dLowerLimit, out); break;
    case HXS_DT_DOUBLE: collectPeaks(static_cast<const double*>(p), pMask, n, dLowerLimit, out); break;
    default: break;
    }
    // The position breaks ties between equal values, so the order is fully determined although
    // std::sort is not stable.
    std::sort(out.begin(), out.end(), [](const PeakCandidate& a, const PeakCandidate& b) {
        return a.dValue > b.dValue || (a.dValue == b.dValue && a.nAt < b.nAt);
    });
    return out;
}

// The region of the pixels strictly above the level connected to the seed (eight-connected, or
// four-connected with \a bFour), found without touching the rest of the image: its row spans, its
// pixel count and its bounding box.
struct Span {
    // The last column is inclusive; the default of 0 to -1 is an empty span.
    long y = 0, x0 = 0, x1 = -1;
};

struct Region {
    std::vector<Span> spans;
    size_t nPixels = 0;
    // The box means something only when the region is not empty. The fill sets it from the seed
    // and widens it with each span.
    long x0 = 0, y0 = 0, x1 = -1, y1 = -1;

    bool empty() const { return spans.empty(); }
    /// Calls \a f with the index (row * width + column) of every pixel of the region.
    template <typename F>
    void forEachPixel(long lWidth, F f) const
    {
        for (const Span& s : spans)
            for (long x = s.x0; x <= s.x1; ++x)
                f(static_cast<size_t>(s.y * lWidth + x));
    }
    /// The region's first pixel in row order.
    size_t firstPixel(long lWidth) const
    {
        // Only the span starts need comparing, as the start is the smallest index of a span.
        // Without spans the result is the largest size_t.
        size_t n = static_cast<size_t>(-1);
        for (const Span& s : spans)
            n = std::min(n, static_cast<size_t>(s.y * lWidth + s.x0));
        return n;
    }
};

// "Strictly above the level" in the pixel type: a float level compares as a float (the level is
// a float already), other pixels compare as doubles.
template <typename T>
struct AboveLevel {
    explicit AboveLevel(double dLevel)
        : level(dLevel)
    {
    }
    bool operator()(T v) const { return static_cast<double>(v) > level; }
    double level;
};

// Without the conversion, a float pixel would be compared with a double such as 0.1, which no
// float equals exactly, and pixels at the level could fall on the wrong side.
template <>
struct AboveLevel<float> {
    explicit AboveLevel(double dLevel)
        : level(static_cast<float>(dLevel))
    {
    }
    bool operator()(float v) const { return v > level; }
    float level;
};

// The runs of one row already taken into the region, sorted by their first column.
using RowRuns = std::vector<std::pair<long, long>>;

// Scan-line seed fill: each popped seed grows into the run of its row, whose neighbouring rows
// give the next seeds, one per run. What is taken is kept as runs per row, so the fill touches
// only the pixels of the region and those bordering it. \a onSpan sees each run as it is taken,
// while its pixels are fresh in the cache.
template <typename T, typename OnSpan>
void fillSpans(const T* p, long W, long H, long lRow, long lColumn, double dLevel, bool bFour, Region& r,
               OnSpan onSpan)
{
    const AboveLevel<T> above(dLevel);
    std::vector<RowRuns> taken(static_cast<size_t>(H));
    // The first run of the row that starts after x.
    auto after = [](const RowRuns& runs, long x) {
        return std::upper_bound(runs.begin(), runs.end(), x,
                                [](long v, const std::pair<long, long>& run) { return v < run.first; });
    };
    std::vector<std::pair<long, long>> stack{{lColumn, lRow}};
    r.x0 = r.x1 = lColumn;
    r.y0 = r.y1 = lRow;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        RowRuns& runs = taken[static_cast<size_t>(y)];
        // Two runs can push seeds into the same stretch of a row. The first one popped takes the
        // whole stretch, and the others are dropped here because a stored run already covers them.
        auto it = after(runs, x);
        if (it != runs.begin() && std::prev(it)->second >= x)
            continue;
        // Growth stops short of the runs already taken on either side, so spans do not overlap and
        // the pixel count holds no duplicates.
        const long lLeftBound = it != runs.begin() ? std::prev(it)->second + 1 : 0;
        const long lRightBound = it != runs.end() ? it->first - 1 : W - 1;
        const T* line = p + y * W;
        long xl = x, xr = x;
        while (xl > lLeftBound && above(line[xl - 1]))
            --xl;
        while (xr < lRightBound && above(line[xr + 1]))
            ++xr;
        // Inserting at `it` keeps the row sorted, as the binary searches need. It also invalidates
        // `it`, which must not be used below this line.
        runs.insert(it, {xl, xr});
        onSpan(y, xl, xr);
        r.spans.push_back({y, xl, xr});
        r.nPixels += static_cast<size_t>(xr - xl + 1);
        r.x0 = std::min(r.x0, xl);
        r.x1 = std::max(r.x1, xr);
        r.y0 = std::min(r.y0, y);
        r.y1 = std::max(r.y1, y);
        // For eight-connected regions the neighbouring rows are searched one column further on
        // both sides, to catch pixels that touch only at a corner.
        const long nx0 = bFour ? xl : std::max(0L, xl - 1);
        const long nx1 = bFour ? xr : std::min(W - 1, xr + 1);
        for (const long ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= H)
                continue;
            // The gaps between the runs already taken in row ny, within [nx0, nx1]: one seed for
            // each stretch of pixels above the level.
            const RowRuns& other = taken[static_cast<size_t>(ny)];
            const T* nl = p + ny * W;
            // Say the run is 3 to 6, eight-connected, and row ny already holds 4 to 5. The search
            // covers 2 to 7, so k scans columns 2 to 3, jumps to 6 and scans 6 to 7. If a taken
            // run reaches over nx0, the scan starts behind it.
            auto run = after(other, nx0);
            long k = nx0;
            if (run != other.begin() && std::prev(run)->second >= k)
                k = std::prev(run)->second + 1;
            while (k <= nx1) {
                const long gapEnd = std::min(nx1, run != other.end() ? run->first - 1 : nx1);
                while (k <= gapEnd) {
                    while (k <= gapEnd && !above(nl[k]))
                        ++k;
                    if (k > gapEnd)
                        break;
                    // One seed for the stretch is enough, because a popped seed grows both ways to
                    // the ends of its run. The loop below skips the rest of the stretch.
                    stack.emplace_back(k, ny);
                    while (k <= gapEnd && above(nl[k]))
                        ++k;
                }
                if (run == other.end())
                    break;
                k = run->second + 1;
                ++run;
            }
        }
    }
}

template <typename OnSpan>
Region fillRegion(const CILImage& image, long lRow, long lColumn, float fLevel, bool bFour, OnSpan onSpan)
{
    Region r;
    const long W = image.getWidth(), H = image.getHeight();
    const double level = fLevel;
    // This test makes the seed fit for `fillSpans`. A seed at or below the level gives an empty
    // region, which callers must expect. The position itself is not checked.
    if (valueAt(image, static_cast<size_t>(lRow * W + lColumn)) <= level)
        return r;
    const void* p = image.get_data();
    switch (image.getDataType()) {
    case HXS_DT_UINT8: fillSpans(static_cast<const uint8_t*>(p), W, H, lRow, lColumn, level, bFour, r, onSpan); break;
    case HXS_DT_UINT16: fillSpans(static_cast<const uint16_t*>(p), W, H, lRow, lColumn, level, bFour, r, onSpan); break;
    case HXS_DT_INT64: fillSpans(static_cast<const int64_t*>(p), W, H, lRow, lColumn, level, bFour, r, onSpan); break;
    case HXS_DT_FLOAT: fillSpans(static_cast<const float*>(p), W, H, lRow, lColumn, level, bFour, r, onSpan); break;
    case HXS_DT_DOUBLE: fillSpans(static_cast<const double*>(p), W, H, lRow, lColumn, level, bFour, r, onSpan); break;
    default: break;
    }
    return r;
}

Region fillRegion(const CILImage& image, long lRow, long lColumn, float fLevel, bool bFour)
{
    return fillRegion(image, lRow, lColumn, fLevel, bFour, [](long, long, long) {
        // Only the region is wanted, not its spans.
    });
}

// Keeps the first largest value (in row order) of the image over the runs it is shown.
class RegionMaximum {
public:
    explicit RegionMaximum(const CILImage& image)
        : m_pData(image.get_data())
        , m_eType(image.getDataType())
        , m_lWidth(image.getWidth())
    {
    }
    void addRun(long y, long x0, long x1)
    {
        switch (m_eType) {
        case HXS_DT_UINT8: addRun(static_cast<const uint8_t*>(m_pData), y, x0, x1); break;
        case HXS_DT_UINT16: addRun(static_cast<const uint16_t*>(m_pData), y, x0, x1); break;
        case HXS_DT_INT64: addRun(static_cast<const int64_t*>(m_pData), y, x0, x1); break;
        case HXS_DT_FLOAT: addRun(static_cast<const float*>(m_pData), y, x0, x1); break;
        case HXS_DT_DOUBLE: addRun(static_cast<const double*>(m_pData), y, x0, x1); break;
        default: break;
        }
    }
    bool found() const { return m_bFound; }
    double value() const { return m_dBest; }
    size_t at() const { return m_nAt; }

private:
    template <typename T>
    void addRun(const T* p, long y, long x0, long x1)
    {
        const T* line = p + y * m_lWidth;
        long xBest = x0;
        // The strict comparison keeps the leftmost of equal values within the run.
        for (long x = x0 + 1; x <= x1; ++x)
            if (line[x] > line[xBest])
                xBest = x;
        const double v = static_cast<double>(line[xBest]);
        const size_t i = static_cast<size_t>(y * m_lWidth + xBest);
        // Runs arrive in the order of the fill, not from top to bottom, so a tie between runs has
        // to be settled by position.
        if (!m_bFound || v > m_dBest || (v == m_dBest && i < m_nAt)) {
            m_dBest = v;
            m_nAt = i;
            m_bFound = true;
        }
    }

    const void* m_pData;
    HXSDataTypes m_eType;
    long m_lWidth;
    bool m_bFound = false;
    double m_dBest = 0.0;
    size_t m_nAt = 0;
};

// Ends the automatic run's long process and re-enables the windows on every way out. The
// dataset can be closed in the events the run lets through: its windows are left alone then.
struct AutoRunScope {
    QPointer<CHXSDataset> pDataset;
    bool bActive = false;
    QString strText;
    int nStep = 0;
    tag_eLongProcessTypes eKind = HXS_LONGPROCESS_AUTO_ROI;
    ~AutoRunScope()
    {
        if (!bActive)
            return;
        if (pDataset)
            pDataset->resetWindows(true);
        CHXProcess::endLongProcess(strText, nStep, eKind);
    }
};

/// The start of an "Auto All" run: a run of its own starts its long process of \a nSteps (the
/// scope ends it); a run inside a sequence run uses the sequence's. True, with \a pbContinue
/// cleared and the scope's end text set, when the user has already cancelled.
bool cancelledAtStart(AutoRunScope& scope, bool bSequenceRun, int nSteps, const QString& strCancel,
                      const QString& strFirst, bool* pbContinue)
{
    // The process must be started before the first message. Marking the scope active right after
    // it ensures that every later return ends the process.
    if (!bSequenceRun) {
        CHXProcess::startLongProcess(nSteps, HXS_LONGPROCESS_AUTO_ROI, true, strCancel);
        scope.bActive = true;
    }
    bool bAborted = false;
    CHXProcess::setProcessMessage(strFirst, 0, nSteps, &bAborted);
    if (!bAborted && !CHXProcess::isProcessAborted())
        return false;
    if (pbContinue)
        *pbContinue = false;
    if (bSequenceRun)
        CHXProcess::setProcessMessage(QStringLiteral("Auto ROI creation aborted by user... Found 0 ROIs"), 0, nSteps,
                                      &bAborted);
    scope.strText = QStringLiteral("Auto ROI creation aborted by user...");
    scope.nStep = 2000;
    scope.eKind = HXS_LONGPROCESS_GENERAL;
    return true;
}

} // namespace

CROIAuto::CROIAuto() = default;

// The object owns the particle items with their buffers and the images in the clean-up list.
CROIAuto::~CROIAuto()
{
    for (tagImageParticleAnalyzeInfo* p : qAsConst(m_lstParticleStats))
        discardParticleItem(p);
    m_lstParticleStats.clear();
    cleanupMemoryAllocations(m_lstCleanup);
}

// Turns a start point and direction codes into coordinates, one step per code: code 0 goes one
// column right, code 2 one row down. From (5, 5) the codes 0 and 2 give (5, 5), (6, 5), (6, 6). n
// points use n - 1 codes.
void CROIAuto::getXYPointsFromDirectionPts(tagContourTraceInfo* pInfo, long lWidth, long lHeight)
{
    static const int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int kStepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    if (!pInfo || !pInfo->pX || !pInfo->pY || pInfo->nPoints <= 0)
        return;
    const long lCapacity = lWidth * lHeight;
    // The count is capped at width x height, so the coordinate arrays must hold at least the
    // smaller of that product and nPoints.
    const long lCount = pInfo->nPoints < lCapacity ? pInfo->nPoints : lCapacity;
    if (lCount <= 0)
        return;
    long x = pInfo->nStartX;
    long y = pInfo->nStartY;
    pInfo->pX[0] = static_cast<uint32_t>(x);
    pInfo->pY[0] = static_cast<uint32_t>(y);
    for (long i = 0; i + 1 < lCount; ++i) {
        // Without direction codes each step counts as code 0, one column to the right. A code of 8
        // or more moves nothing and repeats the last point.
        const uint32_t code = pInfo->pDirection ? pInfo->pDirection[i] : 0u;
        if (code < 8) {
            x += kStepX[code];
            y += kStepY[code];
        }
        pInfo->pX[i + 1] = static_cast<uint32_t>(x);
        pInfo->pY[i + 1] = static_cast<uint32_t>(y);
    }
}

// ---- Particle statistics list -------------------------------------------------------------------

tagImageParticleAnalyzeInfo* CROIAuto::getImgParticleStatsItem(int nParticle, long lColumns, long lRows,
                                                               int* pnPosition, bool bCreate)
{
    for (int i = 0; i < m_lstParticleStats.size(); ++i) {
        if (m_lstParticleStats.at(i)->nParticleIndex == nParticle) {
            if (pnPosition)
                *pnPosition = i;
            return m_lstParticleStats.at(i);
        }
    }
    if (!bCreate)
        return nullptr;
    auto* pItem = new tagImageParticleAnalyzeInfo{};
    pItem->nParticleIndex = nParticle;
    const size_t n = static_cast<size_t>(std::max(0L, lColumns) * std::max(0L, lRows));
    // At least one entry is allocated, so an empty or negative size still gives valid pointers.
    pItem->pScratch1 = new uint32_t[std::max<size_t>(n, 1)]();
    pItem->pScratch2 = new uint32_t[std::max<size_t>(n, 1)]();
    addImgParticleStatsItem(pItem, pnPosition);
    return pItem;
}

bool CROIAuto::addImgParticleStatsItem(tagImageParticleAnalyzeInfo* pItem, int* pnPosition)
{
    if (!pItem)
        return false;
    // The position is taken before the append, when the size equals the index the new item will
    // get.
    if (pnPosition)
        *pnPosition = m_lstParticleStats.size();
    m_lstParticleStats.append(pItem);
    return true;
}

// The pointers returned still belong to the particle list and must not be deleted by the caller.
QList<tagImageParticleAnalyzeInfo*> CROIAuto::getImgParticleStatsItemForParticle(int nParticle)
{
    QList<tagImageParticleAnalyzeInfo*> result;
    for (tagImageParticleAnalyzeInfo* p : qAsConst(m_lstParticleStats))
        if (p->nParticleIndex == nParticle)
            result.append(p);
    return result;
}

// Frees the item but leaves the list alone: a caller must also take the pointer out of the list,
// or it is left dangling there.
void CROIAuto::discardParticleItem(tagImageParticleAnalyzeInfo* pItem)
{
    if (!pItem)
        return;
    delete[] pItem->pScratch1;
    delete[] pItem->pScratch2;
    delete pItem;
}

void CROIAuto::cleanupMemoryAllocations(QList<CILImage*>& lstImages)
{
    qDeleteAll(lstImages);
    lstImages.clear();
}

// ---- Dispatch -----------------------------------------------------------------------------------------

void CROIAuto::createAutoROIs(CHXSDataset* pDataset, long lType, long lMode, tagAutoROIInfo* pSettings,
                              bool* pbContinue, bool bSequenceRun, HXSPT sSeed)
{
    if (!pDataset || !pSettings || !pDataset->roiManager())
        return;
    CROIManager* pManager = pDataset->roiManager();
    // Called before new ROIs are made, so that a replacing run removes the earlier ones and not
    // its own.
    auto replace = [&](long lCode) {
        if (pSettings->bReplaceROIs)
            pManager->removeAllSpecificROIs(lCode);
    };
    auto finishSingle = [&](int nResult) {
        if (nResult == 0)
            return;
        pManager->selectLastCreatedROI();
        pManager->addLabelToCurrentSessionList(pManager->getSelectedROILabelText());
    };
    // The seed, clamped before it becomes a pixel position: a seed far off the image stays off it.
    auto seedRow = [&]() { return static_cast<long>(std::max(-1.0f, std::min(1.0e6f, sSeed.y))); };
    // The fraction is cut off, so 12.7 becomes 12. A seed at -300 becomes -1, which the border
    // test in `createSingleMeasAutoROI` turns down.
    auto seedColumn = [&]() { return static_cast<long>(std::max(-1.0f, std::min(1.0e6f, sSeed.x))); };
    const bool bAutoMeasurement = (lType & 0xF00F0000L) == kAutoMeasurement;
    if (bAutoMeasurement && lMode == 0) {
        if (!hxroi::isActiveWindowSequence())
            hxroi::showActiveAuto1CrossHair(false);
        replace(kAutoMeasurement);
        // Any option other than 75.0 takes the lower limit from the settings; see
        // `createAutoAllMeasROIs`.
        createAutoAllMeasROIs(pDataset, pSettings, lType, pbContinue, bSequenceRun, 30.0);
    } else if (bAutoMeasurement && lMode == 1) {
        replace(kAutoMeasurement);
        CILImage* pImage = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        if (!pImage)
            return;
        // The peak is passed as 0 along with a seed fraction of 0.8, which makes the call look for
        // the brightest pixel around the seed and use its value.
        finishSingle(createSingleMeasAutoROI(pDataset, pImage, pSettings, seedRow(), seedColumn(), 0.0, nullptr, 0.8f,
                                             lType, pbContinue));
    } else if (bAutoMeasurement && lMode == 2 && pDataset->IsKineticData()) {
        replace(kAutoMeasurement);
        CILImage* pWorking = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
        if (!pWorking)
            return;
        // A copy is needed because the areas of existing kinetic ROIs are multiplied out below,
        // and the dataset's own image has to stay as it is.
        CILImage oWork(*pWorking);
        QStringList lstNames;
        const QMap<QString, QMap<int, CROIBase*>> mapKinetic = pManager->getKineticROIObjectList();
        // Names are collected after the replacement above, so the mask covers the automatic
        // kinetic ROIs that are still present.
        for (CROIBase* p : pManager->getROIObjectList())
            if (p && hxroi::isAutoCode(p->getObjectType()) && mapKinetic.contains(p->getROIName()))
                lstNames.append(p->getROIName());
        if (!lstNames.isEmpty()) {
            CILImage oMask;
            if (generateMaskImageForROIs(pDataset, lstNames, &oMask, true) == HXS_NO_PROBLEM) {
                oMask.Erode(5, 5);
                oMask.Erode(5, 5);
                // Starting from 1.0, the message appears only when a 0 was really read at the
                // seed. It does not end the run: the masked image is still searched.
                double dAtSeed = 1.0;
                oMask.getValue(seedRow(), seedColumn(), dAtSeed);
                if (dAtSeed == 0.0 && !CHXProcess::isProcessInProgress(HXS_LONGPROCESS_KINETIC_ROI))
                    hxroi::logMessage(QStringLiteral("Unable to create a new Kinetic ROI over an existing Kinetic ROI. "
                                                     "Please select another source signal."),
                                      2);
                // The mask takes the pixel type of the copy before the two are multiplied. Pixels
                // where the mask is 0 become 0 and cannot rise above a positive level.
                oMask.ChangeType(oWork.getDataType());
                oWork *= oMask;
            }
        }
        finishSingle(createSingleMeasAutoROI(pDataset, &oWork, pSettings, seedRow(), seedColumn(), 0.0, nullptr, 0.8f,
                                             lType, pbContinue));
    } else if ((lType & 0x0F0F0000L) == 0x01010000L && lMode == 0) {
        if (!hxroi::isActiveWindowSequence())
            hxroi::showActiveAuto1CrossHair(false);
        replace(0x1000000L);
        createAutoAllSubjectROIs(pDataset, lType, pbContinue, bSequenceRun);
    }
}

// ---- Seed refinement ------------------------------------------------------------------------------------

int CROIAuto::getSeedPixelForAuto1ROI(CILImage* pImage, CILImage* pWork, float fFraction, long& lRow, long& lColumn,
                                      double& dPeak)
{
    if (!pImage || !pWork || !pImage->hasData() || !pWork->hasData())
        return HXS_INVALID_POINTER;
    if (hxroi::isActiveWindowSequence())
        return HXS_NOT_SUPPORTED;
    const long W = pImage->getWidth(), H = pImage->getHeight();
    if (lRow < 0 || lRow >= H || lColumn < 0 || lColumn >= W)
        return HXS_INVALID_ARGUMENT;
    double t = 0.0;
    const long long nMode = hxroi::activeWindowDataset() ? hxroi::activeWindowAutoROIMode() : -1;
    // Mode 2 derives the threshold from the whole image: maximum 1000, minimum 0, mean 100 and
    // fraction 0.8 give (500 + 100) x 0.8 / 2 = 240. Mode 1 uses the seed itself: a value of 500
    // gives 400. In other modes the threshold stays 0.
    if (nMode == 2)
        t = ((pWork->Max() + pWork->Min()) / 2.0 + pWork->Mean()) * fFraction / 2.0;
    else if (nMode == 1)
        t = fFraction * valueAt(*pImage, static_cast<size_t>(lRow * W + lColumn));
    // The pixels above the threshold (strictly, in single precision, as the image library's
    // threshold has it); a seed below it moves to the nearest such pixel, the last of equally near
    // ones in row order.
    const double dLevel = static_cast<float>(t);
    if (!(valueAt(*pImage, static_cast<size_t>(lRow * W + lColumn)) > dLevel)) {
        double dBest = 1000000.0;
        long bestRow = 0, bestColumn = 0;
        for (long r = 0; r < H; ++r)
            for (long c = 0; c < W; ++c)
                if (valueAt(*pImage, static_cast<size_t>(r * W + c)) > dLevel) {
                    const double d = std::sqrt(double((lColumn - c) * (lColumn - c) + (lRow - r) * (lRow - r)));
                    // With <= a later pixel at the same distance replaces an earlier one.
                    if (d <= dBest) {
                        dBest = d;
                        bestRow = r;
                        bestColumn = c;
                    }
                }
        // When no pixel exceeds the threshold, the seed becomes (0, 0). The fill there is empty,
        // the peak stays unchanged, and the caller's border test then rejects the position.
        lRow = bestRow;
        lColumn = bestColumn;
    }
    // The brightest pixel of the working copy over the seed's region (first in row order).
    RegionMaximum maximum(*pWork);
    fillRegion(*pImage, lRow, lColumn, static_cast<float>(t), false,
               [&](long y, long x0, long x1) { maximum.addRun(y, x0, x1); });
    if (!maximum.found())
        return HXS_NO_PROBLEM;
    const size_t nBest = maximum.at();
    const double dBestValue = maximum.value();
    // The index is row x width + column: in an image 100 pixels wide, index 250 is row 2, column
    // 50.
    lRow = static_cast<long>(nBest) / W;
    lColumn = static_cast<long>(nBest) % W;
    dPeak = dBestValue;
    return HXS_NO_PROBLEM;
}

// ---- One ROI from a seed ----------------------------------------------------------------------------------

int CROIAuto::createSingleMeasAutoROI(CHXSDataset* pDataset, CILImage* pImage, tagAutoROIInfo* pSettings,
                                      long lSeedRow, long lSeedColumn, double dPeak, CILImage* pExclusion,
                                      float fSeedFraction, long lType, bool* pbContinue)
{
    if (!pbContinue)
        return HXS_ABORTED_BY_USER;
    if (!pDataset || !pSettings || !pDataset->roiManager())
        return HXS_INVALID_POINTER;
    if (!pImage || !pImage->hasData()) {
        *pbContinue = false;
        return HXS_OUT_OF_MEMORY;
    }
    // The dataset's window may be closed in the events served below (Auto 1 runs no long process
    // that would hold the close back): nothing is made for a dataset that went.
    const QPointer<CHXSDataset> pGuard(pDataset);
    hxroi::refreshActiveWindowView();
    if (CHXProcess::isProcessAborted() || !pGuard) {
        *pbContinue = false;
        return 0;
    }
    const long cols = pImage->getWidth(), rows = pImage->getHeight();
    long r = lSeedRow, c = lSeedColumn;
    double p = dPeak;
    // "Auto All" passes a fraction of 0 with a peak it has already found, so its seed is not
    // moved.
    if (fSeedFraction > 0.0f)
        getSeedPixelForAuto1ROI(pImage, pImage, fSeedFraction, r, c, p);
    double b = 0.0;
    if (pSettings->bUseBkgOffset) {
        QString strClick, strName;
        b = pDataset->roiManager()->getROIBkgForNewROIAtXY(pDataset, static_cast<double>(c), static_cast<double>(r),
                                                           strClick, strName);
    }
    // The level lies the given percentage of the way from the background to the peak: background
    // 100, peak 1100 and 5 percent give 100 + 1000 x 0.05 = 150. A percentage of 0 or less counts
    // as 1.
    const double q = pSettings->dThresholdPercent > 0.0 ? pSettings->dThresholdPercent / 100.0 : 0.01;
    double dLevel = b + (p - b) * q;
    // In units other than efficiency the level does not go below 10, so a peak of 8 yields an
    // empty region.
    if (pDataset->getUnit() != HXS_UNIT_EFFICIENCY)
        dLevel = std::max(dLevel, 10.0);
    // The fill does not check its seed, so this test must come before it. Border pixels are
    // refused as well.
    if (!(r > 0 && r < rows - 1 && c > 0 && c < cols - 1)) {
        qDebug() << "Auto ROI: The seed point for Image Seed fill is invalid.";
        return 0;
    }
    auto* pExclusionBytes = pExclusion && pExclusion->getDataType() == HXS_DT_UINT8
                                ? static_cast<uint8_t*>(pExclusion->get_data())
                                : nullptr;
    // The low digit of the type selects the outline: 1 and 2 are built from moments, 15 from a
    // traced contour with a four-connected region. Any other digit leaves the region empty, and no
    // ROI is made.
    const long shape = lType & 0xF;
    Region region;
    if (shape == 1 || shape == 2 || shape == 15)
        region = fillRegion(*pImage, r, c, static_cast<float>(dLevel), shape == 15);
    if (pExclusionBytes) {
        // The region and the seed are no longer available to later regions.
        unsigned char m = 1;
        // The old mark is read before it is cleared, so m ends at 0 if any pixel was already
        // unavailable. The pixels are cleared even if the region is then rejected, which keeps
        // later peaks from growing the same region again.
        region.forEachPixel(cols, [&](size_t i) {
            m = std::min(m, pExclusionBytes[i]);
            pExclusionBytes[i] = 0;
        });
        // The seed is cleared separately because the region may be empty. Otherwise "Auto All"
        // would pick the same peak again and end on the repetition.
        pExclusionBytes[static_cast<size_t>(r * cols + c)] = 0;
        // One unavailable pixel is enough to reject the region: it overlaps an earlier region or
        // reaches the image border, which `createAutoAllMeasROIs` marks as unavailable from the
        // start.
        if (!region.empty() && m == 0)
            return 0;
    }
    if (region.empty()) {
        qDebug() << "Auto ROI: Skipping particle, area smaller than the specified minimum ROI size.";
        return 0;
    }
    // The region as a byte image of its bounding box with a margin of one pixel.
    const long x0 = std::max(0L, region.x0 - 1), y0 = std::max(0L, region.y0 - 1);
    // The margin is cut at the image edge, so the box may have none on a side where the region
    // touches the border.
    const long x1 = std::min(cols - 1, region.x1 + 1), y1 = std::min(rows - 1, region.y1 + 1);
    const long bw = x1 - x0 + 1, bh = y1 - y0 + 1;
    CILImage oRegion;
    if (!oRegion.InitWithType(HXS_DT_UINT8, bw, bh)) {
        *pbContinue = false;
        return HXS_OUT_OF_MEMORY;
    }
    auto* pBytes = static_cast<uint8_t*>(oRegion.get_data());
    std::fill(pBytes, pBytes + bw * bh, 0);
    // Spans are in image pixels, the box starts at (x0, y0): a span from column 10 in a box
    // starting at 9 is written from column 1. The + 1 makes the inclusive end fit std::fill.
    for (const Span& span : region.spans)
        std::fill(pBytes + (span.y - y0) * bw + (span.x0 - x0), pBytes + (span.y - y0) * bw + (span.x1 - x0) + 1,
                  static_cast<uint8_t>(1));
    oRegion.RefreshImageStats();

    int nPosition = -1;
    tagImageParticleAnalyzeInfo* pItem = getImgParticleStatsItem(0, bw, bh, &nPosition, true);
    oRegion.getImageParticleAnalysisStats(pItem);
    // Sums over the box, moved into image pixels.
    const double A = pItem->dArea;
    // Moving the origin needs no second pass over the pixels. For box columns 1 and 2 with x0 =
    // 10, the sum is 3 + 10 x 2 = 23, and the sum of squares is 5 + 2 x 10 x 3 + 100 x 2 = 265,
    // which is 11² + 12².
    const double Sx = pItem->dSumX + x0 * A, Sy = pItem->dSumY + y0 * A;
    const double Sxx = pItem->dSumXX + 2.0 * x0 * pItem->dSumX + double(x0) * x0 * A;
    const double Syy = pItem->dSumYY + 2.0 * y0 * pItem->dSumY + double(y0) * y0 * A;
    const double Sxy = pItem->dSumXY + x0 * pItem->dSumY + y0 * pItem->dSumX + double(x0) * y0 * A;
    // The item is dropped after use because the next region has a box of another size: the look-up
    // by index 0 would hand back buffers that fit this one.
    m_lstParticleStats.removeAll(pItem);
    discardParticleItem(pItem);
    // Written as a negation so that an area of NaN is caught along with 0; the moments below
    // divide by A.
    if (!(A > 0.0) || A < pSettings->dMinSize) {
        qDebug() << "Auto ROI: Skipping particle, area smaller than the specified minimum ROI size.";
        return 0;
    }
    CROIManager* pManager = pDataset->roiManager();
    tagROIInfo info;
    pManager->initROIInfo(info);
    info.lROIType = lType;
    info.bPositionLocked = true;
    info.bSizeLocked = true;
    info.dFracPeak = pSettings->dThresholdPercent / 100.0;
    info.dAngle = 0.0;
    if (shape == 1 || shape == 2) {
        double mx = Sx / A, my = Sy / A;
        // Variances and covariance of the pixel positions; their principal axes give the ellipse.
        const double vx = Sxx / A - mx * mx, vy = Syy / A - my * my;
        const double cxy = Sxy / A - mx * my;
        const double phi = std::atan2(2.0 * cxy, vx - vy);
        const double R = std::sqrt((vx - vy) * (vx - vy) + (2.0 * cxy) * (2.0 * cxy));
        // The full axis of a filled ellipse is four standard deviations along it. With vx = 25, vy
        // = 4 and no covariance, R is 21 and the axes are 4 x 5 = 20 and 4 x 2 = 8. The max keeps
        // a rounding error from putting a negative number under the root.
        double a1 = 4.0 * std::sqrt((vx + vy + R) / 2.0), a2 = 4.0 * std::sqrt(std::max(0.0, (vx + vy - R) / 2.0));
        // The ellipse must lie inside the image, tested with the first axis along the columns and
        // before any rotation. Axes under one pixel are refused, which excludes a straight line
        // one pixel wide, whose second axis is 0.
        if (!(mx >= 0 && mx < cols && my >= 0 && my < rows && a1 >= 1 && a1 < cols && a2 >= 1 && a2 < rows
              && mx - a1 / 2 >= 1 && mx + a1 / 2 < cols && my - a2 / 2 >= 1 && my + a2 / 2 < rows))
            return 0;
        double d = phi * 0.5 * 180.0 / 3.14159265359;
        // The angle is brought into the range above -45 up to 45 degrees. Each quarter turn
        // exchanges the two axes, so the ellipse itself does not change: 80 degrees with 20 x 8
        // becomes -10 degrees with 8 x 20.
        while (d <= -45.0) {
            d += 90.0;
            std::swap(a1, a2);
        }
        while (d > 45.0) {
            d -= 90.0;
            std::swap(a1, a2);
        }
        // This offset keeps automatic ROIs where ROIs of earlier versions and stored records put
        // them.
        double F = 0.0;
        if (CPLSection* pLumin = (*pDataset->getClickInfo())[QStringLiteral("luminescent image")])
            pLumin->getValue(QStringLiteral("Field of View"), &F);
        // If the field of view cannot be read, F stays 0 and there is no offset. With F = 20 and
        // 1000 columns the centre moves by 0.2 pixel.
        mx += 10.0 * F / cols;
        my += 10.0 * F / rows;
        pDataset->convertImageToObjectCoords(mx, my, info.dXc, info.dYc, HXS_IMAGE_WORKING_LUMINESCENT);
        pDataset->convertImageToObjectValues(a1, a2, info.dWidth, info.dHeight, HXS_IMAGE_WORKING_LUMINESCENT);
        info.dAngle = d;
        pManager->createAutoROI(&info, nullptr);
    } else {
        // The outline, traced from the region's first pixel in row order.
        const size_t nFirst = region.firstPixel(cols);
        const long sr = static_cast<long>(nFirst) / cols, sc = static_cast<long>(nFirst) % cols;
        // A region that starts in the first row, or whose first pixel lies in the first column,
        // gets no contour.
        if (!(sr > 0 && sc > 0))
            return 0;
        const size_t nCapacity = static_cast<size_t>(bw * bh);
        std::vector<uint32_t> xs(nCapacity), ys(nCapacity), dirs(nCapacity);
        tagContourTraceInfo trace{0, xs.data(), ys.data(), static_cast<int>(sr - y0), static_cast<int>(sc - x0), dirs.data()};
        // Tracing works in box coordinates, hence the shifted start. Three points or fewer enclose
        // no useful area and are dropped.
        if (oRegion.ContourTrace(&trace, sr - y0, sc - x0, 1, static_cast<long>(nCapacity)) != 0 || trace.nPoints <= 3)
            return 0;
        QList<Coord2d> lstPoints;
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (long i = 0; i < trace.nPoints; ++i) {
            // The points are moved into image pixels in place, because `trace` points at these
            // same arrays and is handed on below.
            xs[static_cast<size_t>(i)] += static_cast<uint32_t>(x0);
            ys[static_cast<size_t>(i)] += static_cast<uint32_t>(y0);
            const double x = xs[static_cast<size_t>(i)], y = ys[static_cast<size_t>(i)];
            lstPoints.append(Coord2d(x, y));
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        // Repeating the first point closes the polygon.
        lstPoints.append(lstPoints.first());
        double cx = static_cast<double>(c), cy = static_cast<double>(r);
        CROIManager::findContourCenter(lstPoints, &cx, &cy);
        // The negated test also catches NaN. A centre outside the outline's extent is replaced by
        // the middle of that extent, separately for each direction.
        if (!(cx >= minX && cx <= maxX))
            cx = (minX + maxX) / 2.0;
        if (!(cy >= minY && cy <= maxY))
            cy = (minY + maxY) / 2.0;
        const double w = maxX - minX, h = maxY - minY;
        if (!(cx >= 0 && cx < cols && cy >= 0 && cy < rows && w < cols && h < rows))
            return 0;
        // Dropped only if the outline comes within one pixel of all four image edges, which means
        // that the level has let in practically the whole image. Touching one to three edges is
        // accepted.
        if (minX <= 1 && maxX >= cols - 2 && minY <= 1 && maxY >= rows - 2)
            return 0;
        // The start has to match the points, which are in image pixels by now. The arrays behind
        // `trace` are local vectors, so its pointers are valid only until this function returns.
        trace.nStartX = static_cast<int>(sc);
        trace.nStartY = static_cast<int>(sr);
        pDataset->convertImageToObjectCoords(cx, cy, info.dXc, info.dYc);
        pDataset->convertImageToObjectValues(w, h, info.dWidth, info.dHeight);
        const int nBinning = static_cast<int>(pDataset->getBinningForImage(HXS_IMAGE_WORKING_LUMINESCENT));
        info.nXDelta = info.nYDelta = nBinning;
        if (!pManager->createAutoROI(&info, &trace))
            return 0;
    }
    hxroi::refreshActiveWindowView();
    hxtoolkit::processEvents();
    // The events just served may have closed the dataset. Returning 0 then keeps the callers from
    // using its manager, although the ROI had been made.
    return pGuard ? 1 : 0;
}

// ---- "Auto All" -------------------------------------------------------------------------------------------

int CROIAuto::createAutoAllMeasROIs(CHXSDataset* pDataset, tagAutoROIInfo* pSettings, long lType, bool* pbContinue,
                                    bool bSequenceRun, double dOption)
{
    if (!pDataset || !pSettings || !pDataset->roiManager())
        return HXS_INVALID_POINTER;
    int nFinalStatus = HXS_NO_PROBLEM;
    if (pDataset->getActiveImage() != HXS_IMAGE_WORKING_LUMINESCENT
        && !pDataset->getImageList()->isPresent(HXS_IMAGE_WORKING_LUMINESCENT)) {
        qDebug() << "Auto ROI: Luminescent image is required for creating measurement Auto ROI.";
        nFinalStatus = HXS_INVALID_INPUT;
    }
    CILImage* pLumin = pDataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    if (!pLumin || !pLumin->hasData())
        return HXS_OUT_OF_MEMORY;
    const QPointer<CHXSDataset> pGuard(pDataset);
    const QString strClick = pDataset->getClickNumber();
    CILImage oWork(*pLumin);
    double L = 0.0;
    if (dOption != 75.0) {
        // A multiple of 2 and a colour scale minimum of 50 put the lower limit at 100. A negative
        // product is raised to 0.
        L = std::max(pSettings->dLowerLimitMultiple * pSettings->dColorScaleMin, 0.0);
    } else {
        oWork.filter(3, 3);
        const double M = oWork.Max();
        const int nPercent = static_cast<int>(pSettings->dThresholdPercent);
        // The target is twice the threshold percentage of the maximum, but at most half the
        // maximum. The limit is then halved from M / 2 until it reaches the target: M = 1000 and 5
        // percent give e = 100 and 500, 250, 125, 62.5, so L is 62.5.
        double e = nPercent > 0 ? 2.0 * nPercent / 100.0 * M : 0.02 * M;
        e = std::min(e, M / 2.0);
        L = M / 2.0;
        for (int i = 0; i < 64 && L > e; ++i)
            L /= 2.0;
    }
    const long cols = pLumin->getWidth(), rows = pLumin->getHeight();
    CILImage oAvailable;
    if (!oAvailable.InitWithType(HXS_DT_UINT8, cols, rows))
        return HXS_OUT_OF_MEMORY;
    auto* pAvailable = static_cast<uint8_t*>(oAvailable.get_data());
    // 1 means available, 0 taken. The border starts as taken, since a seed there would be refused
    // and a region reaching it is rejected.
    for (long y = 0; y < rows; ++y)
        for (long x = 0; x < cols; ++x)
            pAvailable[y * cols + x] = (y == 0 || x == 0 || y == rows - 1 || x == cols - 1) ? 0 : 1;

    AutoRunScope scope;
    if (!bSequenceRun) {
        pDataset->resetWindows(false);
        // The scope needs the dataset to enable the windows again. For a run inside a sequence
        // they are not touched here at all.
        scope.pDataset = pDataset;
    }
    bool bAborted = false;
    if (cancelledAtStart(scope, bSequenceRun, 100, QStringLiteral("Starting Auto ROI creation..."), QString(),
                         pbContinue))
        return nFinalStatus;
    CROIManager* pManager = pDataset->roiManager();
    int nFound = 0, nLastStep = 0;
    bool bFinishedByLimit = false;
    QSet<qint64> setPeaks;
    // The map must be complete before the list is built, because pixels with a 0 are left out.
    // Later changes to the map are picked up by the skipping loop below.
    const std::vector<PeakCandidate> peaks = peakCandidates(*pLumin, pAvailable, L);
    size_t nNextPeak = 0;
    // The turn count bounds the run at 999 seeds, whether or not each of them leads to an ROI.
    for (int nTurn = 0; nTurn < 999; ++nTurn) {
        // The first largest available pixel; below the lower limit (or none left) the run ends.
        while (nNextPeak < peaks.size() && pAvailable[peaks[nNextPeak].nAt] != 1)
            ++nNextPeak;
        if (nNextPeak >= peaks.size()) {
            qDebug() << "Auto ROI: Finished creating Auto ROIs.";
            bFinishedByLimit = true;
            break;
        }
        const double P = peaks[nNextPeak].dValue;
        const long r = static_cast<long>(peaks[nNextPeak].nAt / static_cast<size_t>(cols));
        const long c = static_cast<long>(peaks[nNextPeak].nAt % static_cast<size_t>(cols));
        // A peak met a second time gives nothing new: the run ends.
        const qint64 nKey = static_cast<qint64>(r) * cols + c;
        if (setPeaks.contains(nKey))
            break;
        setPeaks.insert(nKey);
        // A flag of its own is passed because the call requires one, while `pbContinue` may be
        // null here.
        bool bContinue = true;
        const int nResult = createSingleMeasAutoROI(pDataset, &oWork, pSettings, r, c, P, &oAvailable, 0.0f, lType,
                                                    &bContinue);
        // This must come before any use of `pManager`, which was taken from the dataset.
        if (!pGuard)
            return HXS_PROCESS_ABORTED;
        if (nResult != 0) {
            pManager->selectLastCreatedROI();
            pManager->addLabelToCurrentSessionList(pManager->getSelectedROILabelText());
            ++nFound;
        }
        if (!bContinue) {
            bAborted = true;
            if (pbContinue)
                *pbContinue = false;
            break;
        }
        // Progress follows the falling peaks: with L = 100, a peak of 999 gives (1 - 899 / 1000) x
        // 100, about 10, and a peak of 100 gives 100. The + 1 avoids a division by zero for a peak
        // of 0.
        nLastStep = static_cast<int>((1.0 - (P - L) / (P + 1.0)) * 100.0);
        CHXProcess::setProcessMessage(QStringLiteral("Creating Auto ROIs on %1 ...").arg(strClick), nLastStep, 100,
                                      &bAborted);
        if (bAborted || CHXProcess::isProcessAborted()) {
            bAborted = true;
            if (pbContinue)
                *pbContinue = false;
            break;
        }
    }
    const QString strText = bAborted ? QStringLiteral("Auto ROI creation aborted by user... Found %1 ROIs").arg(nFound)
                                     : QStringLiteral("Finished creating Auto ROIs on %1... Found %2 ROIs")
                                           .arg(strClick)
                                           .arg(nFound);
    bool bIgnored = false;
    // 100 is shown only if the list of peaks ran out; otherwise the last step reached stays.
    CHXProcess::setProcessMessage(strText, bFinishedByLimit && !bAborted ? 100 : nLastStep, 100, &bIgnored);
    // The scope's destructor ends the process with this text after the return.
    scope.strText = strText;
    scope.nStep = 0;
    scope.eKind = HXS_LONGPROCESS_AUTO_ROI;
    return nFinalStatus;
}

// ---- Subject ROIs ------------------------------------------------------------------------------------------

int CROIAuto::createAutoAllSubjectROIs(CHXSDataset* pDataset, long lType, bool* pbContinue, bool bSequenceRun)
{
    // The scope's dataset stays unset here, so its destructor ends the process without resetting
    // any windows.
    AutoRunScope scope;
    bool bAborted = false;
    if (cancelledAtStart(scope, bSequenceRun, 1, QStringLiteral("Stopping Auto ROI creation..."),
                         QStringLiteral("Creating Auto ROIs..."), pbContinue))
        return HXS_ABORTED_BY_USER;
    if (!pDataset || !pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC)) {
        if (pbContinue)
            *pbContinue = false;
        return HXS_OUT_OF_MEMORY;
    }
    bool bOwnContinue = true;
    // With no flag from the caller, a local one takes its place, so the outcome can still be read
    // for the final text.
    bool* pContinue = pbContinue ? pbContinue : &bOwnContinue;
    const int nStatus = createSingleSubjectAutoROI(pDataset, nullptr, lType, pContinue);
    const bool bContinue = *pContinue;
    const QString strText = bContinue ? QStringLiteral("Finished creating Auto ROIs.")
                                      : QStringLiteral("Auto ROI creation aborted by user.");
    if (bSequenceRun) {
        CHXProcess::setProcessMessage(strText, 1, 1, &bAborted);
    } else {
        scope.strText = strText;
        scope.nStep = 4000;
    }
    return nStatus;
}

// The image argument is ignored; the photograph comes from the dataset. Unlike the measurement
// path, one search yields all boxes, and each becomes an ROI.
int CROIAuto::createSingleSubjectAutoROI(CHXSDataset* pDataset, CILImage*, long lType, bool* pbContinue)
{
    hxroi::refreshActiveWindowView();
    if (CHXProcess::isProcessAborted()) {
        if (pbContinue)
            *pbContinue = false;
        return HXS_ABORTED_BY_USER;
    }
    CILImage* pPhoto = pDataset ? pDataset->getCoreImage(HXS_IMAGE_PHOTOGRAPHIC) : nullptr;
    if (!pPhoto || !pPhoto->hasData() || !pDataset->roiManager())
        return HXS_OUT_OF_MEMORY;
    // The dataset's photograph is shared and cached: the search works on a 16-bit copy.
    CILImage oPhoto(*pPhoto);
    oPhoto.ChangeType(HXS_DT_UINT16);
    std::vector<SubjectROIAuto::rect> boxes;
    SubjectROIAuto::find_subject_roi(static_cast<const unsigned short*>(oPhoto.get_data()),
                                     static_cast<int>(oPhoto.getWidth()), static_cast<int>(oPhoto.getHeight()), boxes);
    CROIManager* pManager = pDataset->roiManager();
    for (const SubjectROIAuto::rect& box : boxes) {
        tagROIInfo info;
        pManager->initROIInfo(info);
        const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        pDataset->convertImageToObjectCoords(cx, cy, info.dXc, info.dYc, HXS_IMAGE_PHOTOGRAPHIC);
        pDataset->convertImageToObjectValues(box.right - box.left, box.bottom - box.top, info.dWidth, info.dHeight,
                                             HXS_IMAGE_PHOTOGRAPHIC);
        // Width and height grow by 8 in object units. Moving the centre by 4 in y puts all the
        // extra height on one side: a box from 40 to 60 becomes 40 to 68. In x the growth is 4 on
        // both sides.
        info.dWidth += 8.0;
        info.dHeight += 8.0;
        info.dYc += 4.0;
        info.dAngle = 0.0;
        // Position and size stay unlocked, in contrast to the measurement ROIs above.
        info.bPositionLocked = false;
        info.bSizeLocked = false;
        info.lROIType = lType;
        pManager->createAutoROI(&info, nullptr);
    }
    hxroi::refreshActiveWindowView();
    if (pbContinue)
        *pbContinue = true;
    return HXS_NO_PROBLEM;
}
