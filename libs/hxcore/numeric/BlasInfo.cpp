/*
 * Turns the threading variant and thread count reported by the numeric library into one line of
 * text, with a note added for OpenMP.
 */
#include "hxcore/numeric/BlasInfo.h"

#include "hxreconmath/blas/BlasThreads.h"

#include <cstring>

namespace hxcore {

QString blasDescription()
{
    const char* variant = hxreconmath::blasThreading();
    const int threads = hxreconmath::blasThreadCount();
    // A count of zero or less marks a library without thread information, so the variant text
    // alone describes it.
    if (threads <= 0)
        return QStringLiteral("BLAS: %1").arg(QString::fromLatin1(variant));
    QString text = QStringLiteral("BLAS: OpenBLAS, %1 threading, %2 thread per call")
                       .arg(QString::fromLatin1(variant))
                       .arg(threads);
    if (std::strcmp(variant, "OpenMP") == 0)
        text += QStringLiteral(" (the pthreads variant, libopenblas0-pthread, is the one expected)");
    return text;
}

} // namespace hxcore
