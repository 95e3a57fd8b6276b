#pragma once
/// \brief A plug-in root object of another interface: the application must cast it to neither
/// plug-in interface.

#include <QObject>

class CHXSTestOtherPlugin : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.test.otherplugin")

public:
    CHXSTestOtherPlugin() = default;
};
