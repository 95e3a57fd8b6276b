// The rotation that spreads a mesh widest along y.
#include "hxmeshvolume/fit/fitxy.h"
#include "hxmeshvolume/fit/mesh_transform.h"
#include "hxmeshvolume/mesh/mesh_move.h"

namespace IA3D {

thread_local mesh* g_mesh = nullptr;

namespace {

// Measured from y = 0 and not from the mean, so an offset along y adds to the spread; a mesh
// without points gives 0.
double spread(const mesh& m)
{
    double s = 0.0;
    for (const mesh::_Point& p : m.points)
        s += p.y * p.y;
    return s;
}

mesh turned(const mesh& m, double z, double y, double x)
{
    mesh copy = m;
    mesh_move mv(copy);
    mv.rotate({z, y, x}, true);
    return copy;
}

// Spread of the turned mesh and of it turned once more by 0.1 about each slot.
void spreads(const double a[3], double& f0, double fk[3])
{
    const mesh m0 = turned(*g_mesh, a[0], a[1], a[2]);
    f0 = spread(m0);
    for (int k = 0; k < 3; ++k) {
        double d[3] = {0.0, 0.0, 0.0};
        d[k] = 0.1;
        fk[k] = spread(turned(m0, d[0], d[1], d[2]));
    }
}

// Drops the unused third argument to fit the callback that ia3d_frprmn takes.
void gradient(double p[], double g[]) { mesh_nr_g(p, g, nullptr); }

} // namespace

double mesh_nr_f(double p[])
{
    if (!g_mesh)
        return 0.0;
    // Negated because the search minimises; p[0] is unused, as the arrays count from 1.
    return -spread(turned(*g_mesh, p[1], p[2], p[3]));
}

void mesh_nr_g(double p[], double g[], double[])
{
    if (!g_mesh) {
        g[1] = g[2] = g[3] = 0.0;
        return;
    }
    const double a[3] = {p[1], p[2], p[3]};
    double f0, fk[3];
    spreads(a, f0, fk);
    // Forward difference of minus the spread: f0 = 50 and fk = 52 give -20, so the search moves
    // towards the larger spread.
    for (int k = 0; k < 3; ++k)
        g[k + 1] = (f0 - fk[k]) / 0.1;
}

int mesh_tnc2(double x[], double* f, double g[], void*)
{
    if (!g_mesh) {
        *f = 0.0;
        g[0] = g[1] = g[2] = 0.0;
        return 0;
    }
    double f0, fk[3];
    spreads(x, f0, fk);
    *f = -f0;
    for (int k = 0; k < 3; ++k)
        g[k] = (-fk[k] - *f) / 0.1;
    return 0;
}

void mesh_transform::find_max_Y()
{
    g_mesh = target;
    double p[4] = {0.0, 0.0, 0.0, 0.0};
    int iter = 0;
    double fret = 0.0;
    // Each evaluation turns a copy; the target itself is turned once, below, by the angles found.
    ia3d_frprmn(p, 3, 0.1, &iter, &fret, mesh_nr_f, gradient);
    mesh_move mv(*target);
    mv.rotate({p[1], p[2], p[3]}, true);
}

} // namespace IA3D
