#include "hxcore/scene3d/C3DLineSet.h"

#include <cstdlib>

C3DLineSet::C3DLineSet() = default;

C3DLineSet::~C3DLineSet() = default;

void C3DLineSet::addPolyline(const QVector<Coord3d>& vecPoints)
{
    m_lstPolylines.append(vecPoints);
}

void C3DLineSet::getPlotData(double** ppX, double** ppY, double** ppZ, double** ppUnused, unsigned long& nPoints,
                             unsigned long** ppCounts) const
{
    Q_UNUSED(ppUnused)
    nPoints = 0;
    for (const QVector<Coord3d>& line : m_lstPolylines)
        nPoints += static_cast<unsigned long>(line.count());
    const size_t nBytes = (nPoints > 0 ? nPoints : 1) * sizeof(double);
    double* arrays[3] = {nullptr, nullptr, nullptr};
    double** targets[3] = {ppX, ppY, ppZ};
    for (int k = 0; k < 3; ++k)
        if (targets[k])
            arrays[k] = static_cast<double*>(std::malloc(nBytes));
    unsigned long i = 0;
    for (const QVector<Coord3d>& line : m_lstPolylines) {
        for (const Coord3d& p : line) {
            if (arrays[0])
                arrays[0][i] = p.x;
            if (arrays[1])
                arrays[1][i] = p.y;
            if (arrays[2])
                arrays[2][i] = p.z;
            ++i;
        }
    }
    for (int k = 0; k < 3; ++k)
        if (targets[k])
            *targets[k] = arrays[k];
    if (ppCounts) {
        const int nLines = m_lstPolylines.count();
        auto* pCounts = static_cast<unsigned long*>(std::malloc((nLines > 0 ? nLines : 1) * sizeof(unsigned long)));
        for (int l = 0; l < nLines; ++l)
            pCounts[l] = static_cast<unsigned long>(m_lstPolylines.at(l).count());
        *ppCounts = pCounts;
    }
}
