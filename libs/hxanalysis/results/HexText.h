#pragma once
/// \brief The hexadecimal text of the numeric arrays of the analysis-result files.
///
/// A buffer of n 32-bit values (floats or unsigned integers) is 8 × n characters: each value's
/// four bytes least significant first, every byte as two upper-case digits, high nibble first, on
/// every machine. Reading accepts upper- and lower-case digits and refuses any text that is not
/// exactly 8 characters per value or holds another character.

#include "hxanalysis_export.h"
#include "hxformats/xml/PLAttributeText.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

namespace HXHexText {

HXANALYSIS_EXPORT QByteArray encode(const float* pValues, std::size_t nCount);
HXANALYSIS_EXPORT QByteArray encode(const unsigned int* pValues, std::size_t nCount);
/// The same text as a string, written straight into it (as the result files' writer takes it).
HXANALYSIS_EXPORT QString encodeText(const float* pValues, std::size_t nCount);
HXANALYSIS_EXPORT QString encodeText(const unsigned int* pValues, std::size_t nCount);

/// Decodes exactly \a nCount values; false (output untouched) when the text is not 8 × \a nCount
/// characters long or holds a character that is no hexadecimal digit.
HXANALYSIS_EXPORT bool decode(const QString& strText, std::size_t nCount, std::vector<float>& vecValues);
HXANALYSIS_EXPORT bool decode(const QString& strText, std::size_t nCount, std::vector<unsigned int>& vecValues);
/// The same from the text as the XML reader holds it (a long value straight from the file's
/// bytes); the reason of a refusal into \a pstrError when it is given.
HXANALYSIS_EXPORT bool decode(const CPLAttributeText& oText, std::size_t nCount, std::vector<float>& vecValues,
                              QString* pstrError = nullptr);
HXANALYSIS_EXPORT bool decode(const CPLAttributeText& oText, std::size_t nCount, std::vector<unsigned int>& vecValues,
                              QString* pstrError = nullptr);

} // namespace HXHexText
