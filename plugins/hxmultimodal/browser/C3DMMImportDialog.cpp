#include "browser/C3DMMImportDialog.h"

#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/thread/WorkerWait.h"

#include <QDir>

C3DMMImportDialog::C3DMMImportDialog(QWidget* pParent, const QString& strName, bool, Qt::WindowFlags eFlags)
    : QWidget(pParent, eFlags)
{
    setupUi(this);
    setObjectName(strName);
    connect(m_pBrowseButton, &QPushButton::clicked, this, &C3DMMImportDialog::onBrowseClicked);
    connect(m_pStopButton, &QPushButton::clicked, this, &C3DMMImportDialog::onStopClicked);
    connect(m_pFolderEdit, &QLineEdit::returnPressed, this, [this] { browseFolder(m_pFolderEdit->text()); });
    connect(m_pDataList, &QListWidget::currentRowChanged, this, &C3DMMImportDialog::onSelectionChanged);
    connect(m_pDataList, &QListWidget::itemActivated, this, [this] {
        if (m_LoadVolume->isEnabled())
            emit emitLoadDataSignal();
    });
    connect(m_pLowerIndex, QOverload<int>::of(&QSpinBox::valueChanged), this, &C3DMMImportDialog::onLowerChanged);
}

C3DMMImportDialog::~C3DMMImportDialog()
{
    stopScan();
}

void C3DMMImportDialog::stopScan()
{
    if (!m_pScanThread)
        return;
    m_bAbort = true;
    // The scan writes into this dialog: it ends before the dialog lets go of it.
    hxtoolkit::finishWorker(*m_pScanThread, QStringLiteral("Volume import: the folder scan"));
    m_pScanThread.reset();
}

void C3DMMImportDialog::display()
{
    if (isMinimized())
        showNormal();
    else
        show();
    if (m_vecEntries.isEmpty() && !isScanning())
        onBrowseClicked();
}

void C3DMMImportDialog::onBrowseClicked()
{
    const QString start = m_strFolder.isEmpty() ? QDir::homePath() : m_strFolder;
    const QString folder = CHXSFileDialog::getExistingDirectory(this, tr("Browse 3D Volumetric data"), start);
    if (folder.isEmpty())
        return;
    m_pFolderEdit->setText(QDir::toNativeSeparators(folder));
    browseFolder(folder);
}

void C3DMMImportDialog::browseFolder(const QString& folder)
{
    if (m_pScanThread) {
        // The stopped scan's end is not reported: its thread is gone before the event arrives.
        m_pScanThread->disconnect(this);
        stopScan();
    }
    if (!QFileInfo(folder).isDir()) {
        m_pStatusLabel->setText(tr("Folder not found."));
        return;
    }
    m_strFolder = QFileInfo(folder).absoluteFilePath();
    m_vecEntries.clear();
    m_pDataList->clear();
    m_LoadVolume->setEnabled(false);
    m_pStopButton->setEnabled(true);
    m_pBrowseButton->setEnabled(false);
    m_pStatusLabel->setText(tr("Browsing..."));
    // Cleared here, on the GUI thread, before the scan starts: a stop right after the start holds.
    m_bAbort = false;
    const QString root = m_strFolder;
    m_pScanThread.reset(QThread::create([this, root] { m_vecScanned = volumescan::scanFolder(root, m_bAbort); }));
    connect(m_pScanThread.get(), &QThread::finished, this, &C3DMMImportDialog::onScanFinished, Qt::QueuedConnection);
    m_pScanThread->start();
}

void C3DMMImportDialog::onStopClicked()
{
    m_bAbort = true;
}

void C3DMMImportDialog::onScanFinished()
{
    const bool bAborted = m_bAbort;
    if (m_pScanThread) {
        hxtoolkit::finishWorker(*m_pScanThread, QStringLiteral("Volume import: the folder scan"));
        m_pScanThread.reset();
    }
    m_vecEntries = m_vecScanned;
    m_vecScanned.clear();
    m_pDataList->clear();
    for (const SVolumeEntry& entry : qAsConst(m_vecEntries))
        m_pDataList->addItem(entry.label());
    m_pStopButton->setEnabled(false);
    m_pBrowseButton->setEnabled(true);
    QString status = bAborted ? tr("Browsing aborted. ") : QString();
    status += tr("%n volume(s) found.", nullptr, m_vecEntries.size());
    m_pStatusLabel->setText(status);
    if (!m_vecEntries.isEmpty()) {
        m_pDataList->setCurrentRow(0);
        // Found data is one key press away from loading.
        m_LoadVolume->setFocus(Qt::OtherFocusReason);
    }
    emit scanFinished();
}

void C3DMMImportDialog::onSelectionChanged()
{
    const int nRow = m_pDataList->currentRow();
    const bool bValid = nRow >= 0 && nRow < m_vecEntries.size();
    m_LoadVolume->setEnabled(bValid);
    const int nFrames = bValid ? qMax(1, m_vecEntries[nRow].nFrames) : 1;
    const QSignalBlocker blockLower(m_pLowerIndex);
    const QSignalBlocker blockHigh(m_pHighIndex);
    m_pLowerIndex->setRange(1, nFrames);
    m_pHighIndex->setRange(1, nFrames);
    m_pLowerIndex->setValue(1);
    m_pHighIndex->setValue(nFrames);
    m_bCTDataFolder = bValid && m_vecEntries[nRow].bCTDataFolder;
}

void C3DMMImportDialog::onLowerChanged(int nValue)
{
    // The last image stays at or after the first.
    m_pHighIndex->setMinimum(nValue);
}

bool C3DMMImportDialog::isCTDataFolderSelected() const
{
    return m_bCTDataFolder;
}

QStringList C3DMMImportDialog::getUpdateFileDataSelection() const
{
    const int nRow = m_pDataList->currentRow();
    if (nRow < 0 || nRow >= m_vecEntries.size())
        return QStringList();
    const SVolumeEntry& entry = m_vecEntries[nRow];
    if (entry.lstFiles.size() <= 1)
        return entry.lstFiles;
    const int nFirst = qBound(1, m_pLowerIndex->value(), entry.lstFiles.size());
    const int nLast = qBound(nFirst, m_pHighIndex->value(), entry.lstFiles.size());
    return entry.lstFiles.mid(nFirst - 1, nLast - nFirst + 1);
}
