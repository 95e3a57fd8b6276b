/*
 * Repairs known CCD defects in an image and supplies flat-field coefficients and read-bias figures
 * from the sections of a record. fixCCDDefects drives the repair: getCCDMapData turns the map text
 * into an integer array, updateCCDData lays a ccdMap over that array without copying it, and then
 * either the neighbour repairs or a constant fill change the image in place. The array must
 * therefore outlive the last use of the map. The flat-field functions build a key from f-number
 * and field of view and parse the text stored under it, while measureReadBias prefers a stored
 * level to one computed from the image.
 */
#include "ccd/HXCCDFunctions.h"

#include "hxtoolkit/log/CHXSLog.h"

#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"
#include "hximage/CILMathFns.h"

#include <QStringList>

#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace {

const QString kCameraSection = QStringLiteral("Camera System Info");
const QString kCameraKey = QStringLiteral("Camera System Info");
const QString kZoomLensKey = QStringLiteral("Zoom Lens Support");
const QString kCCDMapKey = QStringLiteral("CCDmap");
const QString kDefaultCoefficients = QStringLiteral("1.0,0.0,0.0,0.0,0.0,0.0");

// Outward search distance of the column and row repairs.
constexpr int kMaxSearchDistance = 14;

// The map text is complete when it holds "-1" three times and is longer than 4 characters.
bool isCompleteMapText(const QString& text)
{
    // A quick test on the raw text; updateCCDData counts the separators again among the parsed
    // numbers.
    return text.count(QStringLiteral("-1")) == 3 && text.length() > 4;
}

// 16-bit pixel access; false outside the image or without pixels.
bool readPixel(const CILImage* image, int row, int column, int& value)
{
    // value is left unchanged on failure. Widening to int lets callers add pixels without wrapping
    // at 65535.
    unsigned short v = 0;
    if (image->getValue(row, column, v) != CILImageBase::PixelOk)
        return false;
    value = v;
    return true;
}

void writePixel(CILImage* image, int row, int column, int value)
{
    image->setValue(row, column, static_cast<unsigned short>(value));
}

// Defect positions are those of the image; the range of a defect is clipped to [0, limit - 1].
bool clipRange(int first, int last, int limit, int& from, int& to)
{
    // A range of 5 to 2000 with a limit of 1024 becomes 5 to 1023. One that lies wholly outside
    // ends with from above to and is refused, as is a reversed one.
    if (last < first)
        return false;
    from = qMax(first, 0);
    to = qMin(last, limit - 1);
    return from <= to;
}

// Neighbour value at (row, column) when it is inside the image and not defective.
bool usableNeighbour(CILImage* image, ccdMap* map, int row, int column, int& value)
{
    if (row < 0 || column < 0 || row >= image->getHeight() || column >= image->getWidth())
        return false;
    // The map is not changed by a repair, so a repaired pixel still counts as defective and its
    // estimated value never feeds another repair.
    if (!isPixelOK(map, row, column))
        return false;
    return readPixel(image, row, column, value);
}

// The repair value of a line defect pixel from its neighbours along the other axis: the mean of
// the two nearest usable pixels, searching outward up to the maximum distance. \a alongRows
// searches along a row (a column defect); otherwise along a column (a row defect).
bool lineRepairValue(CILImage* image, ccdMap* map, int row, int column, bool alongRows, int& value)
{
    // The search ends at the first distance where either side has a usable pixel. A lone defect in
    // column 10 takes the mean of columns 9 and 11; if column 11 is defective too, column 10 takes
    // the value of column 9 alone.
    for (int k = 1; k <= kMaxSearchDistance; ++k) {
        int before = 0, after = 0;
        const bool hasBefore = alongRows ? usableNeighbour(image, map, row, column - k, before)
                                         : usableNeighbour(image, map, row - k, column, before);
        const bool hasAfter = alongRows ? usableNeighbour(image, map, row, column + k, after)
                                        : usableNeighbour(image, map, row + k, column, after);
        if (hasBefore && hasAfter) {
            // Integer division drops the fraction: 100 and 103 give 101.
            value = (before + after) / 2;
            return true;
        }
        if (hasBefore || hasAfter) {
            value = hasBefore ? before : after;
            return true;
        }
    }
    // With no usable pixel within the search distance the caller leaves the defect pixel as it is.
    return false;
}

// Calls visit(row, column) for every pixel of the line defects that lies inside the image. A
// column defect is (column, first row, last row); a row defect is (row, first column, last column).
template <typename Visit>
void forEachLineDefectPixel(const CILImage* image, const int* defects, int count, bool columns, Visit visit)
{
    const int width = int(image->getWidth());
    const int height = int(image->getHeight());
    const int lines = columns ? width : height;
    const int span = columns ? height : width;
    for (int i = 0; i < count; ++i) {
        const int* d = defects + 3 * i;
        int from = 0, to = 0;
        // Defects on a line outside the image are skipped and the others are cut to it, so visit
        // gets valid positions and need not check them.
        if (d[0] < 0 || d[0] >= lines || !clipRange(d[1], d[2], span, from, to))
            continue;
        for (int k = from; k <= to; ++k) {
            // visit takes the row first, whichever way the defect runs.
            if (columns)
                visit(k, d[0]);
            else
                visit(d[0], k);
        }
    }
}

// Repairs the column (or row) defects from their usable neighbours across the line.
void repairLineDefects(CILImage* image, ccdMap* map, bool columns)
{
    const int* defects = columns ? map->pnColumnDefects : map->pnRowDefects;
    const int count = columns ? map->nColumnDefects : map->nRowDefects;
    // Every pixel of the line gets its own search, because other defects crossing the
    // neighbourhood can make different neighbours unusable along the same line.
    forEachLineDefectPixel(image, defects, count, columns, [image, map, columns](int row, int column) {
        int value = 0;
        if (lineRepairValue(image, map, row, column, columns, value))
            writePixel(image, row, column, value);
    });
}

ESTATUS flatFieldKey(CPLSection& camera, const QString& fNumber, QString& fov, QString& key, const QString& pattern,
                     const QString& warningPrefix)
{
    QString shelf;
    // A field of view that matches no shelf is only logged. The key is still built, with whatever
    // shelf text is at hand, and the later lookup decides whether it leads anywhere.
    if (getShelfPositionFromFOV(camera, fov, shelf) != HXS_NO_PROBLEM) {
        postLogEntry(QStringLiteral("%1-Unable to map the FOV(%2) to Shelf position %3").arg(warningPrefix, fov, shelf),
                     2, LogFallback::MessageHandler);
    }
    // Both texts are put in by one call, so a percent sign inside the first cannot be taken for a
    // place marker of the second.
    key = pattern.arg(shelf, fNumber);
    return HXS_NO_PROBLEM;
}

} // namespace

// ---- Flat field ---------------------------------------------------------------------------------

ESTATUS getShelfPositionFromFOV(CPLSection& oCameraSection, QString& strFOV, QString& strShelf)
{
    // The letters are tried in this order and the first match wins. "Z" joins them only when zoom
    // lens support reads "yes".
    QStringList letters = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                           QStringLiteral("E")};
    QString zoom;
    if (oCameraSection.getValue(kZoomLensKey, &zoom) == HXS_NO_PROBLEM &&
        zoom.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0)
        letters.append(QStringLiteral("Z"));
    const float fov = strFOV.toFloat();
    for (const QString& letter : letters) {
        float shelfFov = 0.f;
        // A shelf without a stored field of view is passed over rather than ending the search.
        if (oCameraSection.getValue(QStringLiteral("Shelf Position %1 FOV").arg(letter), &shelfFov) != HXS_NO_PROBLEM)
            continue;
        // A result of 0 means equal. strShelf is written only on a match and keeps its old content
        // when the function returns HXS_NOT_SUPPORTED.
        if (CILMathFns::doublecomp(shelfFov, fov) == 0) {
            strShelf = letter;
            return HXS_NO_PROBLEM;
        }
    }
    return HXS_NOT_SUPPORTED;
}

ESTATUS getNewFFKeyForFNumberAndFOV(CPLSection& oCameraSection, QString strFNumber, QString& strFOV, QString& strKey)
{
    // Shelf C and f-number 2 give "Shelf Position C FF5 f/2 Coefs"; the key is only composed here,
    // not looked up.
    return flatFieldKey(oCameraSection, strFNumber, strFOV, strKey, QStringLiteral("Shelf Position %1 FF5 f/%2 Coefs"),
                        QStringLiteral("New"));
}

ESTATUS getFlatFieldKeyForFNumberAndFOV(CPLSection& oCameraSection, QString strFNumber, QString& strFOV,
                                        QString& strKey)
{
    return flatFieldKey(oCameraSection, strFNumber, strFOV, strKey,
                        QStringLiteral("Shelf Position %1 Flat Field f/%2 Coefs"), QStringLiteral("Old"));
}

ESTATUS getFlatFieldForMV(CPLSection& /*oCameraSection*/, QString strFNumber, QString& strKey)
{
    // The field of view plays no part in this key.
    strKey = QStringLiteral("MV Flat Field f/%1 Coefs").arg(strFNumber);
    return HXS_NO_PROBLEM;
}

// Tries the FF5 key, then the "Flat Field" key, then a default for certain cameras. nCount is
// zeroed first, so an error return leaves a count of 0 and the coefficients untouched.
ESTATUS getFlatFieldCoefficients(CPLClickInfo& oRecord, float* pfCoefficients, int nCapacity, int& nCount,
                                 bool bMultiView, tag_eimagetype eImageType)
{
    nCount = 0;
    // The image type indexes the table of section names below, so it must be within range before
    // that access.
    if (!pfCoefficients || eImageType < HXS_IMAGE_PHOTOGRAPHIC || eImageType > HXS_IMAGE_XRAY)
        return HXS_INVALID_POINTER;
    CPLSection* image = oRecord[HXSGlobalConstants::g_strImageSections[eImageType]];
    if (!image)
        return HXS_INVALID_POINTER;
    QString fNumber, fov;
    image->getValue(QStringLiteral("f Number"), &fNumber);
    image->getValue(QStringLiteral("Field of View"), &fov);

    CPLSection* camera = oRecord[kCameraSection];
    if (!camera)
        return HXS_SECTION_NOT_FOUND;

    QString newKey, oldKey;
    // In the multi-view case oldKey stays empty, which also switches off the second lookup below.
    if (bMultiView) {
        getFlatFieldForMV(*camera, fNumber, newKey);
    } else {
        getNewFFKeyForFNumberAndFOV(*camera, fNumber, fov, newKey);
        getFlatFieldKeyForFNumberAndFOV(*camera, fNumber, fov, oldKey);
    }

    QString text;
    camera->getValue(newKey, &text);
    if (text.isEmpty() && !oldKey.isEmpty())
        camera->getValue(oldKey, &text);
    if (text.isEmpty()) {
        QString model;
        camera->getValue(kCameraKey, &model);
        // Only these camera names turn missing coefficients into the default text; for other
        // cameras the function logs both keys and fails.
        if (model.contains(QStringLiteral("Andor"), Qt::CaseInsensitive) ||
            model.contains(QStringLiteral("Sophia"), Qt::CaseInsensitive))
            text = kDefaultCoefficients;
    }
    if (text.isEmpty()) {
        postLogEntry(QStringLiteral("Unable to find the flat field keys: '%1' or '%2' in the configuration file.")
                         .arg(newKey, oldKey),
                     2, LogFallback::MessageHandler);
        return HXS_UNKNOWN_ERROR;
    }

    // Never more values than the caller has room for.
    const QStringList parts = text.split(QLatin1Char(','));
    // A negative capacity counts as 0, so nothing is stored. An entry that is no number is stored
    // as 0.
    const int stored = qMin(parts.size(), qMax(nCapacity, 0));
    for (int i = 0; i < stored; ++i)
        pfCoefficients[i] = parts.at(i).trimmed().toFloat();
    nCount = stored;
    return HXS_NO_PROBLEM;
}

// ---- CCD defect map -------------------------------------------------------------------------------

ESTATUS getCCDMapData(CPLSection* pCameraSection, CILImage* pImage, int*& pnValues, int* pnCount)
{
    if (!pCameraSection || !pImage || !pnCount)
        return HXS_ID_NOT_FOUND;
    QString text;
    const ESTATUS lookup = pCameraSection->getValue(kCCDMapKey, &text);
    if (lookup != HXS_NO_PROBLEM)
        return lookup;
    // An incomplete text is continued by the keys "CCDmap1", "CCDmap2", ... as long as they exist.
    if (!isCompleteMapText(text)) {
        // The numbering must have no gap, since the first missing key ends the loop. The pieces
        // are joined without a separator, so they must bring their own commas.
        for (int i = 1;; ++i) {
            QString more;
            if (pCameraSection->getValue(kCCDMapKey + QString::number(i), &more) != HXS_NO_PROBLEM)
                break;
            text += more;
        }
        if (!isCompleteMapText(text)) {
            postLogEntry(
                QStringLiteral("CCD defects map exists, but not formatted correctly to fix ccd defects on images."), 2,
                LogFallback::MessageHandler);
            return HXS_ID_NOT_FOUND;
        }
    }

    const QStringList parts = text.split(QLatin1Char(','));
    const int count = parts.size();
    // The non-throwing form lets a failed allocation be reported as a status like the other
    // errors.
    int* values = new (std::nothrow) int[count]();
    if (!values)
        return HXS_OUT_OF_MEMORY;

    // Positions are given in unbinned CCD pixels; a binning below 1 counts as 1.
    const float binning = pImage->binningFactor() >= 1.f ? pImage->binningFactor() : 1.f;
    const bool mirrored = pImage->isMirrored();
    bool firstSegment = true;
    for (int i = 0; i < count; ++i) {
        const int value = parts.at(i).trimmed().toInt();
        // Separators are copied unscaled; dividing them would destroy them, as -1 at binning 2
        // truncates to 0.
        if (value == -1) {
            values[i] = -1;
            firstSegment = false;
            continue;
        }
        if (i == count - 1) {
            values[i] = value;
            continue;
        }
        // Position 1025 at binning 4 gives 256.25 and becomes 256. The limits below are needed
        // because converting a double outside the int range is undefined; the largest int, for
        // example, already rounds up to 2147483648 as a float.
        const double quotient = std::trunc(double(float(value) / binning));
        int converted = quotient > std::numeric_limits<int>::max()   ? std::numeric_limits<int>::max()
                        : quotient < std::numeric_limits<int>::min() ? std::numeric_limits<int>::min()
                                                                      : int(quotient);
        if (firstSegment && mirrored)
            converted = int(pImage->getWidth()) - converted;
        values[i] = converted;
    }
    pnValues = values;
    *pnCount = count;
    return HXS_NO_PROBLEM;
}

// Expects row triples, column triples and pixel pairs, each group closed by -1. For
// 7,0,99,-1,20,5,50,-1,3,4,-1,0,0 the separators are at 3, 7 and 10, giving 3 / 3 = 1 row defect,
// (7 - 3 - 1) / 3 = 1 column defect and (10 - 7 - 1) / 2 = 1 pixel defect.
ESTATUS updateCCDData(ccdMap* pMap, int* pnValues, int nCount)
{
    if (!pMap || !pnValues || nCount <= 0)
        return HXS_INVALID_DATA_TYPE;
    std::vector<int> separators;
    for (int i = 0; i < nCount; ++i) {
        if (pnValues[i] == -1)
            separators.push_back(i);
    }
    // Any other number of separators is refused before the map is touched, so the map's fields are
    // set together or not at all.
    if (separators.size() != 3)
        return HXS_INVALID_DATA_TYPE;
    const int p1 = separators[0], p2 = separators[1], p3 = separators[2];
    // The pointers refer into the caller's array; the map neither copies nor owns it. Integer
    // division ignores an incomplete group at the end of a segment.
    pMap->pnValues = pnValues;
    pMap->pnRowDefects = pnValues;
    pMap->nRowDefects = p1 / 3;
    pMap->pnColumnDefects = pnValues + p1 + 1;
    pMap->nColumnDefects = (p2 - p1 - 1) / 3;
    pMap->pnPixelDefects = pnValues + p2 + 1;
    pMap->nPixelDefects = (p3 - p2 - 1) / 2;
    pMap->nFillValue = nCount >= 2 ? static_cast<short>(pnValues[nCount - 2] & 0xFFFF) : 0;
    return HXS_NO_PROBLEM;
}

// Walks all three defect lists on each call, so the cost of a repair grows with the length of the
// map. Both ends of a line defect belong to it. Without a map every pixel counts as good.
bool isPixelOK(ccdMap* pMap, int nRow, int nColumn)
{
    if (!pMap)
        return true;
    for (int i = 0; i < pMap->nColumnDefects; ++i) {
        const int* d = pMap->pnColumnDefects + 3 * i;
        if (d[0] == nColumn && nRow >= d[1] && nRow <= d[2])
            return false;
    }
    for (int i = 0; i < pMap->nRowDefects; ++i) {
        const int* d = pMap->pnRowDefects + 3 * i;
        if (d[0] == nRow && nColumn >= d[1] && nColumn <= d[2])
            return false;
    }
    for (int i = 0; i < pMap->nPixelDefects; ++i) {
        const int* d = pMap->pnPixelDefects + 2 * i;
        if (d[0] == nRow && d[1] == nColumn)
            return false;
    }
    return true;
}

ESTATUS fixColumnCCDDefects(CILImage* pImage, ccdMap* pMap)
{
    // Missing arguments or pixels mean there is nothing to repair, which is reported as success.
    if (!pImage || !pMap || !pImage->hasData())
        return HXS_NO_PROBLEM;
    repairLineDefects(pImage, pMap, true);
    return HXS_NO_PROBLEM;
}

ESTATUS fixRowCCDDefects(CILImage* pImage, ccdMap* pMap)
{
    if (!pImage || !pMap || !pImage->hasData())
        return HXS_NO_PROBLEM;
    repairLineDefects(pImage, pMap, false);
    return HXS_NO_PROBLEM;
}

ESTATUS fixPixelCCDDefects(CILImage* pImage, ccdMap* pMap)
{
    if (!pImage || !pMap || !pImage->hasData())
        return HXS_NO_PROBLEM;
    for (int i = 0; i < pMap->nPixelDefects; ++i) {
        const int row = pMap->pnPixelDefects[2 * i];
        const int column = pMap->pnPixelDefects[2 * i + 1];
        if (row < 0 || column < 0 || row >= pImage->getHeight() || column >= pImage->getWidth())
            continue;
        long sum = 0;
        int used = 0;
        for (int r = row - 1; r <= row + 1; ++r) {
            int value = 0;
            if (usableNeighbour(pImage, pMap, r, column - 1, value)) {
                sum += value;
                ++used;
            }
        }
        // The mean is truncated: 10, 11 and 11 sum to 32 and give 10. Without a usable neighbour
        // the pixel keeps its value, which also avoids a division by zero.
        if (used > 0)
            writePixel(pImage, row, column, int(sum / used));
    }
    return HXS_NO_PROBLEM;
}

ESTATUS defaultFixCCDDefects(CILImage* pImage, ccdMap* pMap)
{
    if (!pImage || !pMap || !pImage->hasData())
        return HXS_NO_PROBLEM;
    const int width = int(pImage->getWidth());
    const int height = int(pImage->getHeight());
    // The cast reads the 16 bits of the signed fill value as a pixel value from 0 to 65535.
    const int fill = static_cast<unsigned short>(pMap->nFillValue);
    const auto fillPixel = [pImage, fill](int row, int column) { writePixel(pImage, row, column, fill); };
    // No neighbours are read here and every defect gets the same value, so the order of the three
    // passes does not matter.
    forEachLineDefectPixel(pImage, pMap->pnColumnDefects, pMap->nColumnDefects, true, fillPixel);
    forEachLineDefectPixel(pImage, pMap->pnRowDefects, pMap->nRowDefects, false, fillPixel);
    for (int i = 0; i < pMap->nPixelDefects; ++i) {
        const int* d = pMap->pnPixelDefects + 2 * i;
        if (d[0] >= 0 && d[1] >= 0 && d[0] < height && d[1] < width)
            writePixel(pImage, d[0], d[1], fill);
    }
    return HXS_NO_PROBLEM;
}

ESTATUS fixCCDDefects(CPLSection* pCameraSection, CILImage* pImage)
{
    int* values = nullptr;
    int count = 0;
    // Success also proves that the image pointer is not null, which the statistics call at the end
    // relies on. When the map text is absent or incomplete the image stays unchanged and the
    // status is passed on.
    ESTATUS status = getCCDMapData(pCameraSection, pImage, values, &count);
    if (status != HXS_NO_PROBLEM)
        return status;
    ccdMap map;
    status = updateCCDData(&map, values, count);
    // From here on this function owns the array, so each way out has to release it.
    if (status != HXS_NO_PROBLEM) {
        delete[] values;
        return status;
    }
    // A fill value of 1 or more selects the constant fill; 0 or less selects the repair from
    // neighbours.
    if (map.nFillValue < 1) {
        // A pixel on both a column and a row defect is written by both repairs and keeps the row
        // result if that one finds a neighbour.
        if (map.nColumnDefects > 0)
            fixColumnCCDDefects(pImage, &map);
        if (map.nRowDefects > 0)
            fixRowCCDDefects(pImage, &map);
        if (map.nPixelDefects > 0)
            fixPixelCCDDefects(pImage, &map);
    } else {
        defaultFixCCDDefects(pImage, &map);
    }
    // The map still points into this array, so it must not be used after this line.
    delete[] values;
    // The pixels have changed, so the statistics kept with the image are brought up to date.
    pImage->RefreshImageStats();
    return HXS_NO_PROBLEM;
}

// ---- Read bias ------------------------------------------------------------------------------------

ESTATUS measureReadBias(CPLClickInfo& oRecord, CILImage* pImage, float* pfLevel)
{
    float dummy = 0.f;
    // Binding to a local when no result is wanted spares the code below any null checks.
    float& level = pfLevel ? *pfLevel : dummy;
    level = 0.f;
    const QString& key = PLConstants::READ_BIAS_LEVEL_KEY;

    auto storedLevel = [&oRecord, &key, &level](const QString& section) {
        CPLSection* s = oRecord[section];
        // The presence of the key decides. A text that is no number still counts as found and
        // gives a level of 0.
        if (!s || !s->isKeyPresent(key))
            return false;
        QString text;
        s->getValue(key, &text);
        level = text.toFloat();
        return true;
    };
    if (storedLevel(HXSGlobalConstants::g_strImageSections[HXS_IMAGE_DARKCHARGE]) ||
        storedLevel(HXSGlobalConstants::g_strImageSections[HXS_IMAGE_READBIASONLY]))
        return HXS_NO_PROBLEM;
    // The two lookups above work without an image; from here on one with pixels is required, even
    // for the stored read-bias level.
    if (!pImage || !pImage->hasData())
        return HXS_UNKNOWN_ERROR;
    if (storedLevel(HXSGlobalConstants::g_strImageSections[HXS_IMAGE_READBIAS]))
        return HXS_NO_PROBLEM;

    // Stored limits are multiplied to bring them to the scale of the pixels, and the mean is
    // divided to bring it back. With a multiplier of 10, a lower limit of 90 becomes 900 and a
    // mean of 1000 gives a level of 100. The starting limits are already in pixel units and are
    // not scaled.
    int multiplier = 10;
    long lower = 0;
    long upper = 65535;
    if (CPLSection* camera = oRecord[kCameraSection]) {
        if (CPLSection* readBias = oRecord[HXSGlobalConstants::g_strImageSections[HXS_IMAGE_READBIAS]]) {
            QString text;
            readBias->getValue(QStringLiteral("Data Multiplier"), &text);
            // A multiplier that is no positive number would make the level meaningless.
            if (!text.isEmpty() && text.toInt() > 0)
                multiplier = text.toInt();
        }
        QString text;
        if (camera->getValue(PLConstants::READ_BIAS_LOWER_LIMIT_KEY, &text) == HXS_NO_PROBLEM && !text.isEmpty())
            lower = text.toLong() * multiplier;
        text.clear();
        if (camera->getValue(PLConstants::READ_BIAS_UPPER_LIMIT_KEY, &text) == HXS_NO_PROBLEM && !text.isEmpty())
            upper = text.toLong() * multiplier;
    }
    // Both comparisons are strict, so with the starting limits an image containing a 0 or a 65535
    // is refused.
    if (lower < long(pImage->Min()) && long(pImage->Max()) < upper) {
        level = float(pImage->Mean()) / float(multiplier);
        return HXS_NO_PROBLEM;
    }
    return HXS_UNKNOWN_ERROR;
}

// Called once per frame of a series: sum and count carry over between calls, while the mask
// describes only the latest frame. With limits 100 and 200, a pixel of 150 sets the mask to 1,
// adds 150 to the sum and 1 to the count; a pixel of 200 sets the mask to 0 and adds nothing.
bool createReadSigmaImage(CILImage* pFrame, CILImage* pSum, CILImage* /*pUnused*/, CILImage* pCount, CILImage* pMask,
                          float fLow, float fHigh, int nAccumulate)
{
    if (!pFrame || !pSum || !pCount || !pMask || !pFrame->hasData())
        return false;
    const long width = pFrame->getWidth();
    const long height = pFrame->getHeight();
    // The loop below walks four raw 16-bit buffers with one index, so a difference in size or data
    // type would read or write out of bounds.
    for (CILImage* image : {pSum, pCount, pMask}) {
        if (image->getWidth() != width || image->getHeight() != height || image->getDataType() != HXS_DT_UINT16)
            return false;
    }
    if (pFrame->getDataType() != HXS_DT_UINT16)
        return false;
    // The first call of a series must pass 0, otherwise the new frame is added to whatever the
    // images already hold.
    if (nAccumulate == 0) {
        pSum->setConstData(0L);
        pCount->setConstData(0L);
    }
    const auto* frame = static_cast<const unsigned short*>(pFrame->get_data());
    auto* sum = static_cast<unsigned short*>(pSum->get_data());
    auto* count = static_cast<unsigned short*>(pCount->get_data());
    auto* mask = static_cast<unsigned short*>(pMask->get_data());
    const size_t n = size_t(width) * size_t(height);
    for (size_t i = 0; i < n; ++i) {
        const float v = frame[i];
        const unsigned short inRange = (fLow < v && v < fHigh) ? 1 : 0;
        mask[i] = inRange;
        if (inRange)
            sum[i] = static_cast<unsigned short>(sum[i] + frame[i]);
        count[i] = static_cast<unsigned short>(count[i] + inRange);
    }
    // The loop wrote through raw pointers, so the images' statistics have to be recomputed
    // explicitly.
    for (CILImage* image : {pFrame, pMask, pCount, pSum})
        image->RefreshImageStats();
    return true;
}
