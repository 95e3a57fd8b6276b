/*
 * Keeps one C string: the constructor and SetString take ownership, GetString only lends the
 * pointer, which is valid until the text is replaced or the item destroyed.
 */
#include "hxformats/records/PLInfoItem.h"

#include <cstdlib>

CPLInfoItem::CPLInfoItem() = default;

CPLInfoItem::CPLInfoItem(char* pText)
    : m_pText(pText)
{
}

CPLInfoItem::~CPLInfoItem()
{
    std::free(m_pText);
}

ESTATUS CPLInfoItem::GetString(char** ppText)
{
    if (!m_pText)
        return HXS_UNKNOWN_ERROR;
    if (ppText)
        *ppText = m_pText;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLInfoItem::SetString(char* pText)
{
    if (!pText)
        return HXS_UNKNOWN_ERROR;
    // Setting the held pointer again must not free it, or the item would keep a dangling text.
    if (pText != m_pText)
        std::free(m_pText);
    m_pText = pText;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLInfoItem::operator=(char* pText)
{
    return SetString(pText);
}
