#pragma once
/// \brief Helpers shared by the plot tests: a comma locale for the duration of a test, pixel
/// colours of grabbed images.

#include "hxtest/CommaLocale.h"

#include <QColor>
#include <QImage>
#include <QLocale>

#include <clocale>

namespace plottest {

/// Switches the process to a locale that writes "1,5" and Qt's default locale to German for the
/// life of the object, then restores both.
class CommaLocale {
public:
    CommaLocale()
        : m_system(LC_ALL)
    {
        m_previousQt = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~CommaLocale() { QLocale::setDefault(m_previousQt); }
    /// Whether the C library writes decimal commas now.
    bool systemLocaleChanged() const { return hxtest::CommaLocale::active(); }

private:
    hxtest::CommaLocale m_system;
    QLocale m_previousQt;
};

/// The colour of pixel (x, y) without alpha.
inline QColor pixel(const QImage& image, int x, int y)
{
    return QColor(image.pixel(x, y)).toRgb();
}

/// Whether the rectangle holds a pixel of \a colour (each channel within \a tolerance).
inline bool containsColour(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 8)
{
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = pixel(image, x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

} // namespace plottest
