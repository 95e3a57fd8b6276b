/*
 * Builds 256-entry RGBA tables that map a voxel value to colour and opacity, either directly as a
 * grey ramp or by sampling a set of control points laid out in editor pixels. Apart from this,
 * stored slice colour-table indices are translated to the present numbering by the version that
 * wrote them.
 */
#include "palette/VolumeTransferFunction.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace volumetf {

std::array<unsigned char, 1024> greyRamp(int nOpacityPercent)
{
    const double opacity = std::clamp(nOpacityPercent, 0, 100) / 100.0;
    std::array<unsigned char, 1024> table{};
    for (int i = 0; i < 256; ++i) {
        table[size_t(4 * i)] = table[size_t(4 * i + 1)] = table[size_t(4 * i + 2)] = static_cast<unsigned char>(i);
        // At 50 percent, entry 255 gets alpha 128, as 127.5 is rounded away from zero.
        table[size_t(4 * i + 3)] = static_cast<unsigned char>(std::lround(i * opacity));
    }
    return table;
}

TransferPoints rampPoints(int nOpacityPercent)
{
    const double opacity = std::clamp(nOpacityPercent, 0, 100) / 100.0;
    TransferPoints tf;
    // y counts from the top, so the full height is transparent; 25 percent opacity puts the right
    // point at 185 × 0.75 = 138.75.
    tf.points << QPointF(0, kEditorHeight) << QPointF(kEditorWidth, kEditorHeight * (1.0 - opacity));
    tf.colors << qRgba(0, 0, 0, 255) << qRgba(255, 255, 255, 255);
    tf.locks << LockToLeft << LockToRight;
    return tf;
}

std::array<unsigned char, 1024> colorTable(const TransferPoints& tf, int nWidth, int nHeight)
{
    std::array<unsigned char, 1024> table{};
    const int n = std::min(tf.points.size(), tf.colors.size());
    if (n == 0 || nWidth <= 0 || nHeight <= 0)
        return table;
    const auto put = [&](int i, double r, double g, double b, double y) {
        const double a = 255.0 * (1.0 - std::clamp(y / nHeight, 0.0, 1.0));
        table[size_t(4 * i)] = static_cast<unsigned char>(std::lround(std::clamp(r, 0.0, 255.0)));
        table[size_t(4 * i + 1)] = static_cast<unsigned char>(std::lround(std::clamp(g, 0.0, 255.0)));
        table[size_t(4 * i + 2)] = static_cast<unsigned char>(std::lround(std::clamp(b, 0.0, 255.0)));
        table[size_t(4 * i + 3)] = static_cast<unsigned char>(std::lround(a));
    };
    for (int i = 0; i < 256; ++i) {
        const double x = i * double(nWidth) / 255.0;
        int k = 0;
        // Stops at the first point at or right of x, so the blend below works with p0.x < x <=
        // p1.x. When that is the very first point, or there is none, an end point's colour and
        // height are taken as they are.
        while (k < n && tf.points[k].x() < x)
            ++k;
        if (k == 0 || k == n) {
            const int e = k == 0 ? 0 : n - 1;
            const QRgb c = tf.colors[e];
            put(i, qRed(c), qGreen(c), qBlue(c), tf.points[e].y());
            continue;
        }
        const QPointF p0 = tf.points[k - 1], p1 = tf.points[k];
        const double t = p1.x() > p0.x() ? (x - p0.x()) / (p1.x() - p0.x()) : 1.0;
        const QRgb c0 = tf.colors[k - 1], c1 = tf.colors[k];
        put(i, qRed(c0) + t * (qRed(c1) - qRed(c0)), qGreen(c0) + t * (qGreen(c1) - qGreen(c0)),
            qBlue(c0) + t * (qBlue(c1) - qBlue(c0)), p0.y() + t * (p1.y() - p0.y()));
    }
    return table;
}

int sliceColorTableForVersion(int nIndex, const QString& strVersionInfo)
{
    if (strVersionInfo.isEmpty())
        return nIndex;
    const QStringList words = strVersionInfo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 3)
        return nIndex; // no version number to go by
    bool bOk = false;
    const double dVersion = words[2].toDouble(&bOk);
    // A third word that is no number counts as 0 and so as an old version. From 4.1, index 13
    // becomes 3 and 18 becomes 11.
    if ((bOk ? dVersion : 0.0) >= 4.2)
        return nIndex;
    if (nIndex >= 11 && nIndex <= 17)
        return nIndex - 10;
    return nIndex == 18 ? 11 : nIndex;
}

} // namespace volumetf
