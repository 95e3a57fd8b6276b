/*
 * Turns nearest-point pairs between two closed curves into connections that do not cross, and
 * those into fans and strips. makeInitialConnections marks accepted pairs in a matrix, and
 * makeFilledConnections reads that matrix into one index list per point, completes the lists and
 * hands them to the builder. A second builder takes the same kind of lists but walks from fan to
 * fan with findNextFan. Lists of upper points hold lower indices and the reverse, so each list
 * belongs to the ring of the other curve.
 */
#include "stitching/ConnectLayers.h"

#include <QFile>

#include <algorithm>
#include <iostream>
#include <string>

// Compares the relative positions of both ends, each from 0 to 1 around its loop. With 10 points
// on each, upper 9 and lower 0 give -0.9, so lower becomes 10 and lies just past 9. The result may
// be negative or at least nL and must be wrapped before it indexes anything.
void ConnectLayers::makeConnectionUseCloserIndex(std::vector<IndicesAndDistance>& candidates, size_t nU, size_t nL)
{
    for (IndicesAndDistance& c : candidates) {
        const double x = static_cast<double>(c.lower) / static_cast<double>(nL) -
                         static_cast<double>(c.upper) / static_cast<double>(nU);
        if (x < -0.5)
            c.lower += static_cast<int>(nL);
        else if (x > 0.5)
            c.lower -= static_cast<int>(nL);
    }
}

// The matrix must already have nU rows of nL entries, as entries are assigned here but rows are
// not created. If either curve is empty, it is left unchanged.
void ConnectLayers::makeInitialConnections(const Curve& upper, const Curve& lower, const std::vector<size_t>& closestU,
                                           const std::vector<size_t>& closestL, const std::vector<double>& distU,
                                           const std::vector<double>& distL, ConnectionMatrix& matrix)
{
    const size_t nU = upper.size(), nL = lower.size();
    if (nU == 0 || nL == 0)
        return;
    std::vector<IndicesAndDistance> cand;
    cand.reserve(nU + nL);
    for (size_t p = 0; p < nU; ++p)
        cand.push_back({static_cast<int>(p), static_cast<int>(closestU[p]), distU[p]});
    for (size_t q = 0; q < nL; ++q)
        cand.push_back({static_cast<int>(closestL[q]), static_cast<int>(q), distL[q]});
    // Equal distances keep their listing order.
    std::stable_sort(cand.begin(), cand.end(), distMeasLess);
    std::vector<IndicesAndDistance> unique;
    // A pair that is nearest from both ends is listed twice with the same distance; neighbours
    // that repeat after sorting are dropped.
    for (const auto& c : cand)
        if (unique.empty() || unique.back().upper != c.upper || unique.back().lower != c.lower)
            unique.push_back(c);
    makeConnectionUseCloserIndex(unique, nU, nL);
    const int iU = static_cast<int>(nU), iL = static_cast<int>(nL);
    // The remainder of a negative number is negative in C++, hence the second step: with nL = 8,
    // -1 becomes 7 and 8 becomes 0.
    auto wrapped = [iL](int q) { return static_cast<size_t>(((q % iL) + iL) % iL); };
    auto flag = [&](const IndicesAndDistance& c) -> std::vector<bool>::reference {
        return matrix[static_cast<size_t>(c.upper)][wrapped(c.lower)];
    };
    // The shortest candidate has nothing to cross, so it is accepted and the others are tested
    // against it.
    flag(unique[0]) = true;
    const int H = iU / 2;
    for (size_t k = 1; k < unique.size(); ++k) {
        bool bCrosses = false;
        for (size_t j = 0; j < k && !bCrosses; ++j) {
            if (!flag(unique[j]))
                continue;
            int dP = unique[j].upper - unique[k].upper;
            int dQ = unique[j].lower - unique[k].lower;
            // Compares the pair across the seam when that is the shorter way round. With 10 points
            // each, (9, 9) against (0, 0) gives 9 and 9, which become -1 and -1: same order, no
            // crossing. Both differences must shift together.
            if (dP > H) {
                dP -= iU;
                dQ -= iL;
            }
            if (dP < -H) {
                dP += iU;
                dQ += iL;
            }
            // Two connections cross when their order on one loop is opposite to that on the other.
            // A shared end point gives a zero difference and never counts as crossing.
            bCrosses = (dP > 0 && dQ < 0) || (dP < 0 && dQ > 0);
        }
        flag(unique[k]) = !bCrosses;
    }
}

void ConnectLayers::makeFilledConnections(const Curve& upper, const Curve& lower, const ConnectionMatrix& matrix,
                                          TriangleStripFan& tsf)
{
    std::cout << "making connections";
    const size_t nU = upper.size(), nL = lower.size();
    Queues Uq(nU), Lq(nL);
    // Ascending loops leave every list in both directions sorted, which makeIntoNiceFans needs.
    for (size_t p = 0; p < nU && p < matrix.size(); ++p)
        for (size_t q = 0; q < nL && q < matrix[p].size(); ++q)
            if (matrix[p][q]) {
                Uq[p].push_back(q);
                Lq[q].push_back(p);
            }
    makeIntoNiceFans(Uq, nL);
    makeIntoNiceFans(Lq, nU);
    completeTheConnections(Uq, Lq, upper, lower);
    std::cout << " creating tsf ";
    createTriangleStripFanFromConnectionNoWalkMethod(Uq, Lq, tsf);
}

// Follows last connections as long as each advances the opposite index by exactly one, which is a
// plain strip. With a = 4, a spoke whose last entry is 5 is stepped over, while one ending at 7 is
// returned as the next pivot. On return, spoke equals the result and side names its loop.
size_t ConnectLayers::findNextFan(const Queues& Uq, const Queues& Lq, size_t a, size_t& spoke, Side& side)
{
    // Each strip step moves to a new point, so the search ends within one turn of both loops.
    for (size_t nGuard = 0; nGuard <= Uq.size() + Lq.size(); ++nGuard) {
        const size_t x = spoke;
        const Queues& own = side == Side::Upper ? Uq : Lq;
        if (x >= own.size() || own[x].empty())
            return x;
        const size_t b = own[x].back();
        // The subtraction is unsigned, so a step over the seam, such as from 9 to 0, gives a huge
        // value and also ends the search.
        if (b != a && b - a != 1)
            return x;
        a = x;
        spoke = b;
        side = side == Side::Upper ? Side::Lower : Side::Upper;
    }
    return spoke;
}

void ConnectLayers::createTriangleStripFanFromConnection(const Queues& Uq, const Queues& Lq, TriangleStripFan& tsf)
{
    const size_t nU = Uq.size(), nL = Lq.size();
    // A list starts a fan if it spans more than one step: {3, 4} does not, {3, 5} does, and so
    // does {9, 0} through unsigned wrap-around.
    auto starts = [](const Queue& q) { return q.size() >= 3 || (q.size() == 2 && q[1] - q[0] > 1); };
    Side side = Side::Upper;
    // The loop size serves as the "none found" value, since valid indices stay below it.
    size_t pivot = nU;
    for (size_t p = 0; p < nU && pivot == nU; ++p)
        if (starts(Uq[p]))
            pivot = p;
    if (pivot == nU) {
        side = Side::Lower;
        pivot = nL;
        for (size_t q = 0; q < nL && pivot == nL; ++q)
            if (starts(Lq[q]))
                pivot = q;
    }
    tsf.setNumOfPoints(nU, nL);
    if (side == Side::Lower && pivot == nL) {
        if (nU > 0 && Uq[0].size() == 2)
            tsf.makeStripOnly(Uq[0][1]);
        else
            tsf.specifyNoConnection(); // neither fans nor one strip
        return;
    }
    // The walk ends back at the starting pivot or at its first spoke on the other side.
    const Side endSide1 = side;
    const size_t end1 = pivot;
    const Side endSide2 = side == Side::Upper ? Side::Lower : Side::Upper;
    const size_t end2 = (side == Side::Upper ? Uq : Lq)[pivot].front();
    tsf.fans.clear();
    // The bound ends the walk even if the connections never lead back to the start.
    for (size_t nGuard = 0; nGuard <= nU + nL; ++nGuard) {
        const Queue& q = (side == Side::Upper ? Uq : Lq)[pivot];
        tsf.addFan(side == Side::Upper, pivot, q.front(), q.back());
        size_t spoke = q.back();
        Side spokeSide = side == Side::Upper ? Side::Lower : Side::Upper;
        const size_t next = findNextFan(Uq, Lq, pivot, spoke, spokeSide);
        if ((spokeSide == endSide1 && next == end1) || (spokeSide == endSide2 && next == end2))
            break;
        const Queue& nq = (spokeSide == Side::Upper ? Uq : Lq)[next];
        // An empty list has no front or back to build a fan from.
        if (nq.empty())
            break;
        pivot = next;
        side = spokeSide;
    }
}

namespace {

void dumpQueues(const ConnectLayers::Queues& queues, size_t count, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        std::cerr << "can't open file" << QFile::encodeName(path).constData();
        return;
    }
    std::string s;
    // A count beyond the number of lists is cut down to it.
    for (size_t i = 0; i < count && i < queues.size(); ++i) {
        s += std::to_string(i) + "\t";
        for (size_t v : queues[i])
            s += std::to_string(v) + "\t";
        s += "\n";
    }
    file.write(s.data(), static_cast<qint64>(s.size()));
}

} // namespace

void ConnectLayers::saveConnectionsToFile(const Queues& queues, const QString& path)
{
    dumpQueues(queues, queues.size(), path);
}

void ConnectLayers::saveConnectionsToFile(const Queues& lists, size_t count, const QString& path)
{
    dumpQueues(lists, count, path);
}
