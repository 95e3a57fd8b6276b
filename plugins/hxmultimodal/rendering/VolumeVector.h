#pragma once
/// \brief The value types of the volume renderer: `CVector`, a homogeneous position with its 3D
/// texture coordinate and colour, and `CPosition`, a point or vector in a plane.
///
/// Arithmetic on a `CVector` treats all eleven components alike, so a point interpolated between
/// two box corners carries the interpolated texture coordinate and colour along. Lengths, dot
/// products, comparison and element access use the position (x, y, z, w) only. Comparisons and
/// normalisation tests allow an absolute difference of `kVolumeVectorTolerance`.

/// The tolerance of every comparison and normalisation test of the two value types.
constexpr double kVolumeVectorTolerance = 1e-4;

class CPosition {
public:
    CPosition() = default;
    CPosition(double dX, double dY) : x(dX), y(dY) {}

    /// Element 0 (x) or 1 (y).
    double& operator[](unsigned short i) { return i == 0 ? x : y; }
    double operator[](unsigned short i) const { return i == 0 ? x : y; }
    double& operator()(unsigned short i) { return (*this)[i]; }
    double operator()(unsigned short i) const { return (*this)[i]; }

    void set(double dX, double dY)
    {
        x = dX;
        y = dY;
    }
    void get(double& dX, double& dY) const
    {
        dX = x;
        dY = y;
    }

    bool operator==(const CPosition& o) const;
    bool operator!=(const CPosition& o) const { return !(*this == o); }
    CPosition operator-() const { return CPosition(-x, -y); }
    CPosition operator+(const CPosition& o) const { return CPosition(x + o.x, y + o.y); }
    CPosition operator-(const CPosition& o) const { return CPosition(x - o.x, y - o.y); }
    /// The dot product.
    double operator*(const CPosition& o) const { return x * o.x + y * o.y; }
    CPosition operator*(double s) const { return CPosition(x * s, y * s); }
    CPosition operator/(double s) const { return CPosition(x / s, y / s); }
    CPosition& operator+=(const CPosition& o);
    CPosition& operator-=(const CPosition& o);
    CPosition& operator*=(double s);
    CPosition& operator/=(double s);

    double getLength() const;
    /// The position divided by its length into \a out (positions shorter than the tolerance are
    /// copied unchanged).
    void getNormalized(CPosition& out) const;
    CPosition getNormalized() const;
    void normalize();
    bool isNormalized() const;
    bool isNil() const;

    double x = 0;
    double y = 0;
};

inline CPosition operator*(double s, const CPosition& p)
{
    return p * s;
}

class CVector {
public:
    /// Position (0, 0, 0, 0), texture (0, 0, 0), colour (1, 1, 1, 1).
    CVector() = default;
    CVector(double dX, double dY, double dZ, double dW) : x(dX), y(dY), z(dZ), w(dW) {}
    CVector(double dX, double dY, double dZ, double dW, double dS, double dT, double dR)
        : x(dX), y(dY), z(dZ), w(dW), s(dS), t(dT), r(dR)
    {
    }
    CVector(double dX, double dY, double dZ, double dW, float fRed, float fGreen, float fBlue, float fAlpha)
        : x(dX), y(dY), z(dZ), w(dW), cr(fRed), cg(fGreen), cb(fBlue), ca(fAlpha)
    {
    }
    CVector(double dX, double dY, double dZ, double dW, double dS, double dT, double dR, double dRed, double dGreen,
            double dBlue, double dAlpha)
        : x(dX), y(dY), z(dZ), w(dW), s(dS), t(dT), r(dR), cr(dRed), cg(dGreen), cb(dBlue), ca(dAlpha)
    {
    }

    /// Position element 0 (x) to 3 (w).
    double& operator[](unsigned short i);
    double operator[](unsigned short i) const;
    double& operator()(unsigned short i) { return (*this)[i]; }
    double operator()(unsigned short i) const { return (*this)[i]; }

    /// The position only; texture and colour stay.
    void set(double dX, double dY, double dZ, double dW);
    void get(double& dX, double& dY, double& dZ, double& dW) const;

    /// Equal when x, y, z and w each differ by at most the tolerance; texture and colour are not
    /// compared.
    bool operator==(const CVector& o) const;
    bool operator!=(const CVector& o) const { return !(*this == o); }
    /// Position and texture negated, colour back to (1, 1, 1, 1).
    CVector operator-() const;
    CVector operator+(const CVector& o) const;
    CVector operator-(const CVector& o) const;
    /// The four-dimensional dot product of the positions.
    double operator*(const CVector& o) const { return getInnerProduct(o); }
    CVector operator*(double f) const;
    CVector operator/(double f) const;
    CVector& operator+=(const CVector& o);
    CVector& operator-=(const CVector& o);
    CVector& operator*=(double f);
    CVector& operator/=(double f);

    double getInnerProduct(const CVector& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
    double dot(const CVector& o) const { return getInnerProduct(o); }
    double getLength() const;
    /// Divides x, y, z and w by the length; a vector shorter than the tolerance stays as it is.
    /// Texture and colour are never touched.
    void normalize();
    bool isNormalized() const;
    bool isNil() const;

    double x = 0, y = 0, z = 0, w = 0;
    double s = 0, t = 0, r = 0;
    double cr = 1, cg = 1, cb = 1, ca = 1;
};

inline CVector operator*(double f, const CVector& v)
{
    return v * f;
}
