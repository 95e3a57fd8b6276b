/*
 * Runs a dialog that packs a set of organ mesh files, plus one implicit mesh document computed
 * from the skin mesh, into a single atlas in the active sequence's "organs" folder. Control runs
 * in three steps: picking the files, fitting the chosen skin in a worker thread, and saving. The
 * organ paths and the implicit mesh path are the source of truth, and the writer's file list is
 * rebuilt from them whenever they change and again before saving. A busy flag keeps the combo box,
 * save and close paths out while events are served during a calculation or a write.
 */
#include "CHXSImportOrganAtlas.h"

#include "CMouseAtlasMeshCoeffThread.h"
#include "HXAtlasFile.h"

#include "hxcore/scene3d/C3DMesh.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/AutoProgressUpdate.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/dialogs/CHXSFileDialog.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/process/CHXProcess.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/thread/WorkerWait.h"
#include "hxtoolkit/process/EventServing.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// Combo box entry for "no usable skin". It has no key in m_mapOrganFiles, so looking it up gives
// an empty path.
const QString kNotFound = QStringLiteral("-Not Found-");

} // namespace

// init() deletes m_pSkinMesh before it creates a new mesh, so the pointer must already be null or
// valid when this body runs.
CHXSImportOrganAtlas::CHXSImportOrganAtlas(QWidget* pParent, const QString& strName, bool bModal,
                                           Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags)
{
    // Must come first, because it creates the widgets that the connections below refer to.
    setupUi(this);
    connect(m_pAddIVFilesButton, SIGNAL(clicked()), this, SLOT(onClickAddFiles()));
    connect(m_pCalculateButton, SIGNAL(clicked()), this, SLOT(onClickCalculate()));
    connect(m_pSaveButton, SIGNAL(clicked()), this, SLOT(onClickSave()));
    connect(m_pClose, SIGNAL(clicked()), this, SLOT(onClickClose()));
    connect(m_pSkinFileCB, SIGNAL(activated(int)), this, SLOT(onActivateSkinFileCombo()));
    init();
    if (!strName.isEmpty())
        setObjectName(strName);
    setModal(bModal);
}

CHXSImportOrganAtlas::~CHXSImportOrganAtlas()
{
    delete m_pSkinMesh;
}

// Resets the state flags and replaces the owned skin mesh. The path lists and the widgets'
// contents are left as they are.
void CHXSImportOrganAtlas::init()
{
    m_bFilesAdded = m_bBusy = m_bCoefficientsGenerated = m_bAtlasSaved = false;
    delete m_pSkinMesh;
    m_pSkinMesh = new C3DMesh(QStringLiteral("skin"));
    setFont(getMACDefaultFont());
}

void CHXSImportOrganAtlas::languageChange()
{
    retranslateUi(this);
}

// Returns the organs in the order they were picked, with the implicit mesh document last once
// there is one. Three organs give three entries before a calculation and four after it; a second
// calculation still gives four, since the document has a single path member.
QStringList CHXSImportOrganAtlas::atlasEntries() const
{
    QStringList lst = m_lstOrganPaths;
    if (!m_strImplicitPath.isEmpty())
        lst << m_strImplicitPath;
    return lst;
}

// Clearing first makes this repeatable: calling it after each change never lists a file twice.
void CHXSImportOrganAtlas::rebuildWriterList()
{
    m_oAtlasWriter.clearFileList();
    for (const QString& strPath : atlasEntries())
        m_oAtlasWriter.addFile(strPath);
}

void CHXSImportOrganAtlas::onClickAddFiles()
{
    // The organ files are asked for from no given folder, and their folder is not remembered.
    QStringList lstFiles;
    // Any result other than 0, or an empty selection, leaves the earlier lists and the buttons
    // untouched.
    if (CHXSFileDialog::getOpenFileNames(this, tr("Select Organ Files"), lstFiles,
                                         {QStringLiteral("All Mesh Formats(*.iv *.dxf *.stl)"),
                                          QStringLiteral("Open Inventor (*.iv)"), QStringLiteral("AutoCAD DXF (*.dxf)"),
                                          QStringLiteral("STL (*.stl)")},
                                         false)
            != 0
        || lstFiles.isEmpty())
        return;
    m_pFilesList->clear();
    m_pSkinFileCB->clear();
    m_mapOrganFiles.clear();
    m_lstOrganPaths.clear();
    QString strSkin;
    for (const QString& strPath : lstFiles) {
        const QString strName = QFileInfo(strPath).fileName();
        // Every match overwrites the last one, so with "skin_a.iv" followed by "Skin_b.stl" the
        // second is preselected.
        if (strName.contains(QLatin1String("Skin"), Qt::CaseInsensitive))
            strSkin = strName;
        m_pFilesList->addItem(strName);
        m_pSkinFileCB->addItem(strName);
        m_lstOrganPaths << strPath;
        // Keyed by the bare name shown in the combo box, which is how onClickCalculate gets back
        // to the full path. A later file with the same name replaces the earlier path here.
        m_mapOrganFiles.insert(strName, strPath);
    }
    rebuildWriterList();
    if (!strSkin.isEmpty()) {
        const int nIndex = m_pSkinFileCB->findText(strSkin, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (nIndex >= 0)
            m_pSkinFileCB->setCurrentIndex(nIndex);
    }
    m_pAddIVFilesButton->setEnabled(false);
    // setCurrentIndex() does not emit activated(), so onActivateSkinFileCombo does not run for the
    // preselection and the button has to be enabled here. Without a skin-like name it waits for
    // the user to choose an entry.
    if (!strSkin.isEmpty())
        m_pCalculateButton->setEnabled(true);
    m_bFilesAdded = true;
}

// Only Yes lets the caller go on, and No is the default button. Callers ask only when the name
// lacks "Skin" in any case: "liver.stl" brings up the question, "mouseskin.iv" does not.
bool CHXSImportOrganAtlas::askSkinName()
{
    return CHXSMessageBox::question(this, CHXUtilityFns::getAppName(),
                                    tr("This file doesn't seem to be a valid skin mesh from its name. An invalid skin mesh "
                                       "can cause application crash. Do you want to continue?"),
                                    QMessageBox::Yes, QMessageBox::No | QMessageBox::Default)
           == QMessageBox::Yes;
}

void CHXSImportOrganAtlas::onActivateSkinFileCombo()
{
    // The event loop in onClickCalculate keeps the combo box alive during a fit, so a choice made
    // then must not enable the button again.
    if (m_bBusy)
        return;
    const QString strText = m_pSkinFileCB->currentText();
    if (m_pSkinFileCB->currentIndex() < 0 || strText.isEmpty() || strText.compare(kNotFound, Qt::CaseInsensitive) == 0) {
        CHXSMessageBox::information(this, CHXUtilityFns::getAppName(), tr("Please select a skin mesh."),
                                    QMessageBox::Yes, QMessageBox::Ok);
        return;
    }
    if (!strText.contains(QLatin1String("Skin"), Qt::CaseInsensitive) && !askSkinName()) {
        // The placeholder is inserted once and reused after later refusals. Its index is therefore
        // looked up again below, as it may stand anywhere in the list.
        if (m_pSkinFileCB->findText(kNotFound, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
            m_pSkinFileCB->insertItem(m_pSkinFileCB->currentIndex(), kNotFound);
        m_pSkinFileCB->setCurrentIndex(m_pSkinFileCB->findText(kNotFound, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_pCalculateButton->setEnabled(false);
        return;
    }
    m_pCalculateButton->setEnabled(true);
}

// Returns the path the document was really written to, or an empty string when both places fail.
// The fallback folder is held by a member because QTemporaryDir deletes its folder when destroyed,
// and onClickSave still has to read the document from it.
QString CHXSImportOrganAtlas::writeImplicitMesh(const QString& strSkinPath, const QByteArray& oDocument)
{
    // QSaveFile replaces the target only on commit(). A failed open or a short write therefore
    // leaves a document already at that path unchanged.
    const auto write = [&oDocument](const QString& strPath) {
        QSaveFile oFile(strPath);
        return oFile.open(QIODevice::WriteOnly) && oFile.write(oDocument) == oDocument.size() && oFile.commit();
    };
    const QString strBeside = QFileInfo(strSkinPath).absolutePath() + QLatin1Char('/') + QLatin1String(hxatlas::implicitMeshName());
    if (write(strBeside))
        return strBeside;
    // The skin's folder is not writable: the document goes into a folder of the dialog's own, so the
    // atlas packs this generation's document and never an older one left beside the skin.
    if (!m_pFallbackDir)
        m_pFallbackDir = std::make_unique<QTemporaryDir>();
    if (!m_pFallbackDir->isValid())
        return QString();
    const QString strFallback = m_pFallbackDir->filePath(QLatin1String(hxatlas::implicitMeshName()));
    postLogEntry(tr("Import Organ Atlas: %1 cannot be written; the implicit mesh is kept in a temporary folder.")
                     .arg(QDir::toNativeSeparators(strBeside)),
                 2);
    return write(strFallback) ? strFallback : QString();
}

void CHXSImportOrganAtlas::onClickCalculate()
{
    // Stays disabled after this run, whether it succeeds or fails. Choosing an entry in the combo
    // box enables it again.
    m_pCalculateButton->setEnabled(false);
    const QString strText = m_pSkinFileCB->currentText();
    if (!strText.contains(QLatin1String("Skin"), Qt::CaseInsensitive) && !askSkinName()) {
        // Unlike the combo box slot, this overwrites the refused entry's text. The organ itself
        // stays in m_lstOrganPaths and still goes into the atlas.
        if (m_pSkinFileCB->currentIndex() >= 0)
            m_pSkinFileCB->setItemText(m_pSkinFileCB->currentIndex(), kNotFound);
        return;
    }
    // Set before the first processEvents(), so that a save, close or skin choice delivered there
    // already finds the dialog busy.
    m_bBusy = true;
    CHXProcess::startLongProcess(0, HXS_LONGPROCESS_ATLAS_IMPORT, false, tr("Aborting..."));
    CHXProcess::setProcessMessage(tr("Reading mesh data..."), nullptr);
    hxtoolkit::processEvents();
    const QString strPath = m_mapOrganFiles.value(strText);
    // Ends the long process before showing the message, and clears the busy flag only after the
    // box is dismissed, because a modal box serves events too.
    const auto fail = [this](const QString& strMessage) {
        CHXProcess::endLongProcess(HXS_LONGPROCESS_ATLAS_IMPORT);
        CHXSMessageBox::error(this, CHXUtilityFns::getAppName(), strMessage, QMessageBox::Ok);
        m_bBusy = false;
    };
    // The same mesh object serves every calculation, so the previous skin's data has to go first.
    m_pSkinMesh->clearMeshData();
    bool bRead = false;
    try {
        // The loaders take a char pointer, so the encoded name is kept in a local that outlives
        // the calls.
        const QByteArray oName = QFile::encodeName(strPath);
        // 1 selects the Open Inventor loader and 2 the DXF loader. Every other value falls through
        // to STL.
        switch (hxatlas::meshReaderOf(strPath)) {
        case 1:
            bRead = m_pSkinMesh->loadFromIV(oName.constData());
            break;
        case 2:
            bRead = m_pSkinMesh->loadFromDXF(oName.constData());
            break;
        default:
            bRead = m_pSkinMesh->loadFromSTL(oName.constData());
            break;
        }
        bRead = bRead && m_pSkinMesh->isValid();
    } catch (...) {
        fail(tr("File format may not supported"));
        return;
    }
    // The path is empty when the text has no entry in m_mapOrganFiles, for example when the
    // placeholder was confirmed with Yes.
    if (strPath.isEmpty() || !bRead) {
        fail(tr("Invalid Skin File"));
        return;
    }

    // The thread works on m_pSkinMesh and reports to oProgress, both by pointer. It must have
    // ended before this function returns, since destroying a running QThread aborts the program.
    CMouseAtlasMeshCoeffThread oThread(m_pSkinMesh);
    CAutoProgressUpdate oProgress{QString()};
    oThread.setProgressUpdateThread(&oProgress);
    // The GUI keeps processing events while the fit runs, without spinning a core: a local loop
    // that the thread's end quits (queued to this thread, so an early end is not missed).
    QEventLoop oLoop;
    connect(&oThread, &QThread::finished, &oLoop, &QEventLoop::quit, Qt::QueuedConnection);
    oThread.start(QThread::InheritPriority);
    oLoop.exec();
    hxtoolkit::finishWorker(oThread, QStringLiteral("Import Organ Atlas: the mesh coefficients"));
    CHXProcess::endLongProcess(HXS_LONGPROCESS_ATLAS_IMPORT);
    if (!oThread.getResult()) {
        CHXSMessageBox::error(this, CHXUtilityFns::getAppName(), tr("Unable to generate mesh coefficients."),
                              QMessageBox::Ok);
        m_bBusy = false;
        return;
    }
    // Without a polynomial mesh from the thread, the document is built from the skin mesh as
    // loaded. The thread's results are used while oThread is still in scope.
    C3DMesh* pTiled = oThread.getPolynomialMesh();
    const QByteArray oDocument = hxatlas::implicitMeshDocument(strPath, oThread.getAdjustVector(),
                                                               oThread.getPolynomialVector(), pTiled ? *pTiled : *m_pSkinMesh);
    const QString strWritten = writeImplicitMesh(strPath, oDocument);
    if (strWritten.isEmpty()) {
        CHXSMessageBox::error(this, CHXUtilityFns::getAppName(),
                              tr("Unable to write the implicit mesh file %1.")
                                  .arg(QDir::toNativeSeparators(QFileInfo(strPath).absolutePath() + QLatin1Char('/')
                                                                + QLatin1String(hxatlas::implicitMeshName()))),
                              QMessageBox::Ok);
        m_bBusy = false;
        return;
    }
    // One document entry, always this generation's.
    m_strImplicitPath = strWritten;
    rebuildWriterList();
    m_pSaveButton->setEnabled(true);
    CHXSMessageBox::information(this, CHXUtilityFns::getAppName(), tr("Mesh coefficients generated successfully."),
                                tr("OK"));
    m_bBusy = false;
    m_bCoefficientsGenerated = true;
}

// All checks come before the output is opened, so a refused save leaves an existing atlas as it
// was. Only the "organs" folder may have been created by then.
void CHXSImportOrganAtlas::onClickSave()
{
    if (m_bBusy)
        return;
    // The name is normalised before the path is built: "  Mouse A " becomes "mouse a".
    const QString strTyped = m_pOrganAtlasName->text().trimmed().toLower();
    const QString strInvalidName = tr("Please enter a valid organ atlas name and continue.");
    if (strTyped.isEmpty()) {
        CHXSMessageBox::warning(this, tr("Warning"), strInvalidName, tr("OK"));
        return;
    }
    CHXSChildWindow* pActive = CHXSChildWindow::getActiveChildWnd();
    CHXSSequenceDataset* pSequence =
        pActive && pActive->getIsSequenceWindow() ? pActive->getSequenceDataset() : nullptr;
    if (!pSequence)
        return;
    // A sequence that was never saved has no folder: its "organs" folder would be relative.
    if (pSequence->getSequenceInfoPath().isEmpty()) {
        CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(),
                                tr("This sequence dataset need to be saved to the disk before using 'Import Organ "
                                   "Atlas' on it."),
                                tr("OK"));
        return;
    }
    // No separator is added, so the info path must end with one: "/data/seq1/" gives
    // "/data/seq1/organs".
    const QString strFolder = pSequence->getSequenceInfoPath() + QStringLiteral("organs");
    const QString strPath = hxatlas::atlasPath(strFolder, strTyped);
    if (strPath.isEmpty()) {
        CHXSMessageBox::warning(this, tr("Warning"), strInvalidName, tr("OK"));
        return;
    }
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(strFolder)) {
        CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(), tr("File open error."), QMessageBox::Ok);
        return;
    }
    // Not the common overwrite question: the atlas asks a question box with Yes and No only,
    // names the whole path, and only No keeps the file.
    if (QFileInfo::exists(strPath)
        && CHXSMessageBox::question(this, CHXUtilityFns::getAppName(),
                                    tr("File: ") + strPath + tr(" exists in the specified path.\nOverwrite existing file?"),
                                    QMessageBox::Yes, QMessageBox::No | QMessageBox::Default)
               == QMessageBox::No)
        return;
    // Every entry must be there to read: an atlas without one of its organs or its document is
    // not written.
    for (const QString& strEntry : atlasEntries()) {
        // Also false for a file that was moved or deleted after it was picked.
        if (!QFileInfo(strEntry).isReadable()) {
            CHXSMessageBox::error(this, CHXUtilityFns::getAppName(),
                                  tr("The file %1 cannot be read; the organ atlas was not saved.")
                                      .arg(QDir::toNativeSeparators(strEntry)),
                                  QMessageBox::Ok);
            return;
        }
    }
    rebuildWriterList();
    if (!m_oAtlasWriter.openFile(strPath)) {
        CHXSMessageBox::warning(this, CHXUtilityFns::getAppName(), tr("File open error."), QMessageBox::Ok);
        return;
    }
    m_bBusy = true;
    // The two results are kept apart so that closeFile() runs even when writing failed, and a
    // failure in either one is reported.
    const bool bWritten = m_oAtlasWriter.writeCompressedBuffers();
    const bool bClosed = m_oAtlasWriter.closeFile();
    if (!bWritten || !bClosed) {
        m_bBusy = false;
        CHXSMessageBox::error(this, CHXUtilityFns::getAppName(),
                              tr("Unable to write the organ atlas %1.").arg(QDir::toNativeSeparators(strPath)),
                              QMessageBox::Ok);
        return;
    }
    if (CHXSChildWindow* pWindow = CHXSChildWindow::getActiveChildWnd())
        pWindow->set3DOrgansTabControls();
    CHXSMessageBox::information(this, tr("Information"),
                                tr("The organ atlas database has been saved to the active sequence folder and it should "
                                   "be now available for loading into the scene."),
                                tr("OK"));
    m_pSaveButton->setEnabled(false);
    m_bBusy = false;
    m_bAtlasSaved = true;
    // The base class version closes without going through mayClose(). The dialog's result is thus
    // Rejected even after a successful save.
    QDialog::reject();
}

// Refuses silently while busy, which also keeps the dialog and its mesh alive under a running fit.
// Otherwise it asks only when files were added or coefficients generated and no atlas was saved;
// an untouched dialog closes at once.
bool CHXSImportOrganAtlas::mayClose()
{
    if (m_bBusy)
        return false;
    if ((m_bFilesAdded || m_bCoefficientsGenerated) && !m_bAtlasSaved)
        return CHXSMessageBox::information(this, CHXUtilityFns::getAppName(), tr("Do you want to close Organ Atlas Import?"),
                                           QMessageBox::Yes, QMessageBox::No | QMessageBox::Default)
               == QMessageBox::Yes;
    return true;
}

void CHXSImportOrganAtlas::onClickClose()
{
    // The qualified call matters: an unqualified reject() would reach the override below, which
    // calls this method again without end.
    if (mayClose())
        QDialog::reject();
}

// QDialog routes the Escape key here, so that key gets the same question as the Close button.
void CHXSImportOrganAtlas::reject()
{
    onClickClose();
}

void CHXSImportOrganAtlas::closeEvent(QCloseEvent* pEvent)
{
    // Calls the base reject() directly, so the user is not asked a second time.
    if (mayClose()) {
        pEvent->accept();
        QDialog::reject();
    } else {
        pEvent->ignore();
    }
}
