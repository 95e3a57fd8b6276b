#pragma once
/// \brief The longitudinal study tool plug-in: the Tools menu item "Longitudinal Study", placed
/// before "Image Overlay", and at most one browser window. Before the window exists it collects
/// the identifiers and folders of the three-dimensional luminescent (BTOM) and fluorescent
/// trans-illumination (QTOM) sequences the program opens; the window lists those that hold
/// results when it is created, and later sequences go straight to it.

#include "hxcore/plugin/CHXMenuToolPlugin.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

class CLongitudinalStudyBrowserWnd;

class CHXLongitudinalStudyBrowserPlugin : public CHXMenuToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxlongitudinalstudybrowser")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHXLongitudinalStudyBrowserPlugin();
    ~CHXLongitudinalStudyBrowserPlugin() override;

    void show() override;
    bool createObject() override;
    bool defaultVisibilityForPluggin() override;

    CLongitudinalStudyBrowserWnd* window() const;
    const QStringList& btomSequenceIDs() const { return m_oBTOMSequenceIDs; }
    const QStringList& qtomSequenceIDs() const { return m_oQTOMSequenceIDs; }

    /// 0 when \a pSequence holds luminescence tomography, 1 fluorescence, -1 neither.
    static int tomographyKindOf(CHXSSequenceDataset* pSequence);

public slots:
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalDatasetRemoved(CHXSDataset* pDataset) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void onSignalROIModified(QString strROIName) override;
    void onSignalROIDeleted() override;
    void onSignalupdateROIList() override;
    /// Hands \a pWidget to the host's workspace (addWidgetToWorkspace).
    void signalAddWidgetToWorkspace(QWidget* pWidget) override;
    void onSignalCopyToClipboard(QString strObjectName) override;
    /// When the window exists: its views are cleared, it is hidden and both sequence lists are
    /// emptied.
    void onSignalToolsMenuLongiStudyUpdate();

private:
    void updateValidity();

    QStringList m_oBTOMSequenceIDs;
    QStringList m_oQTOMSequenceIDs;
    /// The folder of each collected sequence.
    QMap<QString, QString> m_oSequenceFolders;
};
