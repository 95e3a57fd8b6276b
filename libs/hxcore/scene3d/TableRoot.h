#pragma once
/// \brief A sparse table from unsigned 32-bit keys to untyped pointers (`TableRoot`), in three
/// levels: bits 31 to 18 of a key select one of 16384 top pointers, bits 17 to 8 one of 1024
/// leaves in a middle block, bits 7 to 0 one of 256 entries in a leaf. Blocks are made on first
/// use and freed as soon as they empty; an iterator (`TableIterator`) visits the keys in
/// increasing order, stepping over absent blocks whole. The triangle-strip builder keeps the
/// records of large vertex numbers in it. The table does not own its values. One thread at a time.

#include "hxcore_export.h"

#include <cstdint>

struct TableMiddle;
struct TableLeaf;

struct TableRoot {
    uint64_t nSlotsAllocated = 0;
    uint64_t nBytesAllocated = 0;
    int32_t nFreeSlots = 0;
    TableMiddle* pTops[16384] = {};
};

struct TableIterator {
    uint32_t nTop = 0;
    uint32_t nMiddle = 0;
    uint32_t nLeaf = 0;
    uint32_t nKey = 0;
    TableLeaf* pLeaf = nullptr;
    bool bLookUpMiddle = true;
    bool bLookUpLeaf = true;
};

/// A new empty table; null when memory is short. Freed with tableFree.
HXCORE_EXPORT TableRoot* tableNew();
HXCORE_EXPORT void tableFree(TableRoot* pTable);
HXCORE_EXPORT TableIterator* tableNewIterator();
HXCORE_EXPORT void tableFreeIterator(TableIterator* pIterator);
HXCORE_EXPORT int tableGetIteratorSize();
/// Before the first key.
HXCORE_EXPORT void tableResetIterator(TableIterator* pIterator);
/// Stores (or replaces) the value; 1, or 0 when a block cannot be allocated.
HXCORE_EXPORT int tableInsert(uint32_t nKey, TableRoot* pTable, void* pValue);
/// 1 and the value (when \a ppValue is not null) if the key is stored, else 0.
HXCORE_EXPORT int tableRetrieve(uint32_t nKey, TableRoot* pTable, void** ppValue);
/// 1 and the value if the key was stored (emptied blocks are freed), else 0.
HXCORE_EXPORT int tableRemove(uint32_t nKey, TableRoot* pTable, void** ppValue);
/// The next stored key in increasing order and its value; 0 when none is left.
HXCORE_EXPORT int tableIterate(TableRoot* pTable, TableIterator* pIterator, uint32_t* pKey, void** ppValue);
/// Calls \a release on every value and frees every block; the table stays usable.
HXCORE_EXPORT void tableDelete(TableRoot* pTable, void (*release)(void*));
HXCORE_EXPORT void tableGetStats(TableRoot* pTable, uint64_t* pBytes, uint64_t* pFreeSlots, uint64_t* pSlots);
