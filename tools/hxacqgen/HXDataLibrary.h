#pragma once
/// \brief The optical data library for the samples that take tissue optics and spectra from it.
///
/// The program installs its data library into the user's program-data folder at its first start,
/// so a machine where Helvix never ran has none there. The generator then reads the library that
/// the build made beside it ("<bin>/../share/Helvix"), installed into a temporary application-
/// support root through the program's own first-start step: the user's folders stay untouched.

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace hxacqgen {

/// While it lives, the resolver points at a temporary support root holding the build's program
/// data when the current root's program data has no optical data library; otherwise it changes
/// nothing.
class BuildDataLibrary {
public:
    explicit BuildDataLibrary(const QString& strExecutableFolder);
    ~BuildDataLibrary();
    BuildDataLibrary(const BuildDataLibrary&) = delete;
    BuildDataLibrary& operator=(const BuildDataLibrary&) = delete;

    /// True when the build's library is read in place of the user's.
    bool isInUse() const { return m_pRoot != nullptr; }

private:
    std::unique_ptr<QTemporaryDir> m_pRoot;
    QString m_strPreviousRoot;
};

/// The optical data library that the readers open under the current support root.
QString opticalDataLibraryPath();

/// What keeps the optical data library from giving the tissue table \a strTissue and the source
/// spectrum \a strSpectrum, naming the file and the entry looked for; empty when both read.
QString opticalDataProblem(const QString& strTissue, const QString& strSpectrum);

} // namespace hxacqgen
