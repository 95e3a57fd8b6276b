#pragma once
/// \brief The real-colour tool plug-in: the checkable Tools item "Colorize", which gives the
/// active sequence window a "Colorize View" page (one colour rendering window per sequence) or
/// takes it away again, and passes copy and print requests for that page to its view.

#include "hxcore/plugin/CHXMenuToolPlugin.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

class CHXSColorRenderingWindow;
class CHXSSequenceWindow;

class CHXRealColorPlugin : public CHXMenuToolPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "okx.helvix.hxcolorize")
    Q_INTERFACES(CHXToolPluginBase)

public:
    CHXRealColorPlugin();
    ~CHXRealColorPlugin() override;

    void init() override;
    void show() override;
    bool createObject() override;

    /// Multi-wavelength and no dynamic-contrast series.
    static bool isEligible(CHXSSequenceDataset* pSequence);
    CHXSColorRenderingWindow* currentWindow() const;

public slots:
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    void onSignalDatasetRemoved(CHXSDataset* pDataset) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void onSignalROIModified(QString strROIName) override;
    void onSignalROIDeleted() override;
    void onSignalupdateROIList() override;
    void signalAddWidgetToWorkspace(QWidget* pWidget) override;
    void onAdvancedOptionChanged(bool bVal) override;
    void print(QPixmap oPixmap);
    void onSequencePropertyChanged(CHXSSequenceDataset* pSequence);
    void onSignalCopyToClipboard(QString strText) override;
    void onSignalGetPrintPixmap(bool bPrintPreview) override;
    void recreateOverlayWithWL();
    void signalUpdateTabChanged(QString strTabName);

private:
    /// The sequence window of the active data window (directly, or that of its dataset's sequence).
    static CHXSSequenceWindow* activeSequenceWindow();
    /// Sets the check mark from the page of \a pSequence's window and reports \a bEligible.
    void reportValidity(CHXSSequenceDataset* pSequence, bool bEligible);

    QList<QPointer<CHXSColorRenderingWindow>> m_lstWindows;
    QList<QString> m_lstSequenceIDs;
    QPointer<CHXSColorRenderingWindow> m_pCurrentWindow;
};
