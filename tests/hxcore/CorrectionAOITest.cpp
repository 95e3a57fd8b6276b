// Angle-of-incidence correction: factors from the filter curves at the pixels' angles, their
// symmetry over the image, the saved factor image and the failures.

#include "hxcore/corrections/HXSAOICorrection.h"

#include "AOIFilterLibrary.h"
#include "CorrectionDatasetFixture.h"

#include "hxcore/dataset/HXSToolInfo.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

#include "hxtest/HxTest.h"
#include "hxtest/ModalBoxCloser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

using namespace corrtest;

namespace {

QString writeProbe(const QString& folder)
{
    const QString path = folder + QStringLiteral("/probe.csv");
    hxtest::writeFile(path, "MyProbe\n600, 1\n610, 1\n620, 1\n630, 1\n640, 1\n650, 1\n660, 1\n");
    return path;
}

std::unique_ptr<CHXSDataset> aoiDataset(AcquisitionFolder& folder, const char* emission = "640")
{
    CILImage lumin = filledImage(HXS_DT_UINT16, 8, 8, 1000);
    lumin.setValue(4L, 4L, 0.0);
    folder.image(HXS_IMAGE_LUMINESCENT, lumin,
                 {"Binning Factor=1", "f Number=2", "Field of View=13", QStringLiteral("Emission filter=%1").arg(emission)});
    folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"), {"Shelf Position C FOV=13"});
    return folder.load();
}

/// The factor of a pixel: by the larger of its distances to the nearest left/right and top/bottom
/// edges, 0 and 1 -> angle 0 (1.0), 2 -> angle 1 (0.75), 3 -> angle 2 (0.625).
double expectedFactor(long x, long y)
{
    const long d = std::max(std::min(x, 7 - x), std::min(y, 7 - y));
    return d == 3 ? 0.625 : d == 2 ? 0.75 : 1.0;
}

} // namespace

TEST(AOICorrection, Factors_WorkedNumbersMirroredAndReused)
{
    AcquisitionFolder folder;
    writeFilterLibrary(folder.folder());
    writeAngleImage();
    auto dataset = aoiDataset(folder);
    const QString probe = writeProbe(folder.folder());
    EXPECT_EQ(getAOIImageFileName(dataset.get()), getHXPath(HX_AOICORRDB_PATH, true) + QStringLiteral("Tray_2_FOV-C.tiff"));

    ASSERT_EQ(doAOICorrection(dataset.get(), QStringLiteral("MyProbe"), probe), 0);
    EXPECT_EQ(dataset->getAOIProbe(), QStringLiteral("MyProbe"));
    const CILImage* working = dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    for (long y = 0; y < 8; ++y) {
        for (long x = 0; x < 8; ++x) {
            const double expected = x == 4 && y == 4 ? 0.0 : 1000.0 / expectedFactor(x, y);
            EXPECT_NEAR(at(*working, x, y), expected, 1e-2) << x << "," << y;
        }
    }
    CILImage saved;
    ASSERT_TRUE(saved.LoadFromTIFFFile((folder.folder() + QStringLiteral("/MyProbe640.TIF"))));
    EXPECT_NEAR(at(saved, 3, 2), 0.625, 1e-6);

    // A second run reads the saved factors and needs neither the filter library nor the angle image.
    // It divides the working image as it finds it (the corrections before it are kept).
    QFile::remove(getHXPath(HX_DATABASE_PATH, true) + QStringLiteral("FilterSpectra.hxz"));
    QDir(getHXPath(HX_AOICORRDB_PATH, true)).removeRecursively();
    dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT)->setConstData(7.0);
    ASSERT_EQ(doAOICorrection(dataset.get(), QStringLiteral("MyProbe"), QString()), 0);
    EXPECT_NEAR(at(*working, 3, 3), 7.0 / 0.625, 1e-4);
}

// An angle above the table's 24 degrees has no reference curve: the error is logged, the factor
// there is 0, and the pixels of that factor keep their value instead of becoming infinite. The
// other pixels are corrected as ever.
TEST(AOICorrection, AngleAboveTheTable_ErrorLoggedAndThePixelKept)
{
    AcquisitionFolder folder;
    writeFilterLibrary(folder.folder());
    writeAngleImage();
    // The centre cell of the computed triangle (column 3, row 3) lies at 30 degrees; it is mirrored
    // to (4, 3), (3, 4) and (4, 4).
    CILImage angles;
    const QString strAngles = getHXPath(HX_AOICORRDB_PATH, true) + QStringLiteral("Tray_2_FOV-C.tiff");
    ASSERT_TRUE(angles.LoadFromTIFFFile(strAngles));
    angles.setValue(3L, 3L, 30.0);
    ASSERT_TRUE(angles.saveAsTIFF(strAngles));
    auto dataset = aoiDataset(folder);
    const QString probe = writeProbe(folder.folder());
    folder.log().clear();
    ASSERT_EQ(doAOICorrection(dataset.get(), QStringLiteral("MyProbe"), probe), 0);
    EXPECT_EQ(folder.log().count(QStringLiteral("The angle is too high. There is no appropriate reference filter spectral data"), 3),
              1);
    const CILImage* working = dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT);
    for (long y = 0; y < 8; ++y) {
        for (long x = 0; x < 8; ++x) {
            const bool bSteep = (x == 3 || x == 4) && (y == 3 || y == 4);
            const double expected = x == 4 && y == 4 ? 0.0 : bSteep ? 1000.0 : 1000.0 / expectedFactor(x, y);
            EXPECT_NEAR(at(*working, x, y), expected, 1e-2) << x << "," << y;
        }
    }
    CILImage saved;
    ASSERT_TRUE(saved.LoadFromTIFFFile((folder.folder() + QStringLiteral("/MyProbe640.TIF"))));
    EXPECT_FLOAT_EQ(at(saved, 3, 4), 0.0f);
}

TEST(AOICorrection, Failures_Table_Status31ImageUnchanged)
{
    struct Case {
        const char* name;
        const char* emission;
        const char* probeName;
        bool library;
        bool angleImage;
        bool probeFile;
        int boxes;
    };
    const Case cases[] = {
        {"emission filter Open has no part number", "Open", "MyProbe", true, true, true, 0},
        {"no angle image: the switch is cleared", "640", "MyProbe", true, false, true, 1},
        {"no probe spectrum: nothing to divide by", "640", "Unknown", true, true, false, 0},
        {"no filter table", "640", "MyProbe", false, true, true, 0},
        {"probe name that is a path", "640", "../../MyProbe", true, true, true, 0},
    };
    for (const Case& c : cases) {
        AcquisitionFolder folder;
        if (c.library)
            writeFilterLibrary(folder.folder());
        if (c.angleImage)
            writeAngleImage();
        else
            QDir().mkpath(getHXPath(HX_AOICORRDB_PATH, true));
        auto dataset = aoiDataset(folder, c.emission);
        dataset->setAOICorrected(true);
        dataset->getToolInfo()->getCorrection()->bFNU = true;
        const QString probe = c.probeFile ? writeProbe(folder.folder()) : QString();
        hxtest::ModalBoxCloser closer;
        EXPECT_EQ(doAOICorrection(dataset.get(), QString::fromLatin1(c.probeName), probe), 31) << c.name;
        EXPECT_EQ(closer.texts().size(), c.boxes) << c.name;
        EXPECT_FLOAT_EQ(at(*dataset->getCoreImage(HXS_IMAGE_WORKING_LUMINESCENT), 3, 3), 1000.0f) << c.name;
        EXPECT_EQ(dataset->getToolInfo()->getCorrection()->bFNU, c.boxes == 0) << c.name;
        EXPECT_EQ(dataset->isAOICorrected(), c.boxes == 0) << c.name;
    }
}
