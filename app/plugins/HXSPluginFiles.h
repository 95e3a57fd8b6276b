#pragma once
/// \brief Rules of plug-in loading that need no plug-in: which files of the plug-in folder are
/// loaded and in which order, the rows of the plug-in information dialog, and the address of the
/// reagents web page.

#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;
class pluginInfo;

namespace hxapp {

/// The files to load, in loading order: names holding ".so" anywhere (case-sensitive, so
/// "libx.so.old" too), sorted by their UTF-16 code units ("B" before "a"), without the names
/// already loaded.
QStringList pluginFileNames(const QStringList& lstFiles, const QStringList& lstLoaded);

/// One row per plug-in record: palette plug-ins first, then tool plug-ins, then acquisition
/// plug-ins, each group in record order; columns "Feature", "Plug-in Type", "Status".
void fillPluginTree(QTreeWidget* pTree, const QList<pluginInfo>& lstRecords);

/// The reagents web page, a key of the settings store ("Help/Reagents Page"); empty by default.
QString reagentsPageAddress();

} // namespace hxapp
