// The hexadecimal codec of result documents, the image-window note, spot texts and the spectrum
// library files written and read back.

#include "files/SpumVyreDatabase.h"
#include "files/SpumVyreHexCodec.h"
#include "files/SpumVyreNote.h"
#include "files/SpumVyreXmlReader.h"
#include "hxtest/TestMain.h"

#include "hxformats/common/PLPlatform.h"
#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

TEST(HexCodec, CountBeyondTheLongestText_GivesNoBlock)
{
    // The values are not read when the block is refused: one value stands for the many.
    const qint32 v = 1;
    // One qint32 takes 4 bytes, so 8 hexadecimal digits. The longest text divided by 8 is
    // therefore the largest count allowed, and one more must be refused.
    const long long nMost = hxunmix::kMaxHexTextLength / 8;
    // The other counts aim at overflow: 2^31 / 8 values need 2^31 characters, one more than a
    // signed 32-bit size can hold; 2^32 would become 0 if cut to 32 bits; -1 is no count at all.
    for (const long long nCount : {nMost + 1, (1LL << 31) / 8, (1LL << 32), -1LL}) {
        SCOPED_TRACE(nCount);
        EXPECT_TRUE(hxunmix::valueBufToTextBuf(&v, nCount).isNull());
    }
    // A count of 0 is no error, it simply gives no text. isEmpty() holds for a null array too, so
    // the check does not tell the two apart.
    EXPECT_TRUE(hxunmix::valueBufToTextBuf(&v, 0).isEmpty());
}

TEST(HexCodec, LittleEndianUpperCase_ReadsBothCases_RefusesBadText)
{
    // 258 is 0x00000102. With the lowest byte first this gives the bytes 02 01 00 00 and so the
    // text "02010000".
    const qint32 v = 258;
    EXPECT_EQ(hxunmix::valueBufToTextBuf(&v, 1), QByteArray("02010000"));
    qint32 out = 0;
    // The last pair is the highest byte: 0x0A000102 = 10 * 16777216 + 258 = 167772418. The length
    // passed counts characters, the last argument counts values.
    ASSERT_TRUE(hxunmix::textBufToValueBuf("0201000A", 8, &out, 1));
    EXPECT_EQ(out, 167772418);
    ASSERT_TRUE(hxunmix::textBufToValueBuf("0201000a", 8, &out, 1));
    EXPECT_EQ(out, 167772418);
    EXPECT_FALSE(hxunmix::textBufToValueBuf("0201000", 7, &out, 1)) << "short text";
    EXPECT_FALSE(hxunmix::textBufToValueBuf("0201000G", 8, &out, 1)) << "not a digit";
    // A double takes 8 bytes, so 16 digits, and two of them 32. The bytes are carried over rather
    // than a decimal text, which is why the values read back may be compared for exact equality.
    const double d[2] = {0.1, -3.5e200};
    const QByteArray t = hxunmix::valueBufToTextBuf(d, 2);
    EXPECT_EQ(t.size(), 32);
    double back[2] = {0, 0};
    ASSERT_TRUE(hxunmix::textBufToValueBuf(t.constData(), t.size(), back, 2));
    EXPECT_EQ(back[0], 0.1);
    EXPECT_EQ(back[1], -3.5e200);
    // Read in place from a QString's UTF-16 text: the same values, and a character beyond Latin-1
    // whose low byte is a digit (U+0130 ends in 0x30, "0") is no digit.
    const QString strWide = QString::fromLatin1(t);
    double wide[2] = {0, 0};
    // utf16() hands over 16-bit units, and the size counts those units rather than bytes. memcmp
    // then compares the bits of both results.
    ASSERT_TRUE(hxunmix::textBufToValueBuf(strWide.utf16(), strWide.size(), wide, 2));
    EXPECT_EQ(std::memcmp(wide, back, sizeof back), 0);
    ASSERT_TRUE(hxunmix::textBufToValueBuf(QStringLiteral("0201000a").utf16(), 8, &out, 1));
    EXPECT_EQ(out, 167772418);
    // The texts have the full eight characters, so only the wrong character can be the reason for
    // refusal. It stands last in the first and third text and in the middle of the second, where
    // U+0141 has the low byte 0x41, "A".
    for (const QString& strBad : {QStringLiteral("0201000") + QChar(0x0130), QStringLiteral("02010") + QChar(0x0141) + QStringLiteral("00"),
                                  QStringLiteral("0201000G")}) {
        out = 5;
        EXPECT_FALSE(hxunmix::textBufToValueBuf(strBad.utf16(), strBad.size(), &out, 1)) << strBad.toStdString();
    }
    EXPECT_FALSE(hxunmix::textBufToValueBuf(QStringLiteral("0201000").utf16(), 7, &out, 1)) << "short text";
}

TEST(ResultDocumentWriter, HexBlockPutInPlaceOfTheMarkerAfterThePrefix)
{
    std::vector<qint32> vPixels(3000);
    // Neighbouring pixels differ, so a block that was shifted, cut or repeated would show up in
    // the comparison after reading back.
    for (std::size_t i = 0; i < vPixels.size(); ++i)
        vPixels[i] = static_cast<qint32>(7 * i);
    QDomDocument oDoc;
    QDomElement oRoot = oDoc.createElement(QStringLiteral("R"));
    oDoc.appendChild(oRoot);
    QDomElement oIndex = oDoc.createElement(QStringLiteral("Index"));
    // The tree holds only the short marker. The digits are put in when the document is turned into
    // text, so the tree itself never carries the 24000 characters of this block (3000 values of 8
    // digits).
    oIndex.setAttribute(QStringLiteral("Text.Data"), hxunmix::hexBlockMarker());
    oRoot.appendChild(oIndex);
    // An element behind the marker shows that the text following the block is kept.
    oRoot.appendChild(oDoc.createElement(QStringLiteral("After")));
    const QByteArray oHex = hxunmix::valueBufToTextBuf(vPixels.data(), static_cast<long long>(vPixels.size()));
    const QString strPrefix = QStringLiteral("<?xml version=\"1.0\"?>\n");
    const QString strText = hxunmix::documentTextWithHexBlock(oDoc, 1, oHex, strPrefix);
    // The expected text is made the plain way: write the whole tree, then replace the marker. The
    // writer under test must give exactly the same characters.
    QString strExpected = oDoc.toString(1);
    strExpected.replace(hxunmix::hexBlockMarker(), QString::fromLatin1(oHex));
    EXPECT_EQ(strText, strPrefix + strExpected);
    EXPECT_EQ(hxunmix::documentTextWithHexBlock(oDoc, 1, oHex), strExpected) << "no prefix";
    // Read back: the same pixels.
    QDomDocument oBack;
    // The prefix is the XML declaration, so reading the joined text also shows that it stands
    // where a parser accepts it.
    ASSERT_TRUE(hxunmix::readXmlDocument(strText, oBack));
    const QString strData = oBack.documentElement().firstChildElement().attribute(QStringLiteral("Text.Data"));
    std::vector<qint32> vBack(vPixels.size());
    ASSERT_TRUE(hxunmix::textBufToValueBuf(strData.utf16(), strData.size(), vBack.data(),
                                           static_cast<long long>(vBack.size())));
    EXPECT_EQ(vBack, vPixels);
    // Without a marker the tree's text is returned after the prefix.
    QDomDocument oPlain;
    oPlain.appendChild(oPlain.createElement(QStringLiteral("P")));
    // With no marker to replace, the digits passed in must not turn up anywhere in the text.
    EXPECT_EQ(hxunmix::documentTextWithHexBlock(oPlain, 1, oHex, strPrefix), strPrefix + oPlain.toString(1));
}

TEST(ResultDocumentReader, KeepsTreeAndLongValues_RefusesBrokenText)
{
    // "A" is a hexadecimal digit, so the value is one run of 200000 digits and must reach the
    // attribute at full length.
    const QString strLong(200000, QLatin1Char('A'));
    const QString strText = QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE R>\n<R Version=\"2\">\n"
                                           "  <!-- note -->\n  <Mask Text.Data=\"%1\" Pixels=\"3\"/>\n"
                                           "  <Note>a &amp; b</Note>\n  <Empty/>\n</R>\n")
                                .arg(strLong);
    QDomDocument oDoc;
    ASSERT_TRUE(hxunmix::readXmlDocument(strText, oDoc));
    const QDomElement oRoot = oDoc.documentElement();
    EXPECT_EQ(oRoot.tagName(), QStringLiteral("R"));
    EXPECT_EQ(oRoot.attribute(QStringLiteral("Version")), QStringLiteral("2"));
    EXPECT_EQ(oRoot.firstChildElement(QStringLiteral("Mask")).attribute(QStringLiteral("Text.Data")), strLong);
    EXPECT_EQ(oRoot.firstChildElement(QStringLiteral("Note")).text(), QStringLiteral("a & b"));
    EXPECT_EQ(oRoot.childNodes().count(), 3) << "comments and layout white space are not nodes";
    EXPECT_FALSE(oRoot.firstChildElement(QStringLiteral("Empty")).isNull());

    // The four texts fail in different ways: no markup, a tag closed by the wrong name, nothing at
    // all, and an attribute given twice.
    for (const QString& strBad : {QStringLiteral("not xml"), QStringLiteral("<R><A></R>"), QString(),
                                  QStringLiteral("<R a=\"1\" a=\"2\"/>")}) {
        QString strError;
        EXPECT_FALSE(hxunmix::readXmlDocument(strBad, oDoc, &strError)) << strBad.toStdString();
        // oDoc still holds the tree of the good text when the loop starts. The null root shows
        // that a failed read leaves no old content behind for a caller to take as the new
        // document.
        EXPECT_TRUE(oDoc.documentElement().isNull());
        EXPECT_FALSE(strError.isEmpty());
    }
}

TEST(ResultDocumentReader, LongHexRunsAnywhere_SameValuesAsTheDomParser)
{
    // 5000 zeros and "9aF" make 5003 digits with both cases at the end. Cases that need a certain
    // length take the first n characters of it.
    const QString strHex = QString(5000, QLatin1Char('0')) + QStringLiteral("9aF");
    const QString strOther = QString(4200, QLatin1Char('e'));
    struct Case {
        const char* name;
        QString strText;
    };
    // The break positions are chosen around multiples of 32: 4128 = 129 * 32 and 4160 = 130 * 32
    // fall on one, 4127 just before, 4097 and 4099 just after. The runs of 4096 and 4095 digits
    // differ by a single character, and the text that looks like a marker must come through as
    // ordinary content.
    const Case aCases[] = {
        {"two attributes and single quotes", QStringLiteral("<R a=\"%1\" b='%2'><C x=\"1\"/></R>").arg(strHex, strOther)},
        {"quoted run in text", QStringLiteral("<R><T>say \"%1\" twice \"%2\"</T></R>").arg(strHex, strOther)},
        {"runs back to back", QStringLiteral("<R><T>\"%1\"%2\"</T></R>").arg(strHex, strOther)},
        {"run broken by a letter", QStringLiteral("<R a=\"%1g%2\"/>").arg(strHex, strOther)},
        // Characters next to the digits' ranges, and beyond Latin-1 with a digit as low byte, at
        // places before, on and after a multiple of 32 characters into the run.
        {"run broken by @ after 4099", QStringLiteral("<R a=\"%1@%2\"/>").arg(strHex.left(4099), strOther)},
        {"run broken by ` after 4128", QStringLiteral("<R a=\"%1`%2\"/>").arg(strHex.left(4128), strOther)},
        {"run broken by G after 4160", QStringLiteral("<R a=\"%1G%2\"/>").arg(strHex.left(4160), strOther)},
        {"run broken by / after 4097", QStringLiteral("<R a=\"%1/%2\"/>").arg(strHex.left(4097), strOther)},
        {"run broken by : after 4127", QStringLiteral("<R a=\"%1:%2\"/>").arg(strHex.left(4127), strOther)},
        {"run broken by U+0130 after 4100",
         QStringLiteral("<R a=\"%1%2%3\"/>").arg(strHex.left(4100), QString(QChar(0x0130)), strOther)},
        {"run broken by U+0661 after 4200",
         QStringLiteral("<R a=\"%1%2%3\"/>").arg(strHex.left(4200), QString(QChar(0x0661)), strOther)},
        {"run of exactly 4096", QStringLiteral("<R a=\"%1\"/>").arg(strHex.left(4096))},
        {"run of 4095", QStringLiteral("<R a=\"%1\"/>").arg(strHex.left(4095))},
        {"quote of the other kind inside", QStringLiteral("<R a='x\"%1\"y'/>").arg(strHex)},
        {"marker text already there", QStringLiteral("<R a=\"@@SPUM-HEX-RUN-0@@\" b=\"%1\"/>").arg(strHex)},
        {"CDATA", QStringLiteral("<R><![CDATA[\"%1\"]]></R>").arg(strHex)},
    };
    for (const Case& c : aCases) {
        QDomDocument oOurs;
        ASSERT_TRUE(hxunmix::readXmlDocument(c.strText, oOurs)) << c.name;
        QDomDocument oDom;
        // QDomDocument's own parser is the reference. Writing both trees with indent -1 adds no
        // line breaks or spaces, so the texts differ only where the trees do.
        ASSERT_TRUE(oDom.setContent(c.strText)) << c.name;
        EXPECT_EQ(oOurs.toString(-1), oDom.toString(-1)) << c.name;
    }
    // A run in an unclosed value still makes the text refused.
    QDomDocument oDoc;
    // The first text closes its quote but not its tag; the second closes neither.
    EXPECT_FALSE(hxunmix::readXmlDocument(QStringLiteral("<R a=\"%1\"").arg(strHex), oDoc));
    EXPECT_FALSE(hxunmix::readXmlDocument(QStringLiteral("<R a=\"%1/>").arg(strHex), oDoc));
}

TEST(ImageWindowNote, EditsAndSpotTexts)
{
    // A note is a row of "key=value;" entries. Removing one takes its ';' along, replacing a value
    // keeps the entry's place, and adding puts the new entry last, even when its value is empty.
    QString note = QStringLiteral("Sequence ID=S1;Binning Factor=4;");
    hxunmix::removeKeyValPairFrmIWN(&note, QStringLiteral("Sequence ID"));
    hxunmix::replaceKeyValInIWN(&note, QStringLiteral("Binning Factor"), QStringLiteral("8"));
    hxunmix::addKeyValPairToIWN(&note, QStringLiteral("Folder On Disk"), QString());
    EXPECT_EQ(note, QStringLiteral("Binning Factor=8;Folder On Disk=;"));
    QString last = QStringLiteral("A=1;B=2");
    hxunmix::removeKeyValPairFrmIWN(&last, QStringLiteral("B"));
    EXPECT_EQ(last, QStringLiteral("A=1;B=2")) << "an entry without ';' stays";
    struct Spot {
        int n;
        const char* suffix;
    };
    // The number is shown by its last three digits, so 1000 gives "_000". Only 0 itself gives no
    // suffix.
    for (const Spot& s : {Spot{0, ""}, Spot{1, "_001"}, Spot{7, "_007"}, Spot{12, "_012"}, Spot{1000, "_000"}})
        EXPECT_EQ(hxunmix::spotSuffix(s.n), QString::fromLatin1(s.suffix)) << s.n;
    // Each entry is scaled alone: 10 * 0.5 = 5 and 20 * 0.5 = 10. A list is written with ';' after
    // its last entry whether or not it came with one, while a single value without ';' stays
    // without.
    EXPECT_EQ(hxunmix::rescaleSpotValue("10;20;", 0.5f), QStringLiteral("5;10;"));
    EXPECT_EQ(hxunmix::rescaleSpotValue("10;20", 0.5f), QStringLiteral("5;10;"));
    EXPECT_EQ(hxunmix::rescaleSpotValue("30", 0.5f), QStringLiteral("15"));
}

// Gives each test an application support folder of its own, so that the library folder starts out
// missing and nothing written here reaches another test.
class SpectrumLibrary : public ::testing::Test
{
protected:
    void SetUp() override { hxformats::setApplicationSupportRoot(m_oRoot.path()); }
    // The suite's folder is set again before m_oRoot is destroyed and its directory deleted, so
    // the root never points to a folder that is gone.
    void TearDown() override { hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot()); }

    // Two spectra over the same three wavelength pairs, as the file needs them: a row holds one
    // pair followed by one value for each spectrum.
    static QList<SpectrumPlotParams> twoSpectra()
    {
        QList<SpectrumPlotParams> lst;
        for (int i = 0; i < 2; ++i) {
            SpectrumPlotParams s;
            s.Ctrl.strName = i == 0 ? QStringLiteral("A") : QStringLiteral("B");
            s.Ctrl.strColor = i == 0 ? QStringLiteral("lime") : QStringLiteral("red");
            s.Ctrl.bSelected = i == 0;
            s.Origin = i == 0 ? QStringLiteral("Library") : QStringLiteral("Guided");
            // The emissions are 500, 520 and 540. The first spectrum has 0.000123457 times 1, 2
            // and 3, the second twice that, so its first value is 0.000246914.
            for (int p = 0; p < 3; ++p)
                s.Points.append(qMakePair(SSD_KeyPair("465", QString::number(500 + 20 * p)), (i + 1) * 0.000123457 * (p + 1)));
            lst.append(s);
        }
        return lst;
    }

    QTemporaryDir m_oRoot;
};

TEST_F(SpectrumLibrary, WriteReadBack_NineLinesAndListing)
{
    SpumVyreDatabase db;
    const QString strFolder = SpumVyreDatabase::libraryFolder();
    ASSERT_FALSE(strFolder.isEmpty());
    // A library folder that does not exist yet gives an empty list. The test makes it next,
    // because addDatabase fails when the folder is missing.
    EXPECT_TRUE(db.getDatabaseNames().isEmpty());
    ASSERT_TRUE(QDir().mkpath(strFolder));
    QList<SpectrumPlotParams> lst = twoSpectra();
    // Writing takes the full path with its ending, reading further down only the bare name.
    ASSERT_TRUE(db.addDatabase(strFolder + QStringLiteral("Mine.csv"), lst, QStringLiteral("test")));
    const QList<QByteArray> lines = hxtest::readFile(strFolder + QStringLiteral("Mine.csv")).split('\n');
    // Five lines starting with "$", the heading and three points make nine; split() adds an empty
    // tenth part after the last line end.
    ASSERT_EQ(lines.size(), 10) << "nine lines and the final line end";
    EXPECT_EQ(lines.at(0), QByteArray("$,Note,test"));
    EXPECT_EQ(lines.at(1), QByteArray("$,NumSpec,2"));
    EXPECT_EQ(lines.at(2), QByteArray("$,Color,lime,red"));
    EXPECT_EQ(lines.at(3), QByteArray("$,Origin,Library,Guided"));
    EXPECT_EQ(lines.at(4), QByteArray("$,Select,1,0"));
    EXPECT_EQ(lines.at(5), QByteArray("Excitation,Emission,A,B"));
    EXPECT_EQ(lines.at(6), QByteArray("465,500,0.000123457,0.000246914"));

    QList<SpectrumPlotParams> back;
    QString strNote;
    ASSERT_TRUE(db.getDatabase(QStringLiteral("Mine"), back, strNote));
    EXPECT_EQ(strNote, QStringLiteral("test"));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.at(1).Ctrl.strName, QStringLiteral("B"));
    EXPECT_EQ(back.at(1).Ctrl.strColor, QStringLiteral("red"));
    EXPECT_FALSE(back.at(1).Ctrl.bSelected);
    EXPECT_EQ(back.at(0).Origin, QStringLiteral("Library"));
    ASSERT_EQ(back.at(0).Points.size(), 3);
    EXPECT_EQ(back.at(0).Points.at(2).first.second, QStringLiteral("540"));

    // The listing finds the ending in either case but cuts off only the lower-case ".csv", so this
    // file keeps its full name.
    hxtest::writeFile(strFolder + QStringLiteral("Other.CSV"), "$,NumSpec,1\n");
    EXPECT_EQ(db.getDatabaseNames(), (QStringList{"Mine", "Other.CSV"}));
}

TEST_F(SpectrumLibrary, BadFilesRefused_BadPointLineSkipped)
{
    SpumVyreDatabase db;
    const QString strFolder = SpumVyreDatabase::libraryFolder();
    QDir().mkpath(strFolder);
    struct Case {
        const char* text;
        bool ok;
        int points;
    };
    // Refused are a count of 0, two spectra with only one colour, and a count of 100000. In the
    // last text the headings differ in case and are accepted, and the row with two values for one
    // spectrum is left out, so 2 of 3 points remain.
    const Case cases[] = {
        {"$,numspec,0\n", false, 0},
        {"$,NumSpec,2\n$,Color,lime\n", false, 0},
        {"$,NumSpec,100000\n", false, 0},
        {"$,Note,a,b\n", true, 0},
        {"$,NumSpec,1\nexcitation,EMISSION,A\n465,500,1\n465,520,1,2\n465,540,3\n", true, 2},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString strName = QStringLiteral("case%1").arg(i++);
        hxtest::writeFile(strFolder + strName + QStringLiteral(".csv"), c.text);
        QList<SpectrumPlotParams> lst;
        QString strNote;
        EXPECT_EQ(db.getDatabase(strName, lst, strNote), c.ok) << c.text;
        // The file with nothing but a note reads well yet has no points to compare.
        if (c.ok && c.points > 0) {
            ASSERT_EQ(lst.size(), 1);
            EXPECT_EQ(lst.at(0).Points.size(), c.points);
            EXPECT_EQ(lst.at(0).Ctrl.strName, QStringLiteral("A"));
        }
        if (QString::fromLatin1(c.text).startsWith(QLatin1String("$,Note"))) {
            // The note ends at the comma: of "a,b" only the first field is kept.
            EXPECT_EQ(strNote, QStringLiteral("a"));
        }
    }
    QList<SpectrumPlotParams> none;
    QString strNote;
    // An empty list is not written as a library. Reading likewise refuses an empty name and a name
    // that climbs out of the library folder.
    EXPECT_FALSE(db.addDatabase(strFolder + QStringLiteral("empty.csv"), none, strNote));
    EXPECT_FALSE(db.getDatabase(QString(), none, strNote));
    EXPECT_FALSE(db.getDatabase(QStringLiteral("../escape"), none, strNote));
    QList<SpectrumPlotParams> lst = twoSpectra();
    EXPECT_FALSE(db.addDatabase(m_oRoot.path() + QStringLiteral("/no/such/folder/x.csv"), lst, strNote));
}
