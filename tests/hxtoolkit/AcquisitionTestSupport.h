#pragma once
// Helpers of the acquisition-support and source-spectrum tests: the default optical data library
// installed into a temporary support root, a fresh start for the process-wide reader of the
// optical database, and small records and images.

#include "DataLibraryTestSupport.h"
#include "ToolkitTestSupport.h"

#include "hxtest/ProgramData.h"
#include "hxtoolkit/acquisition/HXDatabase.h"

#include "hximage/CILImage.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/records/PLSection.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>

namespace acquisitiontest {

/// Reaches the process-wide reader of the optical database: its name lists load once per run, so
/// every test that installs a library of its own starts the lists afresh.
struct DatabaseAccess : CHXDatabase {
    static void forgetLists() { m_oSourceDatabase.clearLists(); }
};

/// The folder into which the build packs the default optical data library.
inline QString packedLibraryFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/Helvix/database");
}

/// The library folder below the current support root ("database" in the maker's folder).
inline QString libraryFolder()
{
    return hxformats::companyFolder() + "/database/";
}

/// Installs the default library (its four containers) into the current support root, as the
/// program's first start does.
inline void installDefaultLibrary()
{
    ASSERT_TRUE(hxtest::installProgramData()) << "the build did not pack the library into " << packedLibraryFolder().toStdString();
    for (const char* name : {"Optical_Spectral.hxz", "FilterSpectra.hxz", "ColorSensor.hxz", "AutoFluore.hxz"})
        ASSERT_TRUE(QFileInfo::exists(libraryFolder() + QString::fromLatin1(name))) << "the build did not pack " << name;
}

/// A section with \a key, \a name and the given key/value pairs.
inline CPLSection* makeSection(const QString& key, const QString& name, const QList<QPair<QString, QString>>& pairs)
{
    auto* section = new CPLSection(key, name);
    for (const auto& p : pairs)
        section->addKeyValue(p.first, p.second);
    return section;
}

/// A 16-bit image of \a width x \a height whose pixel i holds \a first + i.
inline CILImage makeImage(int width, int height, int first)
{
    CILImage image;
    image.InitWithType(HXS_DT_UINT16, width, height);
    auto* pixels = static_cast<std::uint16_t*>(image.get_data());
    for (int i = 0; i < width * height; ++i)
        pixels[i] = static_cast<std::uint16_t>(first + i);
    image.RefreshImageStats();
    return image;
}

} // namespace acquisitiontest
