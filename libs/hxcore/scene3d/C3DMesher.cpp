#include "hxcore/scene3d/C3DMesher.h"

#include "hxcore/scene3d/3DMath.h"

#include <algorithm>
#include <climits>
#include <new>

C3DMesher::C3DMesher()
    : m_pLargeNumbers(tableNew())
{
    if (!m_pLargeNumbers)
        throw std::bad_alloc();
}

C3DMesher::~C3DMesher()
{
    MakeEmpty();
    tableFree(m_pLargeNumbers);
}

int C3DMesher::fail(int code)
{
    m_nError = code;
    return code;
}

int C3DMesher::GetError()
{
    const int error = m_nError;
    m_nError = 0;
    return error;
}

inline C3DMesher::Vertex* C3DMesher::find(uint32_t number) const
{
    if (number < kTableLimit)
        return number < m_oTable.size() ? m_oTable[number] : nullptr;
    void* p = nullptr;
    return tableRetrieve(number, m_pLargeNumbers, &p) ? static_cast<Vertex*>(p) : nullptr;
}

C3DMesher::Vertex* C3DMesher::insert(uint32_t number)
{
    if (number < kTableLimit && number >= m_oTable.size())
        m_oTable.resize(std::min<size_t>(kTableLimit, std::max<size_t>(size_t(number) + 1, 2 * m_oTable.size())), nullptr);
    Vertex* v = &m_oRecords.emplace_back();
    v->number = number;
    if (number < kTableLimit) {
        m_oTable[number] = v;
    } else {
        if (!tableInsert(number, m_pLargeNumbers, v)) {
            m_oRecords.pop_back();
            throw std::bad_alloc();
        }
    }
    ++m_nLive;
    return v;
}

void C3DMesher::erase(uint32_t number)
{
    Vertex* v = find(number);
    if (!v)
        return;
    // The record and its edge run stay in their stores until MakeEmpty.
    v->edges = nullptr;
    v->nEdges = v->nEdgeRoom = 0;
    if (number < kTableLimit)
        m_oTable[number] = nullptr;
    else
        tableRemove(number, m_pLargeNumbers, nullptr);
    --m_nLive;
}

inline C3DMesher::Edge* C3DMesher::findEdge(Vertex* from, uint32_t to) const
{
    if (!from)
        return nullptr;
    Edge* const end = from->edges + from->nEdges;
    for (Edge* edge = from->edges; edge != end; ++edge) {
        if (edge->other == to)
            return edge;
    }
    return nullptr;
}

inline C3DMesher::Edge* C3DMesher::appendEdge(Vertex* from, uint32_t to)
{
    if (from->nEdges == from->nEdgeRoom) {
        // A first edge takes one place (a vertex of separate triangles has no other); a second
        // makes room for the six of a grid vertex, and later runs double.
        const uint32_t nRoom = from->nEdgeRoom == 0 ? 1u : std::max(6u, 2 * from->nEdgeRoom);
        Edge* run = m_oEdges.take(nRoom);
        std::copy(from->edges, from->edges + from->nEdges, run);
        from->edges = run;
        from->nEdgeRoom = nRoom;
    }
    Edge& edge = from->edges[from->nEdges++];
    edge = Edge();
    edge.other = to;
    return &edge;
}

inline bool C3DMesher::leaveEdge(Vertex* from, uint32_t to, uint32_t third)
{
    return leaveFoundEdge(from, findEdge(from, to), third);
}

inline bool C3DMesher::leaveFoundEdge(Vertex* from, Edge* edge, uint32_t third)
{
    if (!edge)
        return false;
    bool consistent = true;
    uint32_t* thirds = thirdsOf(*edge);
    uint32_t* const end = thirds + edge->nThirds;
    uint32_t* found = std::find(thirds, end, third);
    if (found == end) {
        consistent = false;
    } else {
        *found = end[-1];
        --edge->nThirds;
    }
    // An edge without uses leaves the list; the last edge takes its place (the last one itself is
    // not copied onto itself: that would read back what was just written to it, and wait for it).
    if (--edge->uses <= 0) {
        const Edge* last = from->edges + --from->nEdges;
        if (edge != last)
            *edge = *last;
    }
    return consistent;
}

inline uint32_t* C3DMesher::thirdsOf(Edge& edge)
{
    return edge.spill == kNoSpill ? edge.inlineThirds : m_vecSpills[edge.spill].data();
}

inline void C3DMesher::pushThird(Edge& edge, uint32_t third)
{
    if (edge.spill == kNoSpill && edge.nThirds < 2) {
        edge.inlineThirds[edge.nThirds++] = third;
        return;
    }
    if (edge.spill == kNoSpill) {
        m_vecSpills.emplace_back(edge.inlineThirds, edge.inlineThirds + edge.nThirds);
        edge.spill = uint32_t(m_vecSpills.size() - 1);
    }
    std::vector<uint32_t>& spill = m_vecSpills[edge.spill];
    spill.resize(edge.nThirds);
    spill.push_back(third);
    ++edge.nThirds;
}

int C3DMesher::Parami(int code, int value)
{
    if (m_bInput)
        return fail(kDuringInput);
    if (m_bOutput)
        return fail(kDuringOutput);
    switch (code) {
    case kFanThreshold:
        m_nFanThreshold = value;
        break;
    case kKeepOrientation:
        m_nKeepOrientation = value;
        break;
    case kMaxPrimitiveVertices:
        if (value < 3)
            return fail(kBadValue);
        m_nMaxVertices = value;
        break;
    case kLowestVertex:
        if (value > m_nHighestVertex)
            return fail(kBadValue);
        m_nLowestVertex = value;
        break;
    case kHighestVertex:
        if (value < m_nLowestVertex)
            return fail(kBadValue);
        m_nHighestVertex = value;
        break;
    case 4103:
        m_nStored4103 = value;
        break;
    case 4104:
        m_nStored4104 = value;
        break;
    default:
        break; // other codes are accepted and change nothing
    }
    return 0;
}

int C3DMesher::GetParami(int code, int* value)
{
    int v = 0;
    switch (code) {
    case kFanThreshold:
        v = m_nFanThreshold;
        break;
    case kKeepOrientation:
        v = m_nKeepOrientation;
        break;
    case kMaxPrimitiveVertices:
        v = m_nMaxVertices;
        break;
    case kLowestVertex:
        v = m_nLowestVertex;
        break;
    case kHighestVertex:
        v = m_nHighestVertex;
        break;
    case 4103:
        v = m_nStored4103;
        break;
    case 4104:
        v = m_nStored4104;
        break;
    case 4105:
    case 4112:
        v = 1;
        break;
    default:
        if (value)
            *value = 0;
        return fail(kBadValue);
    }
    if (value)
        *value = v;
    return 0;
}

int C3DMesher::GetParamu(int code, unsigned int* value)
{
    int v = 0;
    const int result = GetParami(code, &v);
    if (value)
        *value = unsigned(v);
    return result;
}

int C3DMesher::BeginInput()
{
    if (m_bInput || m_bOutput)
        return fail(kDuringInput);
    m_bInput = true;
    m_nHighestValence = 0;
    return 0;
}

int C3DMesher::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    if (m_bOutput)
        return fail(kIdle);
    if (!m_bInput)
        return fail(kDuringInput);
    const uint32_t corners[3] = {a, b, c};
    Vertex* records[3] = {nullptr, nullptr, nullptr}; // a record never moves while it lives
    uint32_t created[3] = {0, 0, 0};
    int nCreated = 0;
    // Directed edges a->b (third c), b->c (third a), c->a (third b).
    const uint32_t to[3] = {b, c, a};
    const uint32_t thirds[3] = {c, a, b};
    // What is done so far, so that a failed allocation takes back exactly that, in reverse order.
    int nRaised = 0;
    int nEntered = 0;
    Edge* pUsed = nullptr; // an edge whose use is counted but whose third vertex is not in yet
    try {
        for (int k = 0; k < 3; ++k) {
            const uint32_t n = corners[k];
            Vertex* v = find(n);
            if (!v) {
                v = insert(n);
                created[nCreated++] = n;
            }
            ++v->valence;
            records[k] = v;
            ++nRaised;
        }
        for (int k = 0; k < 3; ++k) {
            Edge* edge = findEdge(records[k], to[k]);
            if (!edge)
                edge = appendEdge(records[k], to[k]);
            ++edge->uses;
            pUsed = edge;
            pushThird(*edge, thirds[k]);
            pUsed = nullptr;
            ++nEntered;
        }
    } catch (const std::bad_alloc&) {
        if (pUsed && --pUsed->uses <= 0) {
            Vertex* from = records[nEntered];
            const Edge* last = from->edges + --from->nEdges;
            if (pUsed != last)
                *pUsed = *last;
        }
        for (int k = nEntered - 1; k >= 0; --k)
            leaveEdge(records[k], to[k], thirds[k]);
        for (int k = nRaised - 1; k >= 0; --k)
            --records[k]->valence;
        for (int i = nCreated - 1; i >= 0; --i)
            erase(created[i]);
        return fail(kNoMemory);
    }
    for (const Vertex* v : records)
        m_nHighestValence = std::max(m_nHighestValence, v->valence);
    return 0;
}

int C3DMesher::EndInput()
{
    if (m_bOutput)
        return fail(kDuringOutput);
    if (!m_bInput)
        return fail(kIdle);
    m_bInput = false;
    return 0;
}

inline void C3DMesher::pushFront(Vertex* v)
{
    if (v->valence < 0 || v->valence >= int(m_oBuckets.size()))
        return;
    m_oBuckets[size_t(v->valence)].push_back(v);
    m_nLowestValence = std::min(m_nLowestValence, v->valence);
}

inline C3DMesher::Vertex* C3DMesher::bucketHead(int valence)
{
    if (valence <= 0 || valence >= int(m_oBuckets.size()))
        return nullptr;
    std::vector<Vertex*>& bucket = m_oBuckets[size_t(valence)];
    while (!bucket.empty() && bucket.back()->valence != valence)
        bucket.pop_back();
    return bucket.empty() ? nullptr : bucket.back();
}

int C3DMesher::BeginOutput()
{
    if (m_bInput)
        return fail(kDuringInput);
    if (m_bOutput)
        return fail(kDuringOutput);
    m_bOutput = true;
    m_nLowestValence = 2147483647;
    m_nKind = -1;
    try {
        m_oBuckets.assign(size_t(m_nHighestValence) + 1, std::vector<Vertex*>());
    } catch (const std::bad_alloc&) {
        return fail(kNoMemory);
    }
    // In vertex-number order: the table first, then the larger numbers.
    for (Vertex* v : m_oTable) {
        if (!v)
            continue;
        pushFront(v);
    }
    TableIterator it;
    tableResetIterator(&it);
    void* p = nullptr;
    while (tableIterate(m_pLargeNumbers, &it, nullptr, &p)) {
        Vertex* v = static_cast<Vertex*>(p);
        pushFront(v);
    }
    return 0;
}

int C3DMesher::StartNextPrim(uint32_t* first, uint32_t* second)
{
    if (m_bInput)
        return fail(kDuringInput);
    if (!m_bOutput)
        return fail(kIdle);
    Vertex* start = nullptr;
    int kind = kStrip;
    if (m_nHighestValence >= m_nFanThreshold && m_nLive != 0) {
        for (; m_nHighestValence >= 0 && m_nHighestValence >= m_nLowestValence; --m_nHighestValence) {
            if (Vertex* head = bucketHead(m_nHighestValence)) {
                start = head;
                kind = kFan;
                break;
            }
        }
        if (!start)
            return fail(kInconsistent);
    }
    if (!start) {
        for (; m_nLowestValence <= m_nHighestValence; ++m_nLowestValence) {
            if (Vertex* head = bucketHead(m_nLowestValence)) {
                start = head;
                break;
            }
        }
    }
    if (!start) {
        if (m_nLive != 0)
            return fail(kInconsistent);
        if (first)
            *first = 0xFFFFFFFFu;
        if (second)
            *second = 0xFFFFFFFFu;
        m_nKind = kStrip;
        return fail(kNoPrimitiveLeft);
    }
    if (start->nEdges == 0)
        return fail(kInconsistent);
    m_nKind = kind;
    m_nCurrent[0] = start->number;
    m_nCurrent[1] = start->edges[0].other;
    m_pCurrent[0] = start;
    m_pCurrent[1] = find(m_nCurrent[1]);
    m_nParity = 0;
    m_nEmitted = 2;
    if (first)
        *first = m_nCurrent[0];
    if (second)
        *second = m_nCurrent[1];
    return kind;
}

bool C3DMesher::removeTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    Vertex* const ra = find(a);
    Vertex* rc = nullptr;
    return removeFoundTriangle(a, b, c, ra, find(b), findEdge(ra, b), &rc);
}

inline bool C3DMesher::removeFoundTriangle(uint32_t a, uint32_t b, uint32_t c, Vertex* ra, Vertex* rb, Edge* ab,
                                           Vertex** pc)
{
    const uint32_t corners[3] = {a, b, c};
    // The edge pass erases no record, so each corner's record is looked up once for it.
    Vertex* const records[3] = {ra, rb, find(c)};
    *pc = records[2];
    bool consistent = leaveFoundEdge(records[0], ab, c);
    consistent = leaveEdge(records[1], c, a) && consistent;
    consistent = leaveEdge(records[2], a, b) && consistent;
    for (int k = 0; k < 3; ++k) {
        const uint32_t n = corners[k];
        // A corner named before in the triangle may have left the builder: look it up again.
        const bool repeated = (k > 0 && n == a) || (k > 1 && n == b);
        Vertex* v = repeated ? find(n) : records[k];
        if (!v || v->valence <= 0) {
            consistent = false;
            continue;
        }
        --v->valence;
        if (v->valence == 0) {
            erase(n);
            continue;
        }
        if (m_bOutput)
            pushFront(v);
    }
    return consistent;
}

int C3DMesher::GetNextVert(uint32_t* next)
{
    if (m_bInput)
        return fail(kDuringInput);
    if (!m_bOutput)
        return fail(kIdle);
    if (m_nKind == -1)
        return fail(kBadValue);
    auto end = [this]() {
        m_nKind = -1;
        return fail(kPrimitiveComplete);
    };
    if (m_nEmitted >= m_nMaxVertices)
        return end();
    // No record is made during output, so a current record is still the one its number finds
    // unless its valence fell to zero and it left.
    Vertex* first = m_pCurrent[0] && m_pCurrent[0]->valence > 0 ? m_pCurrent[0] : nullptr;
    Vertex* second = m_pCurrent[1] && m_pCurrent[1]->valence > 0 ? m_pCurrent[1] : nullptr;
    if (!first || !second)
        return end();
    bool reversed = false;
    Edge* edge = findEdge(first, m_nCurrent[1]);
    if (!edge && m_nKeepOrientation == 0) {
        edge = findEdge(second, m_nCurrent[0]);
        reversed = true;
    }
    if (!edge || edge->nThirds == 0)
        return end();
    const uint32_t vertex = thirdsOf(*edge)[edge->nThirds - 1];
    Vertex* record = nullptr;
    const bool consistent = reversed
                                ? removeFoundTriangle(m_nCurrent[1], m_nCurrent[0], vertex, second, first, edge, &record)
                                : removeFoundTriangle(m_nCurrent[0], m_nCurrent[1], vertex, first, second, edge, &record);
    if (!consistent)
        return fail(kInconsistent);
    if (m_nKind == kFan) {
        m_nCurrent[1] = vertex;
        m_pCurrent[1] = record;
    } else {
        m_nCurrent[m_nParity] = vertex;
        m_pCurrent[m_nParity] = record;
        m_nParity ^= 1;
    }
    ++m_nEmitted;
    if (next)
        *next = vertex;
    return 0;
}

int C3DMesher::EndOutput()
{
    if (m_bInput)
        return fail(kDuringInput);
    if (!m_bOutput)
        return fail(kIdle);
    m_bOutput = false;
    m_oBuckets.clear();
    m_nKind = -1;
    return 0;
}

void C3DMesher::MakeEmpty()
{
    m_oTable.clear();
    m_oTable.shrink_to_fit();
    tableDelete(m_pLargeNumbers, nullptr); // the entries are not owned by the table
    m_oRecords.clear();
    m_oEdges.clear();
    m_vecSpills.clear();
    m_nLive = 0;
    m_oBuckets.clear();
    m_bInput = false;
    m_bOutput = false;
    m_nKind = -1;
}

int C3DMesher::TrianglesToPrimitives(unsigned long nTriangles, const uint32_t* pTriangles, int* pKinds,
                                     int* pLengths, uint32_t* pVertices, unsigned long nBatch)
{
    if (m_bInput)
        return fail(kDuringInput);
    if (m_bOutput)
        return fail(kDuringOutput);
    MakeEmpty();
    BeginInput();
    int nPrimitives = 0;
    size_t nWritten = 0;
    bool bEmptiedBefore = false;
    unsigned long nInBatch = 0;
    // Takes every primitive of the batch out, after those of the earlier batches.
    auto convert = [&]() -> int {
        EndInput();
        BeginOutput();
        const int nBefore = nPrimitives;
        for (;;) {
            uint32_t a = 0, b = 0;
            const int nKind = StartNextPrim(&a, &b);
            if (nKind == kNoPrimitiveLeft)
                break;
            if (nKind < 0)
                return nKind;
            pKinds[nPrimitives] = nKind;
            pVertices[nWritten++] = a;
            pVertices[nWritten++] = b;
            int nLength = 2;
            uint32_t next = 0;
            int nStep = 0;
            while ((nStep = GetNextVert(&next)) == 0) {
                pVertices[nWritten++] = next;
                ++nLength;
            }
            if (nStep != kPrimitiveComplete)
                return nStep;
            pLengths[nPrimitives++] = nLength;
        }
        EndOutput();
        BeginInput();
        nInBatch = 0;
        return nPrimitives - nBefore;
    };
    for (unsigned long t = 0; t < nTriangles; ++t) {
        const uint32_t* tri = pTriangles + 3 * t;
        int nAdded = AddTriangle(tri[0], tri[1], tri[2]);
        if (nAdded == 0)
            ++nInBatch;
        const bool bLast = t + 1 == nTriangles;
        if (nAdded == kNoMemory && !bLast) {
            const int nMade = convert();
            if (nMade < 0)
                return fail(nMade);
            if (nMade == 0) {
                if (bEmptiedBefore)
                    return fail(kNoMemory);
                bEmptiedBefore = true;
                MakeEmpty();
                BeginInput();
            }
            nAdded = AddTriangle(tri[0], tri[1], tri[2]);
            if (nAdded == 0)
                ++nInBatch;
        }
        if (nAdded < 0 && nInBatch < nBatch)
            return fail(nAdded);
        if (nInBatch >= nBatch || (bLast && nAdded == 0)) {
            const int nMade = convert();
            if (nMade < 0)
                return fail(nMade);
        }
    }
    EndInput();
    MakeEmpty();
    return nPrimitives;
}

int C3DMesher::GetMemoryAllocation(uint64_t* pBytes) const
{
    uint64_t nBytes = 128;
    uint64_t nTable = 0;
    tableGetStats(m_pLargeNumbers, &nTable, nullptr, nullptr);
    nBytes += nTable;
    for (size_t i = 0; i < m_oRecords.size(); ++i) {
        const Vertex& v = m_oRecords[i];
        for (uint32_t e = 0; e < v.nEdges; ++e)
            nBytes += 24 + 8 * uint64_t(v.edges[e].nThirds);
    }
    nBytes += 40 * m_oTable.size();
    if (pBytes)
        *pBytes = nBytes;
    return 0;
}

namespace {

/// A directed edge of the flat records: the other vertex and the third vertex of the one
/// pending triangle across it. An edge that gets a second one moves both to a list of the
/// builder's and names it in \a third, marked with kSpilled (vertex numbers stay below the
/// mark). Eight bytes: the records of a large mesh stay in the caches as far as they can.
struct FlatEdge {
    uint32_t other;
    uint32_t third;
};
constexpr uint32_t kSpilled = 0x80000000u;

/// A vertex of the flat records: its valence (0 once every triangle round it is in a strip) and
/// its edges, the first nEdges of the run that starts at begin and has room for one edge per
/// corner the vertex is.
struct FlatVertex {
    int valence;
    uint32_t begin;
    uint32_t nEdges;
};

/// The input and output phases of C3DMesher for strips in one orientation, on records indexed by
/// vertex number. Every choice follows the phases: edges in the order they first appear and
/// removed by moving the last edge into the gap, third vertices likewise, the valence buckets as
/// stacks whose stale entries are dropped when they reach the top.
class FlatStripBuilder {
public:
    FlatStripBuilder(size_t nVertices, size_t nCorners)
        : m_vecVertices(nVertices, FlatVertex{0, 0, 0})
        , m_vecEdges(nCorners)
    {
        // Both tables are sized here; enter() fills them.
    }

    std::vector<FlatVertex>& vertices() { return m_vecVertices; }

    void enter(uint32_t from, uint32_t to, uint32_t third)
    {
        FlatVertex& v = m_vecVertices[from];
        FlatEdge* const run = m_vecEdges.data() + v.begin;
        for (uint32_t i = 0; i < v.nEdges; ++i) {
            if (run[i].other == to) {
                push(run[i], third);
                return;
            }
        }
        run[v.nEdges++] = FlatEdge{to, third};
    }

    int output(std::vector<int>& kinds, std::vector<int>& lengths, std::vector<uint32_t>& indices,
               unsigned long& nPrimitives, size_t nTriangles, int nHighest, const std::function<int()>& stop)
    {
        m_vecBuckets.assign(size_t(nHighest) + 1, std::vector<uint32_t>());
        m_nLowest = INT_MAX;
        for (size_t n = 0; n < m_vecVertices.size(); ++n)
            pushFront(uint32_t(n), m_vecVertices[n].valence);
        unsigned nSteps = 0;
        for (;;) {
            bool bFound = false;
            uint32_t start = 0;
            for (; m_nLowest <= nHighest; ++m_nLowest) {
                if (head(m_nLowest, &start)) {
                    bFound = true;
                    break;
                }
            }
            if (!bFound || nPrimitives >= nTriangles)
                return 0;
            const FlatVertex& s = m_vecVertices[start];
            if (s.nEdges == 0)
                return 0; // a vertex with triangles left has edges: the records would disagree
            uint32_t cur[2] = {start, m_vecEdges[s.begin].other};
            indices.push_back(cur[0]);
            indices.push_back(cur[1]);
            int nLength = 2;
            int nParity = 0;
            for (;;) {
                if (m_vecVertices[cur[0]].valence <= 0 || m_vecVertices[cur[1]].valence <= 0)
                    break;
                FlatEdge* const edge = find(cur[0], cur[1]);
                if (!edge)
                    break;
                const uint32_t next = (edge->third & kSpilled) ? m_vecSpills[edge->third & ~kSpilled].back() : edge->third;
                removeTriangle(cur[0], cur[1], next, edge);
                cur[nParity] = next;
                nParity ^= 1;
                indices.push_back(next);
                ++nLength;
                if (++nSteps % kStopInterval == 0) {
                    if (const int status = stop())
                        return status;
                }
            }
            kinds[nPrimitives] = C3DMesher::kStrip;
            lengths[nPrimitives] = nLength;
            ++nPrimitives;
            flushFallen();
        }
    }

    static constexpr unsigned kStopInterval = 256;

private:
    void push(FlatEdge& edge, uint32_t third)
    {
        if (!(edge.third & kSpilled)) {
            m_vecSpills.push_back(std::vector<uint32_t>{edge.third, third});
            edge.third = kSpilled | uint32_t(m_vecSpills.size() - 1);
            return;
        }
        m_vecSpills[edge.third & ~kSpilled].push_back(third);
    }

    FlatEdge* find(uint32_t from, uint32_t to)
    {
        const FlatVertex& v = m_vecVertices[from];
        FlatEdge* const run = m_vecEdges.data() + v.begin;
        for (uint32_t i = 0; i < v.nEdges; ++i) {
            if (run[i].other == to)
                return run + i;
        }
        return nullptr;
    }

    /// Takes \a third off \a edge of \a v; an edge left without third vertices gives its place to
    /// the last edge of the vertex.
    __attribute__((always_inline)) void leave(FlatVertex& v, FlatEdge* edge, uint32_t third)
    {
        if (!edge)
            return;
        // Nearly every edge has one third vertex, the one taken off: the edge goes.
        if (edge->third & kSpilled) {
            std::vector<uint32_t>& thirds = m_vecSpills[edge->third & ~kSpilled];
            const auto found = std::find(thirds.begin(), thirds.end(), third);
            if (found != thirds.end()) {
                *found = thirds.back();
                thirds.pop_back();
            }
            if (!thirds.empty())
                return;
        }
        const FlatEdge* last = m_vecEdges.data() + v.begin + --v.nEdges;
        if (edge != last)
            *edge = *last;
    }

    void removeTriangle(uint32_t a, uint32_t b, uint32_t c, FlatEdge* ab)
    {
        leave(m_vecVertices[a], ab, c);
        leave(m_vecVertices[b], find(b, c), a);
        leave(m_vecVertices[c], find(c, a), b);
        for (uint32_t n : {a, b, c}) {
            FlatVertex& v = m_vecVertices[n];
            if (--v.valence == 0)
                v.nEdges = 0;
            else
                m_vecFallen.push_back(Fallen{n, v.valence});
        }
    }

    void pushFront(uint32_t n, int valence)
    {
        if (valence <= 0)
            return;
        m_vecBuckets[size_t(valence)].push_back(n);
        m_nLowest = std::min(m_nLowest, valence);
    }

    /// Puts the vertices whose valence fell during the strip into the buckets, in the order they
    /// fell, each only where it still belongs. The phases put a vertex into a bucket at every
    /// fall, but only its last entry can head a bucket: the entries before are stale once the
    /// valence falls again, and no bucket is looked at while a strip grows. The entries left out
    /// would only have been dropped later, so every bucket has the same head.
    void flushFallen()
    {
        for (const Fallen& f : m_vecFallen) {
            if (m_vecVertices[f.number].valence == f.valence)
                pushFront(f.number, f.valence);
        }
        m_vecFallen.clear();
    }

    bool head(int valence, uint32_t* n)
    {
        if (valence <= 0)
            return false;
        std::vector<uint32_t>& bucket = m_vecBuckets[size_t(valence)];
        while (!bucket.empty() && m_vecVertices[bucket.back()].valence != valence)
            bucket.pop_back();
        if (bucket.empty())
            return false;
        *n = bucket.back();
        return true;
    }

    std::vector<FlatVertex> m_vecVertices;
    std::vector<FlatEdge> m_vecEdges;
    std::vector<std::vector<uint32_t>> m_vecSpills;
    std::vector<std::vector<uint32_t>> m_vecBuckets;
    /// A vertex and the valence it fell to, kept until the strip is complete.
    struct Fallen {
        uint32_t number;
        int valence;
    };
    std::vector<Fallen> m_vecFallen;
    int m_nLowest = INT_MAX;
};

bool repeatsCorner(const triangle& t)
{
    return t.v0 == t.v1 || t.v1 == t.v2 || t.v0 == t.v2;
}

} // namespace

int C3DMesher::BuildStrips(const triangle* pTriangles, size_t nTriangles, std::vector<int>& kinds,
                           std::vector<int>& lengths, std::vector<uint32_t>& indices, unsigned long& nPrimitives,
                           const std::function<int()>& stop)
{
    // Vertex numbers index the arrays: they must stay in the phases' direct table and within a
    // few times the corner count; every corner must have room in a 32-bit edge index and every
    // edge's list of third vertices a number below kSpilled.
    uint32_t nLargest = 0;
    for (size_t t = 0; t < nTriangles; ++t) {
        // Over every corner, the triangles left out too: a loop without a branch.
        const triangle& tri = pTriangles[t];
        nLargest = std::max(nLargest, std::max(tri.v0, std::max(tri.v1, tri.v2)));
    }
    if (nTriangles > (size_t(1) << 29) || nLargest >= kTableLimit || size_t(nLargest) > 4 * 3 * nTriangles + 65536)
        return kBadValue;
    FlatStripBuilder builder(size_t(nLargest) + 1, 3 * nTriangles);
    std::vector<FlatVertex>& vertices = builder.vertices();
    for (size_t t = 0; t < nTriangles; ++t) {
        const triangle& tri = pTriangles[t];
        if (repeatsCorner(tri))
            continue;
        ++vertices[tri.v0].valence;
        ++vertices[tri.v1].valence;
        ++vertices[tri.v2].valence;
    }
    int nHighest = 0;
    uint32_t nBegin = 0;
    for (FlatVertex& v : vertices) {
        v.begin = nBegin;
        nBegin += uint32_t(v.valence);
        nHighest = std::max(nHighest, v.valence);
    }
    for (size_t t = 0; t < nTriangles; ++t) {
        const triangle& tri = pTriangles[t];
        if (!repeatsCorner(tri)) {
            builder.enter(tri.v0, tri.v1, tri.v2);
            builder.enter(tri.v1, tri.v2, tri.v0);
            builder.enter(tri.v2, tri.v0, tri.v1);
        }
        if ((t + 1) % FlatStripBuilder::kStopInterval == 0) {
            if (const int status = stop())
                return status;
        }
    }
    nPrimitives = 0;
    kinds.assign(nTriangles, 0);
    lengths.assign(nTriangles, 0);
    indices.clear();
    indices.reserve(3 * nTriangles);
    return builder.output(kinds, lengths, indices, nPrimitives, nTriangles, nHighest, stop);
}
