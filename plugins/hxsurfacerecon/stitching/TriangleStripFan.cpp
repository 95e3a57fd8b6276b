/*
 * Builds the band of triangles between two neighbouring rings, from a plan of fans plus strips
 * that close the gaps between them. makeTriangles gives plain triangles, while makeIndicesFans and
 * makeIndicesStrips give the same plan as vertex lists. The two strip helpers walk a gap in the
 * same way, so a change to one belongs in the other as well. The point counts must be set before
 * any of the three, since all ring arithmetic is modulo these counts.
 */
#include "stitching/TriangleStripFan.h"

#include "stitching/Curves.h"

#include <QFile>

#include <cstdlib>
#include <string>

namespace {

// Turns ring positions into vertex numbers and wraps them, so callers may pass k + 1 at the ring's
// end. With o = 10 and nU = 4 the upper ring is 6 to 9, and U(5) = 10 - 4 + 1 = 7.
struct Rings {
    size_t o, nU, nL;
    size_t U(size_t k) const { return o - nU + k % nU; }
    size_t L(size_t k) const { return o + k % nL; }
};

} // namespace

// Fills the gap from the edge (a, b) to the edge made of upper c and lower d. With flag set, a is
// upper and b lower; otherwise the reverse. Without flag, a=2, b=3, c=5, d=4 on large rings gives
// L2 L3 U3, then U3 L3 U4 and L3 L4 U4, and last U4 L4 U5.
void TriangleStripFan::makeAStrip(size_t o, bool flag, size_t a, size_t b, size_t c, size_t d,
                                  std::vector<Indices3>& tri) const
{
    const Rings r{o, numOfUpperPts, numOfLowerPts};
    const size_t nU = numOfUpperPts, nL = numOfLowerPts;
    size_t u = 0, l = 0;
    if (!flag) {
        // a on the lower ring, b on the upper ring
        tri.emplace_back(r.L(a), r.L(a + 1), r.U(b));
        if (b % nU == c % nU && d % nL == (a + 1) % nL)
            return;
        u = b % nU;
        l = (a + 1) % nL;
    } else {
        u = a % nU;
        l = b % nL;
        // Equal start and end mean a full turn. The first step is made here, because the loop
        // below would otherwise stop before it began.
        if (u == c % nU && l == d % nL) {
            tri.emplace_back(r.U(u), r.L(l), r.U(u + 1));
            tri.emplace_back(r.L(l), r.L(l + 1), r.U(u + 1));
            u = (u + 1) % nU;
            l = (l + 1) % nL;
        }
    }
    // Every step advances the lower ring once, so the loop ends within one turn of it.
    for (size_t nGuard = 0; l != d % nL && nGuard <= nL; ++nGuard) {
        tri.emplace_back(r.U(u), r.L(l), r.U(u + 1));
        u = (u + 1) % nU;
        tri.emplace_back(r.L(l), r.L(l + 1), r.U(u));
        l = (l + 1) % nL;
    }
    // The loop stops on the lower ring's target alone; an upper ring that is not yet at c is
    // joined to it by one last triangle.
    if (u != c % nU)
        tri.emplace_back(r.U(u), r.L(d), r.U(c));
}

void TriangleStripFan::makeTriangles(size_t o, std::vector<Indices3>& tri) const
{
    // A count of 0 would divide by zero in the modulo, and an offset below the upper count would
    // wrap the unsigned subtraction in U().
    if (numOfUpperPts == 0 || numOfLowerPts == 0 || o < numOfUpperPts)
        return;
    const Rings r{o, numOfUpperPts, numOfLowerPts};
    if (fans.empty()) {
        if (stripStart != kNoStrip)
            makeAStrip(o, true, 0, stripStart, 0, stripStart, tri);
        return;
    }
    for (const FanWithConsecutiveIndex& f : fans) {
        const size_t nRing = f.fromUpper ? numOfLowerPts : numOfUpperPts;
        const size_t a = f.firstSpoke % nRing, b = f.lastSpoke % nRing;
        // Equal ends give nRing steps, a full circle. On a ring of 10, spokes 8 to 2 give 2 + 10 -
        // 8 = 4 steps.
        const size_t nSteps = a < b ? b - a : b + nRing - a;
        for (size_t k = 0; k < nSteps; ++k) {
            const size_t j = a + k;
            // The spokes are swapped for a lower pivot, so that both kinds of fan wind the same
            // way as the strip triangles.
            if (f.fromUpper)
                tri.emplace_back(r.U(f.pivot), r.L(j), r.L(j + 1));
            else
                tri.emplace_back(r.L(f.pivot), r.U(j + 1), r.U(j));
        }
    }
    for (size_t i = 0; i < fans.size(); ++i) {
        const FanWithConsecutiveIndex& cur = fans[i];
        // The last fan is followed by the first, which closes the band; a single fan is its own
        // successor.
        const FanWithConsecutiveIndex& next = fans[(i + 1) % fans.size()];
        const size_t Un = next.fromUpper ? next.pivot : next.firstSpoke;
        const size_t Ln = next.fromUpper ? next.firstSpoke : next.pivot;
        const bool bStrip = cur.fromUpper == next.fromUpper
                                ? !(next.pivot == cur.pivot && cur.lastSpoke == next.firstSpoke)
                                : next.pivot != cur.lastSpoke;
        if (bStrip)
            makeAStrip(o, cur.fromUpper, cur.pivot, cur.lastSpoke, Un, Ln, tri);
    }
}

void TriangleStripFan::writeToFile(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    std::string s = "Num of upper points: " + std::to_string(numOfUpperPts) + "\n";
    s += "Num of lower points: " + std::to_string(numOfLowerPts) + "\n\n";
    for (size_t i = 0; i < fans.size(); ++i) {
        const auto& f = fans[i];
        s += "fan number " + std::to_string(i) + (f.fromUpper ? " from upper\n" : " from lower\n");
        s += "\t" + std::to_string(f.pivot) + "\t" + std::to_string(f.firstSpoke) + "\t" + std::to_string(f.lastSpoke) +
             "\n\n";
    }
    file.write(s.data(), static_cast<qint64>(s.size()));
}

void TriangleStripFanMesh::add2DPointsWithConstantY(const std::vector<Point2D>& pts, double y)
{
    for (const Point2D& p : pts)
        points.emplace_back(p.x, y, p.y);
}

// Turns each fan into a pivot and its spokes, with the same winding as makeTriangles. A run from 8
// to 2 on a ring of 10 has 4 steps and so 5 spokes: 8, 9, 0, 1, 2. A full circle repeats its first
// spoke at the end.
void TriangleStripFan::makeIndicesFans(size_t o, std::vector<Fan>& out) const
{
    out.clear();
    if (numOfUpperPts == 0 || numOfLowerPts == 0 || o < numOfUpperPts)
        return;
    const Rings r{o, numOfUpperPts, numOfLowerPts};
    for (const FanWithConsecutiveIndex& f : fans) {
        const size_t nRing = f.fromUpper ? numOfLowerPts : numOfUpperPts;
        const size_t a = f.firstSpoke % nRing, b = f.lastSpoke % nRing;
        const size_t nSpokes = (a < b ? b - a : b + nRing - a) + 1;
        Fan fan;
        // Sizes the index list, so it must come before the pivot and the spokes are stored.
        fan.setNumberOfSpoke(nSpokes);
        if (f.fromUpper) {
            fan.putPivotIndex(r.U(f.pivot));
            for (size_t k = 0; k < nSpokes; ++k)
                fan.indices[1 + k] = r.L(a + k);
        } else {
            fan.putPivotIndex(r.L(f.pivot));
            // Lower fans list their spokes backwards from b. As k is at most nRing, adding 2 *
            // nRing keeps the unsigned value above zero.
            for (size_t k = 0; k < nSpokes; ++k)
                fan.indices[1 + k] = r.U(b + 2 * nRing - k);
        }
        out.push_back(std::move(fan));
    }
}

// Same walk as makeAStrip, but each vertex is listed once per visit. The example given there
// becomes L2 U3 L3 U4 L4 U5, six vertices for the same four triangles.
void TriangleStripFan::makeAStripIndices(size_t o, bool flag, size_t a, size_t b, size_t c, size_t d,
                                         Strip& strip) const
{
    const Rings r{o, numOfUpperPts, numOfLowerPts};
    const size_t nU = numOfUpperPts, nL = numOfLowerPts;
    strip.startsWithUpper = flag;
    strip.vertexIndices.clear();
    size_t u = 0, l = 0;
    if (flag) {
        u = a % nU;
        l = b % nL;
        strip.vertexIndices.push_back(r.U(u));
        strip.vertexIndices.push_back(r.L(l));
        if (u == c % nU && l == d % nL) {
            strip.vertexIndices.push_back(r.U(u + 1));
            strip.vertexIndices.push_back(r.L(l + 1));
            u = (u + 1) % nU;
            l = (l + 1) % nL;
        }
    } else {
        strip.vertexIndices.push_back(r.L(a));
        strip.vertexIndices.push_back(r.U(b));
        strip.vertexIndices.push_back(r.L(a + 1));
        if (b % nU == c % nU && d % nL == (a + 1) % nL)
            return;
        u = b % nU;
        l = (a + 1) % nL;
    }
    for (size_t nGuard = 0; l != d % nL && nGuard <= nL; ++nGuard) {
        u = (u + 1) % nU;
        strip.vertexIndices.push_back(r.U(u));
        l = (l + 1) % nL;
        strip.vertexIndices.push_back(r.L(l));
    }
    if (u != c % nU)
        strip.vertexIndices.push_back(r.U(c));
}

void TriangleStripFan::makeIndicesStrips(size_t o, std::vector<Strip>& out) const
{
    if (numOfUpperPts == 0 || numOfLowerPts == 0 || o < numOfUpperPts)
        return;
    if (fans.empty()) {
        if (stripStart == kNoStrip)
            return;
        out.assign(1, Strip());
        makeAStripIndices(o, true, 0, stripStart, 0, stripStart, out.front());
        return;
    }
    out.clear();
    const size_t nU = numOfUpperPts, nL = numOfLowerPts;
    for (size_t i = 0; i < fans.size(); ++i) {
        const FanWithConsecutiveIndex& cur = fans[i];
        const FanWithConsecutiveIndex& next = fans[(i + 1) % fans.size()];
        // Ue and Le form the edge on which this fan ends, Un and Ln the edge on which the next one
        // starts. When both edges agree there is nothing to fill.
        const size_t Ue = (cur.fromUpper ? cur.pivot : cur.lastSpoke) % nU;
        const size_t Le = (cur.fromUpper ? cur.lastSpoke : cur.pivot) % nL;
        const size_t Un = (next.fromUpper ? next.pivot : next.firstSpoke) % nU;
        const size_t Ln = (next.fromUpper ? next.firstSpoke : next.pivot) % nL;
        if (Ue == Un && Le == Ln)
            continue;
        // Forward distances around each ring, signed so that their difference may be negative.
        // With nU = 10, going from 8 to 1 gives (1 + 10 - 8) % 10 = 3.
        const long gU = static_cast<long>((Un + nU - Ue) % nU);
        const long gL = static_cast<long>((Ln + nL - Le) % nL);
        if (std::labs(gU - gL) > 1)
            continue; // too unequal for one strip
        out.emplace_back();
        makeAStripIndices(o, cur.fromUpper, cur.pivot, cur.lastSpoke, Un, Ln, out.back());
    }
}
