#pragma once
/// \brief The rotation of voxel centres about the grid centre by the grid's three angles, as the
/// valued grid, the surface test and the conversion to scene volumes apply it: angles, sines and
/// cosines in single precision; about x, then y, then z, each step skipped for an angle of 0.

#include "hxmeshvolume/grid/bVolumeGrid.h"

#include <cmath>

class GridRotation {
public:
    explicit GridRotation(const bVolumeGrid& grid)
    {
        const float ax = float(grid.xAngle), ay = float(grid.yAngle), az = float(grid.zAngle);
        m_rx = ax != 0.0f;
        m_ry = ay != 0.0f;
        m_rz = az != 0.0f;
        m_cx = double(std::cos(ax));
        m_sx = double(std::sin(ax));
        m_cy = double(std::cos(ay));
        m_sy = double(std::sin(ay));
        m_cz = double(std::cos(az));
        m_sz = double(std::sin(az));
        if (grid.xsize > 0 && grid.ysize > 0 && grid.zsize > 0) {
            const IA3D::mesh::_Point a = grid.getGridCenter(0, 0, 0);
            const IA3D::mesh::_Point b = grid.getGridCenter(grid.xsize - 1, grid.ysize - 1, grid.zsize - 1);
            m_c = IA3D::mesh::_Point((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
        }
    }

    bool isIdentity() const { return !m_rx && !m_ry && !m_rz; }

    IA3D::mesh::_Point apply(const IA3D::mesh::_Point& p) const
    {
        if (isIdentity())
            return p;
        double dx = p.x - m_c.x, dy = p.y - m_c.y, dz = p.z - m_c.z;
        if (m_rx) {
            const double ny = dy * m_cx - dz * m_sx, nz = dy * m_sx + dz * m_cx;
            dy = ny;
            dz = nz;
        }
        if (m_ry) {
            const double nx = dx * m_cy + dz * m_sy, nz = -dx * m_sy + dz * m_cy;
            dx = nx;
            dz = nz;
        }
        if (m_rz) {
            const double nx = dx * m_cz - dy * m_sz, ny = dx * m_sz + dy * m_cz;
            dx = nx;
            dy = ny;
        }
        return IA3D::mesh::_Point(m_c.x + dx, m_c.y + dy, m_c.z + dz);
    }

private:
    bool m_rx = false, m_ry = false, m_rz = false;
    double m_cx = 1, m_sx = 0, m_cy = 1, m_sy = 0, m_cz = 1, m_sz = 0;
    IA3D::mesh::_Point m_c;
};
