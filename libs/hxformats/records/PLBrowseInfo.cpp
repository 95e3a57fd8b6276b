/*
 * Stores one kind number, which getType copies out through a non-null pointer and setType replaces
 * only with 1 or 2.
 */
#include "hxformats/records/PLBrowseInfo.h"

CPLBrowseInfo::CPLBrowseInfo(int nType)
    : m_iType(nType)
{
}

CPLBrowseInfo::~CPLBrowseInfo() = default;

ESTATUS CPLBrowseInfo::getType(int* pnType)
{
    if (!pnType)
        return HXS_UNKNOWN_ERROR;
    *pnType = m_iType;
    return HXS_NO_PROBLEM;
}

ESTATUS CPLBrowseInfo::setType(int nType)
{
    if (nType != 1 && nType != 2)
        return HXS_INVALID_ARGUMENT;
    m_iType = nType;
    return HXS_NO_PROBLEM;
}
