/*
 * Reads a whole file into memory and reduces big-endian 16-bit voxels to 8 bits. quantize first
 * unpacks the voxels and finds their range, then fills a table with one output level per 16-bit
 * value, and finally passes each voxel through that table; the linear and the equalising mode
 * differ only in how the table is filled. The equalising mode weighs levels by getGrad, which
 * takes its three differences from axisDifference. quantizeValue stands apart and maps a single
 * value without a table.
 */
#include "readers/VolumeQuantize.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kBlock = 1048576;
constexpr size_t kLevels = 65536;

/// The difference along one axis at position \a p of \a n voxels whose neighbours lie \a step
/// apart.
double axisDifference(const unsigned short* v, size_t i, unsigned int p, unsigned int n, size_t step)
{
    if (n < 2)
        return 0.0;
    if (p == 0)
        return double(int(v[i + step]) - int(v[i]));
    if (p == n - 1)
        return double(int(v[i]) - int(v[i - step]));
    return double(int(v[i + step]) - int(v[i - step])) * 0.5;
}

} // namespace

extern "C" void* readFileContents(const char* pszPath, int* pnSize)
{
    if (!pszPath)
        return nullptr;
    FILE* pFile = std::fopen(pszPath, "rb");
    if (!pFile)
        return nullptr;
    size_t nTotal = 0;
    auto* pBuffer = static_cast<unsigned char*>(std::malloc(kBlock));
    while (pBuffer) {
        // The buffer has kBlock free bytes after nTotal on each pass, so a full read fits. A file
        // of exactly one block is grown once more and ends with a read of zero bytes.
        const size_t nRead = std::fread(pBuffer + nTotal, 1, kBlock, pFile);
        nTotal += nRead;
        if (nRead < kBlock)
            break;
        if (nTotal > size_t(INT_MAX) - kBlock) {
            // The length no longer fits the size the caller gets back.
            std::free(pBuffer);
            pBuffer = nullptr;
            break;
        }
        auto* pGrown = static_cast<unsigned char*>(std::realloc(pBuffer, nTotal + kBlock));
        if (!pGrown) {
            std::free(pBuffer);
            pBuffer = nullptr;
            break;
        }
        pBuffer = pGrown;
    }
    std::fclose(pFile);
    if (!pBuffer)
        return nullptr;
    if (nTotal == 0) {
        std::free(pBuffer);
        return nullptr;
    }
    auto* pTrimmed = static_cast<unsigned char*>(std::realloc(pBuffer, nTotal));
    if (!pTrimmed) {
        std::free(pBuffer);
        return nullptr;
    }
    if (pnSize)
        *pnSize = int(nTotal);
    return pTrimmed;
}

double getGrad(const unsigned short* pVolume, unsigned int nx, unsigned int ny, unsigned int nz, unsigned int x,
               unsigned int y, unsigned int z)
{
    const size_t i = size_t(x) + size_t(nx) * (size_t(y) + size_t(ny) * size_t(z));
    const double gx = axisDifference(pVolume, i, x, nx, 1);
    const double gy = axisDifference(pVolume, i, y, ny, size_t(nx));
    const double gz = axisDifference(pVolume, i, z, nz, size_t(nx) * size_t(ny));
    return std::sqrt(gx * gx + gy * gy + gz * gz);
}

extern "C" unsigned char* quantize(unsigned char* pData, unsigned int nx, unsigned int ny, unsigned int nz,
                                   bool bKeepInput, bool bLinear, bool bVerbose)
{
    const size_t n = size_t(nx) * size_t(ny) * size_t(nz);
    // n > 0 is tested before the divisions, so neither divides by zero, and dividing back shows
    // whether the product wrapped. The SIZE_MAX / 2 limit keeps the two bytes per voxel countable
    // in size_t.
    const bool bSizeOk = pData && n > 0 && n / size_t(nx) / size_t(ny) == size_t(nz) && n <= SIZE_MAX / 2;
    auto* pTable = bSizeOk ? static_cast<double*>(std::malloc(kLevels * sizeof(double))) : nullptr;
    auto* pValues = pTable ? static_cast<unsigned short*>(std::malloc(n * sizeof(unsigned short))) : nullptr;
    if (!pValues) {
        std::free(pTable);
        if (!bKeepInput)
            std::free(pData);
        return nullptr;
    }
    unsigned int nMin = 256u * pData[0] + pData[1], nMax = nMin;
    for (size_t k = 0; k < n; ++k) {
        const unsigned int v = 256u * pData[2 * k] + pData[2 * k + 1];
        pValues[k] = static_cast<unsigned short>(v);
        nMin = v < nMin ? v : nMin;
        nMax = v > nMax ? v : nMax;
    }
    // Without bKeepInput the input is gone on every way out, a null result included, so the caller
    // must not free it again.
    if (!bKeepInput)
        std::free(pData);
    if (bVerbose)
        std::printf("16 bit volume has scalar range=[%d,%d]\n", int(nMin), int(nMax));

    if (bLinear) {
        // A volume of zeros stays zero rather than dividing by its maximum.
        for (size_t v = 0; v < kLevels; ++v)
            pTable[v] = nMax > 0 ? double(v) * 255.0 / double(nMax) : 0.0;
    } else {
        std::memset(pTable, 0, kLevels * sizeof(double));
        for (unsigned int z = 0; z < nz; ++z)
            for (unsigned int y = 0; y < ny; ++y)
                for (unsigned int x = 0; x < nx; ++x) {
                    const size_t i = size_t(x) + size_t(nx) * (size_t(y) + size_t(ny) * size_t(z));
                    // Voxels in flat areas add nothing, so levels that occur only there get no
                    // share of the output range.
                    pTable[pValues[i]] += std::sqrt(getGrad(pValues, nx, ny, nz, x, y, z));
                }
        for (size_t v = 0; v < kLevels; ++v)
            pTable[v] = std::cbrt(pTable[v]);
        // With no weight of its own and none below it, the minimum maps to 0; the maximum shares
        // the top of the running sum with the level beneath it.
        pTable[nMax] = 0.0;
        pTable[nMin] = 0.0;
        // The weights are clipped to the mean of all levels until none lies above it.
        for (int nRound = 0; nRound < 256; ++nRound) {
            double dSum = 0.0;
            for (size_t v = 0; v < kLevels; ++v)
                dSum += pTable[v];
            // Clipping lowers the sum and with it the next limit, hence the rounds. A round that
            // clips nothing leaves no level with more than 1/256 of the sum, about one output
            // step.
            const double dLimit = dSum / 256.0;
            bool bClipped = false;
            for (size_t v = 0; v < kLevels; ++v) {
                if (pTable[v] > dLimit) {
                    pTable[v] = dLimit;
                    bClipped = true;
                }
            }
            if (!bClipped)
                break;
        }
        for (size_t v = 1; v < kLevels; ++v)
            pTable[v] += pTable[v - 1];
        // A volume of one value has no weights; its table stays zero and so does the output.
        if (pTable[kLevels - 1] > 0.0) {
            const double dScale = 255.0 / pTable[kLevels - 1];
            for (size_t v = 0; v < kLevels; ++v)
                pTable[v] *= dScale;
        }
    }

    auto* pOut = static_cast<unsigned char*>(std::malloc(n));
    if (pOut) {
        for (size_t k = 0; k < n; ++k) {
            const double q = pTable[pValues[k]] + 0.5;
            pOut[k] = static_cast<unsigned char>(q >= 255.0 ? 255 : (q > 0.0 ? int(q) : 0));
        }
    }
    std::free(pTable);
    std::free(pValues);
    if (pOut && bVerbose)
        std::printf("quantized volume to 8 bit\n");
    return pOut;
}

unsigned char quantizeValue(double value, double minimum, double maximum)
{
    // The negated comparisons also catch a NaN, which gives 0.
    if (!(maximum > minimum) || !(value > minimum))
        return 0;
    // The scale 255 / (maximum - minimum) and the product in single precision, truncated.
    const float fScale = 255.0f / float(maximum - minimum);
    // For 25 in 0 to 100 this is 25 × 2.55 + 0.5 = 64.25, stored as 64.
    const float q = float(value - minimum) * fScale + 0.5f;
    return q >= 255.0f ? 255 : static_cast<unsigned char>(q);
}
