#pragma once
/// \brief Runs the calls made during its lifetime on one OpenBLAS thread.
///
/// A threaded BLAS keeps its workers spinning for a while after a call; for small solves and for
/// products bound by memory they compete for the cores with the program's own worker threads
/// instead of helping. The previous thread count comes back when the object goes. Without
/// OpenBLAS (the weak symbols are null) it does nothing.

extern "C" {
void openblas_set_num_threads(int) __attribute__((weak));
int openblas_get_num_threads(void) __attribute__((weak));
}

namespace hxcore {

class SingleThreadedBlas
{
public:
    SingleThreadedBlas()
    {
        if (openblas_get_num_threads && openblas_set_num_threads) {
            m_previous = openblas_get_num_threads();
            openblas_set_num_threads(1);
        }
    }
    ~SingleThreadedBlas()
    {
        if (m_previous > 0)
            openblas_set_num_threads(m_previous);
    }
    SingleThreadedBlas(const SingleThreadedBlas&) = delete;
    SingleThreadedBlas& operator=(const SingleThreadedBlas&) = delete;

private:
    int m_previous = 0;
};

} // namespace hxcore
