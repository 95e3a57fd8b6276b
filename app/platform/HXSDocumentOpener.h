#pragma once
/// \brief Opens a document with the user's default application.
///
/// The user manuals of the Help menu are opened here. The opener is injectable so that tests can
/// see which file would open without starting a viewer; by default it hands the local file's URL
/// to the desktop services.

#include <QString>

#include <functional>

namespace hxapp {

/// The opener: true when the document was handed to a viewer.
using DocumentOpener = std::function<bool(const QString& strPath)>;

/// Replaces the opener; an empty function restores the default.
void setDocumentOpener(DocumentOpener opener);

/// Opens \a strPath with the current opener: false when the file does not exist or the opener
/// fails.
bool openDocument(const QString& strPath);

} // namespace hxapp
