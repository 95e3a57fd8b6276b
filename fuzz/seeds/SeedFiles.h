#pragma once
// The parts of the seed writer: the output folder, the path of a seed of one fuzz target, and the
// seeds of each group of readers.

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

namespace seeds {

/// The folder given on the command line; every target's seeds go into a sub-folder of its name.
inline QString& outputFolder()
{
    static QString folder;
    return folder;
}

/// <folder>/<fuzzer>/<name>, the fuzzer's folder made on first use.
inline QString target(const char* fuzzer, const char* name)
{
    const QString folder = outputFolder() + QLatin1Char('/') + QLatin1String(fuzzer);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

/// The bytes of a file; empty when it cannot be read.
QByteArray readFile(const QString& path);
/// Writes \a files joined as the targets that take several files split them.
void writeJoined(const char* fuzzer, const char* name, const QList<QByteArray>& files);

/// Meshes, Inventor files and organ atlases (MeshSeeds.cpp).
void meshSeeds(const QString& scratch);
/// Analysis-result files and their hexadecimal arrays, saved tomography results and the browser's
/// index (ResultSeeds.cpp).
void resultSeeds(const QString& scratch);
/// Unmixing documents, spectrum libraries, the well-plate archive, key frames, volume scripts,
/// raw volumes and DICOM series (PluginSeeds.cpp).
void pluginSeeds(const QString& scratch);
/// The palettes' result files; after the others, whose seeds it reuses (PaletteSeeds.cpp).
void paletteSeeds(const QString& scratch);

} // namespace seeds
