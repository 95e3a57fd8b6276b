#pragma once
/// \brief The settings entries file "MacRegistryEntries.dat": machine-wide settings handed to the
/// program, applied to the settings store at the next start and then deleted.
///
/// The file is a sectioned record; each entry is a section "Registry Entry <n>" (n counted from
/// 1) with the keys "Group" (optional settings group), "Value" (the key to write) and "Data" (the
/// text to store). Entries numbered above the file's section count are not applied and are
/// reported. The file is applied only when nobody but its owner can write it, and deleted only
/// once the store has been written.

#include <QString>
#include <QStringList>

class QSettings;

namespace hxapp {

struct SRegistryEntriesResult {
    bool bLoaded = false;       ///< the file was read as a record
    bool bTrusted = false;      ///< nobody but its owner can write it
    QStringList lstApplied;     ///< "Group/Value" of each entry written, in order
    QStringList lstSkipped;     ///< what was not applied, one text each (for the log)
};

/// The entries file of the program-data folder.
QString registryEntriesFilePath();

/// True when no one but the file's owner may write \a strPath.
bool isOwnerOnlyWritable(const QString& strPath);

/// Writes the entries of \a strPath into \a oStore (nothing is synced or deleted here).
SRegistryEntriesResult applyRegistryEntries(const QString& strPath, QSettings& oStore);

} // namespace hxapp
