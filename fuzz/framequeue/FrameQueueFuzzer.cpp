// libFuzzer entry for the frame queue's file: the header read for every pixel type, then the frames
// it promises (a few at most).
#include "common_input.h"

#include "hxtoolkit/queue/CHXImageQueue.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (HXSDataTypes type : {HXS_DT_UINT8, HXS_DT_UINT16, HXS_DT_INT64, HXS_DT_FLOAT, HXS_DT_DOUBLE}) {
        const QString input = fuzzinput::write(data, size, QStringLiteral("queue.dat"));
        CHXImageQueue queue;
        if (!queue.initFromFile(input, type))
            continue;
        const unsigned long long frames = queue.getNumberOfFrames();
        const qint64 bytes = queue.frameSize();
        if (bytes <= 0 || bytes > (qint64(1) << 24))
            continue;
        std::vector<char> buffer(static_cast<size_t>(bytes));
        for (unsigned long long i = 0; i < frames && i < 4; ++i)
            queue.getFrameAt(i, buffer.data());
        queue.getFrameAt(frames, buffer.data());
    }
    return 0;
}
