// libFuzzer entry for the hexadecimal arrays of the analysis-result files: the text decoded as
// floats and as unsigned integers for the count its length gives and for counts around it (the
// counts a damaged file claims), and what decodes encoded again to the same text.
#include "common_input.h"

#include "hxanalysis/results/HexText.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromLatin1(fuzzinput::bytes(data, size));
    const size_t whole = size / 8;
    for (size_t count : {whole, whole + 1, whole > 0 ? whole - 1 : 0, (size_t(-1) / 8 + 1) + whole}) {
        std::vector<float> floats;
        if (HXHexText::decode(text, count, floats) && floats.size() != count)
            std::abort();
        std::vector<unsigned int> words;
        if (HXHexText::decode(text, count, words)) {
            if (words.size() != count || HXHexText::encode(words.data(), words.size()).toUpper() != text.toLatin1().toUpper())
                std::abort();
        }
    }
    return 0;
}
