/*
 * Shows a user's choice of tissue table, source spectra and plot type, previews the selected data,
 * and keeps the four choices as text in one section of the active user's preferences. Building the
 * page fills the combo boxes, applies defaults and then loads the stored choices. After that,
 * combo changes lead to updateOptPropsDisplay, which reads the database again and redraws the
 * plot. The preference signal object drives saving and reloading. Names shown in the lists can
 * differ from database names, so they are translated when the lists are filled and translated back
 * before each read.
 */
#include "dialogs/CHXSUserPrefsTissuePropsWidget.h"

#include "ui_CHXSUserPrefsTissuePropsWidget.h"

#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/app/CHXPreferenceSignal.h"
#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/dialogs/PreferenceUserToSave.h"
#include "hxtoolkit/datalibrary/SPITextFileReader.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/utility/HXUtilityFunctions.h"
#include "hxtoolkit/widgets/CHXTreeMenuComboBox.h"

#include "hxformats/records/PLSection.h"

#include "hximage/CIL1DData.h"

#include <QMessageBox>
#include <QVBoxLayout>

namespace {

// These strings are the stored section and key names. Changing one hides the choices users have
// already saved, because loading needs all four keys.
const QString kSection = QStringLiteral("Optical Properties");
const QString kTissueKey = QStringLiteral("Tissue Properties");
const QString kLuminKey = QStringLiteral("Bioluminescent Spectrum");
const QString kFluorKey = QStringLiteral("Fluorescent Spectrum");
const QString kPlotKey = QStringLiteral("Plot Section");

void log(const QString& strText, long nType)
{
    if (CHXSLog* pLog = getLogObject())
        pLog->log(strText, QString(), 0, QString(), nType, false);
}

// Null means the lookup failed or gave no section; saving then creates one and loading falls back
// to the defaults.
CPLSection* userSection(CPLPreferenceUser* pUser)
{
    CPLSection* pSection = nullptr;
    if (pUser->getCustomSettingsSection(kSection, &pSection) != HXS_NO_PROBLEM)
        return nullptr;
    return pSection;
}

} // namespace

namespace hxapp {

// A coefficient of 0.5 per millimetre becomes 5.0 per centimetre. The units flag is not changed
// here, so call this once per table read; a second call would multiply again.
void scaleTissueTableToCm(sTissuePropFileParameters& table)
{
    if (table.m_bUnitsCm)
        return;
    double* arrays[] = {table.m_pdMua,    table.m_pdSigmaMua, table.m_pdMusPrime,
                        table.m_pdSigmaMusPrime, table.m_pdMueff, table.m_pdSigmaMueff};
    // The clamp keeps the loop inside the arrays: a negative count scales nothing, and a count
    // above the capacity stops at the capacity.
    const int nRows = qBound(0, static_cast<int>(table.m_nCount), HX_OPTICAL_TABLE_CAPACITY);
    for (double* pArray : arrays) {
        if (!pArray)
            continue;
        for (int i = 0; i < nRows; ++i)
            pArray[i] *= 10.0;
    }
}

// Amplitudes 2, 4, 6 become 0, 0.5, 1. A null array or a count of zero or less gives an empty
// vector, which the caller takes as nothing to plot.
QVector<double> normaliseSpectrum(const double* pdAmplitude, int nCount)
{
    QVector<double> values;
    if (!pdAmplitude || nCount <= 0)
        return values;
    // These starting values make the formula below an identity, so the amplitudes come back
    // unchanged if the data object cannot be initialised.
    double dMax = 1.0;
    double dMin = 0.0;
    CIL1DData oData;
    if (oData.initWithArray(pdAmplitude, nCount, HXS_DT_DOUBLE)) {
        dMax = oData.Max();
        dMin = oData.Min();
    }
    values.resize(nCount);
    for (int i = 0; i < nCount; ++i)
        values[i] = dMax == dMin ? dMax : (pdAmplitude[i] - dMin) / (dMax - dMin);
    return values;
}

// The suffix test is case-sensitive. updateOptPropsDisplay appends "Em" again before it reads the
// library, so the two must stay in step.
QString listedEmissionName(const QString& strLibraryName)
{
    return strLibraryName.endsWith(QLatin1String("Em")) ? strLibraryName.left(strLibraryName.size() - 2)
                                                         : strLibraryName;
}

} // namespace hxapp

CHXSUserPrefsTissuePropsWidget::CHXSUserPrefsTissuePropsWidget(QWidget* pParent, const char*, Qt::WindowFlags flags)
    : QWidget(pParent, flags)
    , m_pUi(std::make_unique<Ui::CHXSUserPrefsTissuePropsWidget>())
{
    m_pUi->setupUi(this);
    init();
}

CHXSUserPrefsTissuePropsWidget::~CHXSUserPrefsTissuePropsWidget() = default;

void CHXSUserPrefsTissuePropsWidget::init()
{
    Ui::CHXSUserPrefsTissuePropsWidget& u = *m_pUi;
    m_pPlot = new CHXSXYPlot(u.m_pPreviewFrame, "Plots Display Widget");
    m_pPlot->setObjectName(QStringLiteral("Plots Display Widget"));
    auto* pLayout = new QVBoxLayout(u.m_pPreviewFrame);
    pLayout->setObjectName(QStringLiteral("Preview Layout"));
    pLayout->setContentsMargins(5, 5, 5, 5);
    pLayout->setSpacing(2);
    pLayout->addWidget(m_pPlot, 1);
    setFont(getMACDefaultFont());
    u.m_pOptPropsDefaultsButton->setFixedWidth(125);
    u.m_pPlotCB->setFixedWidth(150);
    m_pFluorescentCB = u.m_pSrcSpectrumCBFluorescent;
    // The tree combo box has no parent yet. It either goes into the row's layout in place of the
    // form's combo box, which is only hidden, or is deleted below when it has no model.
    auto* pTree = new CHXTreeMenuComboBox(PROBETREE_DISPLAY_TISSUE);
    if (pTree->getTreeModel()) {
        u.fluorescentRow->removeWidget(u.m_pSrcSpectrumCBFluorescent);
        u.m_pSrcSpectrumCBFluorescent->hide();
        u.fluorescentRow->addWidget(pTree);
        m_pFluorescentCB = pTree;
    } else {
        delete pTree;
    }
    // m_pPlot and m_pFluorescentCB are already set here, which matters because filling the lists
    // below can change a current index and so run these slots at once.
    connect(u.m_pPlotCB, SIGNAL(currentIndexChanged(int)), this, SLOT(onPlotTypeChanged(int)));
    connect(u.m_pTissuePropsCB, SIGNAL(currentIndexChanged(int)), this, SLOT(updateOptPropsDisplay()));
    connect(u.m_pSrcSpectrumCBLuminescent, SIGNAL(currentIndexChanged(int)), this, SLOT(updateOptPropsDisplay()));
    connect(m_pFluorescentCB, SIGNAL(currentIndexChanged(int)), this, SLOT(updateOptPropsDisplay()));
    connect(u.m_pOptPropsDefaultsButton, SIGNAL(clicked()), this, SLOT(restoreDefaults()));
    // Keys are the names shown, values the database names. The loop below replaces "Muscle" in the
    // list with "Mouse Tissue"; the display code looks the key up to get "Muscle" back.
    m_oTissueAliases.insert(QStringLiteral("Mouse Tissue"), QStringLiteral("Muscle"));
    m_oTissueAliases.insert(QStringLiteral("DHK-2/DQW-2"), QStringLiteral("DQW-2"));
    QStringList lstTissues = CHXDatabase::getOpticalPropertyList();
    for (auto it = m_oTissueAliases.constBegin(); it != m_oTissueAliases.constEnd(); ++it) {
        const int nAt = lstTissues.indexOf(it.value());
        if (nAt >= 0)
            lstTissues[nAt] = it.key();
    }
    u.m_pTissuePropsCB->insertItems(0, lstTissues);
    u.m_pSrcSpectrumCBLuminescent->insertItems(0, CHXDatabase::getSourceList());
    for (const QString& strName : CHXDatabase::getLIBEmissionSourceList())
        m_pFluorescentCB->addItem(hxapp::listedEmissionName(strName));
    // The defaults come first because loadPreferences leaves the controls as they are when there
    // is no active user or a stored key is missing.
    restoreDefaults();
    if (CHXPreferenceSignal* pSignals = CHXPreference::getSignalHandler()) {
        connect(pSignals, SIGNAL(preferenceChanged()), this, SLOT(onClickOK()));
        connect(pSignals, SIGNAL(loadPreference()), this, SLOT(loadPreferences()));
    }
    loadPreferences();
}

// Changes only the controls; the user's section stays as it was until savePreferences runs. The
// fluorescent list has no named default and takes its first entry.
void CHXSUserPrefsTissuePropsWidget::restoreDefaults()
{
    Ui::CHXSUserPrefsTissuePropsWidget& u = *m_pUi;
    updateComboWidget(u.m_pTissuePropsCB, QStringLiteral("Mouse Tissue"));
    updateComboWidget(u.m_pSrcSpectrumCBLuminescent, QStringLiteral("Firefly"));
    m_pFluorescentCB->setCurrentIndex(0);
    updateComboWidget(u.m_pPlotCB, QStringLiteral("Tissue Properties"));
}

bool CHXSUserPrefsTissuePropsWidget::savePreferences()
{
    Ui::CHXSUserPrefsTissuePropsWidget& u = *m_pUi;
    CPLPreferenceUser* pUser = hxprefs::activeUserToSave(this, tr("Saving user preferences"));
    if (!pUser)
        return false;
    CPLSection* pSection = userSection(pUser);
    const bool bNew = !pSection;
    if (bNew)
        pSection = new CPLSection(kSection, QString());
    const QString strTissue = u.m_pTissuePropsCB->currentText();
    const QString strLumin = u.m_pSrcSpectrumCBLuminescent->currentText();
    const QString strFluor = m_pFluorescentCB->currentText();
    const QString strPlot = u.m_pPlotCB->currentText();
    // The four values are written together or not at all, since one empty combo box would
    // otherwise leave a mixed set.
    if (!strTissue.isEmpty() && !strLumin.isEmpty() && !strFluor.isEmpty() && !strPlot.isEmpty()) {
        pSection->addKeyValue(kTissueKey, strTissue);
        pSection->addKeyValue(kLuminKey, strLumin);
        pSection->addKeyValue(kFluorKey, strFluor);
        pSection->addKeyValue(kPlotKey, strPlot);
    }
    // An existing section was edited in place, so only a new one has to be added. It is deleted
    // here only when adding it failed.
    if (bNew && pUser->addCustomSettingsSection(pSection) != HXS_NO_PROBLEM) {
        delete pSection;
        log(tr("Error saving the contents to user preferences.."), 3);
        CHXSMessageBox::information(this, tr("Saving user preferences..."),
                                    tr("Error while saving user preferences. See log for details"), QMessageBox::Ok);
    }
    return true;
}

void CHXSUserPrefsTissuePropsWidget::onClickOK()
{
    if (!savePreferences())
        log(tr("Unable to save optical property related prefrences."), 2);
}

void CHXSUserPrefsTissuePropsWidget::loadPreferences()
{
    Ui::CHXSUserPrefsTissuePropsWidget& u = *m_pUi;
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    if (!pUser) {
        log(tr("No active user available"), 2);
        return;
    }
    QString strUser;
    if (pUser->getUserName(&strUser) != HXS_NO_PROBLEM)
        log(tr("Unable to get the user name for active user"), 2);
    log(tr("Reading user preferences..."), 1);
    CPLSection* pSection = userSection(pUser);
    if (!pSection) {
        restoreDefaults();
    } else {
        QString strValues[4];
        // The order fixes the indexes used below: 0 plot type, 1 tissue, 2 bioluminescent, 3
        // fluorescent.
        const QString* keys[] = {&kPlotKey, &kTissueKey, &kLuminKey, &kFluorKey};
        bool bAll = true;
        // Stops at the first key that is missing or unreadable. No control is touched until all
        // four have been read, so a partial section changes nothing.
        for (int i = 0; i < 4 && bAll; ++i)
            bAll = pSection->isKeyPresent(*keys[i]) && pSection->getValue(*keys[i], &strValues[i]) == HXS_NO_PROBLEM;
        if (bAll) {
            updateComboWidget(u.m_pTissuePropsCB, strValues[1]);
            updateComboWidget(u.m_pSrcSpectrumCBLuminescent, strValues[2]);
            updateComboWidget(m_pFluorescentCB, strValues[3]);
            updateComboWidget(u.m_pPlotCB, strValues[0]);
            // Qt emits no index change when a combo box already shows the value, so the redraw is
            // requested directly. An unknown plot type gives -1, which the slot ignores.
            onPlotTypeChanged(u.m_pPlotCB->findText(strValues[0], Qt::MatchExactly | Qt::MatchCaseSensitive));
        }
    }
    update();
}

void CHXSUserPrefsTissuePropsWidget::onPlotTypeChanged(int nIndex)
{
    if (nIndex >= 0 && !m_pUi->m_pPlotCB->itemText(nIndex).isEmpty())
        updateOptPropsDisplay();
}

// Every combo box leads here, but only the plot type and the list belonging to it decide what is
// drawn. Each early return comes before the plot is cleared, so the previous curve stays when
// there is nothing new to show.
void CHXSUserPrefsTissuePropsWidget::updateOptPropsDisplay()
{
    Ui::CHXSUserPrefsTissuePropsWidget& u = *m_pUi;
    if (!m_pPlot || !m_pFluorescentCB)
        return;
    const QString strPlot = u.m_pPlotCB->currentText().toLower();
    if (strPlot == QLatin1String("tissue properties")) {
        QString strTissue = u.m_pTissuePropsCB->currentText();
        if (strTissue.isEmpty())
            return;
        // A name without an alias is used as it stands.
        strTissue = m_oTissueAliases.value(strTissue, strTissue);
        sTissuePropFileParameters oTable;
        if (CHXDatabase::readOpticalProperty(strTissue, &oTable) != HXS_NO_PROBLEM)
            return;
        hxapp::scaleTissueTableToCm(oTable);
        const int n = oTable.m_nCount;
        if (n <= 0)
            return;
        m_pPlot->clear();
        m_pPlot->setXAxisLabel(tr("Wavelength [nm]"));
        m_pPlot->setYAxisLabel(QStringLiteral("[cm-\u00B9]"));
        const struct {
            QString strName;
            const double* pdValues;
            QColor oColor;
        } lines[] = {{QStringLiteral("\u00B5a"), oTable.m_pdMua, Qt::red},
                     {QStringLiteral("\u00B5sp"), oTable.m_pdMusPrime, Qt::green},
                     {QStringLiteral("\u00B5eff"), oTable.m_pdMueff, Qt::blue}};
        for (const auto& line : lines) {
            m_pPlot->addDataLine(line.strName, oTable.m_pfWavelength, line.pdValues, n);
            DISPLAY_SETTINGS oSettings;
            // The line's current settings are fetched first so that only its colour changes.
            if (m_pPlot->getDisplaySettings(line.strName, oSettings)) {
                oSettings.m_oLineColor = line.oColor;
                m_pPlot->setDisplaySettings(line.strName, oSettings);
            }
        }
        m_pPlot->showLegend(true);
        if (m_pPlot->isVisible())
            m_pPlot->update();
        return;
    }
    const bool bLumin = strPlot == QLatin1String("bioluminescent spectrum");
    if (!bLumin && strPlot != QLatin1String("fluorescent spectrum"))
        return;
    QString strName = bLumin ? u.m_pSrcSpectrumCBLuminescent->currentText() : m_pFluorescentCB->currentText();
    if (strName.isEmpty())
        return;
    // The replacement comes before the suffix step: a fluorescent "Well Plate" is read as
    // "UnknownEm", a bioluminescent one as "Unknown".
    if (strName.compare(QLatin1String("Well Plate"), Qt::CaseInsensitive) == 0)
        strName = QStringLiteral("Unknown");
    sSourceSpecFileParameters oSpectrum;
    if (bLumin) {
        CHXDatabase::readSource(strName, &oSpectrum);
    } else {
        if (!strName.endsWith(QLatin1String("Em")))
            strName += QStringLiteral("Em");
        CHXDatabase::readLIBSource(strName, &oSpectrum);
    }
    const int n = oSpectrum.m_nCount;
    const QVector<double> values = hxapp::normaliseSpectrum(oSpectrum.m_pdIntensity, n);
    if (n <= 0 || values.isEmpty())
        return;
    m_pPlot->setXAxisLabel(tr("Wavelength [nm]"));
    m_pPlot->setYAxisLabel(tr(" Normalized Amplitude"));
    m_pPlot->clear();
    const QString strLine = QStringLiteral("Source Spectrum");
    m_pPlot->addDataLine(strLine, oSpectrum.m_pdWavelength, values.constData(), n);
    DISPLAY_SETTINGS oSettings;
    if (m_pPlot->getDisplaySettings(strLine, oSettings)) {
        oSettings.m_oLineColor = Qt::red;
        m_pPlot->setDisplaySettings(strLine, oSettings);
    }
    m_pPlot->showLegend(false);
    if (m_pPlot->isVisible())
        m_pPlot->update();
}

// Axis labels already in the plot keep their old language until the next redraw, which translates
// them again.
void CHXSUserPrefsTissuePropsWidget::languageChange()
{
    m_pUi->retranslateUi(this);
}
