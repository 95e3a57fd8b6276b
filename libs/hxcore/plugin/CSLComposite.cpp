#include "hxcore/plugin/CSLComposite.h"

#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hximage/CILImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr double kLn101 = 4.61512051684126;

// 4-connected labels of the pixels equal to \a value; 0 for the others. Returns the label count.
int labelRegions(const std::vector<int>& m, long w, long h, int value, std::vector<int>& labels)
{
    labels.assign(m.size(), 0);
    int next = 0;
    std::vector<long> stack;
    for (long i = 0; i < w * h; ++i) {
        if (m[static_cast<size_t>(i)] != value || labels[static_cast<size_t>(i)] != 0)
            continue;
        ++next;
        stack.assign(1, i);
        labels[static_cast<size_t>(i)] = next;
        while (!stack.empty()) {
            const long p = stack.back();
            stack.pop_back();
            const long x = p % w, y = p / w;
            const long nb[4] = {x > 0 ? p - 1 : -1, x + 1 < w ? p + 1 : -1, y > 0 ? p - w : -1, y + 1 < h ? p + w : -1};
            for (long q : nb) {
                if (q >= 0 && m[static_cast<size_t>(q)] == value && labels[static_cast<size_t>(q)] == 0) {
                    labels[static_cast<size_t>(q)] = next;
                    stack.push_back(q);
                }
            }
        }
    }
    return next;
}

} // namespace

CSLComposite::CSLComposite() = default;
CSLComposite::~CSLComposite() = default;

float CSLComposite::AutomaticThresholdOtsu(CILImage* pImage)
{
    if (!pImage || !pImage->hasData())
        return 0.0f;
    const float fMax = static_cast<float>(pImage->Max());
    const float fMin = static_cast<float>(pImage->Min());
    pImage->ChangeType(HXS_DT_DOUBLE);
    if (!(fMax > fMin))
        return 0.0f;
    const long n = pImage->getWidth() * pImage->getHeight();
    const auto* pData = static_cast<const double*>(pImage->get_data());
    std::vector<double> work(static_cast<size_t>(n));
    double wMin = std::numeric_limits<double>::max(), wMax = std::numeric_limits<double>::lowest();
    for (long i = 0; i < n; ++i) {
        const double y = std::log((pData[i] - fMin) / (fMax - fMin) * 100.0 + 1.0) * 255.0 / kLn101;
        work[static_cast<size_t>(i)] = y;
        wMin = std::min(wMin, y);
        wMax = std::max(wMax, y);
    }
    double h[256] = {0};
    const double span = wMax - wMin;
    for (double y : work) {
        int b = span > 0.0 ? static_cast<int>((y - wMin) / span * 256.0) : 0;
        h[std::min(255, std::max(0, b))] += 1.0;
    }
    double sum = 0.0;
    for (double v : h)
        sum += v;
    double omega[256], mu[256];
    double accW = 0.0, accM = 0.0;
    for (int k = 0; k < 256; ++k) {
        const double p = h[k] / sum;
        accW += p;
        accM += (k + 1) * p;
        omega[k] = accW;
        mu[k] = accM;
    }
    const double muT = mu[255];
    int32_t score[256];
    int32_t best = std::numeric_limits<int32_t>::lowest();
    for (int k = 0; k < 256; ++k) {
        if (omega[k] == 1.0) {
            score[k] = 0;
        } else {
            const double num = std::trunc(std::pow(muT * omega[k] - mu[k], 2.0));
            const double q = std::trunc(num / ((1.0 - omega[k]) * omega[k]));
            score[k] = std::isfinite(q) && q <= std::numeric_limits<int32_t>::max() && q >= std::numeric_limits<int32_t>::lowest()
                           ? static_cast<int32_t>(q)
                           : std::numeric_limits<int32_t>::lowest();
        }
        best = std::max(best, score[k]);
    }
    double kSum = 0.0;
    int kCount = 0;
    for (int k = 0; k < 256; ++k)
        if (score[k] == best) {
            kSum += k + 1;
            ++kCount;
        }
    const double kBar = kCount > 0 ? kSum / kCount : 0.0;
    return static_cast<float>(std::exp(kBar / 255.0 * kLn101) - 1.0);
}

void CSLComposite::closeHolesInBinaryImage(CILImage& oMask)
{
    if (!oMask.hasData() || oMask.getDataType() != HXS_DT_UINT8)
        return;
    const long w = oMask.getWidth(), h = oMask.getHeight();
    const long n = w * h;
    auto* pBytes = static_cast<unsigned char*>(oMask.get_data());
    std::vector<int> m(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        m[static_cast<size_t>(i)] = pBytes[i] != 0 ? 1 : 0;

    // Holes: background regions that touch no border become foreground.
    std::vector<int> labels;
    labelRegions(m, w, h, 0, labels);
    std::vector<char> border;
    auto markBorder = [&](long p) {
        const int l = labels[static_cast<size_t>(p)];
        if (l > 0) {
            if (static_cast<size_t>(l) >= border.size())
                border.resize(static_cast<size_t>(l) + 1, 0);
            border[static_cast<size_t>(l)] = 1;
        }
    };
    for (long y = 0; y < h; ++y) {
        markBorder(y * w);
        markBorder(y * w + w - 1);
    }
    if (w >= 3)
        for (long x = 1; x < w - 1; ++x) {
            markBorder(x);
            markBorder((h - 1) * w + x);
        }
    for (long i = 0; i < n; ++i) {
        const int l = labels[static_cast<size_t>(i)];
        if (m[static_cast<size_t>(i)] == 0 && !(static_cast<size_t>(l) < border.size() && border[static_cast<size_t>(l)]))
            m[static_cast<size_t>(i)] = 1;
    }

    // Region areas.
    const int nRegions = labelRegions(m, w, h, 1, labels);
    std::vector<long> area(static_cast<size_t>(nRegions) + 1, 0);
    for (long i = 0; i < n; ++i)
        ++area[static_cast<size_t>(labels[static_cast<size_t>(i)])];
    area[0] = 0;
    long A = 0;
    for (long a : area)
        A = std::max(A, a);
    if (A == 0)
        return;
    long B = 0;
    for (long a : area)
        if (a < A)
            B = std::max(B, a);
    if (B == 0)
        B = A;
    const long onePercent = static_cast<long>(0.01 * n);
    if (A < onePercent && B < onePercent)
        postLogEntry(QStringLiteral("Mask region is too small and not recommended for data process."),
                     hxdataset::kLogWarning);
    long minArea = 0;
    if (A > n / 2)
        minArea = B / 4;
    else if (A > 8 * B)
        minArea = A / 4;
    else
        minArea = B / 8;
    for (long i = 0; i < n; ++i) {
        // Background pixels stay 0 even when the minimum area works out to 0.
        const int l = labels[static_cast<size_t>(i)];
        pBytes[i] = l > 0 && area[static_cast<size_t>(l)] >= minArea ? 1 : 0;
    }
    oMask.RefreshImageStats();
}
