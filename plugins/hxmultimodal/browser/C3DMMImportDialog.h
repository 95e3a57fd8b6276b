#pragma once
/// \brief The volume import dialog "Multi Modality Browser": a folder is scanned in the background
/// for DICOM series, multi-frame DICOM files and TIFF stacks; the chosen entry, with its range of
/// images, is what Load hands to the plug-in.

#include "browser/VolumeFolderScan.h"

#include "ui_C3DMMImportDialog.h"

#include <QThread>
#include <QVector>
#include <QWidget>

#include <atomic>
#include <memory>

class C3DMMImportDialog : public QWidget, public Ui::C3DMMImportDialog {
    Q_OBJECT

public:
    C3DMMImportDialog(QWidget* pParent, const QString& strName, bool bModal, Qt::WindowFlags eFlags);
    ~C3DMMImportDialog() override;

    /// Shows the dialog; without listed data it browses for a folder first.
    void display();
    /// The folder listed last.
    QString getFolderPathToData() const { return m_strFolder; }
    /// Full paths of the selected entry's files: a single multi-image file, or the files between the
    /// range boxes of a stack or series.
    QStringList getUpdateFileDataSelection() const;
    bool isLoadInNewWindow() const { return m_bLoadInNewWindow->isChecked(); }
    /// The selected entry lies in a sequence's "CT Data" folder.
    bool isCTDataFolderSelected() const;
    /// The entries listed by the last scan.
    const QVector<SVolumeEntry>& entries() const { return m_vecEntries; }
    /// Scans \a folder in the background (a scan in progress is stopped first).
    void browseFolder(const QString& folder);
    bool isScanning() const { return m_pScanThread && m_pScanThread->isRunning(); }

    bool m_bCTDataFolder = false; ///< the selected folder is a sequence's "CT Data" folder

signals:
    void emitLoadDataSignal();
    /// The scan ended (also after a stop).
    void scanFinished();

public slots:
    void onBrowseClicked();
    void onStopClicked();

private slots:
    void onScanFinished();
    void onSelectionChanged();
    void onLowerChanged(int nValue);

private:
    QVector<SVolumeEntry> m_vecEntries;
    QString m_strFolder;
    std::atomic_bool m_bAbort{false};
    void stopScan();

    std::unique_ptr<QThread> m_pScanThread;
    QVector<SVolumeEntry> m_vecScanned; ///< written by the scan thread, read after it finished
};
