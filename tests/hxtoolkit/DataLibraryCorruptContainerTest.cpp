// Containers that are truncated, garbage or hostile: every one gives an error or an empty entry,
// never a crash, a read outside the file or an allocation sized by a number read from it.

#include "DataLibraryTestSupport.h"

#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

using datalibrarytest::ContainerBuilder;
using datalibrarytest::packFiles;

namespace {

// Gives each test a temporary folder and a way to put raw container bytes on disk, since the
// reader under test opens files by path.
class DataLibraryCorruptContainer : public ::testing::Test
{
protected:
    QString write(const QByteArray& bytes)
    {
        // The counter gives every call a new name (c0.hxz, c1.hxz and so on), so no case
        // overwrites a file that an earlier reader may still hold open.
        const QString p = m_dir.filePath(QStringLiteral("c%1.hxz").arg(m_count++));
        hxtest::writeFile(p, bytes);
        return p;
    }
    QTemporaryDir m_dir;
    int m_count = 0;
};

TEST_F(DataLibraryCorruptContainer, OpenFile_EveryTruncation_RefusedOrEntriesReadSafely)
{
    ContainerBuilder builder;
    builder.add("first.txt", "600 1\n610 0.9\n");
    builder.add("second.txt", QByteArray(300, 'x'));
    const QByteArray whole = builder.build();

    // Where the table ends and each entry's buffer ends.
    QDataStream in(whole);
    // The header is four texts and three integers, the last being the entry count; then comes a
    // name and a 32-bit position for each entry. Reading it here yields the limits instead of
    // hard-coding them.
    QString s;
    qint32 n = 0;
    in >> s >> s >> s >> s >> n >> n >> n;
    qint32 p1 = 0, p2 = 0;
    in >> s >> p1 >> s >> p2;
    const qint64 tableEnd = in.device()->pos();
    // Buffers lie one after the other, so the first one ends where the second begins.
    const qint64 firstEnd = p2;
    const qint64 secondEnd = whole.size();

    // The loop stops one byte short of the whole file, so the second entry is always cut and its
    // read must always fail, while the first becomes readable once length reaches firstEnd.
    for (int length = 0; length < whole.size(); ++length) {
        CHXSDatabaseFileReader reader;
        const bool opened = reader.openFile(write(whole.left(length)));
        ASSERT_EQ(opened, length >= tableEnd) << "length " << length;
        if (!opened)
            continue;
        QStringList names;
        reader.getFileNameList(names);
        EXPECT_EQ(names, (QStringList{"first.txt", "second.txt"}));
        // The marker text shows whether a failed read touched its output; an empty string could
        // not tell that apart from an empty entry.
        QString text = "unchanged";
        const bool first = reader.readFileBuffer("first.txt", text);
        EXPECT_EQ(first, length >= firstEnd) << "length " << length;
        EXPECT_EQ(text, first ? QString("600 1\n610 0.9\n") : QString("unchanged"));
        text = "unchanged";
        EXPECT_FALSE(reader.readFileBuffer("second.txt", text)) << "length " << length << " of " << secondEnd;
        EXPECT_EQ(text, "unchanged");
    }
}

TEST_F(DataLibraryCorruptContainer, OpenFile_HostileHeader_Refused)
{
    // Each case changes one number of an otherwise valid container with one entry.
    ContainerBuilder valid;
    valid.add("a.txt", "600 1\n");
    const QByteArray bytes = valid.build();
    // QDataStream stores a text as a four-byte length and two bytes per character, so texts of 3,
    // 6, 11 and 6 characters take 68 bytes. Two integers follow, which puts the count at byte 76.
    const int countOffset = 4 + 6 + 4 + 12 + 4 + 22 + 4 + 12 + 4 + 4;  // after the texts and two integers
    const int firstLengthOffset = 0;

    // Patches a copy, so each case differs from the valid container in one number. Big-endian is
    // the byte order QDataStream uses by default.
    auto withInt = [&](int offset, quint32 value) {
        QByteArray b = bytes;
        qToBigEndian(value, b.data() + offset);
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // 0xFFFFFFFE reads as -2 when signed. The oversized text length is even, so it cannot be
    // refused merely for being odd, which is a case of its own.
    const Case cases[] = {
        {"empty file", QByteArray()},
        {"three bytes", QByteArray("\0\0\0", 3)},
        {"huge entry count", withInt(countOffset, 0x7FFFFFFFu)},
        {"negative entry count", withInt(countOffset, 0xFFFFFFFEu)},
        {"count one more than the table", withInt(countOffset, 2)},
        {"text length beyond the file", withInt(firstLengthOffset, 0x7FFFFFFEu)},
        {"odd text length", withInt(firstLengthOffset, 5)},
    };
    // Checks the hand-computed offset: if the header texts change length, the test stops here
    // rather than patching unrelated bytes.
    ASSERT_EQ(qFromBigEndian<qint32>(bytes.constData() + countOffset), 1) << "fixture layout";
    for (const Case& c : cases) {
        CHXSDatabaseFileReader reader;
        EXPECT_FALSE(reader.openFile(write(c.bytes))) << c.what;
        QString text = "unchanged";
        EXPECT_FALSE(reader.readFileBuffer("a.txt", text)) << c.what;
    }
}

TEST_F(DataLibraryCorruptContainer, ReadFileBuffer_HostileEntries_ErrorOrEmpty)
{
    ContainerBuilder builder;
    builder.add("beyond.txt", "600 1\n");
    builder.add("negative.txt", "600 1\n");
    builder.add("long.txt", "600 1\n");
    // Appended to the entry list directly to choose the stored bytes. The first four are the
    // big-endian unpacked size that qUncompress expects, here 0x7FFFFF00, followed by 15 bytes
    // that are no deflate data.
    builder.entries.append(qMakePair(QString("bomb.txt"), QByteArray("\x7f\xff\xff\x00garbage-deflate", 19)));
    builder.entries.append(qMakePair(QString("notzlib.txt"), QByteArray("\x00\x00\x00\x10not a zlib stream", 21)));
    builder.entries.append(qMakePair(QString("null.txt"), QByteArray()));
    QByteArray bytes = builder.build();
    // Rewrite positions: beyond the end of the file, and negative.
    QDataStream in(bytes);
    QString s;
    qint32 n = 0;
    in >> s >> s >> s >> s >> n >> n >> n;
    // Byte offsets of the position fields, noted after each name and before its integer, so that
    // single positions can be overwritten in place.
    QList<qint64> positionOffsets;
    for (int i = 0; i < 6; ++i) {
        in >> s;
        positionOffsets << in.device()->pos();
        in >> n;
    }
    qToBigEndian<qint32>(bytes.size() + 100, bytes.data() + positionOffsets[0]);
    qToBigEndian<qint32>(-8, bytes.data() + positionOffsets[1]);
    // The third entry's stored length claims more bytes than the file has.
    const qint32 longPosition = qFromBigEndian<qint32>(bytes.constData() + positionOffsets[2]);
    qToBigEndian<quint32>(0x7FFFFFF0u, bytes.data() + longPosition);

    CHXSDatabaseFileReader reader;
    // Opening succeeds because the table itself is whole; bad positions and lengths come to light
    // when the entry is read.
    ASSERT_TRUE(reader.openFile(write(bytes)));
    struct Case {
        const char* name;
        bool result;
        const char* text;
    };
    // A false result must leave the text alone, whereas true with an empty text means the entry
    // counts as empty.
    const Case cases[] = {
        {"beyond.txt", false, "unchanged"},
        {"negative.txt", true, ""},      // no stored buffer, like a file the writer skipped
        {"long.txt", false, "unchanged"},
        {"bomb.txt", true, ""},          // promises 2 GiB from a few bytes: refused without allocating
        {"notzlib.txt", true, ""},
        {"null.txt", true, ""},
    };
    for (const Case& c : cases) {
        QString text = "unchanged";
        EXPECT_EQ(reader.readFileBuffer(c.name, text), c.result) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST_F(DataLibraryCorruptContainer, OpenFile_EntryNamesThatAreNotOneComponent_Refused)
{
    ContainerBuilder builder;
    // The name with an embedded NUL is joined from parts, because a plain literal would end at
    // that character.
    const QStringList unsafe{"../evil.txt", "sub/table.txt", "", ".", "..", "c:table.txt", "back\\slash.txt",
                             QString("nul") + QChar(0) + "x.txt", "/absolute.txt"};
    for (const QString& name : unsafe)
        builder.add(name, "600 1\n");
    // Added last, so finding it proves that the reader stays aligned with the table after dropping
    // the nine names before it.
    builder.add("ok.txt", "610 2\n");
    CHXSDatabaseFileReader reader;
    ASSERT_TRUE(reader.openFile(write(builder.build())));
    QStringList names;
    reader.getFileNameList(names);
    EXPECT_EQ(names, QStringList{"ok.txt"});
    for (const QString& name : unsafe) {
        QString text = "unchanged";
        // True does not mean found here: a dropped name gives true and leaves the text as it was.
        EXPECT_TRUE(reader.readFileBuffer(name, text)) << name.toStdString();
        EXPECT_EQ(text, "unchanged") << name.toStdString();
    }
    QString text;
    EXPECT_TRUE(reader.readFileBuffer("ok.txt", text));
    EXPECT_EQ(text, "610 2\n");
}

TEST_F(DataLibraryCorruptContainer, OpenFile_RandomBytes_NeverCrashes)
{
    // Random files, and valid containers with random bytes flipped: whatever opens reads every
    // listed entry without error reports beyond the documented ones.
    ContainerBuilder builder;
    builder.add("a.txt", "600 1\n610 0.5\n");
    builder.add("b.txt", QByteArray(200, 'y'));
    const QByteArray valid = builder.build();
    // The fixed seed repeats the same sequence on each run, so a reported round number can be
    // replayed.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        if (round % 2 == 0) {
            bytes.resize(random.bounded(1, 400));
            for (char& b : bytes)
                b = char(random.bounded(256));
        } else {
            bytes = valid;
            // Makes one to five writes; two may hit the same byte or write the value already
            // there, so a round can leave the container valid.
            for (int flips = random.bounded(1, 6); flips > 0; --flips)
                bytes[random.bounded(bytes.size())] = char(random.bounded(256));
        }
        CHXSDatabaseFileReader reader;
        if (!reader.openFile(write(bytes)))
            continue;
        QStringList names;
        reader.getFileNameList(names);
        for (const QString& name : qAsConst(names)) {
            QString text;
            reader.readFileBuffer(name, text);
            // The real entries hold 14 and 200 bytes, so this bound is generous and still catches
            // a damaged size field that inflates the result.
            EXPECT_LE(text.size(), 64 * 1024) << "round " << round;
        }
    }
}

} // namespace
