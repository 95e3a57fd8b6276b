#pragma once
/// \brief The triangle-strip builder (`C3DMesher`): turns triangles given as vertex triples into
/// triangle strips and fans, so a face set is drawn with far fewer vertex references.
///
/// Two phases. Input: triangles are added and the builder records, per vertex, its valence (the
/// triangles not yet emitted that use it) and its directed edges with the third vertex of every
/// pending triangle across each edge. Output: primitives are taken out one at a time, a strip
/// starting at a vertex of lowest valence (a fan at one of highest valence once the fan threshold
/// is reached), growing while a pending triangle continues it. Vertex records are found through a
/// per-vertex index (a table by vertex number, a sparse TableRoot for numbers beyond it) and taken in
/// vertex-number order; within a valence bucket the record put in last comes first. One builder serves one face
/// set (C3DMesh::createMesh); it is used on one thread at a time.

#include "hxcore_export.h"
#include "hxcore/scene3d/TableRoot.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct triangle;

class HXCORE_EXPORT C3DMesher {
public:
    /// Primitive kinds.
    static constexpr int kFan = 8192;
    static constexpr int kStrip = 8193;
    /// Parameter codes.
    static constexpr int kFanThreshold = 4096;
    static constexpr int kKeepOrientation = 4097;
    static constexpr int kMaxPrimitiveVertices = 4100;
    static constexpr int kLowestVertex = 4101;
    static constexpr int kHighestVertex = 4102;
    /// Result codes.
    static constexpr int kNoMemory = -8192;
    static constexpr int kDuringInput = -8193;
    static constexpr int kDuringOutput = -8194;
    static constexpr int kIdle = -8195;
    static constexpr int kBadValue = -8196;
    static constexpr int kNoPrimitiveLeft = -8197;
    static constexpr int kInconsistent = -8198;
    static constexpr int kPrimitiveComplete = -8199;

    C3DMesher();
    virtual ~C3DMesher();
    C3DMesher(const C3DMesher&) = delete;
    C3DMesher& operator=(const C3DMesher&) = delete;

    int BeginInput();
    int AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    int EndInput();
    int BeginOutput();
    /// Starts the next primitive: its first two vertices and its kind; kNoPrimitiveLeft (both
    /// outputs all bits set) when every triangle was emitted.
    int StartNextPrim(uint32_t* first, uint32_t* second);
    /// The next vertex of the open primitive: 0, or kPrimitiveComplete when it ends.
    int GetNextVert(uint32_t* next);
    int EndOutput();
    /// Forgets every vertex and leaves both phases.
    void MakeEmpty();
    /// Converts all \a nTriangles (three vertex numbers each) in batches of at most \a nBatch:
    /// primitive i's kind into pKinds[i], its vertex count into pLengths[i], its vertices one
    /// after another into pVertices (room for one kind and length and three vertices per
    /// triangle). The number of primitives, or a negative code.
    int TrianglesToPrimitives(unsigned long nTriangles, const uint32_t* pTriangles, int* pKinds, int* pLengths,
                              uint32_t* pVertices, unsigned long nBatch);
    /// An estimate of the bytes held; returns 0.
    int GetMemoryAllocation(uint64_t* pBytes) const;

    /// Sets a parameter (refused during input or output, and out-of-range values with kBadValue).
    int Parami(int code, int value);
    int Paramu(int code, unsigned int value) { return Parami(code, int(value)); }
    int GetParami(int code, int* value);
    int GetParamu(int code, unsigned int* value);
    /// The last error, which is reset to 0.
    int GetError();
    bool GetIsDuringInput() const { return m_bInput; }
    bool GetIsDuringOutput() const { return m_bOutput; }

    /// The strips of a whole face set in one go: the primitives the input and output phases give
    /// for the \a nTriangles triangles that have three different corners (the others are left
    /// out) with kKeepOrientation 1 and every other parameter at its default, vertex for vertex
    /// and in the same order. The rules are the same; only the records differ: every triangle is
    /// known before the first strip, so the records are flat arrays indexed by vertex number, with
    /// each vertex's edges in one run of a shared array sized by its valence. Primitive i's kind
    /// and length go to kinds[i] and lengths[i] (both resized to \a nTriangles, zero past the
    /// last primitive), its vertices after those before it into \a indices; the count into
    /// \a nPrimitives. \a stop is asked every few hundred triangles and vertices; its first
    /// nonzero answer ends the build and is returned. 0 when built; kBadValue, with nothing
    /// written, when the vertex numbers are too large or too sparse for arrays of the mesh's size
    /// (the phases take any number).
    static int BuildStrips(const triangle* pTriangles, size_t nTriangles, std::vector<int>& kinds,
                           std::vector<int>& lengths, std::vector<uint32_t>& indices, unsigned long& nPrimitives,
                           const std::function<int()>& stop);

private:
    /// A directed edge: the other vertex, its uses and the third vertices of the pending
    /// triangles across it in the order of a vector. Nearly every edge has one or two thirds,
    /// kept in place; more move to a list of the builder's, which the edge names by number.
    struct Edge {
        uint32_t other = 0;
        int uses = 0;
        uint32_t nThirds = 0;
        uint32_t inlineThirds[2] = {0, 0};
        uint32_t spill = kNoSpill; ///< the builder's list that holds the thirds once they are more than two
    };
    static constexpr uint32_t kNoSpill = 0xFFFFFFFFu;
    struct Vertex {
        uint32_t number = 0;
        int valence = 0;
        Edge* edges = nullptr; ///< the edges leaving the vertex, a run of the edge store
        uint32_t nEdges = 0;
        uint32_t nEdgeRoom = 0;
    };
    /// Runs of edges cut from large blocks, so that a vertex's edges sit together without an
    /// allocation of their own. A run that grows moves to a larger one; what it leaves behind and
    /// the runs of vertices that left the builder are given back when the builder is emptied.
    class EdgeStore {
    public:
        Edge* take(uint32_t nRoom)
        {
            if (m_nUsed + nRoom > m_nBlockRoom) {
                // Blocks grow from a small first one, so that a small mesh takes little memory. A
                // failed allocation leaves the store as it was.
                const size_t nBlockRoom =
                    std::max<size_t>(std::min(kBlock, std::max<size_t>(kFirstBlock, 2 * m_nBlockRoom)), nRoom);
                std::unique_ptr<Edge[]> pBlock(new Edge[nBlockRoom]);
                m_vecBlocks.push_back(std::move(pBlock));
                m_nBlockRoom = nBlockRoom;
                m_nUsed = 0;
            }
            Edge* p = m_vecBlocks.back().get() + m_nUsed;
            m_nUsed += nRoom;
            return p;
        }
        void clear()
        {
            m_vecBlocks.clear();
            m_nUsed = m_nBlockRoom = 0;
        }

    private:
        static constexpr size_t kFirstBlock = 256;
        static constexpr size_t kBlock = 65536;
        std::vector<std::unique_ptr<Edge[]>> m_vecBlocks;
        size_t m_nUsed = 0, m_nBlockRoom = 0;
    };
    /// Vertex records in blocks: a record never moves while the store lives.
    class Records {
    public:
        Vertex& emplace_back()
        {
            if (m_nCount == m_vecBlocks.size() * kBlock) {
                std::unique_ptr<Vertex[]> pBlock(new Vertex[kBlock]);
                m_vecBlocks.push_back(std::move(pBlock));
            }
            Vertex& v = (*this)[m_nCount++];
            v = Vertex();
            return v;
        }
        void pop_back() { (*this)[--m_nCount] = Vertex(); }
        void clear()
        {
            m_vecBlocks.clear();
            m_nCount = 0;
        }
        size_t size() const { return m_nCount; }
        Vertex& operator[](size_t i) { return m_vecBlocks[i / kBlock][i % kBlock]; }
        const Vertex& operator[](size_t i) const { return m_vecBlocks[i / kBlock][i % kBlock]; }

    private:
        static constexpr size_t kBlock = 4096;
        std::vector<std::unique_ptr<Vertex[]>> m_vecBlocks;
        size_t m_nCount = 0;
    };

    /// Numbers below this are indexed by a table; larger ones by the ordered map.
    static constexpr uint32_t kTableLimit = 1u << 24;

    int fail(int code);
    Vertex* find(uint32_t number) const;
    /// A new record for \a number (may throw std::bad_alloc).
    Vertex* insert(uint32_t number);
    void erase(uint32_t number);
    Edge* findEdge(Vertex* from, uint32_t to) const;
    /// Appends an edge to \a to with no use and no third vertex (may throw std::bad_alloc).
    Edge* appendEdge(Vertex* from, uint32_t to);
    /// Takes one use and the third vertex \a third off the edge from \a from to \a to; false
    /// when the records disagree.
    bool leaveEdge(Vertex* from, uint32_t to, uint32_t third);
    /// The same on \a edge, the edge of \a from already found (null: false).
    bool leaveFoundEdge(Vertex* from, Edge* edge, uint32_t third);
    uint32_t* thirdsOf(Edge& edge);
    void pushThird(Edge& edge, uint32_t third);
    /// Puts \a v at the head of the bucket of its valence.
    void pushFront(Vertex* v);
    /// The vertex at the head of the bucket of \a valence, or null when none is left there.
    Vertex* bucketHead(int valence);
    /// Removes the pending triangle (a, b, c); false when the records disagree.
    bool removeTriangle(uint32_t a, uint32_t b, uint32_t c);
    /// The same with the records of \a a and \a b and the edge from a to b already looked up;
    /// the record of \a c into \a pc.
    bool removeFoundTriangle(uint32_t a, uint32_t b, uint32_t c, Vertex* ra, Vertex* rb, Edge* ab, Vertex** pc);

    Records m_oRecords;                          ///< every record made since the last MakeEmpty
    EdgeStore m_oEdges;                          ///< the edge runs of the records
    std::vector<std::vector<uint32_t>> m_vecSpills; ///< third vertices of edges with more than two
    std::vector<Vertex*> m_oTable;               ///< live records by number below kTableLimit
    TableRoot* m_pLargeNumbers = nullptr;         ///< live records of larger numbers
    size_t m_nLive = 0;
    /// Per valence, the vertices put into its bucket in the order they were put in: the last one
    /// whose valence is still that of the bucket is its head. A vertex's valence only falls
    /// while primitives are taken out, so an entry whose vertex has moved on never counts again
    /// and is dropped once it reaches the top; nothing is taken out of the middle.
    std::vector<std::vector<Vertex*>> m_oBuckets;
    int m_nHighestValence = 0;
    int m_nLowestValence = 0;
    int m_nKind = -1;
    uint32_t m_nCurrent[2] = {0, 0};
    /// The records of m_nCurrent as they were found while the primitive grew: a record stays where
    /// it is during output, and one whose valence fell to zero has left the builder.
    Vertex* m_pCurrent[2] = {nullptr, nullptr};
    int m_nParity = 0;
    int m_nEmitted = 0;
    bool m_bInput = false;
    bool m_bOutput = false;
    int m_nError = 0;
    int m_nFanThreshold = 2147483647;
    int m_nKeepOrientation = 1;
    int m_nMaxVertices = 2147483647;
    int m_nLowestVertex = 0;
    int m_nHighestVertex = 2147483647;
    int m_nStored4103 = 2147483647;
    int m_nStored4104 = 2147483647;
};
