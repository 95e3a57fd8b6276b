// Fiducial finder of the Kestrune subject tray.

#include "hxcore/corrections/CKestrune.h"

#include "CorrectionDataset_p.h"
#include "CorrectionSupport_p.h"

#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Six marks in a row span five pitches, which is where the factor 5 in the width check and the
// margin of findFiducials comes from.
constexpr int MarkCount = 6;
constexpr double MarkSpacingCm = 4.0;

const QString NoPhotograph = QStringLiteral("A valid photographic image was not found.");
const QString NotFound = QStringLiteral("Did not find 6 fiducials in the photograph at any one y location");

} // namespace

CKestrune::CKestrune(CHXSDataset* pDataset) : m_pDataset(pDataset) {}

CKestrune::CKestrune(CILImage* pPhotograph) : m_pPhotograph(pPhotograph) {}

// Only the mask belongs to this object; the dataset and the photograph handed to the constructors
// are not deleted here.
CKestrune::~CKestrune()
{
    freeMemory();
}

void CKestrune::freeMemory()
{
    delete m_pMask;
    m_pMask = nullptr;
}

// Checks the pointer and the pixel type only. Both failures log the same text, so the return code
// is what tells a missing photograph from one that is not 16-bit.
ESTATUS CKestrune::validateInputData()
{
    if (!m_pPhotograph) {
        hxcorr::logMessage(NoPhotograph, 3);
        return HXS_INVALID_IMAGE;
    }
    if (m_pPhotograph->getDataType() != HXS_DT_UINT16) {
        hxcorr::logMessage(NoPhotograph, 3);
        return HXS_INVALID_DATA_TYPE;
    }
    return HXS_NO_PROBLEM;
}

// The whole photograph is thresholded, not just a window, so mask positions are photograph
// positions. An existing mask object is reused as the output.
ESTATUS CKestrune::generateMaskImage(double dLevel)
{
    if (!m_pPhotograph)
        return HXS_INVALID_IMAGE;
    if (!m_pMask)
        m_pMask = new CILImage;
    m_pPhotograph->Threshold(static_cast<float>(dLevel), *m_pMask);
    return HXS_NO_PROBLEM;
}

// Averages the positions of the nonzero mask pixels in the window, whose four edges are all
// inclusive. oOut is written only on success.
bool CKestrune::getMaskCentroid(unsigned int nLeft, unsigned int nRight, unsigned int nTop, unsigned int nBottom,
                                double dHalfBinning, Coord2d& oOut) const
{
    if (!m_pMask || !m_pMask->hasData() || nRight >= static_cast<unsigned int>(m_pMask->getWidth())
        || nBottom >= static_cast<unsigned int>(m_pMask->getHeight()) || !(dHalfBinning > 0.0))
        return false;
    const long w = m_pMask->getWidth();
    const auto* m = static_cast<const unsigned char*>(m_pMask->get_data());
    double count = 0.0, sumX = 0.0, sumY = 0.0;
    for (unsigned int x = nLeft; x <= nRight; ++x) {
        for (unsigned int y = nTop; y <= nBottom; ++y) {
            if (m[static_cast<long>(y) * w + x] != 0) {
                count += 1.0;
                sumX += x;
                sumY += y;
            }
        }
    }
    // The accepted pixel count shrinks with the square of the binning, as a mark's area does. Both
    // limits are exclusive: a half binning of 1 accepts 26 to 99 pixels, a half binning of 2
    // accepts 7 to 24.
    const double hb2 = dHalfBinning * dHalfBinning;
    if (!(count > 25.0 / hb2 && count < 100.0 / hb2))
        return false;
    oOut = Coord2d(sumX / count, sumY / count);
    return true;
}

// Expects the centres in increasing x. Slot j ends at (j + 1) * nPitch and takes the next found
// centre if that lies before its end, otherwise a position stepped by whole pitches from a found
// one. With pitch 100 and centres at 50, 250 and 350, six slots give 50, 150, 250, 350, 450 and
// 550. On failure oCentres keeps its content.
ESTATUS CKestrune::CheckAndFillMissingFiducials(std::vector<Coord2d>& oCentres, int nPitch, int nExpected, int nMinimum)
{
    std::vector<Coord2d> retained;
    if (oCentres.size() >= 2)
        retained = oCentres;
    if (static_cast<int>(retained.size()) < nMinimum || retained.empty() || nPitch < 1)
        return HXS_INVALID_DATA_TYPE;
    const double lastColumn = m_pPhotograph ? static_cast<double>(m_pPhotograph->getWidth() - 1) : 0.0;
    auto clampX = [lastColumn](double x) { return std::max(0.0, std::min(x, lastColumn)); };
    const int slotCount = nExpected < 2 ? 1 : nExpected;
    std::vector<Coord2d> filled;
    std::size_t i = 0;
    for (int j = 0; j < slotCount; ++j) {
        const double bound = static_cast<double>(j + 1) * nPitch;
        if (i < retained.size() && retained[i].x < bound) {
            filled.push_back(retained[i]);
            ++i;
        } else if (i < retained.size()) {
            // The gap lies before the next found centre, so step back from it without consuming
            // it: 250 with bound 200 becomes 150, and 250 itself fills the following slot.
            double x = retained[i].x;
            while (x > bound)
                x -= nPitch;
            filled.emplace_back(clampX(x), retained[i].y);
        } else {
            // No found centre is left, so step forward from the last one while staying below the
            // slot's end.
            double x = retained.back().x;
            while (x + nPitch < bound)
                x += nPitch;
            filled.emplace_back(clampX(x), retained.back().y);
        }
    }
    oCentres = filled;
    return HXS_NO_PROBLEM;
}

// Searches the expected rows from back to front and returns the first one with at least three
// marks, completed to six. Each mark gets its own window, threshold and centroid. Any failure
// after the input check leaves oCentres empty or as it was passed in.
ESTATUS CKestrune::findFiducials(std::vector<Coord2d>& oCentres)
{
    const ESTATUS valid = validateInputData();
    if (valid != HXS_NO_PROBLEM)
        return valid;
    CPLClickInfo* record = hxcorr::record(m_pDataset);
    CPLSection* camera = hxcorr::section(m_pDataset, PLConstants::CAMERAINFO_SECTION_KEY);
    double fov = 0.0;
    hxcorr::readNumber(record, PLConstants::PHOTOGRAPH_IMAGE_SECTION, QStringLiteral("Field of View"), fov);
    const double b = m_pPhotograph->binningFactor();
    const long width = m_pPhotograph->getWidth();
    const long height = m_pPhotograph->getHeight();
    // The tray geometry needs the camera section and a field of view to turn 4 cm into pixels.
    if (!camera || !(fov > 0.0) || !(b > 0.0) || width < 1) {
        hxcorr::logMessage(NotFound, 2);
        return HXS_PROCESS_FAILED;
    }
    // The pixel sizes below (20, 22 and the area limits) hold at binning 2, where hb is 1; at
    // binning 4 they halve in length.
    const double hb = b / 2.0;

    const struct {
        const char* key;
        int fallback;
    } rowKeys[] = {{"Fiducial Position Back", 34},
                   {"Fiducial Position Middle Back", 134},
                   {"Fiducial Position Middle", 239},
                   {"Fiducial Position Middle Front", 349},
                   {"Fiducial Position Front", 459}};
    const int d = static_cast<int>(20.0 / hb);
    std::vector<std::pair<long, long>> bands;
    for (const auto& rowKey : rowKeys) {
        int row = rowKey.fallback;
        int recorded = 0;
        // A recorded position is divided by the binning to get a row of this photograph: 478 at
        // binning 2 gives row 239.
        if (hxcorr::readInt(camera, QLatin1String(rowKey.key), recorded))
            row = static_cast<int>(recorded / b);
        bands.emplace_back(row - d, row + d);
    }

    const double cmPerPixel = fov / static_cast<double>(width);
    // Rounded to the nearest pixel. A 25 cm field over 1000 columns gives 0.025 cm per pixel and a
    // pitch of 160.
    const int pitch = static_cast<int>(MarkSpacingCm / cmPerPixel + 0.5);
    if (width <= 5L * pitch || pitch < 1) {
        hxcorr::logMessage(QStringLiteral("It will not have the physical space to fit 6 fiducials in the photograph "
                                          "at any one y location"),
                           2);
        return HXS_PROCESS_FAILED;
    }
    // Centres the row of marks in the image: width 1000 and pitch 160 leave a margin of 100, so
    // the windows centre on columns 100, 260 and so on up to 900.
    const int margin = static_cast<int>((width - 5L * pitch) / 2);
    const double reach = 22.0 / hb;

    try {
        for (const auto& band : bands) {
            oCentres.clear();
            for (int k = 0; k < MarkCount; ++k) {
                const long left = std::max(0L, static_cast<long>(margin - reach + k * pitch));
                const long right = std::min(width - 1, static_cast<long>(k * pitch + margin + reach));
                const long top = std::max(0L, band.first);
                const long bottom = std::min(height - 1, band.second);
                // A band wholly outside the image ends up with top above bottom after clamping and
                // is skipped. Clamping to 0 also keeps the later casts to unsigned valid.
                if (left > right || top > bottom)
                    continue;
                CILImage window;
                if (m_pPhotograph->crop(window, left, top, right, bottom) != 0)
                    continue;
                window.RefreshImageStats();
                freeMemory();
                // The level is twice the mean of this window, so each mark is judged against its
                // own surroundings.
                generateMaskImage(2.0 * window.Mean());
                Coord2d centre;
                if (getMaskCentroid(static_cast<unsigned int>(left), static_cast<unsigned int>(right),
                                    static_cast<unsigned int>(top), static_cast<unsigned int>(bottom), hb, centre))
                    oCentres.push_back(centre);
            }
            if (oCentres.size() >= 3 && CheckAndFillMissingFiducials(oCentres, pitch, MarkCount, 3) == HXS_NO_PROBLEM)
                return HXS_NO_PROBLEM;
        }
    } catch (const std::exception& e) {
        // After an exception control falls through to the common failure exit, which discards
        // centres already collected.
        hxcorr::logMessage(QString::fromLocal8Bit(e.what()), 3);
    }
    oCentres.clear();
    hxcorr::logMessage(NotFound, 2);
    return HXS_PROCESS_FAILED;
}

// A size of 0 x 0 is filled in from the image; any other size must match it exactly. Passing the
// same two variables for several images therefore demands one common size.
ESTATUS CKestrune::isValidImage(CILImage* pImage, int* pnWidth, int* pnHeight, HXSDataTypes eType)
{
    if (!pImage || !pnWidth || !pnHeight)
        return HXS_INVALID_POINTER;
    if (pImage->getDataType() != eType)
        return HXS_INVALID_DATA_TYPE;
    if (*pnWidth != 0 || *pnHeight != 0) {
        if (*pnWidth != pImage->getWidth() || *pnHeight != pImage->getHeight())
            return HXS_CRITICAL_ERROR;
        return HXS_NO_PROBLEM;
    }
    *pnWidth = static_cast<int>(pImage->getWidth());
    *pnHeight = static_cast<int>(pImage->getHeight());
    return HXS_NO_PROBLEM;
}

// Clears the caller's pointer as well, so a repeated call deletes null and does nothing.
void CKestrune::freeImage(CILImage** ppImage)
{
    if (!ppImage)
        return;
    delete *ppImage;
    *ppImage = nullptr;
}
