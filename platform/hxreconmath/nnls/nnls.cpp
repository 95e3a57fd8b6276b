// Lawson–Hanson NNLS with its Householder (H12) and Givens (G1) helpers.
//
// `nnls` makes the pivot choices of the published algorithm, but holds the working matrix so
// that each pass over it is one sweep: the columns are kept physically in the order of the index
// array (positive set first, then the zero set), so the zero set is one contiguous block. Each
// Householder reflector is applied to that block column by column in one pass that also forms
// the next dual value of the column while it is in cache (valid unless a coefficient leaves the
// positive set before the next pass, when the dual vector is formed again); large blocks are
// split over worker threads by columns. The caller's column order is restored before returning.
// Positions are 64-bit.

#include "hxreconmath/nnls/nnls.h"

#include "hximage/ILRuntime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr double kFactor = 0.01;

using Index = std::ptrdiff_t;

// Blocks of fewer values than this are swept on the calling thread.
constexpr Index kParallelValues = Index(1) << 18;

// Σ x[i]·y[i], i < n.
inline double dot(const double* x, const double* y, Index n)
{
    double s = 0.0;
#pragma omp simd reduction(+ : s)
    for (Index i = 0; i < n; ++i)
        s += x[i] * y[i];
    return s;
}

// Workers that run one column range each of a sweep; the calling thread takes the first range.
class ColumnWorkers {
public:
    explicit ColumnWorkers(unsigned count)
    {
        for (unsigned t = 1; t < count; ++t)
            m_threads.emplace_back([this, t] { loop(t); });
        m_count = count;
    }
    ~ColumnWorkers()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            ++m_generation;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    unsigned count() const { return m_count; }

    // Runs task(begin, end) over [0, n) split into one range per worker, and waits.
    void run(Index n, const std::function<void(Index, Index)>& task)
    {
        if (m_count <= 1) {
            task(0, n);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_task = &task;
            m_n = n;
            m_pending = m_count - 1;
            ++m_generation;
        }
        m_wake.notify_all();
        const auto range = rangeOf(0, n);
        task(range.first, range.second);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_pending == 0; });
        m_task = nullptr;
    }

private:
    std::pair<Index, Index> rangeOf(unsigned t, Index n) const
    {
        const Index chunk = (n + m_count - 1) / m_count;
        const Index begin = std::min(n, chunk * t);
        return {begin, std::min(n, begin + chunk)};
    }
    void loop(unsigned t)
    {
        unsigned long seen = 0;
        for (;;) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_generation != seen; });
            seen = m_generation;
            if (m_stop)
                return;
            const std::function<void(Index, Index)>* task = m_task;
            const auto range = rangeOf(t, m_n);
            lock.unlock();
            if (task && range.first < range.second)
                (*task)(range.first, range.second);
            lock.lock();
            if (--m_pending == 0)
                m_done.notify_one();
        }
    }

    std::vector<std::thread> m_threads;
    unsigned m_count = 1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void(Index, Index)>* m_task = nullptr;
    Index m_n = 0;
    unsigned m_pending = 0;
    unsigned long m_generation = 0;
    bool m_stop = false;
};

} // namespace

double d_sign(double& a, double& b)
{
    const double x = std::fabs(a);
    return b >= 0 ? x : -x;
}

void g1(double* a, double* b, double* cterm, double* sterm, double* sig)
{
    if (std::fabs(*a) > std::fabs(*b)) {
        const double xr = *b / *a;
        const double yr = std::sqrt(1.0 + xr * xr);
        double one = 1.0 / yr;
        *cterm = d_sign(one, *a);
        *sterm = *cterm * xr;
        *sig = std::fabs(*a) * yr;
    } else if (*b != 0.0) {
        const double xr = *a / *b;
        const double yr = std::sqrt(1.0 + xr * xr);
        double one = 1.0 / yr;
        *sterm = d_sign(one, *b);
        *cterm = *sterm * xr;
        *sig = std::fabs(*b) * yr;
    } else {
        *sig = 0.0;
        *cterm = 0.0;
        *sterm = 1.0;
    }
}

void h12(int mode, int* lpivot, int* l1, int m, double* u, int* iue, double* up, double* c, int* ice, int* icv,
         int* ncv)
{
    const int lp = *lpivot;
    const int first = *l1;
    if (lp <= 0 || lp >= first || first > m)
        return;
    const Index ustride = *iue;
    // u(j) of the published routine: element j (1-based) with stride iue.
    auto U = [&](Index j) -> double& { return u[(j - 1) * ustride]; };
    double cl = std::fabs(U(lp));
    if (mode != 2) {
        for (Index j = first; j <= m; ++j)
            cl = std::max(std::fabs(U(j)), cl);
        if (cl <= 0.0)
            return;
        const double clinv = 1.0 / cl;
        double sm = (U(lp) * clinv) * (U(lp) * clinv);
        for (Index j = first; j <= m; ++j)
            sm += (U(j) * clinv) * (U(j) * clinv);
        cl *= std::sqrt(sm);
        if (U(lp) > 0.0)
            cl = -cl;
        *up = U(lp) - cl;
        U(lp) = cl;
    } else if (cl <= 0.0) {
        return;
    }
    if (*ncv <= 0)
        return;
    const double b = *up * U(lp);
    if (b >= 0.0)
        return;
    const double binv = 1.0 / b;
    const Index cstride = *ice;
    const Index vstride = *icv;
    for (Index jv = 0; jv < *ncv; ++jv) {
        double* cv = c + jv * vstride;
        auto C = [&](Index i) -> double& { return cv[(i - 1) * cstride]; };
        double sm = C(lp) * *up;
        for (Index i = first; i <= m; ++i)
            sm += C(i) * U(i);
        if (sm != 0.0) {
            sm *= binv;
            C(lp) += sm * *up;
            for (Index i = first; i <= m; ++i)
                C(i) += sm * U(i);
        }
    }
}

namespace {

// The working state of one solve. Positions p are 1-based as in the published algorithm; the
// column listed at index position p is stored physically at column p − 1 of a.
class BlockedNnls {
public:
    BlockedNnls(double* a, int mda, int m, int n, double* b, double* x, double* w, double* zz, int* index)
        : m_a(a), m_mda(mda), m_m(m), m_n(n), m_b(b), m_x(x), m_w(w), m_zz(zz), m_index(index),
          m_column(static_cast<std::size_t>(m))
    {
        // Threads only pay off when a sweep over the zero set is large; small solves, which come
        // by the thousand (one per pixel in an unmixing), never ask for the processor count.
        const Index values = static_cast<Index>(m) * n;
        const unsigned threads =
            values >= 2 * kParallelValues ? static_cast<unsigned>(std::min(ILRuntime::processorCount(), 16)) : 1u;
        m_workers = std::make_unique<ColumnWorkers>(threads);
    }

    int run(double* rnorm);

private:
    double* col(Index p) const { return m_a + (p - 1) * static_cast<Index>(m_mda); }
    double& A(Index row, Index p) const { return col(p)[row - 1]; }
    int& I(Index p) const { return m_index[p - 1]; }
    double& X(Index j) const { return m_x[j - 1]; }
    double& W(Index j) const { return m_w[j - 1]; }
    double& Z(Index i) const { return m_zz[i - 1]; }
    double& B(Index i) const { return m_b[i - 1]; }

    void computeDual();
    void applyReflector(Index pivotPosition, double up);
    void solveTriangular();
    void removeFromSet(Index jj);
    void swapColumns(Index p, Index q);
    void restoreColumnOrder();

    double* m_a;
    int m_mda;
    int m_m;
    int m_n;
    double* m_b;
    double* m_x;
    double* m_w;
    double* m_zz;
    int* m_index;
    Index m_iz1 = 1;
    Index m_nsetp = 0;
    Index m_npp1 = 1;
    bool m_bDualValid = false;
    std::vector<double> m_column;
    std::unique_ptr<ColumnWorkers> m_workers;
};

// w(j) = Σ over rows npp1..m of a(l, j)·b(l) for every j in the zero set.
void BlockedNnls::computeDual()
{
    const Index first = m_iz1;
    const Index cols = m_n - first + 1;
    if (cols <= 0)
        return;
    const Index rows = m_m - m_npp1 + 1;
    const double* b = m_b + (m_npp1 - 1);
    auto sweep = [&](Index begin, Index end) {
        for (Index k = begin; k < end; ++k) {
            const Index p = first + k;
            W(I(p)) = rows > 0 ? dot(col(p) + (m_npp1 - 1), b, rows) : 0.0;
        }
    };
    if (cols * std::max<Index>(rows, 1) >= kParallelValues)
        m_workers->run(cols, sweep);
    else
        sweep(0, cols);
    m_bDualValid = true;
}

// Applies the reflector stored in the column at pivotPosition (pivot row nsetp, u in rows
// npp1..m, up its first component) to every column of the zero set, and forms each column's
// next dual value over rows npp1..m with the current b.
void BlockedNnls::applyReflector(Index pivotPosition, double up)
{
    m_bDualValid = false;
    const Index pivot = m_nsetp;
    const double* u = col(pivotPosition);
    const Index first = m_iz1;
    const Index cols = m_n - first + 1;
    if (cols <= 0)
        return;
    // As H12: nothing to apply without rows below the pivot or without a reflector.
    const bool apply = m_npp1 <= m_m && std::fabs(u[pivot - 1]) > 0.0 && up * u[pivot - 1] < 0.0;
    const double binv = apply ? 1.0 / (up * u[pivot - 1]) : 0.0;
    const Index rows = m_m - m_npp1 + 1;
    const double* ul = u + (m_npp1 - 1);
    const double* b = m_b + (m_npp1 - 1);
    auto sweep = [&](Index begin, Index end) {
        for (Index k = begin; k < end; ++k) {
            const Index p = first + k;
            double* c = col(p);
            double* cl = c + (m_npp1 - 1);
            if (apply) {
                double sm = c[pivot - 1] * up + dot(cl, ul, rows);
                if (sm != 0.0) {
                    sm *= binv;
                    c[pivot - 1] += sm * up;
#pragma omp simd
                    for (Index i = 0; i < rows; ++i)
                        cl[i] += sm * ul[i];
                }
            }
            W(I(p)) = rows > 0 ? dot(cl, b, rows) : 0.0;
        }
    };
    if (cols * std::max<Index>(rows, 1) >= kParallelValues)
        m_workers->run(cols, sweep);
    else
        sweep(0, cols);
    m_bDualValid = true;
}

// Back substitution of the triangular system of the positive set into zz, column by column
// (the columns of the positive set are the first nsetp physical columns).
void BlockedNnls::solveTriangular()
{
    for (Index ip = m_nsetp; ip >= 1; --ip) {
        if (ip != m_nsetp) {
            const double z = Z(ip + 1);
            const double* c = col(ip + 1);
#pragma omp simd
            for (Index ii = 0; ii < ip; ++ii)
                m_zz[ii] -= c[ii] * z;
        }
        Z(ip) /= A(ip, ip);
    }
}

void BlockedNnls::swapColumns(Index p, Index q)
{
    if (p == q)
        return;
    std::swap_ranges(col(p), col(p) + m_m, col(q));
}

// Moves the coefficient at position jj of the positive set to the zero set, restoring the
// triangular form with Givens rotations of rows jpos − 1 and jpos.
void BlockedNnls::removeFromSet(Index jj)
{
    m_bDualValid = false;
    const int removed = I(jj);
    X(removed) = 0.0;
    for (Index jpos = jj + 1; jpos <= m_nsetp; ++jpos) {
        // The column listed at jpos still sits physically at jpos; it moves to jpos − 1 below.
        double cc = 0.0;
        double ss = 0.0;
        double* pivotColumn = col(jpos);
        g1(&pivotColumn[jpos - 2], &pivotColumn[jpos - 1], &cc, &ss, &pivotColumn[jpos - 2]);
        pivotColumn[jpos - 1] = 0.0;
        // Only the removed column and the columns after jpos hold entries in these two rows;
        // the columns already shifted are zero there.
        auto rotate = [&](Index p) {
            double& top = A(jpos - 1, p);
            double& bottom = A(jpos, p);
            const double temp = top;
            top = cc * temp + ss * bottom;
            bottom = -ss * temp + cc * bottom;
        };
        rotate(jj);
        for (Index p = jpos + 1; p <= m_n; ++p)
            rotate(p);
        const double temp = B(jpos - 1);
        B(jpos - 1) = cc * temp + ss * B(jpos);
        B(jpos) = -ss * temp + cc * B(jpos);
    }
    // Shift the columns jj + 1..nsetp one place down and put the removed one after them, in
    // the index array and physically.
    std::copy(col(jj), col(jj) + m_m, m_column.begin());
    for (Index p = jj + 1; p <= m_nsetp; ++p) {
        I(p - 1) = I(p);
        std::copy(col(p), col(p) + m_m, col(p - 1));
    }
    std::copy(m_column.begin(), m_column.end(), col(m_nsetp));
    m_npp1 = m_nsetp;
    --m_nsetp;
    --m_iz1;
    I(m_iz1) = removed;
}

// Puts every column back at the position of its number.
void BlockedNnls::restoreColumnOrder()
{
    std::vector<Index> where(static_cast<std::size_t>(m_n) + 1);
    for (Index p = 1; p <= m_n; ++p)
        where[static_cast<std::size_t>(I(p))] = p;
    // phys[p] = the column now stored at physical position p.
    std::vector<int> phys(static_cast<std::size_t>(m_n) + 1);
    for (Index p = 1; p <= m_n; ++p)
        phys[static_cast<std::size_t>(p)] = I(p);
    for (Index target = 1; target <= m_n; ++target) {
        const Index from = where[static_cast<std::size_t>(target)];
        if (from == target)
            continue;
        swapColumns(target, from);
        const int displaced = phys[static_cast<std::size_t>(target)];
        phys[static_cast<std::size_t>(from)] = displaced;
        where[static_cast<std::size_t>(displaced)] = from;
        phys[static_cast<std::size_t>(target)] = static_cast<int>(target);
        where[static_cast<std::size_t>(target)] = target;
    }
}

int BlockedNnls::run(double* rnorm)
{
    const Index m = m_m;
    const Index n = m_n;
    long iter = 0;
    const long itmax = 3L * n;
    for (Index i = 1; i <= n; ++i) {
        X(i) = 0.0;
        I(i) = static_cast<int>(i);
    }
    int mode = 1;
    bool quit = false;
    while (!quit && m_iz1 <= n && m_nsetp < m) {
        if (!m_bDualValid)
            computeDual();
        Index izmax = 0;
        int j = 0;
        double up = 0.0;
        for (;;) {
            double wmax = 0.0;
            izmax = 0;
            for (Index iz = m_iz1; iz <= n; ++iz) {
                const double wj = W(I(iz));
                if (wj > wmax) {
                    wmax = wj;
                    izmax = iz;
                }
            }
            if (wmax <= 0.0) {
                quit = true;
                break;
            }
            j = I(izmax);
            double* cj = col(izmax);
            const double asave = cj[m_npp1 - 1];
            int pivot = static_cast<int>(m_npp1);
            int next = static_cast<int>(m_npp1 + 1);
            int one = 1;
            int zero = 0;
            h12(1, &pivot, &next, m_m, cj, &one, &up, nullptr, &one, &one, &zero);
            double unorm = 0.0;
            for (Index l = 1; l <= m_nsetp; ++l)
                unorm += cj[l - 1] * cj[l - 1];
            unorm = std::sqrt(unorm);
            if ((unorm + std::fabs(cj[m_npp1 - 1]) * kFactor) - unorm > 0.0) {
                std::copy(m_b, m_b + m, m_zz);
                h12(2, &pivot, &next, m_m, cj, &one, &up, m_zz, &one, &one, &one);
                const double ztest = Z(m_npp1) / cj[m_npp1 - 1];
                if (ztest > 0.0)
                    break;
            }
            cj[m_npp1 - 1] = asave;
            W(j) = 0.0;
        }
        if (quit)
            break;

        // Accept column j into the positive set.
        std::copy(m_zz, m_zz + m, m_b);
        I(izmax) = I(m_iz1);
        I(m_iz1) = j;
        swapColumns(izmax, m_iz1);
        const Index jpos = m_iz1;
        ++m_iz1;
        m_nsetp = m_npp1;
        ++m_npp1;
        if (m_iz1 <= n)
            applyReflector(jpos, up);
        else
            m_bDualValid = false;
        if (m_nsetp != m) {
            double* cj = col(jpos);
            std::fill(cj + m_npp1 - 1, cj + m, 0.0);
        }
        W(j) = 0.0;
        solveTriangular();

        // Step back along the segment while a coefficient of the set would turn negative.
        for (;;) {
            ++iter;
            if (iter > itmax) {
                mode = 3;
                std::fputs("\n NNLS quitting on iteration count.\n", stdout);
                std::fflush(stdout);
                quit = true;
                break;
            }
            double alpha = 2.0;
            Index jj = 0;
            for (Index ip = 1; ip <= m_nsetp; ++ip) {
                const int l = I(ip);
                if (Z(ip) <= 0.0) {
                    const double t = -X(l) / (Z(ip) - X(l));
                    if (alpha > t) {
                        alpha = t;
                        jj = ip;
                    }
                }
            }
            if (alpha == 2.0)
                break;
            for (Index ip = 1; ip <= m_nsetp; ++ip) {
                const int l = I(ip);
                X(l) += alpha * (Z(ip) - X(l));
            }
            for (;;) {
                removeFromSet(jj);
                jj = 0;
                for (Index p = 1; p <= m_nsetp; ++p) {
                    if (X(I(p)) <= 0.0) {
                        jj = p;
                        break;
                    }
                }
                if (jj == 0)
                    break;
            }
            std::copy(m_b, m_b + m, m_zz);
            solveTriangular();
        }
        if (quit)
            break;
        for (Index ip = 1; ip <= m_nsetp; ++ip)
            X(I(ip)) = Z(ip);
    }

    double sm = 0.0;
    if (m_npp1 <= m) {
        for (Index l = m_npp1; l <= m; ++l)
            sm += B(l) * B(l);
    } else {
        std::fill(m_w, m_w + n, 0.0);
    }
    *rnorm = std::sqrt(sm);
    restoreColumnOrder();
    return mode;
}

} // namespace

int nnls(double* a, int mda, int m, int n, double* b, double* x, double* rnorm, double* w, double* zz, int* index,
         int* mode)
{
    *mode = 1;
    if (m <= 0 || n <= 0) {
        *mode = 2;
        return 0;
    }
    BlockedNnls solver(a, mda, m, n, b, x, w, zz, index);
    *mode = solver.run(rnorm);
    return 0;
}
