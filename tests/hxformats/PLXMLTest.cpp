/*
 * Pins the bytes CPLXMLWriter produces, the hexadecimal coding of 32-bit words and what
 * CPLXMLReader gives back, often by reaching one result along two routes. Writer tests pass a
 * callback to written(), which runs it on a writer over a memory buffer and returns the bytes. The
 * HexWords tests call the coder directly on narrow and wide text. Reader tests use the XMLFiles
 * fixture to put XML on disk, then load it, call setRootElement and read values. For long
 * hexadecimal values a bare QDomDocument parse is the reference, both for documents that load and
 * for those that are refused.
 */
#include "hxformats/xml/PLAttributeText.h"
#include "hxformats/xml/PLHexWords.h"
#include "hxformats/xml/PLXMLReader.h"
#include "hxformats/xml/PLXMLWriter.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDomNamedNodeMap>
#include <QTemporaryDir>
#include <QTextCodec>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes through a writer on an in-memory device and returns the bytes once it is destroyed.
template <typename Write>
QByteArray written(Write write, bool newLines = true, QTextCodec* codec = nullptr)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner scope destroys the writer before the buffer is read. This matters because the
        // destructor can still produce output, such as the line end after a closing text, and the
        // buffer has to outlive it.
        CPLXMLWriter writer(&buffer, codec);
        writer.setNewLineAfterTags(newLines);
        write(writer);
    }
    return buffer.data();
}

} // namespace

TEST(XMLWriter, TagsIndentAndEscape_ByteExact)
{
    const QByteArray bytes = written([](CPLXMLWriter& w) {
        w.writeOpenTag("Root", AttrMap("Version", "1"));
        w.writeAtomTag("Item", AttrMap("a", "1"));
        w.writeTaggedString("Name", "x & y");
        w.writeCloseTag("Root");
    });
    // One open level indents by four blanks, and the closing tag returns to the level of its
    // opening tag. A tagged string stays on one line, and its ampersand is escaped on the way.
    EXPECT_EQ(bytes, QByteArray("<Root Version=\"1\">\n"
                                "    <Item a=\"1\"/>\n"
                                "    <Name>x &amp; y</Name>\n"
                                "</Root>\n"));
}

TEST(XMLWriter, Protect_EscapesFiveCharactersOnce)
{
    // Text that already looks escaped is escaped again, so callers must pass raw text. Line
    // breaks, tabs and bytes outside ASCII pass through unchanged.
    EXPECT_EQ(CPLXMLWriter::protect("&amp;"), "&amp;amp;");
    EXPECT_EQ(CPLXMLWriter::protect("a\"b'c<d>e"), "a&quot;b&apos;c&lt;d&gt;e");
    EXPECT_EQ(CPLXMLWriter::protect("line\nend\t\xc3\xa9"), "line\nend\t\xc3\xa9");
}

TEST(XMLWriter, Opening_OrdersAttributesByCodeUnit)
{
    AttrMap attributes;
    attributes.insert("Version", "1");
    attributes.insert("Name", "a<b");
    // Version was inserted first, yet Name comes out first, so the output does not depend on the
    // order of insertion. The case pair below shows that capitals sort ahead: B is 0x42 and b is
    // 0x62.
    EXPECT_EQ(CPLXMLWriter::opening("Mesh", attributes), "<Mesh Name=\"a&lt;b\" Version=\"1\">");
    AttrMap cased;
    cased.insert("b", "2");
    cased.insert("B", "1");
    EXPECT_EQ(CPLXMLWriter::opening("T", cased), "<T B=\"1\" b=\"2\">");
}

TEST(XMLWriter, EdgeCases_OfNestingAndLineEnds)
{
    // Closing tags without an opening one are still written, and the indent stays at zero, as the
    // tag E after them shows.
    EXPECT_EQ(written([](CPLXMLWriter& w) {
                  w.writeCloseTag("A");
                  w.writeCloseTag("B");
                  w.writeAtomTag("E");
              }),
              QByteArray("</A>\n</B>\n<E/>\n"));
    // Switching line ends off removes the indent as well, so nested tags follow each other
    // directly.
    EXPECT_EQ(written([](CPLXMLWriter& w) {
                  w.writeOpenTag("A");
                  w.writeOpenTag("B");
                  w.writeCloseTag("B");
                  w.writeCloseTag("A");
              },
                      false),
              QByteArray("<A><B></B></A>"));
    // A writer destroyed right after text ends the line; right after a tag it adds nothing.
    EXPECT_EQ(written([](CPLXMLWriter& w) { w.writeString("t"); }), QByteArray("t\n"));
    EXPECT_EQ(written([](CPLXMLWriter& w) { w.writeAtomTag("E"); }), QByteArray("<E/>\n"));
    EXPECT_EQ(written([](CPLXMLWriter&) {}), QByteArray());
    // With a codec the XML declaration appears even though nothing was written, and it ends its
    // line although line ends after tags are off. Without a codec there is no declaration, as the
    // case before shows.
    EXPECT_EQ(written([](CPLXMLWriter&) {}, false, QTextCodec::codecForName("ISO-8859-1")),
              QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"));
}

// Text outside ASCII (accents, a CJK sign, a character beyond the basic plane) and the five
// escaped characters come out as UTF-8, through every kind of operation and in the ordered
// attributes of writeTag; a long file crossing many internal flushes keeps every byte and order.
TEST(XMLWriter, Utf8AndLongFiles_ByteExact)
{
    // The four-byte character becomes a surrogate pair inside the QString, so the writer has to
    // join two code units again to give its UTF-8 bytes.
    const QString strWide = QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe6\xb0\xb4 \xf0\x9f\x90\x81 \xc2\xb5m");
    const QString strValue = strWide + QStringLiteral(" <a & 'b'> \"c\"");
    // The names are passed in descending order. The expected text has a before z\xe9, so writeTag
    // must sort the names and move the values along with them.
    const QString strA = QStringLiteral("z\xe9"), strB = QStringLiteral("a");
    const QString* names[] = {&strA, &strB};
    const QString* values[] = {&strValue, &strWide};
    const QByteArray bytes = written([&](CPLXMLWriter& w) {
        w.writeOpenTag(QStringLiteral("R\xf6ot"), AttrMap(QStringLiteral("v"), strValue));
        w.writeTag(QStringLiteral("T"), names, values, 2, false);
        w.writeTaggedString(QStringLiteral("N"), strValue);
        // writeRaw adds neither an indent nor a line end, so the expected text has this string at
        // the start of its line and newLine() closes it.
        w.writeRaw(strWide);
        w.newLine();
        w.writeCloseTag(QStringLiteral("R\xf6ot"));
    });
    const QString strEscaped = strWide + QStringLiteral(" &lt;a &amp; &apos;b&apos;&gt; &quot;c&quot;");
    // Assembled from strWide and the escaped tail, because strWide itself holds none of the five
    // escaped characters and must come out the same in attributes, in element text and raw.
    const QString strExpected = QStringLiteral("R\xf6ot").prepend(QLatin1Char('<')) + QStringLiteral(" v=\"")
                                + strEscaped + QStringLiteral("\">\n    <T a=\"") + strWide + QStringLiteral("\" z\xe9=\"")
                                + strEscaped + QStringLiteral("\"/>\n    <N>") + strEscaped + QStringLiteral("</N>\n") + strWide + QStringLiteral("\n</R\xf6ot>\n");
    EXPECT_EQ(bytes, strExpected.toUtf8());

    // 20,000 elements, about 1 MB: every one present, in order, with its own value.
    const QByteArray many = written([&](CPLXMLWriter& w) {
        w.writeOpenTag(QStringLiteral("L"));
        for (int i = 0; i < 20000; ++i)
            w.writeAtomTag(QStringLiteral("E"), AttrMap(QStringLiteral("n"), QString::number(i) + strWide));
        w.writeCloseTag(QStringLiteral("L"));
    });
    QByteArray expectedMany = "<L>\n";
    for (int i = 0; i < 20000; ++i)
        expectedMany += "    <E n=\"" + (QString::number(i) + strWide).toUtf8() + "\"/>\n";
    expectedMany += "</L>\n";
    EXPECT_EQ(many, expectedMany);
}

// writeTag gives the bytes of the ordered attribute map for every kind of value: the escaped
// characters and their neighbours ('#', '=', ...) at each place of a text, characters outside
// ASCII among plain ones, empty and long texts, repeated names, open and empty tags, with and
// without line ends, across many internal flushes.
TEST(XMLWriter, WriteTag_SameBytesAsTheAttributeMap)
{
    const QString alphabet = QStringLiteral("0.-e+9&<>\"'#$%=;?@AZaz ") + QChar(0xe9) + QChar(0x6c34);
    std::vector<QString> texts = {QString(), QStringLiteral("12345678901234567")};
    for (int n = 0; n < 80000; ++n) {
        QString t;
        // Builds texts of 1 to 11 characters from n alone, so a failure repeats on every run. For
        // n = 1 the length is 2 and v takes 1 and then 10, which picks the full stop and the
        // apostrophe. The remainder keeps v below 100003, far from overflow.
        for (int k = 0, v = n; k < 1 + n % 11; ++k, v = (v * 7 + 3) % 100003)
            t += alphabet.at(v % alphabet.size());
        texts.push_back(t);
    }
    // The fourth name repeats the first, so a tag with four attributes shows whether writeTag
    // treats a repeated name as AttrMap::insert does. The b and B pair checks the order by case.
    const QString names[] = {QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b")};
    for (const bool bNewLines : {true, false}) {
        const auto writeAll = [&](bool bByMap) {
            return written(
                [&](CPLXMLWriter& w) {
                    w.writeOpenTag(QStringLiteral("Root"));
                    // Steps by three but takes four texts, so the last value of one tag is the
                    // first of the next. The bound i + 4 keeps the fourth index inside the vector;
                    // with 80002 texts the last i is 79998.
                    for (size_t i = 0; i + 4 <= texts.size(); i += 3) {
                        const QString* ppNames[] = {&names[0], &names[1], &names[2], &names[3]};
                        const QString* ppValues[] = {&texts[i], &texts[i + 1], &texts[i + 2], &texts[i + 3]};
                        // The steps of i make the count run through 1 to 4 and mix it with open
                        // and empty tags. For i = 3 the count is 4 and the tag is empty, so b gets
                        // both texts[3] and texts[6].
                        const int nCount = 1 + static_cast<int>(i % 4);
                        const bool bOpen = i % 5 == 0;
                        AttrMap map;
                        for (int k = 0; k < nCount; ++k)
                            map.insert(*ppNames[k], *ppValues[k]);
                        if (!bByMap)
                            w.writeTag(texts[i].isEmpty() ? QStringLiteral("E") : QStringLiteral("T.x"), ppNames,
                                       ppValues, nCount, bOpen);
                        else if (bOpen)
                            w.writeOpenTag(texts[i].isEmpty() ? QStringLiteral("E") : QStringLiteral("T.x"), map);
                        else
                            w.writeAtomTag(texts[i].isEmpty() ? QStringLiteral("E") : QStringLiteral("T.x"), map);
                        if (bOpen)
                            w.writeCloseTag(QStringLiteral("T.x"));
                    }
                    w.writeCloseTag(QStringLiteral("Root"));
                },
                bNewLines);
        };
        // The map route is the reference here, and the direct writeTag route is compared with it
        // below.
        const QByteArray expected = writeAll(true);
        ASSERT_GT(expected.size(), 1100000) << "the file crosses internal flushes";
        EXPECT_EQ(writeAll(false), expected) << "line ends " << bNewLines;
    }
}

// The hexadecimal text of words, written by table: every byte value in every position, least
// significant byte first, read back in either case; any other character fails the read.
TEST(HexWords, EncodeEveryByteAndDecodeBothCases_OtherCharactersFail)
{
    std::vector<uint32_t> vecWords;
    // The factors 7 and 13 are odd, so each byte position takes all 256 values as b runs. For b =
    // 1 the bytes are 01, FE, 07 and 0E, which makes the word 0x0E07FE01 and the text 01FE070E.
    for (uint32_t b = 0; b < 256; ++b)
        vecWords.push_back(b | ((255 - b) << 8) | (((b * 7) & 0xFF) << 16) | (((b * 13 + 1) & 0xFF) << 24));
    vecWords.push_back(0x12345678u);
    std::vector<char> vecText(8 * vecWords.size());
    hxformats::hexOfWords(vecWords.data(), vecWords.size(), vecText.data());
    EXPECT_EQ(std::string(vecText.end() - 8, vecText.end()), "78563412");
    // Word i has the value i in its lowest byte, which is written first, so its two digits stand
    // at 8 * i. Stopping at 256 leaves out the extra word appended last.
    for (std::size_t i = 0; i < 256; ++i) {
        char szByte[3];
        std::snprintf(szByte, sizeof szByte, "%02X", unsigned(i));
        ASSERT_EQ(std::string(&vecText[8 * i], 2), szByte) << "byte " << i;
    }
    std::vector<char16_t> vecWide(vecText.size());
    hxformats::hexOfWords(vecWords.data(), vecWords.size(), vecWide.data());
    for (std::size_t i = 0; i < vecText.size(); ++i)
        ASSERT_EQ(vecWide[i], char16_t(vecText[i]));

    std::vector<uint32_t> vecBack(vecWords.size());
    ASSERT_TRUE(hxformats::wordsOfHex(vecText.data(), vecBack.size(), vecBack.data()));
    EXPECT_EQ(vecBack, vecWords);
    std::vector<char16_t> vecLower(vecWide);
    // Decimal digits have no case, so lowering just A to F turns the whole text into its
    // lower-case form.
    for (char16_t& c : vecLower)
        if (c >= u'A' && c <= u'F')
            c = char16_t(c - u'A' + u'a');
    // Clears the result of the first read, so the comparison below cannot pass on words left from
    // the upper-case text.
    std::fill(vecBack.begin(), vecBack.end(), 0u);
    ASSERT_TRUE(hxformats::wordsOfHex(vecLower.data(), vecBack.size(), vecBack.data()));
    EXPECT_EQ(vecBack, vecWords);

    // Characters next to the digits, and code units whose low byte is a digit.
    for (const char16_t c : {u'/', u':', u'@', u'G', u'`', u'g', u' ', char16_t(0x130), char16_t(0x141), char16_t(0x161),
                             char16_t(0xFF10)}) {
        // The text has 257 * 8 = 2056 characters. The places are the very first, the last
        // character of word 128 (8 * 128 + 7 = 1031) and the very last.
        for (const std::size_t nAt : {std::size_t(0), std::size_t(1031), vecWide.size() - 1}) {
            std::vector<char16_t> vecBad(vecWide);
            vecBad[nAt] = c;
            EXPECT_FALSE(hxformats::wordsOfHex(vecBad.data(), vecWords.size(), vecBack.data()))
                << "code " << unsigned(c) << " at " << nAt;
        }
    }
}

// Every count around the steps the coder takes several words at (none, odd counts, a whole
// block and a word more), from words at any byte offset: the text is each byte's two digits in
// the words' significance order, the wide text the same, both read back to the words, and
// nothing is written past the text or the words. A wrong character at any place of a text, in
// the middle of a step, at its tail or at the seam of two blocks, fails the read.
TEST(HexWords, EveryCountAndOffset_DigitsByByteAndWrongCharactersAnywhereFail)
{
    std::vector<std::size_t> vecCounts;
    for (std::size_t n = 0; n <= 41; ++n)
        vecCounts.push_back(n);
    for (const std::size_t n : {255, 256, 257, 511, 513, 1031, 4099})
        vecCounts.push_back(n);
    const char kGuard = '\x5A';
    for (const std::size_t nCount : vecCounts) {
        for (std::size_t nOffset = 0; nOffset < 4; ++nOffset) {
            SCOPED_TRACE(std::to_string(nCount) + " words at offset " + std::to_string(nOffset));
            // The words start nOffset bytes into a byte store, so three of the four rounds hand
            // the coder an address that may not be aligned for uint32_t. The coder must therefore
            // not rely on the alignment of its input or output.
            std::vector<unsigned char> vecStore(4 * nCount + nOffset + 16, 0);
            std::vector<uint32_t> vecWords(nCount);
            for (std::size_t i = 0; i < nCount; ++i)
                vecWords[i] = uint32_t(i * 2654435761u) ^ uint32_t(0x80FF0017u + nOffset);
            // An empty vector may return a null pointer from data(), and memcpy must not get one
            // even for zero bytes.
            if (nCount > 0)
                std::memcpy(vecStore.data() + nOffset, vecWords.data(), 4 * nCount);
            std::string strWant;
            // The expected digits come from shifts and snprintf, so they depend neither on the
            // coder's table nor on the byte order of the machine.
            for (const uint32_t w : vecWords)
                for (int b = 0; b < 4; ++b) {
                    char szByte[3];
                    std::snprintf(szByte, sizeof szByte, "%02X", unsigned((w >> (8 * b)) & 0xFFu));
                    strWant += szByte;
                }
            // Forty guard characters follow the text. The guard is 'Z', which is no hexadecimal
            // digit, so any digit written past the end changes it and is seen.
            std::vector<char> vecText(8 * nCount + 40, kGuard);
            hxformats::hexOfWords(vecStore.data() + nOffset, nCount, vecText.data());
            ASSERT_EQ(std::string(vecText.data(), 8 * nCount), strWant);
            ASSERT_TRUE(std::all_of(vecText.begin() + std::ptrdiff_t(8 * nCount), vecText.end(),
                                    [&](char c) { return c == kGuard; }));
            std::vector<char16_t> vecWide(8 * nCount + 40, char16_t(kGuard));
            hxformats::hexOfWords(vecStore.data() + nOffset, nCount, vecWide.data());
            // Runs over the whole buffer: below 8 * nCount it expects the digits, from there on
            // the untouched guard.
            for (std::size_t i = 0; i < vecWide.size(); ++i)
                ASSERT_EQ(vecWide[i], char16_t(i < 8 * nCount ? strWant[i] : kGuard)) << "at " << i;

            for (const bool bWide : {false, true}) {
                // The fill byte covers nOffset bytes before the words and 16 after them. The loop
                // below checks both stretches, so a read that stores whole blocks past the last
                // word is caught.
                std::vector<unsigned char> vecBack(4 * nCount + nOffset + 16, 0xA5);
                ASSERT_TRUE(bWide ? hxformats::wordsOfHex(vecWide.data(), nCount, vecBack.data() + nOffset)
                                  : hxformats::wordsOfHex(vecText.data(), nCount, vecBack.data() + nOffset));
                // Testing nCount first keeps memcmp from getting the null pointer an empty vector
                // may return.
                ASSERT_TRUE(nCount == 0 || std::memcmp(vecBack.data() + nOffset, vecWords.data(), 4 * nCount) == 0);
                for (std::size_t i = 0; i < vecBack.size(); ++i) {
                    if (i < nOffset || i >= nOffset + 4 * nCount) {
                        ASSERT_EQ(vecBack[i], 0xA5) << "written outside the words at " << i;
                    }
                }
            }
        }
    }

    // Nine words give 72 characters, few enough to try every wrong character at every place.
    std::vector<uint32_t> vecWords(9);
    for (std::size_t i = 0; i < vecWords.size(); ++i)
        vecWords[i] = uint32_t(i * 0x01234567u + 0x89ABCDEFu);
    std::vector<char> vecText(8 * vecWords.size());
    hxformats::hexOfWords(vecWords.data(), vecWords.size(), vecText.data());
    std::vector<uint32_t> vecBack(vecWords.size());
    for (std::size_t nAt = 0; nAt < vecText.size(); ++nAt)
        for (const char c : {'/', ':', '@', 'G', '`', 'g', ' ', '\0', '\x80', '\xC1', '\xE6', '\xFF'}) {
            std::vector<char> vecBad(vecText);
            vecBad[nAt] = c;
            ASSERT_FALSE(hxformats::wordsOfHex(vecBad.data(), vecWords.size(), vecBack.data()))
                << "code " << unsigned(static_cast<unsigned char>(c)) << " at " << nAt;
        }
    std::vector<uint32_t> vecLong(600, 0xDEADBEEFu);
    std::vector<char> vecLongText(8 * vecLong.size());
    hxformats::hexOfWords(vecLong.data(), vecLong.size(), vecLongText.data());
    // 256 words take 2048 characters, so the first four places lie on both sides of that seam. The
    // last one is the final character, 4799.
    for (const std::size_t nAt : {std::size_t(2046), std::size_t(2047), std::size_t(2048), std::size_t(2049),
                                  vecLongText.size() - 1}) {
        std::vector<char> vecBad(vecLongText);
        vecBad[nAt] = 'x';
        // vecLong also receives the output. Its text was made beforehand, so words stored by a
        // failed read do not affect the next round.
        EXPECT_FALSE(hxformats::wordsOfHex(vecBad.data(), vecLong.size(), vecLong.data())) << "at " << nAt;
    }
}

// A tag of hexadecimal words gives the bytes of the same tag written with its text as the value,
// at any indent and line mode, for no words, a few and more than the writer buffers at once.
TEST(XMLWriter, WriteHexWordsTag_SameBytesAsTheTextValue)
{
    // 200003 words give a value of 1600024 characters in a single tag.
    std::vector<uint32_t> vecWords(200003);
    for (std::size_t i = 0; i < vecWords.size(); ++i)
        vecWords[i] = uint32_t(i * 2654435761u);
    const QString strName = QStringLiteral("HX3.0.Values"), strAttribute = QStringLiteral("Text.Data");
    // The accented letter takes two bytes in UTF-8, so the attribute name has to be converted too
    // and cannot be copied one byte per character.
    const QString strWide = QStringLiteral("Valeur.") + QChar(0xe9);
    for (const bool bNewLines : {true, false}) {
        for (QTextCodec* pCodec : {static_cast<QTextCodec*>(nullptr), QTextCodec::codecForName("UTF-8")}) {
            const auto writeAll = [&](bool bByText) {
                return written(
                    [&](CPLXMLWriter& w) {
                        w.writeOpenTag(QStringLiteral("Root"));
                        w.writeOpenTag(QStringLiteral("Inner"));
                        // Both routes write the same sequence inside two open levels, so the tags
                        // are indented by eight blanks when line ends are on. For n = 0 the text
                        // route passes an empty value, and the direct route has to give the same
                        // bytes.
                        for (const std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(5), vecWords.size()}) {
                            for (const QString* pAttribute : {&strAttribute, &strWide}) {
                                if (bByText) {
                                    std::vector<char> vecText(8 * n);
                                    hxformats::hexOfWords(vecWords.data(), n, vecText.data());
                                    AttrMap map(*pAttribute, QString::fromLatin1(vecText.data(), int(vecText.size())));
                                    w.writeAtomTag(strName, map);
                                } else {
                                    w.writeHexWordsTag(strName, *pAttribute, vecWords.data(), n);
                                }
                            }
                        }
                        w.writeCloseTag(QStringLiteral("Inner"));
                        w.writeCloseTag(QStringLiteral("Root"));
                    },
                    bNewLines, pCodec);
            };
            const QByteArray expected = writeAll(true);
            // The longest value is written under both attribute names, at eight characters a word,
            // so the file must exceed 16 characters per word: 3200048.
            ASSERT_GT(expected.size(), int(16 * vecWords.size()));
            EXPECT_EQ(writeAll(false), expected) << "line ends " << bNewLines << ", codec " << (pCodec != nullptr);
        }
    }
}

TEST(XMLWriter, HasWriteError_ReportsAFailedDevice)
{
    // A QBuffer opened for reading refuses writes, which stands for a device that fails.
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    CPLXMLWriter writer(&readOnly);
    writer.writeAtomTag("E");
    // The writer is still alive here, so the answer cannot wait for the destructor to pass the
    // bytes on.
    EXPECT_TRUE(writer.hasWriteError());
}

// Google Test builds a new fixture for each test, so each one gets its own directory, which
// QTemporaryDir removes at the end.
class XMLFiles : public ::testing::Test {
protected:
    // Every call uses the same path, so a document has to be loaded before the next write replaces
    // the file.
    QString write(const QByteArray& bytes)
    {
        const QString path = m_dir.path() + "/file.xml";
        hxtest::writeFile(path, bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

TEST_F(XMLFiles, Reader_NavigatesElementsAndCursor)
{
    const QString path = write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<Root a=\"1\" b=\"2\">\n"
                               "    <First x=\"y\">text</First>\n"
                               "    <!-- note -->\n"
                               "    <Second><Inner/></Second>\n"
                               "</Root>\n");
    CPLXMLReader reader;
    ASSERT_TRUE(reader.createXMLDocumentFormFile(path));
    reader.setRootElement();
    EXPECT_EQ(reader.getRootElementTag(), "Root");
    // setRootElement places the cursor on the root's first child, not on the root itself.
    EXPECT_EQ(reader.getCurrentElementTag(), "First");
    QDomElement root = reader.getRootElement();
    // Counts nodes and not just elements: First, the comment and Second. The blanks between the
    // tags do not count. Likewise the text inside First counts as one child below.
    EXPECT_EQ(reader.getChildElementCount(root), 3);
    int attributes = 0;
    reader.getAttributeCount(root, attributes);
    EXPECT_EQ(attributes, 2);

    QDomElement first = reader.getFirstChild(root);
    EXPECT_EQ(reader.getAttributeValue(first, "x"), "y");
    EXPECT_EQ(reader.getAttributeValue(first, "missing"), "");
    EXPECT_TRUE(reader.doesElementContainAttribute(first, "x"));
    EXPECT_TRUE(reader.isTextDataPresent(first));
    EXPECT_EQ(reader.getChildElementCount(first), 1);
    EXPECT_EQ(reader.getSiblingElementCount(first), 3);
    // The comment after First stops the element step; the cursor step passes over it.
    EXPECT_TRUE(reader.getNextSiblingElement(first).isNull());
    // The call that takes an element leaves the cursor where it was. The calls without an argument
    // move it, from First to Second and then to Inner.
    EXPECT_EQ(reader.getCurrentElementTag(), "First");
    EXPECT_EQ(reader.getNextSiblingElement().tagName(), "Second");
    EXPECT_EQ(reader.getNextChildElement().tagName(), "Inner");
    EXPECT_EQ(reader.getParentElement(reader.getCurrentElement()).tagName(), "Second");
    EXPECT_EQ(reader.getLastChild(root).tagName(), "Second");
    // The parent of the root is the document, which is no element, so the result is null.
    EXPECT_TRUE(reader.getParentElement(root).isNull());
}

TEST_F(XMLFiles, Reader_FirstChildCommentGivesNull)
{
    const QString path = write("<Root><!-- c --><A/></Root>");
    CPLXMLReader reader;
    ASSERT_TRUE(reader.createXMLDocumentFormFile(path));
    reader.setRootElement();
    QDomElement root = reader.getRootElement();
    // The first child node is taken as it is. A comment is no element, so the result is null and A
    // is not searched for; the cursor set by setRootElement is null for the same reason.
    EXPECT_TRUE(reader.getFirstChild(root).isNull());
    EXPECT_TRUE(reader.getCurrentElement().isNull());
}

TEST_F(XMLFiles, Reader_MissingOrBrokenFile)
{
    CPLXMLReader reader;
    QString message = "untouched";
    int line = -1;
    EXPECT_FALSE(reader.createXMLDocumentFormFile(m_dir.path() + "/absent.xml", &message, &line));
    // A file that cannot be opened leaves the message alone, so a caller must judge by the return
    // value. The message and the line are filled when the text is read but does not parse.
    EXPECT_EQ(message, "untouched");
    reader.setRootElement();
    // After a failed load the reader can still be asked, and it answers with a null root and an
    // empty tag name.
    EXPECT_TRUE(reader.getRootElement().isNull());
    EXPECT_TRUE(reader.getRootElementTag().isEmpty());
    EXPECT_FALSE(reader.createXMLDocumentFormFile(write("<Root><A></Root>"), &message, &line));
    EXPECT_NE(message, "untouched");
    EXPECT_GT(line, 0);
}

namespace {

/// A hexadecimal text long enough to be taken out of the document before it is parsed.
QByteArray longHex(char cFirst, int nLength = 6000)
{
    static const char szDigits[] = "0123456789abcdefABCDEF";
    QByteArray oText(nLength, '0');
    // The step 7 shares no factor with 22, so the text runs through all the digits in both cases.
    // For 'A', code 65, the remainders 6, 13 and 20 follow, and the text starts A6dE.
    for (int i = 0; i < nLength; ++i)
        oText[i] = szDigits[(i * 7 + cFirst) % 22];
    // Fixes the first character, so values made from different letters are told apart at once.
    oText[0] = cFirst;
    return oText;
}

// What a bare QDomDocument makes of a text: the document as a string, or the message and position
// of the error. The reader is measured against it.
struct PlainParse {
    bool bParsed = false;
    QString strDocument, strMessage;
    int nLine = 0, nColumn = 0;
};

PlainParse plainParse(const QByteArray& oBytes)
{
    PlainParse o;
    QDomDocument oDocument(QStringLiteral("XMLFILE"));
    o.bParsed = oDocument.setContent(oBytes, false, &o.strMessage, &o.nLine, &o.nColumn);
    // An indent of -1 adds no white space, so two strings differ just where the documents do.
    o.strDocument = oDocument.toString(-1);
    return o;
}

} // namespace

namespace {

/// Every attribute of \a oPlain's elements, in document order, read from the same element of
/// \a reader's document through its value calls: the same texts.
void expectSameValues(CPLXMLReader& reader, const QDomElement& oPlain, const QDomElement& oKept, const char* pszCase)
{
    ASSERT_EQ(oPlain.tagName(), oKept.tagName()) << pszCase;
    const QDomNamedNodeMap oAttributes = oPlain.attributes();
    ASSERT_EQ(oAttributes.count(), oKept.attributes().count()) << pszCase;
    for (int i = 0; i < oAttributes.count(); ++i) {
        const QString strName = oAttributes.item(i).nodeName();
        const QString strWant = oPlain.attribute(strName);
        EXPECT_EQ(reader.getAttributeValue(oKept, strName), strWant) << pszCase << " " << strName.toStdString();
        const CPLAttributeText oText = reader.getAttributeText(oKept, strName);
        EXPECT_EQ(oText.toString(), strWant) << pszCase << " " << strName.toStdString();
        EXPECT_EQ(oText.size(), size_t(strWant.size())) << pszCase;
        // Compares a text built from a plain string with the one the reader returns, whichever
        // storage that one uses.
        EXPECT_TRUE(oText == CPLAttributeText(strWant)) << pszCase;
    }
    QDomElement a = oPlain.firstChildElement(), b = oKept.firstChildElement();
    for (; !a.isNull() && !b.isNull(); a = a.nextSiblingElement(), b = b.nextSiblingElement())
        expectSameValues(reader, a, b, pszCase);
    // The loop ends when either side runs out. Both must run out together, or one element has more
    // children than the other.
    EXPECT_EQ(a.isNull(), b.isNull()) << pszCase;
}

} // namespace

TEST_F(XMLFiles, Reader_LongHexValues_SameDocumentAsAPlainParse)
{
    // c has 4096 characters and shortHex 4095, one on each side of the length from which a value
    // counts as long.
    const QByteArray a = longHex('A'), b = longHex('7'), c = longHex('f', 4096), shortHex = longHex('1', 4095);
    // Long enough, but made of blanks and one letter that is no digit, so length alone must not
    // decide.
    const QByteArray blanks = QByteArray(6000, ' ') + "x";
    // In UTF-16 a digit takes two bytes, so a scan of the raw bytes finds no run of digits and the
    // value has to reach the parser intact.
    const QByteArray utf16 = QTextCodec::codecForName("UTF-16")->fromUnicode(QString::fromLatin1("<R Q=\"" + a + "\"/>"));
    // Each text sets a trap for a scan that looks for long values before parsing: tags inside
    // comments or sections, blanks around the equals sign, and values that start with 6000 digits
    // but end in a character reference or a g. Broken texts are included because their errors must
    // match as well.
    struct Case {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"file frame", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE HX3.0.Analysis.Data>\n"
                       "<HX3.0.Analysis.Data Version=\"2.0\" Date.Time=\"1/2/26, 3:04 AM\">\n"
                       "    <HX3.0.BTOM.Data>\n        <HX3.0.BTOM.Values Text.Data=\"" + a + "\"/>\n"
                       "        <HX3.0.BTOM.Values Text.Data=\"" + b + "\"/>\n    </HX3.0.BTOM.Data>\n"
                       "</HX3.0.Analysis.Data>\n"},
        {"root, several in one element, single quotes, blanks around =",
         "<R T='" + a + "' U = \"" + b + "\" v=\"1\"><E  W\n=\t'" + c + "' X=\"" + a + "\"/></R>"},
        {"nested after text, comments, instructions and sections that look like tags",
         "<R><!-- <E Text.Data=\"" + a + "\"/> --><?pi <E Q=\"" + b + "\"?>"
         "<![CDATA[<E Q=\"" + c + "\"/>]]>text &amp; more<A><B><C Q=\"" + b + "\">x</C></B></A><D Q=\"" + a + "\"/></R>"},
        {"values that are not long hexadecimal stay where they are",
         "<R S=\"" + shortHex + "\" N=\"" + blanks + "\" M=\"" + a + "&#65;\" L=\"" + a + "g\"/>"},
        {"a document type with an internal subset", "<!DOCTYPE R [<!ENTITY e \"x\">]><R Q=\"" + a + "\">&e;</R>"},
        {"a document type with a quoted identifier", "<!DOCTYPE R SYSTEM \"a>b\"><R Q=\"" + a + "\"/>"},
        {"the marker text already in the file", "<R Q=\"" + a + "\" M=\"hx-lifted-value-0\"/>"},
        // A value of an earlier element that reads like the marker through a character reference
        // is a value of its own: the long value belongs to the element it was written in.
        {"a marker look-alike through a character reference, in an earlier element",
         "<R><E Q=\"hx&#45;lifted-value-0\"/><E Q=\"" + a + "\"/></R>"},
        {"an unterminated value", "<R Q=\"" + a + "\"><E Q=\"" + b},
        {"a broken element after a long value", "<R Q=\"" + a + "\"><E></R>"},
        {"a duplicated long attribute", "<R Q=\"" + a + "\" Q=\"" + b + "\"/>"},
        {"an element left open", "<R><E Q=\"" + a + "\"/>"},
        {"UTF-16 with its byte-order mark", utf16},
    };
    for (const Case& o : cases) {
        const PlainParse oPlain = plainParse(o.text);
        CPLXMLReader reader;
        QString strMessage;
        int nLine = 0, nColumn = 0;
        // Refused texts must report the message, line and column of the plain parse, so taking
        // values out must not shift the reported positions.
        EXPECT_EQ(reader.createXMLDocumentFormFile(write(o.text), &strMessage, &nLine, &nColumn), oPlain.bParsed) << o.name;
        if (oPlain.bParsed) {
            reader.setRootElement();
            EXPECT_EQ(reader.getRootElement().ownerDocument().toString(-1), oPlain.strDocument) << o.name;
        } else {
            EXPECT_EQ(strMessage, oPlain.strMessage) << o.name;
            EXPECT_EQ(nLine, oPlain.nLine) << o.name;
            EXPECT_EQ(nColumn, oPlain.nColumn) << o.name;
        }
        // Kept in the file's text, the values read back through the reader are a plain parse's.
        CPLXMLReader kept;
        kept.setLongHexValues(CPLXMLReader::LongHexValues::KeptInText);
        // Drops the message of the first reader, so the check below sees what this load reports.
        strMessage.clear();
        EXPECT_EQ(kept.createXMLDocumentFormFile(write(o.text), &strMessage, &nLine, &nColumn), oPlain.bParsed) << o.name;
        if (oPlain.bParsed) {
            // Parsed once more because PlainParse keeps just the text of the document, while the
            // walk needs its elements.
            QDomDocument oDocument;
            ASSERT_TRUE(oDocument.setContent(o.text, false)) << o.name;
            kept.setRootElement();
            expectSameValues(kept, oDocument.documentElement(), kept.getRootElement(), o.name);
        } else {
            EXPECT_EQ(strMessage, oPlain.strMessage) << o.name;
        }
    }

    // The values come back whole, and the cursor walks the same elements.
    CPLXMLReader reader;
    // Uses the default mode. In this text W has blanks, a line break and a tab around its equals
    // sign.
    ASSERT_TRUE(reader.createXMLDocumentFormFile(write(cases[1].text)));
    reader.setRootElement();
    const QDomElement oRoot = reader.getRootElement();
    EXPECT_EQ(reader.getAttributeValue(oRoot, "T"), QString::fromLatin1(a));
    EXPECT_EQ(reader.getAttributeValue(oRoot, "U"), QString::fromLatin1(b));
    EXPECT_EQ(reader.getAttributeValue(oRoot, "v"), "1");
    EXPECT_EQ(reader.getCurrentElementTag(), "E");
    EXPECT_EQ(reader.getAttributeValue(reader.getCurrentElement(), "W"), QString::fromLatin1(c));
    EXPECT_EQ(reader.getAttributeValue(reader.getCurrentElement(), "X"), QString::fromLatin1(a));
}

TEST_F(XMLFiles, AttributeText_DecodeWords_ExactLengthAndDigitsElseAClearError)
{
    // Two words: 0x04030201 and 0x0DF0ADDE (bytes least significant first).
    const QByteArray oTwoWords = "01020304DEADF00D";
    // 1000 copies of 16 characters give 16000 characters, which are 2000 words: even places hold
    // the first word, odd ones the second.
    QByteArray oLong;
    for (int i = 0; i < 1000; ++i)
        oLong += oTwoWords;
    // O has 16003 characters, no multiple of eight. B keeps the length of L but has an x at place
    // 7000, so just the digit check can refuse it. W is one short word whose last character is no
    // digit.
    const QString strPath = write("<R L=\"" + oLong + "\" S=\"" + oTwoWords + "\" O=\"" + oLong + "123\" B=\"" + oLong.left(7000)
                                  + "x" + oLong.mid(7001) + "\" E=\"\" W=\"0102030G\"/>");
    CPLXMLReader reader;
    // The mode is chosen before the load, because loading decides whether a long value goes into
    // the document or stays in the file's text.
    reader.setLongHexValues(CPLXMLReader::LongHexValues::KeptInText);
    ASSERT_TRUE(reader.createXMLDocumentFormFile(strPath));
    reader.setRootElement();
    const QDomElement oRoot = reader.getRootElement();
    // The long value stays in the file's text: the document holds only a marker for it.
    EXPECT_NE(oRoot.attribute("L"), QString::fromLatin1(oLong));
    const CPLAttributeText oKept = reader.getAttributeText(oRoot, "L");
    const CPLAttributeText oShort = reader.getAttributeText(oRoot, "S");

    std::vector<uint32_t> vecWords(2000, 0);
    QString strError;
    ASSERT_TRUE(oKept.decodeWords(2000, vecWords.data(), &strError)) << strError.toStdString();
    EXPECT_EQ(vecWords[0], 0x04030201u);
    EXPECT_EQ(vecWords[1999], 0x0DF0ADDEu);
    ASSERT_TRUE(oShort.decodeWords(2, vecWords.data()));
    EXPECT_EQ(vecWords[1], 0x0DF0ADDEu);

    // pszError is a word the message must contain. It tells a refusal by length from one by a
    // wrong digit.
    struct Refusal {
        const char* name;
        CPLAttributeText oText;
        size_t nCount;
        const char* pszError;
    };
    // The text length must equal eight times the count. 2001 words would not fit into vecWords, so
    // the length has to be refused before a word is stored. For size_t(-1) / 4 the product
    // overflows: with 64 bits it wraps to 8 below 2^64.
    const Refusal refusals[] = {
        {"a length that is no whole number of words", reader.getAttributeText(oRoot, "O"), 2000, "characters"},
        {"a count one word too many", oKept, 2001, "characters"},
        {"a count one word too few", oKept, 1999, "characters"},
        {"a count whose text length wraps around", oKept, size_t(-1) / 4, "characters"},
        {"a character that is no digit in a long value", reader.getAttributeText(oRoot, "B"), 2000, "hexadecimal"},
        {"a character that is no digit in a short value", reader.getAttributeText(oRoot, "W"), 1, "hexadecimal"},
        {"an empty text for one word", reader.getAttributeText(oRoot, "E"), 1, "characters"},
        {"a missing attribute", reader.getAttributeText(oRoot, "absent"), 1, "characters"},
    };
    for (const Refusal& r : refusals) {
        strError.clear();
        EXPECT_FALSE(r.oText.decodeWords(r.nCount, vecWords.data(), &strError)) << r.name;
        EXPECT_TRUE(strError.contains(QLatin1String(r.pszError))) << r.name << ": " << strError.toStdString();
        // The error pointer is optional; without it the refusal must be the same.
        EXPECT_FALSE(r.oText.decodeWords(r.nCount, vecWords.data())) << r.name << " (no error asked for)";
    }
    // An empty text holds zero words.
    EXPECT_TRUE(reader.getAttributeText(oRoot, "E").decodeWords(0, nullptr));

    // Equal texts compare equal whether they come from the file or from the document.
    EXPECT_TRUE(oKept == CPLAttributeText(QString::fromLatin1(oLong)));
    EXPECT_TRUE(oKept == reader.getAttributeText(oRoot, "L"));
    // Both texts have 16000 characters and differ at one place, so equal lengths do not settle the
    // comparison.
    EXPECT_FALSE(oKept == reader.getAttributeText(oRoot, "B"));
    EXPECT_FALSE(oKept == oShort);

    // The text shares the file's bytes: it outlives the reader and the next document.
    ASSERT_TRUE(reader.createXMLDocumentFormFile(write("<R/>")));
    // Zeroes the words, so the check below needs a new decode. Place 1998 is even and holds the
    // first word of the pair.
    std::fill(vecWords.begin(), vecWords.end(), 0u);
    ASSERT_TRUE(oKept.decodeWords(2000, vecWords.data()));
    EXPECT_EQ(vecWords[1998], 0x04030201u);
}

TEST_F(XMLFiles, Reader_LongHexKeptInText_TruncatedOrBrokenFileRefusedAsAPlainParse)
{
    const QByteArray a = longHex('A');
    const QByteArray oWhole = "<R><E Q=\"" + a + "\"/><E Q=\"" + a + "\"/></R>";
    // Nine characters precede the first value. The cuts leave 3 digits, then 3000 digits, then the
    // text up to the slash of the second E, and last the whole text without its final bracket.
    for (const int nCut : {12, 9 + 3000, int(oWhole.size()) - 5, int(oWhole.size()) - 1}) {
        const QByteArray oCut = oWhole.left(nCut);
        const PlainParse oPlain = plainParse(oCut);
        // Makes sure the reference itself refuses the cut text; otherwise the comparisons below
        // would mean nothing.
        ASSERT_FALSE(oPlain.bParsed);
        CPLXMLReader reader;
        reader.setLongHexValues(CPLXMLReader::LongHexValues::KeptInText);
        QString strMessage;
        int nLine = 0, nColumn = 0;
        EXPECT_FALSE(reader.createXMLDocumentFormFile(write(oCut), &strMessage, &nLine, &nColumn)) << nCut;
        EXPECT_EQ(strMessage, oPlain.strMessage) << nCut;
        EXPECT_EQ(nColumn, oPlain.nColumn) << nCut;
        reader.setRootElement();
        // A refused document has a null root, and asking it for an attribute gives an empty text.
        EXPECT_TRUE(reader.getAttributeText(reader.getRootElement(), "Q").isEmpty()) << nCut;
    }
}
