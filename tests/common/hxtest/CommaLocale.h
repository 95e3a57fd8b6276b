#pragma once
/// \brief A C library locale that writes decimal commas, for the tests of numbers in files.
///
/// Users whose locale writes "1,5" must still get files with "1.5". The tests of that switch the
/// C library to such a locale for a while; scripts/setup generates de_DE.UTF-8 on every machine
/// that runs them, so a test that cannot switch fails instead of checking nothing.

#include <clocale>
#include <cstring>
#include <string>

namespace hxtest {

/// Switches one category of the C library's locale (LC_NUMERIC or LC_ALL) to a locale whose
/// decimal point is a comma for the life of the object, then puts the earlier one back.
class CommaLocale {
public:
    explicit CommaLocale(int nCategory = LC_NUMERIC)
        : m_nCategory(nCategory)
    {
        const char* pszPrevious = std::setlocale(nCategory, nullptr);
        m_strPrevious = pszPrevious ? pszPrevious : "C";
        for (const char* pszName : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
            if (std::setlocale(nCategory, pszName) && active())
                return;
        }
        std::setlocale(nCategory, m_strPrevious.c_str());
    }
    ~CommaLocale() { std::setlocale(m_nCategory, m_strPrevious.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    /// Whether the C library writes decimal commas now.
    static bool active() { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; }
    /// The message of a test that found no such locale.
    static const char* missing()
    {
        return "no locale with a decimal comma: scripts/setup generates de_DE.UTF-8 (localedef -i de_DE -f UTF-8 "
               "de_DE.UTF-8)";
    }

private:
    int m_nCategory;
    std::string m_strPrevious;
};

} // namespace hxtest
