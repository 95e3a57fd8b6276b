#pragma once

#include "stitching/Curves.h"
#include "stitching/TriangleMesh.h"
#include "stitching/TriangleStripFan.h"

#include <deque>
#include <memory>
#include <vector>

/// \brief A stack of combined layer curves and the bands of triangles between adjacent layers.
class CurvesWithTriStripFan
{
public:
    CurvesWithTriStripFan() = default;
    explicit CurvesWithTriStripFan(AllTheCurves* pCurves);
    virtual ~CurvesWithTriStripFan() = default;

    size_t getNumOfSlices() const { return m_pCurves ? m_pCurves->getNumOfSlices() : 0; }
    std::list<Curve>& getCurvesFromLayer(size_t i) { return m_pCurves->layer(i); }
    Curve& getACurveFromLayer(size_t i, size_t k);
    TriangleStripFan& getLayerConnectionNumber(size_t i) { return m_connections[i]; }

    /// Appends the whole stack: each layer's points once, in layer order, and every band's triangles.
    void makeTriangleMesh(TriangleMesh<double>& mesh);
    /// The same stack and the same points as index fans and strips, per band.
    void makeTriangleStripFanMesh(TriangleStripFanMesh& mesh);

private:
    /// Runs makeBand(i, band) for every band that has a connection, with the points of its two
    /// layers appended before (upper, once) and after (lower) it.
    template <typename AppendPoints, typename MakeBand>
    void forEachBand(AppendPoints&& appendPoints, MakeBand&& makeBand);

    AllTheCurves* m_pCurves = nullptr;
    std::unique_ptr<TriangleStripFan[]> m_connections;
};

/// Upper index, lower index and the distance of one candidate connection.
struct IndicesAndDistance {
    int upper = 0;
    int lower = 0;
    double distance = 0.0;
};
inline bool distMeasLess(const IndicesAndDistance& a, const IndicesAndDistance& b)
{
    return a.distance < b.distance;
}

/// \brief Joins adjacent closed layer curves without crossing connections.
///
/// Each point is first joined to its nearest point of the other curve; crossing connections are
/// removed, the remaining ones read as fans, gaps are closed by walking both loops along the shorter
/// diagonal, and the result becomes the fans and strips of one `TriangleStripFan`.
class ConnectLayers
{
public:
    using Queue = std::deque<size_t>;
    using Queues = std::vector<Queue>;
    using Distances = std::vector<std::deque<double>>;
    enum class Side { Upper, Lower };

    void connectAll(CurvesWithTriStripFan& curves);
    void connect2layers(const Curve& upper, const Curve& lower, TriangleStripFan& tsf);

    static void findClosestIndicesAndTheirDistance(const Curve& upper, const Curve& lower, std::vector<size_t>& closestU,
                                                   std::vector<size_t>& closestL, std::vector<double>& distU,
                                                   std::vector<double>& distL);
    static void makeConnectionsWithoutCrossings(size_t nU, size_t nL, const std::vector<size_t>& closestU,
                                                const std::vector<size_t>& closestL, const std::vector<double>& distU,
                                                const std::vector<double>& distL, Queues& lists, Distances& dists,
                                                bool& upperIsSmall);
    /// Rotates every sorted list to start just after its widest cyclic gap (ring of N points).
    static void makeIntoNiceFans(Queues& lists, size_t N);
    static void createCorrespondingMinDistant(const Queues& lists, const std::vector<double>& distSmall,
                                              const std::vector<double>& distBig, Distances& dists);
    static size_t removeCrossingIndices(Queues& lists, size_t nS, size_t nB, Distances& dists, size_t& emptied);
    static void completeTheConnectionsAndMakeIntoTSF(const Queues& lists, bool upperIsSmall, const Curve& upper,
                                                     const Curve& lower, TriangleStripFan& tsf);
    static void completeTheConnections(Queues& Uq, Queues& Lq, const Curve& upper, const Curve& lower);
    static size_t walk(size_t p, size_t q, Queues& Uq, Queues& Lq, const Curve& upper, const Curve& lower,
                       size_t& cur, Side& side);
    static void createTriangleStripFanFromConnectionNoWalkMethod(const Queues& Uq, const Queues& Lq,
                                                                 TriangleStripFan& tsf);

    // The connection-matrix method: candidates accepted greedily by distance unless they cross an
    // accepted one, then filled and completed like the main method.
    using ConnectionMatrix = std::vector<std::vector<bool>>;
    static void makeInitialConnections(const Curve& upper, const Curve& lower, const std::vector<size_t>& closestU,
                                       const std::vector<size_t>& closestL, const std::vector<double>& distU,
                                       const std::vector<double>& distL, ConnectionMatrix& matrix);
    /// Moves each candidate's lower index across the seam to the side nearer its upper point.
    static void makeConnectionUseCloserIndex(std::vector<IndicesAndDistance>& candidates, size_t nU, size_t nL);
    static void makeFilledConnections(const Curve& upper, const Curve& lower, const ConnectionMatrix& matrix,
                                      TriangleStripFan& tsf);
    /// The fan-walking builder: from fan to fan along the connections.
    static void createTriangleStripFanFromConnection(const Queues& Uq, const Queues& Lq, TriangleStripFan& tsf);
    static size_t findNextFan(const Queues& Uq, const Queues& Lq, size_t a, size_t& spoke, Side& side);

    /// Dumps: one line per point, its index and its entries, each followed by a tab.
    static void saveConnectionsToFile(const Queues& queues, const QString& path);
    static void saveConnectionsToFile(const Queues& lists, size_t count, const QString& path);
};
