/*
 * Picks the plug-in files still to be loaded, turns plug-in records into rows of the information
 * tree, and reads the reagents page address from the settings. The three functions share no state;
 * each works from its arguments or a freshly opened settings store.
 */
#include "plugins/HXSPluginFiles.h"

#include "mainmenu/HXSMainMenu.h"

#include "hxformats/common/PLPlatform.h"

#include <QBrush>
#include <QIcon>
#include <QSettings>
#include <QTreeWidget>

#include <algorithm>

namespace hxapp {

QStringList pluginFileNames(const QStringList& lstFiles, const QStringList& lstLoaded)
{
    QStringList lstSorted = lstFiles;
    std::sort(lstSorted.begin(), lstSorted.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    QStringList lstTaken;
    for (const QString& strName : lstSorted) {
        // Loaded names must match whole: "b.so" and "A.so" with "A.so" loaded leave "b.so".
        if (strName.contains(QLatin1String(".so"), Qt::CaseSensitive) && !lstLoaded.contains(strName, Qt::CaseSensitive))
            lstTaken << strName;
    }
    return lstTaken;
}

void fillPluginTree(QTreeWidget* pTree, const QList<pluginInfo>& lstRecords)
{
    if (!pTree)
        return;
    const struct {
        const char* pszType;
        const char* pszShown;
    } kGroups[] = {{"ToolPalette Plugin", "Tool Palette Plug-in"},
                   {"ToolPlugin", "Tool Plug-in"},
                   {"Acquisition Plugins", "Acquisition Plug-in"}};
    const QBrush oBlack(Qt::black, Qt::SolidPattern);
    // One pass over the records per group gives the group order without sorting. A record of
    // another type gets no row.
    for (const auto& oGroup : kGroups) {
        for (const pluginInfo& oInfo : lstRecords) {
            if (oInfo.strPluginType != QLatin1String(oGroup.pszType))
                continue;
            // The constructor appends the row and the tree owns it. Rows already there stay, so a
            // second call adds to them.
            auto* pItem = new QTreeWidgetItem(pTree);
            pItem->setText(0, oInfo.strPluginName);
            pItem->setIcon(0, QIcon(QStringLiteral(":/Resource/Plugins.xpm")));
            pItem->setText(1, QString::fromLatin1(oGroup.pszShown));
            pItem->setText(2, QStringLiteral("Active"));
            for (int c = 0; c < 3; ++c)
                pItem->setForeground(c, oBlack);
        }
    }
    for (int c = 0; c < 3; ++c)
        pTree->resizeColumnToContents(c);
}

QString reagentsPageAddress()
{
    std::unique_ptr<QSettings> pStore = hxformats::createSettingsStore();
    // Without a settings store the address is empty, as it is when the key is absent.
    return pStore ? pStore->value(QStringLiteral("Help/Reagents Page")).toString() : QString();
}

} // namespace hxapp
