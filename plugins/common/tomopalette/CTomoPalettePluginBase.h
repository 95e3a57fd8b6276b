#pragma once
/// \brief What the root objects of the tomography palette plug-ins share
/// (`CTomoPalettePluginBase`): the palette made on first request, the program's notifications
/// passed on to it, and the validity reported after every dataset, sequence or tab change.
///
/// The palette is usable with valid data and at least one solver plug-in, and only while a
/// sequence window shows its "Sequence View", "3D View" or "Data Preview" tab; what a sequence
/// change asks of the window's current tab each palette says itself. A root derives from this
/// class, declares its plug-in identifier and name, and makes its palette.

#include "hxcore/plugin/CHXToolPalettePluginBase.h"

#include <QPixmap>
#include <QPointer>

class CHXSBasePalette;
class CTomoPaletteBase;

class CTomoPalettePluginBase : public CHXToolPalettePluginBase {
    Q_OBJECT

public:
    ~CTomoPalettePluginBase() override;

    void init() override;
    QWidget* getPalette() override;

    /// The validity rules, for the tests: after a dataset change, a sequence change of \a pSequence,
    /// a change to the tab \a strTab.
    bool validAfterDatasetChange() const;
    bool validAfterSequenceChange(CHXSSequenceDataset* pSequence) const;
    bool validAfterTabChange(const QString& strTab) const;

signals:
    void restoreWindowsToMain(bool bValue);

public slots:
    void onSignalDatasetChanged(CHXSDataset* pDataset) override;
    void onSignalSequenceChanged(CHXSSequenceDataset* pSequence) override;
    /// A dataset went: the palette forgets what it kept of it.
    void onSignalDatasetRemoved(CHXSDataset* pDataset) override;
    void onSignalSequenceAdded(CHXSSequenceDataset* pSequence) override;
    void onSignalSequenceRemoved(CHXSSequenceDataset* pSequence) override;
    void onSignalUpdatePluginPalette(QString strTab) override;
    void onSignalUpdateValidity(QWidget* pWidget, bool bValid) override;
    void onSignalSelectOrganDatabase(QString& strOrgan, QMutex& oMutex) override;
    void onSignalAddWidgetToWorkspace(QWidget* pWidget) override;
    void onSignalDatabaseChanged() override;
    void onSignal3DSceneChanged(QString strPaletteName) override;
    void onRestoreWindows(bool bValue) override;
    /// The program's Copy: the palette copies what the tab \a strTab shows of its own (its data
    /// preview's picture).
    void onSignalCopyToClipboard(QString strTab) override;
    /// The program's Print (\a bPrintPreview false) or Print Preview (true): the palette's print
    /// picture goes to the printer or to the preview; a palette with nothing to print sends nothing.
    void onSignalGetPrintPixmap(bool bPrintPreview) override;
    virtual void signal3DSceneChanged(QString strPaletteName);
    /// A sequence's properties changed: the validity after a change to that sequence is reported.
    virtual void onSequencePropertyChanged(CHXSSequenceDataset* pSequence);
    /// The program's advanced mode: the palette shows or hides its advanced choices.
    void onAdvancedOptionChanged(bool bAdvanced) override;

protected:
    /// The new palette, its own signals already connected to this root.
    virtual CTomoPaletteBase* createPalette() = 0;
    /// "QTOM", "BTOM": the name under which the palette reports its own scene changes.
    virtual QString paletteKind() const = 0;
    /// The palette holds valid data and has at least one solver.
    virtual bool paletteUsable() const;
    /// Whether the palette stays usable after a sequence change while the sequence's window shows
    /// the tab \a strTab.
    virtual bool usableWithSequenceTab(const QString& strTab) const = 0;
    /// Passes a change of the data library on to the palette.
    virtual void paletteDatabaseChanged();
    /// Another palette changed the 3D scene: the palette's shown results no longer match it. An
    /// unsaved result of this one is offered for saving first, then its map and save buttons go.
    virtual void paletteSceneReplaced();
    /// Copies to the clipboard what the palette shows on the tab \a strTab.
    virtual void paletteCopyToClipboard(const QString& strTab);
    /// The palette's picture for printing; null when it has none.
    virtual QPixmap palettePrintPixmap();
    /// The palette made by `createPalette`; null before.
    CTomoPaletteBase* tomoPalette() const;

    QPointer<CHXSBasePalette> m_pPalette;
    /// A palette deleted behind this root's back is made again by the next `getPalette`; without
    /// it that call answers null until `init` runs again.
    bool m_bRecreateDeletedPalette = true;

private:
    bool m_bPaletteMade = false;
};
