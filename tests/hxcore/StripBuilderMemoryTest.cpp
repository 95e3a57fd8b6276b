// The triangle-strip builder when memory runs out while it takes a triangle: the triangle is taken
// back completely, so the builder gives the same strips as one that never saw it. The allocations
// of this program go through the operators below, which can be told to fail after a number of
// allocations on the calling thread.

#include "hxcore/scene3d/C3DMesher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {

/// Allocations on this thread before the next one fails; negative: none fails.
thread_local long t_nAllocationsLeft = -1;

void* allocate(std::size_t n)
{
    if (t_nAllocationsLeft >= 0 && t_nAllocationsLeft-- == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t n)
{
    return allocate(n);
}
void* operator new[](std::size_t n)
{
    return allocate(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace {

struct Triangle {
    uint32_t a, b, c;
};

/// The strips of the builder after \a lstTriangles (kind, then the vertices, per primitive); the
/// triangle at \a nFailing is offered with its \a nAllowed-th allocation failing (and so refused)
/// when \a nAllowed is not negative. \a pnRefused receives how many additions were refused.
std::vector<std::vector<int64_t>> strips(const std::vector<Triangle>& lstTriangles, size_t nFailing, long nAllowed,
                                        int* pnRefused)
{
    C3DMesher mesher;
    mesher.BeginInput();
    *pnRefused = 0;
    for (size_t i = 0; i < lstTriangles.size(); ++i) {
        const Triangle& t = lstTriangles[i];
        if (i == nFailing && nAllowed >= 0) {
            t_nAllocationsLeft = nAllowed;
            const int nResult = mesher.AddTriangle(t.a, t.b, t.c);
            t_nAllocationsLeft = -1;
            if (nResult == C3DMesher::kNoMemory) {
                ++*pnRefused;
                continue;
            }
            EXPECT_EQ(nResult, 0);
            continue;
        }
        EXPECT_EQ(mesher.AddTriangle(t.a, t.b, t.c), 0);
    }
    mesher.EndInput();
    mesher.BeginOutput();
    std::vector<std::vector<int64_t>> out;
    uint32_t first = 0, second = 0;
    for (int kind = mesher.StartNextPrim(&first, &second); kind != C3DMesher::kNoPrimitiveLeft;
         kind = mesher.StartNextPrim(&first, &second)) {
        if (kind < 0) {
            out.push_back({kind});
            break;
        }
        std::vector<int64_t> strip{kind, first, second};
        uint32_t next = 0;
        while (mesher.GetNextVert(&next) == 0)
            strip.push_back(next);
        out.push_back(strip);
    }
    mesher.EndOutput();
    return out;
}

} // namespace

TEST(StripBuilderMemory, TriangleRefusedForMemory_LeavesTheBuilderAsBefore)
{
    // A fan of triangles around vertex 0, each sharing an edge with the one before, and a last
    // triangle (0, 1, 16) that starts on an edge already entered (0 -> 1) and brings a new vertex
    // whose record needs room: its failure comes before any of its edges is in.
    std::vector<Triangle> lstTriangles;
    for (uint32_t k = 1; k <= 8; ++k)
        lstTriangles.push_back({0, k, k + 1});
    lstTriangles.push_back({0, 1, 16});
    // Vertices beyond the direct table go through the ordered map, whose records allocate too.
    for (uint32_t base : {0u, 1u << 25}) {
        SCOPED_TRACE(base);
        std::vector<Triangle> lstBased = lstTriangles;
        for (Triangle& t : lstBased)
            t = Triangle{t.a + base, t.b + base, t.c + base};
        // There, a number far from the others needs a new branch of the map.
        if (base != 0)
            lstBased.back().c = base + 70000;
        const size_t nLast = lstBased.size() - 1;
        int nRefused = 0;
        std::vector<Triangle> lstWithout(lstBased.begin(), lstBased.end() - 1);
        const auto expected = strips(lstWithout, size_t(-1), -1, &nRefused);
        ASSERT_FALSE(expected.empty());
        // The last triangle's allocations fail one after the other until it goes in.
        int nFailures = 0;
        for (long nAllowed = 0; nAllowed < 64; ++nAllowed) {
            const auto got = strips(lstBased, nLast, nAllowed, &nRefused);
            if (nRefused == 0)
                break;
            ++nFailures;
            EXPECT_EQ(got, expected) << "failing at allocation " << nAllowed;
        }
        EXPECT_GT(nFailures, 0) << "no allocation of the triangle failed";
    }
}
