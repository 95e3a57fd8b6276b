/*
 * Walks a key through root, middle block and leaf, creating missing blocks on insertion and
 * freeing them on removal once their count reaches zero. The counters in the root change together
 * with the blocks, so code that adds or frees a block must adjust them too. Iteration keeps
 * indices rather than a position in memory and looks the blocks up again on each call.
 */
#include "hxcore/scene3d/TableRoot.h"

#include <new>

struct TableLeaf {
    int nUsed = 0;
    void* pValues[256] = {};
    // Marks occupied entries separately from the values, so a null pointer can be stored and found
    // like any other value.
    unsigned char bUsed[256] = {};
};

struct TableMiddle {
    int nUsed = 0;
    TableLeaf* pLeaves[1024] = {};
};

namespace {

// Block sizes with eight-byte pointers: 8 + 1024 * 8 for a middle block, 8 + 256 * 8 + 256 for a
// leaf. A change to either struct must be repeated here.
constexpr uint64_t kMiddleBytes = 8200;
constexpr uint64_t kLeafBytes = 2312;

// The three parts rebuild the key: 300000 splits into top 1, middle 147 and leaf 224, and 1 *
// 262144 + 147 * 256 + 224 is 300000 again.
uint32_t topOf(uint32_t k)
{
    return k >> 18;
}

uint32_t middleOf(uint32_t k)
{
    return (k >> 8) & 1023u;
}

uint32_t leafOf(uint32_t k)
{
    return k & 255u;
}

} // namespace

TableRoot* tableNew()
{
    return new (std::nothrow) TableRoot;
}

void tableFree(TableRoot* pTable)
{
    if (!pTable)
        return;
    // Values that need releasing must be passed through tableDelete with a release function before
    // this call.
    tableDelete(pTable, nullptr); // the entries are not owned by the table
    delete pTable;
}

TableIterator* tableNewIterator()
{
    return new (std::nothrow) TableIterator;
}

void tableFreeIterator(TableIterator* pIterator)
{
    delete pIterator;
}

int tableGetIteratorSize()
{
    return int(sizeof(TableIterator));
}

void tableResetIterator(TableIterator* it)
{
    *it = TableIterator();
}

int tableInsert(uint32_t nKey, TableRoot* t, void* pValue)
{
    // A reference to the slot, so the new block is linked into the table by the assignment itself.
    TableMiddle*& pMiddle = t->pTops[topOf(nKey)];
    if (!pMiddle) {
        pMiddle = new (std::nothrow) TableMiddle;
        if (!pMiddle)
            return 0;
        t->nBytesAllocated += kMiddleBytes;
    }
    TableLeaf*& pLeaf = pMiddle->pLeaves[middleOf(nKey)];
    if (!pLeaf) {
        pLeaf = new (std::nothrow) TableLeaf;
        // A middle block made just above stays linked and counted; a later insert can use it, and
        // tableDelete frees it.
        if (!pLeaf)
            return 0;
        ++pMiddle->nUsed;
        t->nBytesAllocated += kLeafBytes;
        t->nSlotsAllocated += 256;
        t->nFreeSlots += 256;
    }
    const uint32_t e = leafOf(nKey);
    // Replacing the value of a stored key must not count the entry twice.
    if (!pLeaf->bUsed[e]) {
        pLeaf->bUsed[e] = 1;
        ++pLeaf->nUsed;
        --t->nFreeSlots;
    }
    pLeaf->pValues[e] = pValue;
    return 1;
}

int tableRetrieve(uint32_t nKey, TableRoot* t, void** ppValue)
{
    const TableMiddle* pMiddle = t->pTops[topOf(nKey)];
    const TableLeaf* pLeaf = pMiddle ? pMiddle->pLeaves[middleOf(nKey)] : nullptr;
    if (!pLeaf || !pLeaf->bUsed[leafOf(nKey)])
        return 0;
    if (ppValue)
        *ppValue = pLeaf->pValues[leafOf(nKey)];
    return 1;
}

int tableRemove(uint32_t nKey, TableRoot* t, void** ppValue)
{
    TableMiddle* pMiddle = t->pTops[topOf(nKey)];
    if (!pMiddle)
        return 0;
    TableLeaf* pLeaf = pMiddle->pLeaves[middleOf(nKey)];
    const uint32_t e = leafOf(nKey);
    if (!pLeaf || !pLeaf->bUsed[e])
        return 0;
    if (ppValue)
        *ppValue = pLeaf->pValues[e];
    pLeaf->bUsed[e] = 0;
    pLeaf->pValues[e] = nullptr;
    // The entry is counted as free first, then all 256 go with the leaf: removing the only key
    // takes nFreeSlots from 255 to 256 to 0.
    ++t->nFreeSlots;
    if (--pLeaf->nUsed == 0) {
        delete pLeaf;
        pMiddle->pLeaves[middleOf(nKey)] = nullptr;
        t->nBytesAllocated -= kLeafBytes;
        t->nSlotsAllocated -= 256;
        t->nFreeSlots -= 256;
        if (--pMiddle->nUsed == 0) {
            delete pMiddle;
            t->pTops[topOf(nKey)] = nullptr;
            t->nBytesAllocated -= kMiddleBytes;
        }
    }
    return 1;
}

int tableIterate(TableRoot* t, TableIterator* it, uint32_t* pKey, void** ppValue)
{
    while (it->nTop < 16384) {
        const TableMiddle* pMiddle = t->pTops[it->nTop];
        if (!pMiddle) {
            ++it->nTop;
            it->nMiddle = it->nLeaf = 0;
            continue;
        }
        while (it->nMiddle < 1024) {
            const TableLeaf* pLeaf = pMiddle->pLeaves[it->nMiddle];
            if (!pLeaf) {
                ++it->nMiddle;
                it->nLeaf = 0;
                continue;
            }
            while (it->nLeaf < 256) {
                // The index advances before returning, so the next call resumes behind this key.
                // Removing the returned key in between does not upset the walk, even when its
                // blocks are freed.
                const uint32_t e = it->nLeaf++;
                if (!pLeaf->bUsed[e])
                    continue;
                it->nKey = (it->nTop << 18) | (it->nMiddle << 8) | e;
                it->pLeaf = const_cast<TableLeaf*>(pLeaf);
                if (pKey)
                    *pKey = it->nKey;
                if (ppValue)
                    *ppValue = pLeaf->pValues[e];
                return 1;
            }
            ++it->nMiddle;
            it->nLeaf = 0;
        }
        ++it->nTop;
        it->nMiddle = it->nLeaf = 0;
    }
    // nTop stays at 16384, so further calls return 0 until the iterator is reset.
    return 0;
}

void tableDelete(TableRoot* t, void (*release)(void*))
{
    for (TableMiddle*& pMiddle : t->pTops) {
        if (!pMiddle)
            continue;
        for (TableLeaf*& pLeaf : pMiddle->pLeaves) {
            if (!pLeaf)
                continue;
            for (int e = 0; e < 256; ++e)
                if (pLeaf->bUsed[e] && release)
                    release(pLeaf->pValues[e]);
            delete pLeaf;
            pLeaf = nullptr;
        }
        delete pMiddle;
        pMiddle = nullptr;
    }
    t->nSlotsAllocated = 0;
    t->nBytesAllocated = 0;
    t->nFreeSlots = 0;
}

void tableGetStats(TableRoot* t, uint64_t* pBytes, uint64_t* pFreeSlots, uint64_t* pSlots)
{
    if (pBytes)
        *pBytes = t->nBytesAllocated;
    if (pFreeSlots)
        *pFreeSlots = uint64_t(int64_t(t->nFreeSlots));
    if (pSlots)
        *pSlots = t->nSlotsAllocated;
}
