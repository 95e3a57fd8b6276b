#pragma once
/// \brief The hexadecimal text of 32-bit words as the result files keep their numeric arrays.
///
/// Each word is 8 characters: its four bytes least significant first, every byte as two
/// upper-case digits, high nibble first, on every machine.

#include "hxformats_export.h"

#include <cstddef>
#include <cstdint>

namespace hxformats {

/// Writes the 8 × \a nCount characters of the \a nCount words at \a pWords to \a pOut.
HXFORMATS_EXPORT void hexOfWords(const void* pWords, std::size_t nCount, char* pOut);
/// The same text as UTF-16 code units.
HXFORMATS_EXPORT void hexOfWords(const void* pWords, std::size_t nCount, char16_t* pOut);

/// Reads \a nCount words from their 8 × \a nCount characters at \a pText (upper- or lower-case
/// digits) into \a pWords; false at the first block holding a character that is no hexadecimal
/// digit (what \a pWords then holds is unspecified).
HXFORMATS_EXPORT bool wordsOfHex(const char* pText, std::size_t nCount, void* pWords);
HXFORMATS_EXPORT bool wordsOfHex(const char16_t* pText, std::size_t nCount, void* pWords);

} // namespace hxformats
