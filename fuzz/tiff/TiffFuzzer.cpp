// libFuzzer entry for TIFF files read through the image library: the check that a file can be
// loaded, every page (a few at most) loaded, statistics and a histogram of what was read, and a
// save of it back to a file.
#include "common_input.h"

#include "hximage/CILHistogram.h"
#include "hximage/CILImage.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = fuzzinput::write(data, size, QStringLiteral("input.tif"));
    CILImage::isImage(input);
    CILImage image;
    if (!image.LoadFromTIFFFile(input, 0))
        return 0;
    const int pages = std::min(image.getImageCount(), 4);
    for (int page = 0; page < pages; ++page) {
        if (!image.getFrameData(page))
            continue;
        (void)image.Min();
        (void)image.Mean();
        CILHistogram histogram;
        histogram.setMaxBins(64);
        image.Histogram(histogram);
    }
    image.saveAsTIFF(fuzzinput::folder() + QStringLiteral("/saved.tif"));
    return 0;
}
