// The sparse table that keeps the strip builder's records of large vertex numbers, and the
// builder run on such numbers.

#include "hxcore/scene3d/C3DMesher.h"
#include "hxcore/scene3d/TableRoot.h"

#include <gtest/gtest.h>

#include <vector>

// The keys go in from largest to smallest and must come out ascending, so the order comes from the
// table and not from the insertion.
TEST(StripTable, Table_IteratesInKeyOrderAndFreesEmptiedBlocks)
{
    TableRoot* t = tableNew();
    ASSERT_TRUE(t);
    int a = 1, b = 2, c = 3;
    // 4294967295 is the largest uint32_t: a walk that stepped past it by adding one would wrap to
    // 0 and start again.
    ASSERT_EQ(tableInsert(4294967295u, t, &c), 1);
    ASSERT_EQ(tableInsert(70000u, t, &b), 1);
    ASSERT_EQ(tableInsert(5u, t, &a), 1);
    TableIterator it;
    tableResetIterator(&it);
    std::vector<uint32_t> keys;
    uint32_t k = 0;
    void* v = nullptr;
    while (tableIterate(t, &it, &k, &v))
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<uint32_t>{5u, 70000u, 4294967295u}));
    EXPECT_EQ(tableGetIteratorSize(), 32);

    uint64_t bytes = 0, freeSlots = 0, slots = 0;
    tableGetStats(t, &bytes, &freeSlots, &slots);
    // Keys 5 and 70000 share a middle block; every key has a leaf of its own.
    EXPECT_EQ(slots, 3u * 256u);
    // Two middle blocks of 8200 bytes, one for keys 5 and 70000 and one for 4294967295, and three
    // leaves of 2312: 16400 + 6936 = 23336.
    EXPECT_EQ(bytes, 2u * 8200u + 3u * 2312u);
    EXPECT_EQ(freeSlots, 3u * 256u - 3u);

    EXPECT_EQ(tableRetrieve(70000u, t, &v), 1);
    EXPECT_EQ(v, &b);
    EXPECT_EQ(tableRetrieve(70001u, t, nullptr), 0);
    EXPECT_EQ(tableRemove(70000u, t, &v), 1);
    EXPECT_EQ(tableRemove(70000u, t, &v), 0);
    tableGetStats(t, &bytes, nullptr, &slots);
    EXPECT_EQ(slots, 2u * 256u) << "the emptied leaf is freed";
    // Only a leaf goes: its middle block still holds the leaf of key 5, so both middle blocks stay
    // counted.
    EXPECT_EQ(bytes, 2u * 8200u + 2u * 2312u);

    int released = 0;
    // A lambda without captures can become a plain function pointer; the static pointer still lets
    // it reach the local counter.
    static int* s_pReleased = nullptr;
    s_pReleased = &released;
    tableDelete(t, [](void*) { ++*s_pReleased; });
    EXPECT_EQ(released, 2);
    // tableDelete empties the table but leaves it usable; tableFree then releases the table
    // itself. The iterator is reset because it stood at the end of the earlier walk.
    tableResetIterator(&it);
    EXPECT_EQ(tableIterate(t, &it, &k, &v), 0);
    tableFree(t);
}

TEST(StripTable, Builder_LargeVertexNumbersGiveTheSameStripAsSmallOnes)
{
    // (0, 1, 2), (2, 1, 3) make the strip 3, 2, 1, 0 (see the strip tests); the same triangles on
    // numbers beyond the direct table keep their order through the sparse table.
    for (uint32_t base : {0u, 2000000000u}) {
        C3DMesher mesher;
        mesher.BeginInput();
        mesher.AddTriangle(base + 0, base + 1, base + 2);
        mesher.AddTriangle(base + 2, base + 1, base + 3);
        mesher.EndInput();
        mesher.BeginOutput();
        uint32_t first = 0, second = 0;
        ASSERT_EQ(mesher.StartNextPrim(&first, &second), C3DMesher::kStrip);
        // StartNextPrim hands over the first two vertices and GetNextVert the rest, until it
        // returns nonzero. Taking the base off lets both runs be compared with one list.
        std::vector<uint32_t> strip{first - base, second - base};
        uint32_t next = 0;
        while (mesher.GetNextVert(&next) == 0)
            strip.push_back(next - base);
        EXPECT_EQ(strip, (std::vector<uint32_t>{3, 2, 1, 0})) << "base " << base;
        EXPECT_EQ(mesher.StartNextPrim(&first, &second), C3DMesher::kNoPrimitiveLeft);
        mesher.EndOutput();
    }
}

TEST(StripTable, TrianglesToPrimitives_SameStripsInOneCallAndAcrossBatches)
{
    const uint32_t triangles[] = {0, 1, 2, 2, 1, 3};
    for (unsigned long nBatch : {1ul, 100ul}) {
        C3DMesher mesher;
        int kinds[2] = {}, lengths[2] = {};
        uint32_t vertices[6] = {};
        const int n = mesher.TrianglesToPrimitives(2, triangles, kinds, lengths, vertices, nBatch);
        if (nBatch == 100) {
            ASSERT_EQ(n, 1);
            EXPECT_EQ(kinds[0], C3DMesher::kStrip);
            EXPECT_EQ(lengths[0], 4);
            EXPECT_EQ(std::vector<uint32_t>(vertices, vertices + 4), (std::vector<uint32_t>{3, 2, 1, 0}));
        } else {
            // One triangle per batch: two primitives of three vertices.
            ASSERT_EQ(n, 2);
            EXPECT_EQ(lengths[0] + lengths[1], 6);
        }
        uint64_t bytes = 0;
        EXPECT_EQ(mesher.GetMemoryAllocation(&bytes), 0);
        EXPECT_GE(bytes, 128u);
    }
    C3DMesher busy;
    busy.BeginInput();
    int k[1];
    uint32_t v[3];
    // BeginInput without EndInput leaves the input open, so the call answers with an error code
    // instead of a number of primitives.
    EXPECT_EQ(busy.TrianglesToPrimitives(1, triangles, k, k, v, 1), C3DMesher::kDuringInput);
}
