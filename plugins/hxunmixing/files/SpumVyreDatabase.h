#pragma once
/// \brief The spectrum library: one comma-separated file per saved set of spectra.
///
/// The library is the folder "Spum" of the program's database folder; a library's name is its file
/// name without ".csv". `addDatabase` writes one file (note, spectrum count, colours, origins,
/// selection, names, then one line per point of the first spectrum), `getDatabase` reads one file
/// of the library folder back, `getDatabaseNames` lists them. No state; callers make one on the
/// stack for each use.

#include "records/SpectrumRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

class SpumVyreDatabase
{
public:
    SpumVyreDatabase() = default;
    virtual ~SpumVyreDatabase();

    /// The library folder, ending in "/"; empty when the database folder is unknown.
    static QString libraryFolder();
    QStringList getDatabaseNames();
    /// Writes the spectra to \a strPath (atomically); false for an empty list or a failed write.
    bool addDatabase(QString strPath, QList<SpectrumPlotParams>& lstSpectra, QString strNote);
    /// Reads the library \a strName of the library folder; false when it cannot be read.
    bool getDatabase(QString strName, QList<SpectrumPlotParams>& lstSpectra, QString& strNote);
    /// Reads a library file at a path (what getDatabase does for the library folder).
    bool readFile(const QString& strPath, QList<SpectrumPlotParams>& lstSpectra, QString& strNote);
};
