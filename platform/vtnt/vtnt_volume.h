#pragma once
/// \brief A cube array made of matrices: `Volume<T>(a, b, c)` holds c matrices of a rows by b
/// columns; element [k][i][j] is row i, column j of matrix k. Copies share the matrices' storage.

#include "vtnt/vtnt_matrix.h"

#include <vector>

namespace VTNT {

template <class T>
class Volume {
public:
    Volume() = default;
    Volume(Subscript a, Subscript b, Subscript c)
    {
        if (a <= 0 || b <= 0 || c <= 0)
            return;
        m_slices.reserve(size_t(c));
        for (Subscript k = 0; k < c; ++k)
            m_slices.push_back(Matrix<T>(a, b, T()));
        m_a = a;
        m_b = b;
    }

    Matrix<T>& operator[](Subscript k) { return m_slices[size_t(k)]; }
    const Matrix<T>& operator[](Subscript k) const { return m_slices[size_t(k)]; }

    Subscript dim1() const { return m_a; }
    Subscript dim2() const { return m_b; }
    Subscript dim3() const { return Subscript(m_slices.size()); }

private:
    std::vector<Matrix<T>> m_slices;
    Subscript m_a = 0;
    Subscript m_b = 0;
};

} // namespace VTNT
