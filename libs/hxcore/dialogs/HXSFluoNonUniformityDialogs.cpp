/*
 * Runs an AOI correction for one fluorescent probe, chosen in a dialog, and records that probe in
 * the click info and the analysed click info of a dataset. A shared base finds the dataset by
 * click number, runs the correction and saves the records; one dialog offers library probes or a
 * custom spectrum file, the other the probes already listed for the dataset. The click number has
 * to be set before exec. When the records already name a usable probe, exec preselects it and
 * schedules a click on OK, so the correction can repeat without the user. The probe is stored only
 * after the correction succeeded.
 */
#include "hxcore/dialogs/HXSFluoNonUniformityDialogs.h"

#include "hxcore/corrections/HXSAOICorrection.h"
#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/HXSDatasetSupport_p.h"
#include "hxformats/common/PLPlatform.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/settings/CHXSSettings.h"
#include "hxtoolkit/widgets/CHXTreeMenuComboBox.h"
#include "ui_FluoNonUniformityCorrectProbeSelectWnd.h"
#include "ui_FluoNonUniformityCorrectWnd.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QSaveFile>

using namespace hxdataset;

namespace {
const QString kLumin = PLConstants::LUMINESCENT_IMAGE_SECTION;
const QString kProbeCount = QString::fromLatin1(HXSGlobalConstants::g_strProbeCount_key);
const QString kProbe = QString::fromLatin1(HXSGlobalConstants::g_strProbe_key);
// Holds the single probe the correction ran with, while the Probe key can hold a list. The
// multi-probe dialog reads it back in initControls to repeat the earlier choice.
const QString kAOIProbe = QStringLiteral("AOI Probe");
// Used both as the probe value written to the records and as the start of the cached image's file
// name, so exec and onDialogSubmit must build that name alike.
const QString kCustomProbe = QStringLiteral("CustomProbe");

// Sets an existing key, adds a missing one.
void putValue(CPLSection* pSection, const QString& strKey, const QString& strValue)
{
    if (pSection->isKeyPresent(strKey))
        pSection->setValue(strKey, strValue);
    else
        pSection->addKeyValue(strKey, strValue);
}

// The folder path with a file name that must be a single path component; empty otherwise.
QString fileInFolder(const QString& strFolder, const QString& strName)
{
    // The callers build the name partly from the dataset's emission filter, so it is checked
    // before it becomes part of a path. They treat an empty result as no cached image.
    if (!hxformats::isSafePathComponent(strName))
        return QString();
    return hxformats::fixedNamePath(strFolder, strName);
}
} // namespace

QString normalizeProbeName(QString strProbe)
{
    // Brings short and long spellings to one form: "AF680" becomes "AlexaFluor 680". The match is
    // case-sensitive, so the "aF" inside "AlexaFluor" is left alone and a second pass changes
    // nothing.
    strProbe.replace(QStringLiteral("AF"), QStringLiteral("AlexaFluor "));
    // Shortens the long form first, so that the next step can expand every "QD" alike: "QDot 800"
    // goes to "QD800" and back, and "QD800" ends as "QDot 800" too. Without this step "QDot 800"
    // would turn into "QDot ot 800".
    strProbe.replace(QStringLiteral("QDot "), QStringLiteral("QD"));
    strProbe.replace(QStringLiteral("QD"), QStringLiteral("QDot "));
    return strProbe;
}

// ---- Shared base ---------------------------------------------------------------------------------

CHXSFluoNonUniformityDialogBase::FileChooser CHXSFluoNonUniformityDialogBase::s_oFileChooser;

void CHXSFluoNonUniformityDialogBase::setFileChooser(FileChooser chooser)
{
    // The chooser is static and so applies to every dialog built on this base. Setting an empty
    // one brings back the normal Qt file dialog in chooseFile.
    s_oFileChooser = std::move(chooser);
}

CHXSFluoNonUniformityDialogBase::CHXSFluoNonUniformityDialogBase(QWidget* pParent, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
}

CHXSFluoNonUniformityDialogBase::~CHXSFluoNonUniformityDialogBase() = default;

CHXSDataset* CHXSFluoNonUniformityDialogBase::dataset() const
{
    // Looks the dataset up anew on each call instead of keeping a pointer, so callers have to
    // allow for null.
    return CHXSDataset::getDataset(m_strClickNumber);
}

QPushButton* CHXSFluoNonUniformityDialogBase::okButton() const
{
    // Null until the derived constructor has set m_pButtonBox, and also when the box has no OK
    // button.
    return m_pButtonBox ? m_pButtonBox->button(QDialogButtonBox::Ok) : nullptr;
}

QString CHXSFluoNonUniformityDialogBase::chooseFile(const QString& strCaption, const QString& strFolder,
                                                    const QString& strFilter)
{
    if (s_oFileChooser)
        return s_oFileChooser(this, strCaption, strFolder, strFilter);
    return QFileDialog::getOpenFileName(this, strCaption, strFolder, strFilter);
}

void CHXSFluoNonUniformityDialogBase::accept()
{
    // QDialogButtonBox emits clicked, which runs onDialogSubmit, before it emits accepted. An
    // accept that arrives after a failed correction is therefore ignored here and cannot turn the
    // rejected result into an accepted one.
    if (!m_bCorrectionFailed)
        QDialog::accept();
}

int CHXSFluoNonUniformityDialogBase::runCorrection(const QString& strProbe, const QString& strCustomFile)
{
    // On failure the dialog is already closed as rejected when this returns; the status tells the
    // caller whether the probe may be recorded.
    const int nStatus = ::doAOICorrection(dataset(), strProbe, strCustomFile);
    if (nStatus != HXS_NO_PROBLEM)
        closeAsFailed();
    return nStatus;
}

void CHXSFluoNonUniformityDialogBase::closeAsFailed()
{
    // The dataset must learn that no correction was applied: close rejected, not accepted.
    emit updateFluoNonUniformityCheckBox(false);
    // Set before done, so that an accept still to come from the same button click finds it. The
    // dialog is only hidden by done, and the calling handler goes on running to its end.
    m_bCorrectionFailed = true;
    done(QDialog::Rejected);
}

bool CHXSFluoNonUniformityDialogBase::saveRecords(CHXSDataset* pDataset, bool bClickInfo, bool bAnalysed)
{
    const QString strFolder = pDataset->getFolderPath();
    // The two saves are independent: a failure is logged and the other file is still tried. The
    // result is false if any requested save failed, and true when none was requested.
    bool bSaved = true;
    if (bClickInfo) {
        // The record with the neutral correction keys: the images in the folder are the acquired ones.
        const QString strPath = hxformats::fixedNamePath(strFolder, PLConstants::CLICKINFO_FILENAME);
        if (pDataset->saveClickInfoWithNeutralKeys(strPath) != HXS_NO_PROBLEM) {
            postLogEntry(QStringLiteral("Unable to save %1.").arg(strPath), kLogError);
            bSaved = false;
        }
    }
    if (bAnalysed) {
        const QString strPath = hxformats::fixedNamePath(strFolder, PLConstants::ANALYZED_CLICKINFO_FILENAME);
        if (pDataset->getAnalyzedClickInfo()->saveClickInfo(strPath) != HXS_NO_PROBLEM) {
            postLogEntry(QStringLiteral("Unable to save %1.").arg(strPath), kLogError);
            bSaved = false;
        }
    }
    return bSaved;
}

// ---- One probe: library or custom ------------------------------------------------------------------

FluoNonUniformityCorrectWnd::FluoNonUniformityCorrectWnd(QWidget* pParent, const char*, bool, Qt::WindowFlags flags)
    : CHXSFluoNonUniformityDialogBase(pParent, flags)
    , m_pUi(new Ui::FluoNonUniformityCorrectWnd)
{
    m_pUi->setupUi(this);
    // Must precede init, which disables the OK button through okButton and would otherwise
    // dereference null.
    m_pButtonBox = m_pUi->buttonBox;
    init();
}

FluoNonUniformityCorrectWnd::~FluoNonUniformityCorrectWnd()
{
    delete m_pUi;
}

QRadioButton* FluoNonUniformityCorrectWnd::libraryRadioButton() const
{
    return m_pUi->m_SelectProbeFromLibraryRadioButton;
}

QRadioButton* FluoNonUniformityCorrectWnd::customRadioButton() const
{
    return m_pUi->m_SelectCustomProbeRadioButton;
}

QLabel* FluoNonUniformityCorrectWnd::noProbeSelectedLabel() const
{
    return m_pUi->m_NoProbeSelectedLabel;
}

void FluoNonUniformityCorrectWnd::init()
{
    m_pUi->m_SelectProbeFromLibraryRadioButton->setChecked(true);
    // Created without a parent; adding it to the row layout below makes it a child of the dialog,
    // which then owns it.
    m_pProbeLibraryCombo = new CHXTreeMenuComboBox(PROBETREE_DISPLAY_ALPHABETICAL);
    m_pProbeLibraryCombo->setMouseTracking(true);
    m_pProbeLibraryCombo->setFixedWidth(170);
    connect(m_pProbeLibraryCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FluoNonUniformityCorrectWnd::onSelectProbeFromLibraryComboIndexChanged);
    m_pUi->m_pProbeLibraryRow->addWidget(m_pProbeLibraryCombo);
    m_pUi->m_pProbeLibraryRow->addStretch();
    // The handlers hang on clicked, which a user's click or click() emits but setChecked does not.
    // Code that only calls setChecked must therefore update the dependent controls by itself.
    connect(m_pUi->m_SelectProbeFromLibraryRadioButton, &QRadioButton::clicked, this,
            &FluoNonUniformityCorrectWnd::onSelectProbeFromLibraryRadioButtonClicked);
    connect(m_pUi->m_SelectCustomProbeRadioButton, &QRadioButton::clicked, this,
            &FluoNonUniformityCorrectWnd::onSelectCustomProbeRadioButtonClicked);
    connect(m_pUi->m_ImportEmissionSpectrumButton, &QPushButton::clicked, this,
            &FluoNonUniformityCorrectWnd::onImportEmissionSpectrumButtonClicked);
    connect(m_pUi->buttonBox, &QDialogButtonBox::clicked, this, &FluoNonUniformityCorrectWnd::onDialogSubmit);
    initChart(m_pUi->m_pEmissionFrame);
    updateControlsStatus();
    // OK stays disabled until a library probe becomes current or a custom file has been read
    // successfully.
    okButton()->setEnabled(false);
    m_bCustomProbeValid = false;
}

void FluoNonUniformityCorrectWnd::updateControlsStatus()
{
    const bool bCustom = m_pUi->m_SelectCustomProbeRadioButton->isChecked();
    m_pProbeLibraryCombo->setEnabled(m_pUi->m_SelectProbeFromLibraryRadioButton->isChecked());
    m_pUi->m_ImportEmissionSpectrumButton->setEnabled(bCustom);
    m_pUi->m_NoProbeSelectedLabel->setVisible(bCustom);
}

QString FluoNonUniformityCorrectWnd::getSelectedProbe() const
{
    // The custom choice wins over whatever text the disabled library combo box still shows.
    if (m_pUi->m_SelectCustomProbeRadioButton->isChecked())
        return kCustomProbe;
    return m_pProbeLibraryCombo->currentText();
}

int FluoNonUniformityCorrectWnd::exec()
{
    m_pUi->m_ClickNumberLabel->setText(m_pUi->m_ClickNumberLabel->text() + QLatin1Char(' ') + m_strClickNumber);
    m_pUi->m_EMFilterLabel->setText(m_pUi->m_EMFilterLabel->text() + QStringLiteral(": ") + m_strEMFilterSelected);
    if (m_pProbeLibraryCombo->currentText().isEmpty())
        showEmptyPlot();
    CHXSDataset* pDataset = dataset();
    // A stored choice is repeated only if the dataset exists, reports exactly one probe and has
    // the luminescent section; otherwise the dialog simply waits for the user.
    CPLSection* pLumin = pDataset && pDataset->getLuminProbeCount() == 1 ? (*pDataset->getClickInfo())[kLumin] : nullptr;
    QString strProbe;
    // The two excluded texts can stand under the probe key but are not offered as probes; the
    // multi-probe dialog leaves them out as well.
    if (pLumin && pLumin->getValue(kProbe, &strProbe) == HXS_NO_PROBLEM && strProbe != QStringLiteral("Qdot info")
        && strProbe != QStringLiteral("Input Ex/Em")) {
        strProbe = normalizeProbeName(strProbe);
        if (strProbe != kCustomProbe) {
            // Reduces the library to the stored probe, for example "AlexaFluor 680" for a stored
            // "AF680". The first item put into an empty QComboBox becomes current and emits
            // currentIndexChanged, whose handler draws the spectrum and enables OK.
            m_pProbeLibraryCombo->clear();
            m_pProbeLibraryCombo->insertItem(0, strProbe);
            m_pUi->m_SelectProbeFromLibraryRadioButton->setChecked(true);
        } else {
            // click() is used rather than setChecked because the handler has to run. It also sets
            // OK from m_bCustomProbeValid, so the check for the cached image must come afterwards.
            m_pUi->m_SelectCustomProbeRadioButton->click();
            // The cached correction image of the custom probe lets the dialog confirm itself.
            const QString strCached =
                fileInFolder(pDataset->getFolderPath(), kCustomProbe + pDataset->getEmissionFilter() + QStringLiteral(".TIF"));
            if (!strCached.isEmpty() && QFileInfo::exists(strCached))
                okButton()->setEnabled(true);
        }
        // The click comes 100 ms later, once the event loop started by QDialog::exec is running.
        // animateClick does nothing on a disabled button, so a custom probe without a cached image
        // leaves the dialog open for an import.
        okButton()->animateClick(100);
    }
    return QDialog::exec();
}

void FluoNonUniformityCorrectWnd::onSelectProbeFromLibraryRadioButtonClicked()
{
    // Disabled first and enabled again by the index handler below, so OK stays off when the
    // library has no current probe.
    okButton()->setEnabled(false);
    updateControlsStatus();
    if (m_pProbeLibraryCombo->currentText().isEmpty())
        showEmptyPlot();
    else
        onSelectProbeFromLibraryComboIndexChanged(m_pProbeLibraryCombo->currentIndex());
}

void FluoNonUniformityCorrectWnd::onSelectProbeFromLibraryComboIndexChanged(int)
{
    loadEmissionFilters();
    updateSpectrumPlots();
    okButton()->setEnabled(true);
}

void FluoNonUniformityCorrectWnd::onSelectCustomProbeRadioButtonClicked()
{
    okButton()->setEnabled(m_bCustomProbeValid);
    updateControlsStatus();
    if (m_strCustomProbeFile.isEmpty())
        showEmptyPlot();
    else
        drawSpectrumPlotFromCustomProbeFile(m_strCustomProbeFile);
}

void FluoNonUniformityCorrectWnd::onImportEmissionSpectrumButtonClicked()
{
    CHXSSettings* pSettings = CHXPreference::getSettings();
    const QString strFile = chooseFile(tr("Open the custom probe file As.."),
                                       pSettings ? pSettings->getRecentFilePath() : QString(), QStringLiteral("Csv(*.csv)"));
    // Cancelling the file dialog leaves the earlier file, its curve and the OK button as they
    // were.
    if (strFile.isEmpty())
        return;
    drawSpectrumPlotFromCustomProbeFile(strFile);
    m_strCustomProbeFile = strFile;
    // Tells onDialogSubmit that the cached image belongs to an earlier spectrum and must be
    // deleted before the correction runs.
    m_bImportedHere = true;
    // Has to follow the drawing call, which is where m_bCustomProbeValid gets its value for the
    // new file.
    okButton()->setEnabled(m_bCustomProbeValid);
}

void FluoNonUniformityCorrectWnd::drawSpectrumPlotFromCustomProbeFile(QString strFile)
{
    // The folder is remembered before the file is read, so the next import starts there even if
    // this file turns out to be unreadable.
    if (CHXSSettings* pSettings = CHXPreference::getSettings())
        pSettings->setRecentFilePath(QFileInfo(strFile).absolutePath());
    sSourceSpecFileParameters oRecord;
    QString strName;
    if (CHXDatabase::readProbeData(strFile, &oRecord, strName)) {
        m_pUi->m_NoProbeSelectedLabel->setText(strName + tr(" Probe Selected"));
        m_bCustomProbeValid = true;
    } else {
        m_pUi->m_NoProbeSelectedLabel->setText(tr("No Probe Selected"));
        showEmptyPlot();
        m_bCustomProbeValid = false;
    }
    // Without this a second import would append its points to the first: 3 points followed by 5
    // would give a curve of 8.
    m_oSpectrumValues.clear();
    for (int i = 0; i < oRecord.m_nCount; ++i) {
        SXYValues v;
        v.x = oRecord.m_pdWavelength[i];
        v.y = oRecord.m_pdIntensity[i];
        m_oSpectrumValues << v;
    }
    // Only after the loop, which copies the points out of the record's arrays.
    oRecord.release();
    // With no points the chart is left alone, so the empty plot drawn for a failed read stays
    // visible.
    if (!m_oSpectrumValues.isEmpty()) {
        loadEmissionFilters();
        drawSpectrumPlot(m_oSpectrumValues);
    }
}

void FluoNonUniformityCorrectWnd::onDialogSubmit(QAbstractButton* pButton)
{
    // The clicked signal comes from every button of the box; only OK starts a correction.
    if (!pButton || m_pUi->buttonBox->standardButton(pButton) != QDialogButtonBox::Ok)
        return;
    QElapsedTimer oTimer;
    oTimer.start();
    CHXSDataset* pDataset = dataset();
    const bool bCustom = m_pUi->m_SelectCustomProbeRadioButton->isChecked();
    // The spectrum of a custom file counts only for the custom choice; a file imported here must
    // not be answered by the correction image cached for an earlier custom probe.
    const QString strCustomFile = bCustom ? m_strCustomProbeFile : QString();
    if (bCustom && m_bImportedHere && pDataset) {
        const QString strCached =
            fileInFolder(pDataset->getFolderPath(), kCustomProbe + pDataset->getEmissionFilter() + QStringLiteral(".TIF"));
        // A missing image is no obstacle. Only one that exists and cannot be deleted stops the
        // correction.
        if (!strCached.isEmpty() && QFileInfo::exists(strCached) && !QFile::remove(strCached)) {
            // The correction would answer with the earlier probe's image: it is not run, as
            // after any failed correction.
            postLogEntry(QStringLiteral("Unable to remove %1: the correction of the custom probe was not applied.")
                             .arg(QDir::toNativeSeparators(strCached)),
                         kLogError);
            closeAsFailed();
            postLogEntry(QStringLiteral("Total Time elapsed: %1 s.").arg(oTimer.elapsed() / 1000), kLogInfo);
            return;
        }
    }
    const QString strProbe = getSelectedProbe();
    // The records are written only on success, so a failed run does not replace the probe named in
    // them.
    if (runCorrection(strProbe, strCustomFile) == HXS_NO_PROBLEM)
        saveProbeToDatabase(strProbe);
    // Integer division drops the fraction: 2999 ms is logged as 2 s.
    postLogEntry(QStringLiteral("Total Time elapsed: %1 s.").arg(oTimer.elapsed() / 1000), kLogInfo);
}

void FluoNonUniformityCorrectWnd::saveProbeToDatabase(QString strProbe)
{
    CHXSDataset* pDataset = dataset();
    if (strProbe.trimmed().isEmpty() || !pDataset)
        return;
    bool bSaved = true;
    // A record without the luminescent section is skipped and does not count as a failed save.
    if (CPLSection* pLumin = (*pDataset->getClickInfo())[kLumin]) {
        if (pLumin->isKeyPresent(kProbe)) {
            putValue(pLumin, kProbeCount, QStringLiteral("1"));
            pLumin->setValue(kProbe, strProbe);
            putValue(pLumin, kAOIProbe, strProbe);
        } else {
            pLumin->addKeyValue(kProbeCount, QStringLiteral("1"));
            pLumin->addKeyValue(kProbe, strProbe);
            pLumin->addKeyValue(kAOIProbe, strProbe);
        }
        // saveRecords stands first in the expression on purpose: with the operands swapped, &&
        // would skip the save once bSaved is false.
        bSaved = saveRecords(pDataset, true, false) && bSaved;
    }
    if (CPLSection* pLumin = (*pDataset->getAnalyzedClickInfo())[kLumin]) {
        if (pLumin->isKeyPresent(kProbe)) {
            putValue(pLumin, kProbeCount, QStringLiteral("1"));
            pLumin->addKeyValue(kProbe, strProbe);
            putValue(pLumin, kAOIProbe, strProbe);
        } else {
            pLumin->addKeyValue(kProbeCount, QStringLiteral("1"));
            pLumin->addKeyValue(kProbe, strProbe);
            pLumin->addKeyValue(kAOIProbe, strProbe);
        }
        bSaved = saveRecords(pDataset, false, true) && bSaved;
    }
    if (bSaved)
        postLogEntry(QStringLiteral("Saved Probe to %1.").arg(m_strClickNumber), kLogInfo);
    // Only a custom probe has a source file to keep, and the copy is tried whether or not the
    // records could be saved.
    if (m_pUi->m_SelectCustomProbeRadioButton->isChecked())
        copyImportedCSVtoClickFolder();
}

bool FluoNonUniformityCorrectWnd::copyImportedCSVtoClickFolder()
{
    CHXSDataset* pDataset = dataset();
    if (!pDataset || m_strCustomProbeFile.trimmed().isEmpty() || !QFileInfo::exists(m_strCustomProbeFile))
        return false;
    QFile oSource(m_strCustomProbeFile);
    if (!oSource.open(QIODevice::ReadOnly))
        return false;
    // The source is read completely before the target is opened, so importing the folder's own
    // CustomProbe.csv works too.
    const QByteArray bytes = oSource.readAll();
    // The newer file replaces an older copy, and only once it is complete.
    QSaveFile oTarget(hxformats::fixedNamePath(pDataset->getFolderPath(), QStringLiteral("CustomProbe.csv")));
    // QSaveFile writes to a temporary file and replaces the target in commit. Returning early,
    // also after a short write, discards the temporary file and keeps the older copy.
    if (!oTarget.open(QIODevice::WriteOnly) || oTarget.write(bytes) != bytes.size() || !oTarget.commit())
        return false;
    postLogEntry(QStringLiteral("Saved 'CustomProbe.csv' in %1.").arg(pDataset->getFolderPath()), kLogInfo);
    return true;
}

// ---- Several probes ------------------------------------------------------------------------------

FluoNonUniformityCorrectProbeSelectWnd::FluoNonUniformityCorrectProbeSelectWnd(QWidget* pParent, const char*, bool,
                                                                               Qt::WindowFlags flags)
    : CHXSFluoNonUniformityDialogBase(pParent, flags)
    , m_pUi(new Ui::FluoNonUniformityCorrectProbeSelectWnd)
{
    m_pUi->setupUi(this);
    m_pButtonBox = m_pUi->buttonBox;
    init();
}

FluoNonUniformityCorrectProbeSelectWnd::~FluoNonUniformityCorrectProbeSelectWnd()
{
    delete m_pUi;
}

QComboBox* FluoNonUniformityCorrectProbeSelectWnd::probeCombo() const
{
    return m_pUi->m_pSelectProbeCombo;
}

void FluoNonUniformityCorrectProbeSelectWnd::init()
{
    connect(m_pUi->m_pSelectProbeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FluoNonUniformityCorrectProbeSelectWnd::onSelectProbeComboIndexChanged);
    connect(m_pUi->buttonBox, &QDialogButtonBox::clicked, this,
            &FluoNonUniformityCorrectProbeSelectWnd::onDialogSubmit);
    initChart(m_pUi->m_pEmissionFrame);
}

void FluoNonUniformityCorrectProbeSelectWnd::setProbesFromClickInfo(QStringList lstProbes)
{
    // Has to be called before exec, because initControls fills the combo box from this list. Each
    // call replaces the previous names.
    m_oClickInfoProbes.clear();
    for (const QString& strProbe : qAsConst(lstProbes))
        m_oClickInfoProbes << normalizeProbeName(strProbe);
}

QString FluoNonUniformityCorrectProbeSelectWnd::getSelectedProbe() const
{
    return m_pUi->m_pSelectProbeCombo->currentText();
}

void FluoNonUniformityCorrectProbeSelectWnd::initControls()
{
    m_pUi->m_ClickNumberLabel->setText(m_pUi->m_ClickNumberLabel->text() + QLatin1Char(' ') + m_strClickNumber);
    m_pUi->m_EMFilterLabel->setText(m_pUi->m_EMFilterLabel->text() + QLatin1Char(' ') + m_strEMFilterSelected);
    // The index signal is already connected, so the first name added to the empty combo box
    // becomes current and draws its spectrum at once.
    m_pUi->m_pSelectProbeCombo->clear();
    for (const QString& strProbe : qAsConst(m_oClickInfoProbes)) {
        const QString strTrimmed = strProbe.trimmed();
        if (strTrimmed != QStringLiteral("Qdot info") && strTrimmed != QStringLiteral("Input Ex/Em"))
            m_pUi->m_pSelectProbeCombo->addItem(strTrimmed);
    }
    if (m_pUi->m_pSelectProbeCombo->currentText().isEmpty())
        showEmptyPlot();
    CHXSDataset* pDataset = dataset();
    CPLSection* pLumin = pDataset ? (*pDataset->getAnalyzedClickInfo())[kLumin] : nullptr;
    QString strChosen;
    if (pLumin && pLumin->getValue(kAOIProbe, &strChosen) == HXS_NO_PROBLEM && !strChosen.isEmpty()) {
        // Gives -1 when the stored probe is not among the entries; the dialog then waits for the
        // user. With entries A, B, C and a stored B, index 1 is selected and OK is clicked.
        const int nIndex = m_pUi->m_pSelectProbeCombo->findText(strChosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (nIndex >= 0) {
            // If the stored probe is already the first entry, no signal is emitted, but its
            // spectrum was drawn while the list was filled.
            m_pUi->m_pSelectProbeCombo->setCurrentIndex(nIndex);
            okButton()->animateClick(100);
        }
    }
}

int FluoNonUniformityCorrectProbeSelectWnd::exec()
{
    // Must run before the event loop starts, which then delivers the click that initControls may
    // have scheduled.
    initControls();
    return QDialog::exec();
}

void FluoNonUniformityCorrectProbeSelectWnd::onSelectProbeComboIndexChanged(int)
{
    loadEmissionFilters();
    updateSpectrumPlots();
}

void FluoNonUniformityCorrectProbeSelectWnd::onDialogSubmit(QAbstractButton* pButton)
{
    if (!pButton || m_pUi->buttonBox->standardButton(pButton) != QDialogButtonBox::Ok)
        return;
    QElapsedTimer oTimer;
    oTimer.start();
    const QString strProbe = m_pUi->m_pSelectProbeCombo->currentText();
    // The empty file name says that no custom spectrum is involved; this dialog offers listed
    // probes only.
    if (runCorrection(strProbe, QString()) == HXS_NO_PROBLEM)
        saveAOIProbeToDatabase(strProbe);
    postLogEntry(QStringLiteral("Total Time elapsed: %1 s.").arg(oTimer.elapsed() / 1000), kLogInfo);
}

void FluoNonUniformityCorrectProbeSelectWnd::saveAOIProbeToDatabase(QString strProbe)
{
    CHXSDataset* pDataset = dataset();
    if (strProbe.trimmed().isEmpty() || !pDataset)
        return;
    bool bSaved = true;
    QString strProbeList;
    if (CPLSection* pLumin = (*pDataset->getClickInfo())[kLumin]) {
        // Read here for use further down: the analysed record receives the probe list of the click
        // info, so this block has to come first.
        pLumin->getValue(kProbe, &strProbeList);
        pLumin->addKeyValue(kAOIProbe, strProbe);
        bSaved = saveRecords(pDataset, true, false) && bSaved;
    }
    if (CPLSection* pLumin = (*pDataset->getAnalyzedClickInfo())[kLumin]) {
        // Counts the entries offered to the user, so the two texts left out by initControls are
        // not included.
        pLumin->addKeyValue(kProbeCount, QString::number(m_pUi->m_pSelectProbeCombo->count()));
        pLumin->addKeyValue(kProbe, strProbeList);
        pLumin->addKeyValue(kAOIProbe, strProbe);
        // As in the single-probe dialog, the save comes before bSaved so that it runs even after
        // an earlier failure.
        bSaved = saveRecords(pDataset, false, true) && bSaved;
    }
    if (bSaved)
        postLogEntry(QStringLiteral("Saved AOI Probe to %1.").arg(m_strClickNumber), kLogInfo);
}
