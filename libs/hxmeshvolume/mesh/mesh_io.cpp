#include "hxmeshvolume/mesh/mesh_io.h"

#include "hxmeshvolume/mesh/errors.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace IA3D {

namespace {

// Bytes left in the stream from the current position, or the largest value when the stream cannot
// tell (a pipe): counts are then bounded only by the index limit and read token by token.
std::streamoff bytesLeft(std::istream& in)
{
    // A number read up to the end of the input leaves the stream at its end, where it can no
    // longer tell its position: nothing is left.
    if (in.eof())
        return 0;
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1))
        return std::numeric_limits<std::streamoff>::max();
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.seekg(here);
    if (end == std::streampos(-1))
        return std::numeric_limits<std::streamoff>::max();
    return static_cast<std::streamoff>(end - here);
}

// A count that can be read: not negative, below 2^31 and, at the given smallest bytes per
// record, no larger than what the stream still holds.
bool readCount(std::istream& in, int64_t& n, std::streamoff bytesPerRecord)
{
    long long v = 0;
    if (!(in >> v))
        return false;
    if (v < 0 || v >= (int64_t(1) << 31))
        return false;
    if (v > 0 && bytesLeft(in) / bytesPerRecord < v)
        return false;
    n = v;
    return true;
}

} // namespace

void save_mesh(std::ostream& out, const mesh& m)
{
    out << m.points.size() << '\n' << std::flush;
    for (const mesh::_Point& p : m.points)
        out << p.x << ' ' << p.y << ' ' << p.z << '\n' << std::flush;
    out << m.triangles.size() << '\n' << std::flush;
    for (const mesh::_Triangle& t : m.triangles)
        out << t.t1 << ' ' << t.t2 << ' ' << t.t3 << '\n' << std::flush;
}

bool load_mesh(std::istream& in, mesh& m, std::map<int, std::vector<double>>* matrices)
{
    m.points.clear();
    m.normals.clear();
    m.triangles.clear();
    m.point_normals.clear();
    auto fail = [&m]() {
        m.triangles.clear();
        m.normals.clear();
        m.point_normals.clear();
        return false;
    };
    int64_t n = 0;
    // A point takes at least six bytes ("0 0 0\n"), a triangle as many.
    if (!readCount(in, n, 6))
        return fail();
    m.points.reserve(static_cast<std::size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        mesh::_Point p;
        if (!(in >> p.x >> p.y >> p.z))
            return fail();
        m.add_point(p);
    }
    int64_t t = 0;
    if (!readCount(in, t, 6))
        return fail();
    m.triangles.reserve(static_cast<std::size_t>(t));
    for (int64_t i = 0; i < t; ++i) {
        mesh::_Triangle tri;
        if (!(in >> tri.t1 >> tri.t2 >> tri.t3))
            return fail();
        for (int32_t k : {tri.t1, tri.t2, tri.t3})
            if (k < 0 || k >= n)
                return fail();
        m.add_triangle(tri);
    }
    if (matrices) {
        // A missing record count (the file ends after the triangles) leaves the map as it is.
        long long k = 0;
        in >> k;
        if (!in.fail() && k > 0) {
            if (k >= (int64_t(1) << 31) || bytesLeft(in) / 34 < k)
                return fail();
            std::map<int, std::vector<double>> read;
            for (long long r = 0; r < k; ++r) {
                int key = 0;
                std::vector<double> values(16, 0.0);
                if (!(in >> key))
                    return fail();
                for (double& v : values)
                    if (!(in >> v))
                        return fail();
                read[key] = values;
            }
            for (auto& entry : read)
                (*matrices)[entry.first] = entry.second;
        }
    }
    m.calculate_normals();
    m.calculate_bounding_box();
    return true;
}

bool load_mesh_dxf(std::istream& in, mesh& m)
{
    m.points.clear();
    m.normals.clear();
    m.triangles.clear();
    m.point_normals.clear();
    std::string line;
    while (std::getline(in, line)) {
        if (line != "10")
            continue;
        mesh::_Point corners[3];
        bool complete = true;
        for (mesh::_Point& c : corners) {
            int code = 0;
            if (!(in >> c.x >> code >> c.y >> code >> c.z >> code)) {
                complete = false;
                break;
            }
        }
        if (!complete)
            break;
        for (const mesh::_Point& c : corners) {
            m.add_point(mesh::_Point(10.0 * c.x, 10.0 * c.y, 10.0 * c.z));
            if (m.points.size() >= (std::size_t(1) << 31))
                throw std::runtime_error(errors::too_many_points_dxf);
        }
        const int32_t b = static_cast<int32_t>(m.points.size() - 3);
        m.add_triangle(mesh::_Triangle(b, b + 1, b + 2));
    }
    m.remove_same_points();
    m.calculate_normals();
    m.calculate_bounding_box();
    return true;
}

} // namespace IA3D
