// The packed container: writing, the byte layout, reading back every kind of content, entry lookup,
// the scrambling function, and the writer's and reader's states.

#include "DataLibraryTestSupport.h"

#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using datalibrarytest::entryNames;
using datalibrarytest::packFiles;
using datalibrarytest::packPaths;

namespace {

class DataLibraryContainer : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

const QByteArray kTable = "# tissue table\nWavelength mua\n600 0.2 10\n610 0.18 9.8\n";
const QByteArray kBinary = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x01\x02", 18);
const QByteArray kXml = "<?xml version=\"1.0\"?><name>Caf\xc3\xa9</name>\n";

TEST_F(DataLibraryContainer, WriteAndRead_EveryKindOfContent_ComesBackExactly)
{
    packFiles(path("lib.hxz"), path("in"),
              {{"table.txt", kTable}, {"picture.png", kBinary}, {"atlas.xml", kXml}, {"empty.txt", {}}});

    CHXSDatabaseFileReader reader;
    ASSERT_TRUE(reader.openFile(path("lib.hxz")));
    EXPECT_EQ(reader.getInputFilePath(), path("lib.hxz"));
    QStringList names{"kept"};
    EXPECT_TRUE(reader.getFileNameList(names));
    EXPECT_EQ(names, (QStringList{"kept", "table.txt", "picture.png", "atlas.xml", "empty.txt"}));

    QString text;
    ASSERT_TRUE(reader.readFileBuffer("table.txt", text));
    EXPECT_EQ(text, QString::fromLatin1(kTable));
    // Binary content (a zero byte, or UTF-8 sequences) comes back one Latin-1 character per byte.
    ASSERT_TRUE(reader.readFileBuffer("picture.png", text));
    EXPECT_EQ(text.size(), kBinary.size());
    EXPECT_EQ(text.toLatin1(), kBinary);
    ASSERT_TRUE(reader.readFileBuffer("atlas.xml", text));
    EXPECT_EQ(text.toLatin1(), kXml);
    EXPECT_NE(text, QString::fromUtf8(kXml));
    text = "stale";
    ASSERT_TRUE(reader.readFileBuffer("empty.txt", text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(reader.closeFile());
}

TEST_F(DataLibraryContainer, Write_Layout_HeaderTableAndBuffersInOrder)
{
    packFiles(path("lib.hxz"), path("in"), {{"table.txt", kTable}, {"picture.png", kBinary}, {"empty.txt", {}}});
    const QByteArray bytes = hxtest::readFile(path("lib.hxz"));
    QDataStream in(bytes);
    QString version, application, description, reserved;
    qint32 reserved1 = -1, reserved2 = -1, count = -1;
    in >> version >> application >> description >> reserved >> reserved1 >> reserved2 >> count;
    EXPECT_EQ(version, "3.1");
    EXPECT_EQ(application, "Helvix");
    EXPECT_EQ(description, "organ atlas");
    EXPECT_EQ(reserved, "xxxxxx");
    EXPECT_EQ(reserved1, 0);
    EXPECT_EQ(reserved2, 0);
    ASSERT_EQ(count, 3);

    QStringList names;
    QList<qint32> positions;
    for (int i = 0; i < count; ++i) {
        QString name;
        qint32 position = 0;
        in >> name >> position;
        names << name;
        positions << position;
    }
    // Only the file-name part of the added path is stored, and the first buffer follows the table.
    EXPECT_EQ(names, (QStringList{"table.txt", "picture.png", "empty.txt"}));
    EXPECT_EQ(positions[0], in.device()->pos());

    QList<QByteArray> stored;
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(positions[i], in.device()->pos()) << i;
        QByteArray buffer;
        in >> buffer;
        stored << buffer;
    }
    EXPECT_TRUE(in.atEnd());
    ASSERT_EQ(in.status(), QDataStream::Ok);

    // A text table is stored scrambled: different bytes, none of them zero, and scrambling them
    // again gives the table back.
    QByteArray scrambled = qUncompress(stored[0]);
    EXPECT_EQ(scrambled.size(), kTable.size());
    EXPECT_NE(scrambled, kTable);
    EXPECT_FALSE(scrambled.contains('\0'));
    QString plain;
    encryptDecrypt(scrambled, QString::fromLatin1(strEncryptionKey), plain);
    EXPECT_EQ(plain.toLatin1(), kTable);
    // Binary content is only compressed; empty content is the four zero bytes of qCompress.
    EXPECT_EQ(qUncompress(stored[1]), kBinary);
    EXPECT_EQ(stored[2], QByteArray(4, '\0'));
}

TEST_F(DataLibraryContainer, Write_NoFiles_HeaderOnly)
{
    CHXSDatabaseFileWriter writer;
    ASSERT_TRUE(writer.openFile(path("none.hxz")));
    EXPECT_TRUE(writer.writeCompressedBuffers());
    EXPECT_TRUE(writer.closeFile());

    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out << QString("3.1") << QString("Helvix") << QString("organ atlas") << QString("xxxxxx") << qint32(0)
        << qint32(0) << qint32(0);
    EXPECT_EQ(hxtest::readFile(path("none.hxz")), header);

    CHXSDatabaseFileReader reader;
    ASSERT_TRUE(reader.openFile(path("none.hxz")));
    QStringList names{"kept"};
    reader.getFileNameList(names);
    EXPECT_EQ(names, QStringList{"kept"});
}

TEST_F(DataLibraryContainer, ReadFileBuffer_NameLookup_ExactFirstMatchOnly)
{
    hxtest::writeFile(path("a/same.txt"), "first\n");
    hxtest::writeFile(path("b/same.txt"), "second\n");
    packPaths(path("lib.hxz"), {path("a/same.txt"), path("b/same.txt")});

    CHXSDatabaseFileReader reader;
    ASSERT_TRUE(reader.openFile(path("lib.hxz")));
    EXPECT_EQ(entryNames(reader), (QStringList{"same.txt", "same.txt"}));

    struct Case {
        const char* name;
        const char* expected;
    };
    // A name that differs only in case, or is not stored at all, leaves the text as it was.
    const Case cases[] = {{"same.txt", "first\n"}, {"Same.txt", "unchanged"}, {"SAME.TXT", "unchanged"},
                          {"other.txt", "unchanged"}, {"", "unchanged"}};
    for (const Case& c : cases) {
        QString text = "unchanged";
        EXPECT_TRUE(reader.readFileBuffer(c.name, text)) << c.name;
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

TEST(DataLibraryScrambling, EncryptDecrypt_KeyBytes_XorExceptEqualBytesAndUndoesItself)
{
    const QString key = QString::fromLatin1(strEncryptionKey);
    ASSERT_EQ(key, "quernpivot");
    // 'q' equals the key byte at position 0 and stays; 'a' is XORed with 'u'; the key repeats
    // after ten bytes, so position 10 uses 'q' again.
    QByteArray data = "qaXXXXXXXXq";
    QString out;
    EXPECT_TRUE(encryptDecrypt(data, key, out));
    const QByteArray scrambled = out.toLatin1();
    ASSERT_EQ(scrambled.size(), data.size());
    EXPECT_EQ(scrambled[0], 'q');
    EXPECT_EQ(scrambled[1], char('a' ^ 'u'));
    EXPECT_EQ(scrambled[2], char('X' ^ 'e'));
    EXPECT_EQ(scrambled[10], 'q');

    // Every 7-bit byte but zero, in every key position: no zero byte appears and the round trip
    // gives the input back.
    QByteArray all;
    for (int repeat = 0; repeat < 10; ++repeat)
        for (int b = 1; b < 128; ++b)
            all.append(char(b));
    QByteArray copy = all;
    encryptDecrypt(copy, key, out);
    QByteArray once = out.toLatin1();
    EXPECT_FALSE(once.contains('\0'));
    EXPECT_NE(once, all);
    encryptDecrypt(once, key, out);
    EXPECT_EQ(out.toLatin1(), all);

    // An empty key leaves the bytes alone.
    QByteArray plain = "unchanged";
    encryptDecrypt(plain, QString(), out);
    EXPECT_EQ(out, "unchanged");
}

TEST_F(DataLibraryContainer, Writer_UnreadableFile_IsSkippedAndReadsEmpty)
{
    hxtest::writeFile(path("in/good.txt"), "600 1\n");
    packPaths(path("lib.hxz"), {path("in/missing.txt"), path("in/good.txt")});

    CHXSDatabaseFileReader reader;
    ASSERT_TRUE(reader.openFile(path("lib.hxz")));
    EXPECT_EQ(entryNames(reader), (QStringList{"missing.txt", "good.txt"}));
    QString text = "stale";
    EXPECT_TRUE(reader.readFileBuffer("missing.txt", text));
    EXPECT_TRUE(text.isEmpty());
    EXPECT_TRUE(reader.readFileBuffer("good.txt", text));
    EXPECT_EQ(text, "600 1\n");
}

TEST_F(DataLibraryContainer, Writer_FileAddedAfterOpen_DoesNotOverwriteTheBuffers)
{
    hxtest::writeFile(path("in/a.txt"), "first table\n");
    hxtest::writeFile(path("in/b.txt"), "second table\n");
    CHXSDatabaseFileWriter writer;
    writer.addFile(path("in/a.txt"));
    ASSERT_TRUE(writer.openFile(path("lib.hxz")));
    writer.addFile(path("in/b.txt")); // too late: the table was written without it
    ASSERT_TRUE(writer.writeCompressedBuffers());
    ASSERT_TRUE(writer.closeFile());

    CHXSDatabaseFileReader reader;
    ASSERT_TRUE(reader.openFile(path("lib.hxz")));
    EXPECT_EQ(entryNames(reader), QStringList{"a.txt"});
    QString text;
    EXPECT_TRUE(reader.readFileBuffer("a.txt", text));
    EXPECT_EQ(text, "first table\n");
}

TEST_F(DataLibraryContainer, Writer_ExistingContainer_ReplacedOnlyWhenClosed)
{
    hxtest::writeFile(path("lib.hxz"), "old container");
    hxtest::writeFile(path("in/a.txt"), "600 1\n");
    CHXSDatabaseFileWriter writer;
    writer.addFile(path("in/a.txt"));
    ASSERT_TRUE(writer.openFile(path("lib.hxz")));
    ASSERT_TRUE(writer.writeCompressedBuffers());
    EXPECT_EQ(hxtest::readFile(path("lib.hxz")), "old container");
    ASSERT_TRUE(writer.closeFile());
    CHXSDatabaseFileReader reader;
    ASSERT_TRUE(reader.openFile(path("lib.hxz")));
    QString text;
    EXPECT_TRUE(reader.readFileBuffer("a.txt", text));
    EXPECT_EQ(text, "600 1\n");
    EXPECT_EQ(QFile(path("lib.hxz")).permissions() & (QFileDevice::WriteOther | QFileDevice::WriteGroup), 0);
}

// An earlier container of the name: a read-only one (mode 0444, which counts also for root) is
// refused at the open and stays byte for byte with its mode; a writable one is replaced when the
// writer closes and keeps its mode.
TEST_F(DataLibraryContainer, Writer_ExistingContainer_ReadOnlyRefusedWritableKeepsItsMode)
{
    hxtest::writeFile(path("in/a.txt"), "600 1\n");
    for (const int nMode : {0444, 0600, 0664}) {
        SCOPED_TRACE(nMode);
        const QString strFile = path(QStringLiteral("lib%1.hxz").arg(nMode, 0, 8));
        hxtest::writeFile(strFile, "old container");
        ASSERT_TRUE(hxtest::setFileMode(strFile, nMode));
        CHXSDatabaseFileWriter writer;
        writer.addFile(path("in/a.txt"));
        const bool bOpened = writer.openFile(strFile);
        EXPECT_EQ(bOpened, nMode != 0444);
        if (bOpened) {
            EXPECT_TRUE(writer.writeCompressedBuffers());
            EXPECT_TRUE(writer.closeFile());
            CHXSDatabaseFileReader reader;
            ASSERT_TRUE(reader.openFile(strFile));
            QString text;
            EXPECT_TRUE(reader.readFileBuffer("a.txt", text));
            EXPECT_EQ(text, "600 1\n");
        } else {
            EXPECT_FALSE(writer.writeCompressedBuffers());
            EXPECT_FALSE(writer.closeFile());
            EXPECT_EQ(hxtest::readFile(strFile), "old container");
        }
        EXPECT_EQ(hxtest::fileMode(strFile), nMode);
    }
}

// A container that cannot be written whole (a full disk) is not put in place: the earlier one keeps
// every byte and the close reports the failure.
TEST_F(DataLibraryContainer, Writer_FullDisk_EarlierContainerKept)
{
    hxtest::writeFile(path("lib.hxz"), "old container");
    QByteArray noisy;
    for (int i = 0; i < 4000; ++i)
        noisy += QByteArray::number(i * 7919 % 104729) + ' ';
    hxtest::writeFile(path("in/a.txt"), noisy);
    CHXSDatabaseFileWriter writer;
    writer.addFile(path("in/a.txt"));
    bool closed = true;
    {
        hxtest::FileSizeLimit full(4096);
        ASSERT_TRUE(writer.openFile(path("lib.hxz")));
        writer.writeCompressedBuffers();
        closed = writer.closeFile();
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ(hxtest::readFile(path("lib.hxz")), "old container");
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lib.hxz")});
}

TEST_F(DataLibraryContainer, Writer_States_ClosedOperationsFail)
{
    CHXSDatabaseFileWriter writer;
    EXPECT_TRUE(writer.addFile(path("a.txt")));
    EXPECT_FALSE(writer.writeCompressedBuffers());
    EXPECT_FALSE(writer.closeFile());
    EXPECT_FALSE(writer.openFile(path("no/such/folder/lib.hxz")));
    EXPECT_FALSE(writer.writeCompressedBuffers());
    EXPECT_FALSE(QFile::exists(path("no/such/folder/lib.hxz")));
    EXPECT_TRUE(writer.clearFileList());
    // The same writer can write a container afterwards.
    ASSERT_TRUE(writer.openFile(path("lib.hxz")));
    EXPECT_TRUE(writer.writeCompressedBuffers());
    EXPECT_TRUE(writer.closeFile());
    EXPECT_FALSE(writer.closeFile());
}

TEST_F(DataLibraryContainer, Reader_States_ClosedOperationsFail)
{
    CHXSDatabaseFileReader reader;
    QString text = "unchanged";
    EXPECT_FALSE(reader.readFileBuffer("a.txt", text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_FALSE(reader.closeFile());
    EXPECT_FALSE(reader.openFile(path("missing.hxz")));
    EXPECT_FALSE(reader.readFileBuffer("a.txt", text));
    packFiles(path("lib.hxz"), path("in"), {{"a.txt", "600 1\n"}});
    ASSERT_TRUE(reader.openFile(path("lib.hxz")));
    EXPECT_TRUE(reader.closeFile());
    EXPECT_FALSE(reader.readFileBuffer("a.txt", text));
    EXPECT_EQ(text, "unchanged");
}

} // namespace
