#pragma once
/// \brief The angle-of-incidence data of the correction and probe tests, written into the
/// support root's data library: the 640 nm emission filter's table and the angle image of the
/// tray-2 field of view C.

#include "CorrectionTestSupport.h"

#include "hxformats/util/PLPaths.h"
#include "hxtest/HxTest.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

namespace corrtest {

/// The filter table of the 640 nm emission filter: the probe wavelengths 600 ... 660, pass band
/// 610 ... 640 at 100 % (0 degrees), 50 % (2 degrees), 25 % (4 degrees) and 10 % beyond. Its
/// text goes through \a scratch. Call through ASSERT_NO_FATAL_FAILURE where a test goes on.
inline void writeFilterLibrary(const QString& scratch)
{
    QString text;
    const double percent[13] = {100, 50, 25, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
    for (int k = 0; k < 13; ++k)
        text += QStringLiteral("%1Angle\t%2").arg(k == 0 ? QString() : QStringLiteral("\t")).arg(2 * k);
    text += QLatin1Char('\n');
    for (int nm = 600; nm <= 660; nm += 10) {
        const bool pass = nm >= 610 && nm <= 640;
        for (int k = 0; k < 13; ++k)
            text += QStringLiteral("%1%2\t%3").arg(k == 0 ? QString() : QStringLiteral("\t")).arg(nm).arg(pass ? percent[k] : 0.0);
        text += QLatin1Char('\n');
    }
    const QString entry = scratch + QStringLiteral("/TAVO-0205.txt");
    hxtest::writeFile(entry, text.toLatin1());
    QDir().mkpath(getHXPath(HX_DATABASE_PATH, true));
    CHXSDatabaseFileWriter writer;
    writer.addFile(entry);
    ASSERT_TRUE(writer.openFile(getHXPath(HX_DATABASE_PATH, true) + QStringLiteral("FilterSpectra.hxz")));
    ASSERT_TRUE(writer.writeCompressedBuffers());
    ASSERT_TRUE(writer.closeFile());
}

/// An 8 x 8 angle image: in the computed triangle the angle is 1 on row 2 and 2 on row 3, else 0.
inline void writeAngleImage()
{
    CILImage angles = filledImage(HXS_DT_FLOAT, 8, 8, 0.0);
    for (long x = 0; x < 8; ++x) {
        angles.setValue(2L, x, 1.0);
        angles.setValue(3L, x, 2.0);
    }
    QDir().mkpath(getHXPath(HX_AOICORRDB_PATH, true));
    ASSERT_TRUE(angles.saveAsTIFF((getHXPath(HX_AOICORRDB_PATH, true) + QStringLiteral("Tray_2_FOV-C.tiff"))));
}

} // namespace corrtest
