#pragma once
/// \brief Vector and row-pointer matrix types of the textbook numerical routines.
///
/// `NRVec<T>` holds an element count and one heap block; `NRMat<T>` holds rows x columns values in
/// one block with an array of row pointers, so `m[i][j]` addresses element (i, j). Both own their
/// storage, copy deeply and are header-only: the routines of this folder are templates over them.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace hxnr_detail {
inline std::size_t checkedCount(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0u; }
}

template <class T>
class NRVec {
public:
    NRVec() = default;
    explicit NRVec(int n) : m_v(hxnr_detail::checkedCount(n)) {}
    NRVec(const T& value, int n) : m_v(hxnr_detail::checkedCount(n), value) {}
    NRVec(const T* values, int n) : m_v(values, values + hxnr_detail::checkedCount(n)) {}

    NRVec& operator=(const T& value)
    {
        std::fill(m_v.begin(), m_v.end(), value);
        return *this;
    }

    T& operator[](int i) { return m_v[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const { return m_v[static_cast<std::size_t>(i)]; }
    int size() const { return static_cast<int>(m_v.size()); }
    T* data() { return m_v.data(); }
    const T* data() const { return m_v.data(); }

private:
    std::vector<T> m_v;
};

template <class T>
class NRMat {
public:
    NRMat() = default;
    NRMat(int rows, int cols) : m_rows(rows > 0 ? rows : 0), m_cols(cols > 0 ? cols : 0),
        m_v(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_cols)) { index(); }
    NRMat(const T& value, int rows, int cols) : NRMat(rows, cols) { *this = value; }
    NRMat(const T* values, int rows, int cols) : NRMat(rows, cols)
    {
        std::copy(values, values + m_v.size(), m_v.begin());
    }
    NRMat(const NRMat& other) : m_rows(other.m_rows), m_cols(other.m_cols), m_v(other.m_v) { index(); }
    NRMat(NRMat&& other) noexcept = default;
    NRMat& operator=(const NRMat& other)
    {
        if (this != &other) {
            m_rows = other.m_rows;
            m_cols = other.m_cols;
            m_v = other.m_v;
            index();
        }
        return *this;
    }
    NRMat& operator=(NRMat&& other) noexcept = default;
    NRMat& operator=(const T& value)
    {
        std::fill(m_v.begin(), m_v.end(), value);
        return *this;
    }

    T* operator[](int i) { return m_rowPtr[static_cast<std::size_t>(i)]; }
    const T* operator[](int i) const { return m_rowPtr[static_cast<std::size_t>(i)]; }
    int nrows() const { return m_rows; }
    int ncols() const { return m_cols; }
    T* data() { return m_v.data(); }
    const T* data() const { return m_v.data(); }

private:
    void index()
    {
        m_rowPtr.resize(static_cast<std::size_t>(m_rows));
        for (int i = 0; i < m_rows; ++i)
            m_rowPtr[static_cast<std::size_t>(i)] = m_v.data() + static_cast<std::size_t>(i) * m_cols;
    }

    int m_rows = 0;
    int m_cols = 0;
    std::vector<T> m_v;
    std::vector<T*> m_rowPtr;
};
