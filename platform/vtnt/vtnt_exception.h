#pragma once
/// \brief Exception type of the numeric templates.
///
/// Holds one message text. The solves, least squares, inverse and matrix product raise it on a
/// size mismatch, a LAPACK status or a singular matrix, catch it themselves, `display` it and
/// return an empty result. Broken size, length and index preconditions of the vector and matrix
/// operations raise it too, in every build, so a caller's slip never reads past an array.
///
/// The class is defined here in full (inline), so that code which uses the templates header-only,
/// without linking the library that ships them, can raise and catch it.

#include <exception>
#include <iostream>
#include <string>

namespace VTNT {

class M_Exception : public std::exception
{
public:
    /// The message is \a text.
    explicit M_Exception(const std::string& text) : m_strMessage(text) {}

    /// The message of a LAPACK routine that rejected its \a argument-th argument:
    /// "Invalid value for " + argument + "th argument in " + routine.
    M_Exception(const std::string& routine, int argument)
        : m_strMessage("Invalid value for " + std::to_string(argument) + "th argument in " + routine)
    {
    }

    ~M_Exception() override = default;

    /// The message, also through a reference to the standard exception base.
    const char* what() const noexcept override { return m_strMessage.c_str(); }

    /// A copy of the message.
    virtual std::string what() { return m_strMessage; }

    /// Writes the message and a line end to the standard output stream and flushes it.
    virtual void display() const { std::cout << m_strMessage << std::endl; }

private:
    std::string m_strMessage;
};

} // namespace VTNT
