#pragma once
/// \brief The owner of one C string.
///
/// The item owns the text it holds and releases it with free(), so a text handed to it must come
/// from malloc(). Copying an item is not allowed: two items would free one text.

#include "hxformats_export.h"
#include "hxformats/common/HXSTypes.h"

class HXFORMATS_EXPORT CPLInfoItem {
public:
    CPLInfoItem();
    /// Takes ownership of \a pText.
    explicit CPLInfoItem(char* pText);
    virtual ~CPLInfoItem();

    CPLInfoItem(const CPLInfoItem&) = delete;
    CPLInfoItem& operator=(const CPLInfoItem&) = delete;

    /// Hands out the held text, still owned by the item; 31 when none is held.
    ESTATUS GetString(char** ppText);
    /// Frees the held text and takes \a pText; 31 for a null pointer (the held text stays).
    ESTATUS SetString(char* pText);
    ESTATUS operator=(char* pText);

private:
    char* m_pText = nullptr;
};
