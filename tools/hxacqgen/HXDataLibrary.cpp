/*
 * Finds the optical data library and, where it is absent, installs the build's copy under a
 * temporary support root for the lifetime of one object. The support root is process-wide state,
 * so BuildDataLibrary must outlive the reads that depend on it.
 */
#include "HXDataLibrary.h"

#include "hxformats/common/PLPlatform.h"
#include "hxformats/constants/PLConstants.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/app/HXProgramData.h"

#include <QFileInfo>

namespace hxacqgen {

namespace {

const QString kOpticalLibrary = QStringLiteral("Optical_Spectral.hxz");

} // namespace

QString opticalDataLibraryPath()
{
    // Spelt from the company folder rather than asked of getHXPath, which makes the folder: a
    // generator run leaves no empty folder in the user's program data.
    return hxformats::companyFolder() + QLatin1Char('/') + PLConstants::DATABASE_FOLDER + QLatin1Char('/')
        + kOpticalLibrary;
}

// Each early return leaves m_pRoot null, so isInUse is false and the destructor changes nothing.
BuildDataLibrary::BuildDataLibrary(const QString& strExecutableFolder)
    : m_strPreviousRoot(hxformats::applicationSupportRoot())
{
    if (QFileInfo::exists(opticalDataLibraryPath()))
        return;
    const QString strContent = hxtoolkit::contentFolderFor(strExecutableFolder);
    if (strContent.isEmpty() || !QFileInfo::exists(strContent + QStringLiteral("/database/") + kOpticalLibrary))
        return;
    auto pRoot = std::make_unique<QTemporaryDir>();
    if (!pRoot->isValid())
        return;
    // The root has to be switched before the installation, which is meant to land in the temporary
    // folder; on failure it is switched back and the local pointer removes the folder.
    hxformats::setApplicationSupportRoot(pRoot->path());
    if (!hxtoolkit::installProgramData(strExecutableFolder)) {
        hxformats::setApplicationSupportRoot(m_strPreviousRoot);
        return;
    }
    m_pRoot = std::move(pRoot);
}

// The root is restored in the body, before the member's own destruction deletes the temporary
// folder.
BuildDataLibrary::~BuildDataLibrary()
{
    if (m_pRoot)
        hxformats::setApplicationSupportRoot(m_strPreviousRoot);
}

// Reports the first problem found, in the order file, tissue, spectrum. A table that reads but
// holds no samples counts as unreadable.
QString opticalDataProblem(const QString& strTissue, const QString& strSpectrum)
{
    const QString strLibrary = opticalDataLibraryPath();
    if (!QFileInfo::exists(strLibrary))
        return QStringLiteral("the optical data library %1 does not exist").arg(strLibrary);
    sTissuePropFileParameters oTissue;
    if (CHXDatabase::readOpticalProperty(strTissue, &oTissue) != HXS_NO_PROBLEM || oTissue.m_nCount < 1)
        return QStringLiteral("the optical data library %1 has no readable tissue table \"OptProp-%2.txt\"")
            .arg(strLibrary, strTissue);
    sSourceSpecFileParameters oSpectrum;
    if (CHXDatabase::readSource(strSpectrum, &oSpectrum) != HXS_NO_PROBLEM || oSpectrum.m_nCount < 1)
        return QStringLiteral("the optical data library %1 has no readable source spectrum \"Spectrum-%2.txt\"")
            .arg(strLibrary, strSpectrum);
    return QString();
}

} // namespace hxacqgen
