// The source-volume text file written and read back, and the files the reader refuses while
// the volume keeps its voxels.

#include "hxcore/scene3d/C3DVolume.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace {

std::vector<C3DVolume::Voxel> threeVoxels()
{
    return {{1.5f, -2.25f, 3.0f, 7, 12.5f}, {2.5f, -2.25f, 3.0f, 8, -0.125f}, {1.5f, -1.25f, 3.0f, 9, 4.0e6f}};
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

TEST(VolumeFiles, SaveThenLoad_GivesTheSameVoxelsWithFreshConsecutiveIds)
{
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("sources.xsc")));
    C3DVolume original(QStringLiteral("Original"));
    original.setVoxels(threeVoxels(), 0.5f);
    ASSERT_TRUE(original.saveData(file.constData()));

    C3DVolume loaded(QStringLiteral("Loaded"));
    ASSERT_TRUE(loaded.loadData(file.constData()));
    ASSERT_EQ(loaded.voxels().size(), 3u);
    EXPECT_FLOAT_EQ(loaded.getVoxelSize(), 0.5f);
    for (size_t i = 0; i < 3; ++i) {
        const C3DVolume::Voxel& a = original.voxels()[i];
        const C3DVolume::Voxel& b = loaded.voxels()[i];
        EXPECT_FLOAT_EQ(b.x, a.x);
        EXPECT_FLOAT_EQ(b.y, a.y);
        EXPECT_FLOAT_EQ(b.z, a.z);
        EXPECT_NEAR(b.intensity, a.intensity, std::abs(a.intensity) * 1e-6);
        EXPECT_EQ(b.id, loaded.voxels()[0].id + static_cast<long long>(i));
    }
    EXPECT_FLOAT_EQ(loaded.getAttribMinValue(), -0.125f);
    EXPECT_FLOAT_EQ(loaded.getAttribMaxValue(), 4.0e6f);
    EXPECT_NE(loaded.getVoxel(loaded.voxels()[2].id), nullptr);
}

TEST(VolumeFiles, RefusedFiles_KeepTheVoxels)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sources.xsc"));
    const QByteArray name = QFile::encodeName(path);
    const QByteArray two = "2 1.000000\n0.0  0.0  0.0  1.0e+00\n1.0  0.0  0.0  2.0e+00\n";
    const QByteArray refused[] = {
        two + "3.0\n",                                    // a number more than announced
        two + "end\n",                                    // text after the last voxel
        "3 1.0\n0 0 0 1\n1 0 0 2\n",                      // a voxel short
        "0 1.0\n",                                        // no voxel
        "2 0\n0 0 0 1\n1 0 0 2\n",                        // no voxel size
        "",                                               // empty
    };
    for (const QByteArray& data : refused) {
        SCOPED_TRACE(data.constData());
        writeFile(path, data);
        C3DVolume volume(QStringLiteral("Kept"));
        volume.setVoxels(threeVoxels(), 0.5f);
        EXPECT_FALSE(volume.loadData(name.constData()));
        EXPECT_EQ(volume.voxels().size(), 3u);
    }
    writeFile(path, two + "  \n\n");
    C3DVolume accepted(QStringLiteral("Accepted"));
    EXPECT_TRUE(accepted.loadData(name.constData()));
    EXPECT_EQ(accepted.voxels().size(), 2u);

    C3DVolume empty(QStringLiteral("Empty"));
    const QByteArray untouched = QFile::encodeName(dir.filePath(QStringLiteral("empty.xsc")));
    EXPECT_FALSE(empty.saveData(untouched.constData()));
    EXPECT_FALSE(QFile::exists(QFile::decodeName(untouched)));
    EXPECT_FALSE(accepted.saveData(QFile::encodeName(dir.filePath(QStringLiteral("no/folder/x.xsc"))).constData()));
}
