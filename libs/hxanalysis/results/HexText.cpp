/*
 * Turns arrays of 32-bit values into hexadecimal text and back, with one template for each
 * direction and thin overloads for float and unsigned int. Encoding writes straight into a buffer
 * of the final size; decoding leaves the check of the digits to CPLAttributeText and hands over
 * its result only when all of it was read.
 */
#include "hxanalysis/results/HexText.h"

#include "hxformats/xml/PLHexWords.h"

#include <cstdint>
#include <cstring>

namespace {

template <typename Value>
QByteArray encodeWords(const Value* pValues, std::size_t nCount)
{
    static_assert(sizeof(Value) == sizeof(uint32_t), "32-bit values");
    // Eight characters per value, so 3 floats take 24. The product has to fit an int, which allows
    // up to 268,435,455 values. The buffer starts unfilled because hexOfWords() writes its
    // characters.
    QByteArray oText(static_cast<int>(nCount * 8), Qt::Uninitialized);
    hxformats::hexOfWords(pValues, nCount, oText.data());
    return oText;
}

template <typename Value>
QString encodeWordsText(const Value* pValues, std::size_t nCount)
{
    static_assert(sizeof(Value) == sizeof(uint32_t), "32-bit values");
    QString strText(static_cast<int>(nCount * 8), Qt::Uninitialized);
    // A QChar is one 16-bit unit, so the string's own storage can take the digits without a
    // conversion.
    hxformats::hexOfWords(pValues, nCount, reinterpret_cast<char16_t*>(strText.data()));
    return strText;
}

// Each word's bits go straight into a value of the output's own type; the text's length is
// checked against the count before anything is sized.
template <typename Value>
bool decodeWords(const CPLAttributeText& oText, std::size_t nCount, std::vector<Value>& vecWords, QString* pstrError)
{
    static_assert(sizeof(Value) == sizeof(uint32_t), "32-bit values");
    // The division comes first because nCount * 8 could wrap around for a huge count and then
    // match a short text. With 24 characters, count 3 passes and count 4 is refused. On a mismatch
    // decodeWords() is called without an output buffer, to report the reason.
    if (nCount > oText.size() / 8 || oText.size() != nCount * 8)
        return oText.decodeWords(nCount, nullptr, pstrError);
    // Decoded into a local vector and swapped in at the end, so a bad digit halfway leaves the
    // caller's values untouched.
    std::vector<Value> vecOut(nCount);
    if (!oText.decodeWords(nCount, vecOut.data(), pstrError))
        return false;
    vecWords.swap(vecOut);
    return true;
}

} // namespace

namespace HXHexText {

QByteArray encode(const float* pValues, std::size_t nCount)
{
    return encodeWords(pValues, nCount);
}

QByteArray encode(const unsigned int* pValues, std::size_t nCount)
{
    return encodeWords(pValues, nCount);
}

QString encodeText(const float* pValues, std::size_t nCount)
{
    return encodeWordsText(pValues, nCount);
}

QString encodeText(const unsigned int* pValues, std::size_t nCount)
{
    return encodeWordsText(pValues, nCount);
}

bool decode(const QString& strText, std::size_t nCount, std::vector<float>& vecValues)
{
    // This form gives no reason for a refusal; the overloads taking CPLAttributeText can.
    return decodeWords(CPLAttributeText(strText), nCount, vecValues, nullptr);
}

bool decode(const QString& strText, std::size_t nCount, std::vector<unsigned int>& vecValues)
{
    return decodeWords(CPLAttributeText(strText), nCount, vecValues, nullptr);
}

bool decode(const CPLAttributeText& oText, std::size_t nCount, std::vector<float>& vecValues, QString* pstrError)
{
    return decodeWords(oText, nCount, vecValues, pstrError);
}

bool decode(const CPLAttributeText& oText, std::size_t nCount, std::vector<unsigned int>& vecValues, QString* pstrError)
{
    return decodeWords(oText, nCount, vecValues, pstrError);
}

} // namespace HXHexText
