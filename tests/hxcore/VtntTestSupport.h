#pragma once
// Small builders and readers shared by the numeric-template tests.

#include "hxcore/numeric/vtnt_matrix.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vtnttest {

using Rows = std::vector<std::vector<double>>;

/// A vector of element type T holding \a values.
template <class T = double>
VTNT::Vector<T> vec(const std::vector<double>& values)
{
    VTNT::Vector<T> v(static_cast<VTNT::Subscript>(values.size()));
    for (VTNT::Subscript i = 0; i < v.dim(); ++i)
        v[i] = static_cast<T>(values[static_cast<std::size_t>(i)]);
    return v;
}

/// A matrix of element type T holding \a rows.
template <class T = double>
VTNT::Matrix<T> mat(const Rows& rows)
{
    VTNT::Matrix<T> m(static_cast<VTNT::Subscript>(rows.size()),
                      static_cast<VTNT::Subscript>(rows.empty() ? 0 : rows[0].size()));
    for (VTNT::Subscript i = 0; i < m.num_rows(); ++i)
        for (VTNT::Subscript j = 0; j < m.num_cols(); ++j)
            m[i][j] = static_cast<T>(rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
    return m;
}

template <class T>
std::vector<T> items(const VTNT::Array1D<T>& v)
{
    return std::vector<T>(v.data(), v.data() + v.dim());
}

template <class T>
std::vector<std::vector<T>> rowsOf(const VTNT::Matrix<T>& m)
{
    std::vector<std::vector<T>> rows;
    for (VTNT::Subscript i = 0; i < m.num_rows(); ++i)
        rows.emplace_back(m[i], m[i] + m.num_cols());
    return rows;
}

/// The message of the numeric exception that \a action raises, or "no exception".
inline std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (VTNT::M_Exception& e) {
        return e.what();
    }
    return "no exception";
}

/// What \a action writes to the standard output.
inline std::string printedBy(const std::function<void()>& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

} // namespace vtnttest
