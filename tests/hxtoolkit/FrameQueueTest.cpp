// File-backed frame queue: order of frames across the wrap, the header, reading from a second
// queue, scratch-file deletion and refusal of headers that do not fit the file.

#include "hxtoolkit/queue/CHXImageQueue.h"

#include "ToolkitTestSupport.h"

#include "hxtest/HxTest.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cstring>
#include <memory>

namespace {

// Width and height differ on purpose of the checks: a header or getFrameInfo that swapped the two
// would give 2 where 3 is expected.
constexpr int kWidth = 3;
constexpr int kHeight = 2;
// 3 * 2 * 2 = 12 bytes. The factor 2 must agree with the HXS_DT_UINT16 the queues are opened with,
// because addFrame and getFrameAt get bare pointers without a length.
constexpr int kFrameBytes = kWidth * kHeight * 2; // 16-bit pixels

// Fills a whole frame with one letter, so a frame's content tells its number: frame(0) is twelve
// 'a', frame(2) twelve 'c'. Callers keep n below 26 to stay within the letters.
QByteArray frame(int n)
{
    return QByteArray(kFrameBytes, static_cast<char>('a' + n));
}

// Reads through the public index, where 0 is the oldest frame. The one buffer can be reused
// because QByteArray shares its data until it is changed: the next call of data() detaches it, and
// the copies already in the list keep their bytes.
std::vector<QByteArray> readAll(CHXImageQueue& queue)
{
    std::vector<QByteArray> frames;
    QByteArray buffer(kFrameBytes, '\0');
    for (unsigned long long i = 0; i < queue.getNumberOfFrames(); ++i) {
        EXPECT_TRUE(queue.getFrameAt(i, buffer.data()));
        frames.push_back(buffer);
    }
    return frames;
}

// Copies four bytes out of the raw file in the machine's own byte order; memcpy avoids reading an
// int from an address that may not be aligned. The caller must pass an offset with four bytes
// behind it.
qint32 headerField(const QByteArray& file, int offset)
{
    qint32 value = 0;
    std::memcpy(&value, file.constData() + offset, sizeof(value));
    return value;
}

} // namespace

TEST(FrameQueueTest, AddFrames_AroundTheRing_OldestFirst)
{
    // The wrap field is the number of frames from the oldest one to the end of the stored frames,
    // before reading goes on at slot 0. With capacity 3 and 5 added, frames 3 and 4 overwrite
    // slots 0 and 1, the oldest is frame 2 in slot 2, and one frame is left up to the end: wrap 1.
    // Without overwriting, the oldest is in slot 0 and the wrap equals the stored count.
    const struct {
        int capacity;
        int added;
        int expectedWrap;
        std::vector<int> order;
    } cases[] = {{3, 5, 1, {2, 3, 4}}, {3, 3, 3, {0, 1, 2}}, {3, 2, 2, {0, 1}}, {1, 4, 1, {3}}};
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString path = dir.path() + QStringLiteral("/queue%1_%2.dat").arg(c.capacity).arg(c.added);
        CHXImageQueue queue(path, static_cast<unsigned long long>(c.capacity), kWidth, kHeight, HXS_DT_UINT16);
        for (int i = 0; i < c.added; ++i)
            ASSERT_TRUE(queue.addFrame(frame(i).constData()));
        QByteArray buffer(kFrameBytes, '\0');
        EXPECT_FALSE(queue.getFrameAt(0, buffer.data())); // not readable while writing
        // Ends the writing phase: only after this call are frames readable and the header fields
        // checked below expected in the file. The two numbers are free values that must come back
        // from getFrameInfo in the same order.
        queue.finalizeImageQueue(7, 9);
        EXPECT_EQ(queue.getNumberOfFrames(), c.order.size());
        const QByteArray file = hxtest::readFile(path);
        EXPECT_EQ(headerField(file, 0), static_cast<qint32>(c.order.size()));
        EXPECT_EQ(headerField(file, 16), c.expectedWrap) << c.capacity << "/" << c.added;
        EXPECT_EQ(headerField(file, 20), 80);
        const auto frames = readAll(queue);
        ASSERT_EQ(frames.size(), c.order.size());
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(frames[i], frame(c.order[i])) << c.capacity << "/" << c.added << " #" << i;
        // Valid indexes run from 0 to count - 1, so the count itself is the first one refused. A
        // null destination is refused even for an existing frame.
        EXPECT_FALSE(queue.getFrameAt(c.order.size(), buffer.data()));
        EXPECT_FALSE(queue.getFrameAt(0, nullptr));
        int w = 0, h = 0, a = 0, b = 0;
        queue.getFrameInfo(w, h, a, b);
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        EXPECT_EQ(a, 7);
        EXPECT_EQ(b, 9);
    }
}

TEST(FrameQueueTest, Header_Capacity10Added25_TenStoredWrapFive)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/q.dat");
    CHXImageQueue queue(path, 10, kWidth, kHeight, HXS_DT_UINT16);
    // Frames 20 to 24 end up in slots 0 to 4 and frames 15 to 19 stay in slots 5 to 9. The oldest
    // is in slot 5, which leaves five frames up to the end, hence the wrap of 5.
    for (int i = 0; i < 25; ++i)
        queue.addFrame(frame(i % 26).constData());
    queue.finalizeImageQueue(1, 0);
    const QByteArray file = hxtest::readFile(path);
    EXPECT_EQ(headerField(file, 0), 10);
    EXPECT_EQ(headerField(file, 4), 10);
    EXPECT_EQ(headerField(file, 8), kHeight);
    EXPECT_EQ(headerField(file, 12), kWidth);
    EXPECT_EQ(headerField(file, 16), 5);
    // An 80-byte header plus ten frames of 12 bytes gives 200: the file is bounded by the
    // capacity, not by the 25 frames added.
    EXPECT_EQ(file.size(), 80 + 10 * kFrameBytes);
}

TEST(FrameQueueTest, SecondQueue_InitFromFile_SameFramesAndFileDeletedByEither)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/shared.dat");
    // Held by pointer so that the writer can outlive the reader and be destroyed at a chosen
    // moment.
    auto writer = std::make_unique<CHXImageQueue>(path, 3, kWidth, kHeight, HXS_DT_UINT16);
    for (int i = 0; i < 5; ++i)
        writer->addFrame(frame(i).constData());
    writer->finalizeImageQueue(4, 5);
    {
        // The inner block ends the reader's life first. Its destructor removes the file although
        // another queue wrote it, and the writer still exists at that time.
        CHXImageQueue reader;
        ASSERT_TRUE(reader.initFromFile(path, HXS_DT_UINT16));
        const auto frames = readAll(reader);
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0], frame(2));
        EXPECT_EQ(frames[2], frame(4));
        int w = 0, h = 0, a = 0, b = 0;
        reader.getFrameInfo(w, h, a, b);
        EXPECT_EQ(a, 4);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    // The writer now goes away after its file is already gone, which must pass without trouble.
    writer.reset();
}

TEST(FrameQueueTest, InitFromFile_BadHeaders_Refused)
{
    QTemporaryDir dir;
    const QString good = dir.path() + QStringLiteral("/good.dat");
    {
        CHXImageQueue queue(good, 2, kWidth, kHeight, HXS_DT_UINT16);
        queue.addFrame(frame(0).constData());
        queue.addFrame(frame(1).constData());
        queue.finalizeImageQueue(1, 0);
        // The copy has to be made inside the block, after finalizing and while the queue lives,
        // since the queue's destructor deletes good.dat.
        QFile::copy(good, dir.path() + QStringLiteral("/template.dat"));
    }
    const QByteArray base = hxtest::readFile(dir.path() + QStringLiteral("/template.dat"));
    ASSERT_EQ(base.size(), 80 + 2 * kFrameBytes);
    // Gives a copy of the valid file with one 32-bit header field replaced, so each refusal can be
    // put down to that field. Calling data() detaches the copy, and base stays as it was.
    auto with = [&base](int offset, qint32 value) {
        QByteArray bytes = base;
        std::memcpy(bytes.data() + offset, &value, sizeof(value));
        return bytes;
    };
    // The template holds 2 frames in a capacity of 2, so 3 stored frames or a wrap of 5 cannot
    // fit. The huge width gives 0x40000000 * 2 * 2 = 2 to the power 32, which would become 0 in
    // 32-bit arithmetic. The file cut to 92 bytes has a full header but only one of the two frames
    // it announces.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"data offset", with(20, 81)},
        {"capacity zero", with(4, 0)},
        {"stored above capacity", with(0, 3)},
        {"negative width", with(12, -3)},
        {"huge frame", with(12, 0x40000000)},
        {"wrap beyond capacity", with(16, 5)},
        {"file too short", base.left(80 + kFrameBytes)},
        {"short header", base.left(40)},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString path = dir.path() + QStringLiteral("/bad%1.dat").arg(++n);
        hxtest::writeFile(path, c.bytes);
        CHXImageQueue queue;
        EXPECT_FALSE(queue.initFromFile(path, HXS_DT_UINT16)) << c.what;
        QByteArray buffer(kFrameBytes, '\0');
        // A refused file must also leave the queue unreadable, not half set up with the values of
        // the bad header.
        EXPECT_FALSE(queue.getFrameAt(0, buffer.data())) << c.what;
    }
    // Width and height whose product with the pixel size overflows 64 bits (found by fuzzing):
    // each factor is bounded before anything is multiplied.
    QByteArray huge = with(8, 0x70707070);
    // The same value is used for height, set above at offset 8, and width at offset 12. Its square
    // is about 3.6e18; times 8 bytes per pixel that is about 2.8e19, beyond the 1.8e19 an unsigned
    // 64-bit number can hold.
    const qint32 side = 0x70707070;
    std::memcpy(huge.data() + 12, &side, sizeof(side));
    const QString hugePath = dir.path() + QStringLiteral("/huge.dat");
    hxtest::writeFile(hugePath, huge);
    for (HXSDataTypes type : {HXS_DT_UINT16, HXS_DT_DOUBLE, HXS_DT_INT64}) {
        CHXImageQueue queue;
        EXPECT_FALSE(queue.initFromFile(hugePath, type)) << type;
    }
}

TEST(FrameQueueTest, InitImageQueue_UnusableSizesOrPath_False)
{
    QTemporaryDir dir;
    CHXImageQueue queue;
    // Each of these calls has one unusable argument: capacity 0, width 0, no data type, and a
    // folder that does not exist.
    EXPECT_FALSE(queue.initImageQueue(dir.path() + QStringLiteral("/a.dat"), 0, kWidth, kHeight, HXS_DT_UINT16, true));
    EXPECT_FALSE(queue.initImageQueue(dir.path() + QStringLiteral("/b.dat"), 2, 0, kHeight, HXS_DT_UINT16, true));
    EXPECT_FALSE(queue.initImageQueue(dir.path() + QStringLiteral("/c.dat"), 2, kWidth, kHeight, HXS_DT_NONE, true));
    EXPECT_FALSE(queue.initImageQueue(dir.path() + QStringLiteral("/missing/d.dat"), 2, kWidth, kHeight, HXS_DT_UINT16, true));
    EXPECT_FALSE(queue.addFrame(frame(0).constData()));
    // The same object is used again after four refusals, so a failed call must not spoil a later
    // valid one. The frame size follows the data type: 3 * 2 * 4 = 24 bytes for float.
    EXPECT_TRUE(queue.initImageQueue(dir.path() + QStringLiteral("/e.dat"), 2, kWidth, kHeight, HXS_DT_FLOAT, true));
    EXPECT_EQ(queue.frameSize(), kWidth * kHeight * 4);
}

TEST(FrameQueueTest, DefaultQueue_Destroyed_LeavesUnrelatedFileAlone)
{
    QTemporaryDir dir;
    const QString cwd = QDir::currentPath();
    // The default file name is relative, so the working directory decides which file it means. It
    // must point to the scratch folder before the queue exists.
    QDir::setCurrent(dir.path());
    hxtest::writeFile(dir.path() + QStringLiteral("/imagequeue.dat"), "someone else's");
    {
        CHXImageQueue queue;
        EXPECT_EQ(queue.fileName(), QStringLiteral("imagequeue.dat"));
    }
    EXPECT_TRUE(QFileInfo::exists(dir.path() + QStringLiteral("/imagequeue.dat")));
    // Put back before the temporary directory is removed, and so that later tests do not run in a
    // deleted folder.
    QDir::setCurrent(cwd);
}

// A frame that cannot be written, or read back whole, is reported: the frame is not counted and
// the read gives false, rather than success for a frame that is not there.
TEST(FrameQueueTest, WriteAndReadErrors_False)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/full.dat");
    CHXImageQueue queue(path, 3, kWidth, kHeight, HXS_DT_UINT16);
    {
        // Room for the header and one frame.
        hxtest::FileSizeLimit limit(80 + kFrameBytes);
        // Without a working limit the second write would succeed and the test would prove nothing,
        // so it is skipped.
        if (!limit.active())
            GTEST_SKIP() << "the file-size limit cannot be set here";
        EXPECT_TRUE(queue.addFrame(frame(0).constData()));
        EXPECT_FALSE(queue.addFrame(frame(1).constData()));
    }
    // Runs after the block has ended the limit. The refused second frame must not appear in the
    // count.
    queue.finalizeImageQueue(1, 0);
    EXPECT_EQ(queue.getNumberOfFrames(), 1u);
    EXPECT_EQ(readAll(queue), std::vector<QByteArray>{frame(0)});

    // Frames larger than the file's read buffer, so that a frame is read from the file when asked.
    const int side = 128;
    const int bytes = side * side * 2;
    const QString shortened = dir.path() + QStringLiteral("/shortened.dat");
    {
        CHXImageQueue writer(shortened, 2, side, side, HXS_DT_UINT16);
        writer.addFrame(QByteArray(bytes, 'a').constData());
        writer.addFrame(QByteArray(bytes, 'b').constData());
        writer.finalizeImageQueue(1, 0);
        CHXImageQueue reader;
        // Has to come before the file is shortened: initFromFile refuses a file that is too short
        // for its header, and the read error would never be reached.
        ASSERT_TRUE(reader.initFromFile(shortened, HXS_DT_UINT16));
        // The file loses the end of its last frame after it was opened.
        ASSERT_TRUE(QFile::resize(shortened, 80 + bytes + bytes / 2));
        QByteArray buffer(bytes, '\0');
        EXPECT_TRUE(reader.getFrameAt(0, buffer.data()));
        EXPECT_EQ(buffer, QByteArray(bytes, 'a'));
        EXPECT_FALSE(reader.getFrameAt(1, buffer.data()));
    }
}
