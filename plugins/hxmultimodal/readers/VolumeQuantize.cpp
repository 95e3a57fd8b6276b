#include "readers/VolumeQuantize.h"

#include <QFile>

#include <cmath>

extern "C" unsigned char quantize(double value, double minimum, double maximum)
{
    if (!(maximum > minimum))
        return 0;
    const double q = std::floor((value - minimum) * 255.0 / (maximum - minimum) + 0.5);
    if (!(q > 0))
        return 0;
    return q >= 255 ? 255 : static_cast<unsigned char>(q);
}

extern "C" qint64 readFileContents(const char* path, qint64 offset, qint64 size, char* buffer)
{
    if (!path || !buffer || offset < 0 || size < 0)
        return -1;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return -1;
    return file.read(buffer, size);
}
