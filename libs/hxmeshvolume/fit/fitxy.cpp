/*
 * Adapts arrays counted from 1 and plain function pointers to the NR templates, and runs a
 * conjugate gradient minimiser on top of them. What a bare function pointer cannot carry is kept
 * in two thread-local objects: the line fit fills one for chixy, whose root zbrent then looks for,
 * and ia3d_frprmn fills the other for f1dim, which the bracketing and the Brent search call. A fit
 * must therefore come before chixy or zbrent on the same thread.
 */
#include "hxmeshvolume/fit/fitxy.h"

#include "hxreconmath/nr/Gamma.h"
#include "hxreconmath/nr/LineFit.h"
#include "hxreconmath/nr/Minimize1D.h"

#include <cmath>
#include <vector>

namespace IA3D {

namespace {

thread_local NR::ChiXY<double> t_line;

struct LineSearch {
    std::size_t ncom = 0;
    std::vector<double> pcom, xicom; // 1-based
    double (*nrfunc)(double[]) = nullptr;
    std::vector<double> xt;
};
thread_local LineSearch t_search;

// Element v[1] becomes element 0 of the vector, so v[0] is never read and v must reach up to index
// n.
NRVec<double> fromOneBased(const double v[], std::size_t n)
{
    return NRVec<double>(v + 1, static_cast<int>(n));
}

} // namespace

void ia3d_fitexy(const double x[], const double y[], std::size_t n, const double sigx[], const double sigy[], double* a,
                 double* b, double* siga, double* sigb, double* chi2, double* q)
{
    NR::fitexy(fromOneBased(x, n), fromOneBased(y, n), fromOneBased(sigx, n), fromOneBased(sigy, n), *a, *b, *siga, *sigb,
               *chi2, *q, &t_line);
}

void avevar(const double data[], std::size_t n, double* ave, double* var)
{
    NR::avevar(fromOneBased(data, n), *ave, *var);
}

double chixy(double bang) { return t_line.xx.size() > 0 ? t_line(bang) : 0.0; }

void mnbrak(double* ax, double* bx, double* cx, double* fa, double* fb, double* fc, double (*func)(double))
{
    NR::mnbrak(*ax, *bx, *cx, *fa, *fb, *fc, func);
}

double brent(double ax, double bx, double cx, double (*f)(double), double tol, double* xmin)
{
    return NR::brent(ax, bx, cx, f, tol, *xmin);
}

double zbrent(double x1, double x2) { return NR::zbrent(chixy, x1, x2, 1.0e-3); }

double gammq(double a, double x) { return NR::gammq(a, x); }

double gammln(double x) { return NR::gammln(x); }

double f1dim(double x)
{
    LineSearch& s = t_search;
    if (!s.nrfunc)
        return 0.0;
    // Slot 0 is filler that lets nrfunc count from 1.
    s.xt.assign(s.ncom + 1, 0.0);
    for (std::size_t j = 1; j <= s.ncom; ++j)
        s.xt[j] = s.pcom[j] + x * s.xicom[j];
    return s.nrfunc(s.xt.data());
}

void ia3d_frprmn(double p[], std::size_t n, double ftol, int* iter, double* fret, double (*func)(double[]),
                 void (*dfunc)(double[], double[]))
{
    const int itmax = 200;
    const double eps = 1.0e-10, tol = 2.0e-4;
    std::vector<double> g(n + 1), h(n + 1), xi(n + 1);
    double fp = func(p);
    dfunc(p, xi.data());
    for (std::size_t j = 1; j <= n; ++j) {
        g[j] = -xi[j];
        xi[j] = h[j] = g[j];
    }
    // The line search of an outer call is kept aside so that a nested minimisation cannot
    // disturb it.
    const LineSearch saved = t_search;
    for (int its = 1; its <= itmax; ++its) {
        *iter = its;
        LineSearch& s = t_search;
        s.ncom = n;
        // Copies p[0] as well, so p needs n + 1 elements although slot 0 takes no part in the
        // search.
        s.pcom.assign(p, p + n + 1);
        s.xicom = xi;
        s.nrfunc = func;
        double ax = 0.0, xx = 1.0, bx = 0.0, fa = 0.0, fx = 0.0, fb = 0.0, xmin = 0.0;
        NR::mnbrak(ax, xx, bx, fa, fx, fb, f1dim);
        *fret = NR::brent(ax, xx, bx, f1dim, tol, xmin);
        for (std::size_t j = 1; j <= n; ++j) {
            xi[j] *= xmin;
            p[j] += xi[j];
        }
        // eps lets the test pass when both values are zero. With ftol = 1e-4, a step from 1.00001
        // to 1.0 stops here, because 2e-5 is below about 2e-4.
        if (2.0 * std::fabs(*fret - fp) <= ftol * (std::fabs(*fret) + std::fabs(fp) + eps)) {
            *iter = -1;
            t_search = saved;
            return;
        }
        fp = *fret;
        dfunc(p, xi.data());
        double gg = 0.0, dgg = 0.0;
        for (std::size_t j = 1; j <= n; ++j) {
            gg += g[j] * g[j];
            // g still holds the negated previous gradient, so xi + g is the change of the
            // gradient.
            dgg += (xi[j] + g[j]) * xi[j];
        }
        // A zero previous gradient would make gam a division by zero.
        if (gg == 0.0) {
            t_search = saved;
            return;
        }
        const double gam = dgg / gg;
        for (std::size_t j = 1; j <= n; ++j) {
            g[j] = -xi[j];
            xi[j] = h[j] = g[j] + gam * h[j];
        }
    }
    t_search = saved;
}

} // namespace IA3D
