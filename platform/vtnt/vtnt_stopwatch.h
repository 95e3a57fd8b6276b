#pragma once
/// \brief A stopwatch of processor time: the C library's processor clock, not wall time.

#include <ctime>

namespace VTNT {

/// Processor seconds: the processor clock in ticks times 1e-6.
inline double seconds()
{
    return double(std::clock()) * 1e-6;
}

class Stopwatch {
public:
    Stopwatch() = default;

    void start()
    {
        m_running = true;
        m_total = 0.0;
        m_start = seconds();
    }
    double stop()
    {
        if (m_running) {
            m_total += seconds() - m_start;
            m_running = false;
        }
        return m_total;
    }
    void resume()
    {
        if (!m_running) {
            m_start = seconds();
            m_running = true;
        }
    }
    double read()
    {
        if (m_running) {
            stop();
            resume();
        }
        return m_total;
    }

private:
    bool m_running = false;
    double m_start = 0.0;
    double m_total = 0.0;
};

} // namespace VTNT
