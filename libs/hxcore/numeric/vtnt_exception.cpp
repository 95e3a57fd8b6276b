/*
 * An exception that carries one message, either given whole or built from a routine name and
 * argument number, and can return or print it.
 */
#include "hxcore/numeric/vtnt_exception.h"

#include <iostream>

namespace VTNT {

M_Exception::M_Exception(const std::string& text) : m_strMessage(text) {}

M_Exception::M_Exception(const std::string& routine, int argument)
    : m_strMessage("Invalid value for " + std::to_string(argument) + "th argument in " + routine)
{
}

M_Exception::~M_Exception() = default;

const char* M_Exception::what() const noexcept
{
    return m_strMessage.c_str();
}

// Chosen for non-const objects; the returned copy outlives the exception.
std::string M_Exception::what()
{
    return m_strMessage;
}

void M_Exception::display() const
{
    std::cout << m_strMessage << std::endl;
}

} // namespace VTNT
