#pragma once
/// \brief The image layout tool plug-in: the View menu item "Image Layout Window", the one layout
/// manager with its window, the host's dataset and sequence notices passed to the window, and the
/// host's copy request for the window.

#include "hxcore/plugin/CHXMenuToolPlugin.h"

#include <QPointer>

class CHXSLayoutManager;

class CHXImageLayoutPlugin : public CHXMenuToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxImageLayout")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHXImageLayoutPlugin();
    ~CHXImageLayoutPlugin() override;

    void init() override;
    void show() override;
    bool createObject() override;
    bool defaultVisibilityForPluggin() override;

    CHXSLayoutManager* getLayoutManager() const;

public slots:
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalDatasetRemoved(CHXSDataset* pDataset) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void signalAddWidgetToWorkspace(QWidget* pWidget) override;
    virtual void onSignalCopyContentToClipBoard(QString strText);
    void onSignalCopyToClipboard(QString strObjectName) override;

private:
    QPointer<CHXSLayoutManager> m_pLayoutManager;
};
