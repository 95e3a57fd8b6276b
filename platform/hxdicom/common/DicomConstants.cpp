#include "common/DicomConstants.h"

#include <QUuid>

namespace hxdicom {

QByteArray createUid()
{
    // The 128-bit number is turned into decimal digits by repeated division of its bytes by 10.
    QByteArray number = QUuid::createUuid().toRfc4122();
    QByteArray digits;
    bool nonZero = true;
    while (nonZero) {
        int remainder = 0;
        nonZero = false;
        for (char& c : number) {
            const int value = remainder * 256 + static_cast<unsigned char>(c);
            c = char(value / 10);
            remainder = value % 10;
            if (c != 0)
                nonZero = true;
        }
        digits.prepend(char('0' + remainder));
    }
    return QByteArray("2.25.") + digits;
}

} // namespace hxdicom
