#pragma once
/// \brief The volume palette whose voxel file of a load can be refused at the moment it is put in
/// place, as a full disk refuses it.

#include "palette/CHXVolumeVizPalette.h"

#include <QDir>
#include <QSaveFile>

namespace volumefixtures {

/// The real file is written, then its commit is made to fail. With \a bBlockPutBack a folder then
/// stands in the voxel file's place, so that the file of the volume shown, set aside meanwhile,
/// cannot be renamed back either.
class RefusingCommitPalette : public CHXVolumeVizPalette {
public:
    RefusingCommitPalette() : CHXVolumeVizPalette(nullptr, "palette", false, Qt::WindowFlags()) {}
    bool bRefuse = false;
    bool bBlockPutBack = false;

protected:
    bool commitVoxelFile(QSaveFile& oFile) override
    {
        if (bRefuse)
            oFile.cancelWriting();
        if (bBlockPutBack)
            QDir().mkpath(oFile.fileName() + "/in-the-way");
        return CHXVolumeVizPalette::commitVoxelFile(oFile);
    }
};

} // namespace volumefixtures
