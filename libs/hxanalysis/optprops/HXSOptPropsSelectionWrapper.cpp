// The optical-property controls of the analysis palettes: list filling, defaults from the
// preferences and the acquisition records, the tissue and source plots and the deferred
// notifications.

#include "HXSOptPropsSelectionWrapper.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxformats/constants/PLConstants.h"
#include "hxformats/records/PLSection.h"
#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/camera/HXCameraChoices.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"
#include "hxtoolkit/preferences/CHXPreference.h"
#include "hxtoolkit/preferences/CPLPreferenceUser.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// Suffix of the library's emission spectrum names. initInstance cuts it off for a QTOM list and
// drawSourceCurve puts it back before reading, so the two must stay in step.
const QString kEm = QStringLiteral("Em");

/// The entry of \a pCombo equal to \a strText without regard to case becomes current; false when
/// there is none.
bool selectEntry(QComboBox* pCombo, const QString& strText)
{
    if (!pCombo)
        return false;
    for (int i = 0; i < pCombo->count(); ++i) {
        if (pCombo->itemText(i).compare(strText, Qt::CaseInsensitive) == 0) {
            pCombo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

bool isChoice(const QString& strChoice, const char* pA, const char* pB)
{
    return strChoice.compare(QLatin1String(pA), Qt::CaseInsensitive) == 0
           || strChoice.compare(QLatin1String(pB), Qt::CaseInsensitive) == 0;
}

} // namespace

SOpticalPropsTabData::~SOpticalPropsTabData() = default;

CHXSOptPropsSelectionWrapper::CHXSOptPropsSelectionWrapper(QObject* pParent, const char*) : QObject(pParent)
{
    setObjectName(QStringLiteral("CHXSOptPropsSelectionWrapper"));
    // The key is the entry shown in the tissue list, the value the name the library knows.
    // initInstance turns values into keys when it fills the list, and libraryTissueName turns keys
    // back into values for each library read.
    m_oTissueAliases.insert(QStringLiteral("Mouse Tissue"), QStringLiteral("Muscle"));
    m_oTissueAliases.insert(QStringLiteral("DHK-2/DQW-2"), QStringLiteral("DQW-2"));
}

CHXSOptPropsSelectionWrapper::~CHXSOptPropsSelectionWrapper() = default;

void CHXSOptPropsSelectionWrapper::setTissuePropsCombo(QComboBox* pCombo)
{
    // Attaching the same list twice must not connect it twice, or each choice would run the slot
    // two times. The other list and button setters return early for the same reason.
    if (pCombo == m_pTissuePropsCB)
        return;
    m_pTissuePropsCB = pCombo;
    if (pCombo)
        connect(pCombo, SIGNAL(activated(const QString&)), this, SLOT(selChngTissuePropsCB(const QString&)));
}

void CHXSOptPropsSelectionWrapper::setSourceSpectrumCombo(QComboBox* pCombo)
{
    if (pCombo == m_pSourceModelCB)
        return;
    m_pSourceModelCB = pCombo;
    if (pCombo)
        connect(pCombo, SIGNAL(activated(const QString&)), this, SLOT(selChngSourceModelCB(const QString&)));
}

void CHXSOptPropsSelectionWrapper::setPlotCombo(QComboBox* pCombo)
{
    if (pCombo == m_pPlotCB)
        return;
    m_pPlotCB = pCombo;
    if (pCombo)
        connect(pCombo, SIGNAL(activated(const QString&)), this, SLOT(selChngPlotCB(const QString&)));
}

void CHXSOptPropsSelectionWrapper::setTissuePropsRadioBtn(QRadioButton* pButton)
{
    if (pButton == m_pTissuePropsRB)
        return;
    m_pTissuePropsRB = pButton;
    if (pButton)
        connect(pButton, SIGNAL(clicked()), this, SLOT(onClickTissuePropsRB()));
    // The radio button attached last decides this mode. When it is true, each drawing of the
    // tissue curves also rewrites the index of refraction; when false, that happens only after a
    // change that sets m_bTissueChanged.
    m_bTissueRadioMode = true;
}

void CHXSOptPropsSelectionWrapper::setSourceSpectrumRadioBtn(QRadioButton* pButton)
{
    if (pButton == m_pSourceModelRB)
        return;
    m_pSourceModelRB = pButton;
    if (pButton)
        connect(pButton, SIGNAL(clicked()), this, SLOT(onClickSrcModelRB()));
    m_bTissueRadioMode = false;
}

void CHXSOptPropsSelectionWrapper::setIndexOfRefractionTextBox(QLineEdit* pEdit)
{
    m_pIndexOfRefractionLE = pEdit;
}

void CHXSOptPropsSelectionWrapper::setXYPlotWidget(CHXSXYPlot* pPlot)
{
    m_pXYPlot = pPlot;
}

QString CHXSOptPropsSelectionWrapper::libraryTissueName(const QString& strDisplayName) const
{
    // A name without an alias is returned as it is, so plain library names can be passed too.
    return m_oTissueAliases.value(strDisplayName, strDisplayName);
}

// The zero timer runs the slot from the event loop, after the caller has finished its redraw.
// Requests are not merged: two calls give two signals. Blocked signals are tested here and again
// on delivery, so a block set in between still silences the notification.
void CHXSOptPropsSelectionWrapper::notifySelection()
{
    if (!signalsBlocked())
        QTimer::singleShot(0, this, SLOT(shootOptPropsSelChangeEvent()));
}

void CHXSOptPropsSelectionWrapper::notifyDisplay()
{
    if (!signalsBlocked())
        QTimer::singleShot(0, this, SLOT(shootOptPropsDisplayChangeEvent()));
}

void CHXSOptPropsSelectionWrapper::shootOptPropsSelChangeEvent()
{
    if (!signalsBlocked())
        emit optPropsSelectionChanged();
}

void CHXSOptPropsSelectionWrapper::shootOptPropsDisplayChangeEvent()
{
    if (!signalsBlocked())
        emit optPropsDisplayChanged();
}

void CHXSOptPropsSelectionWrapper::selChngTissuePropsCB(const QString&)
{
    notifySelection();
    // Marks the index of refraction as due for an update. The redraw that follows reads the flag,
    // so it has to be set first.
    m_bTissueChanged = true;
    updateOptPropsDisplay();
}

void CHXSOptPropsSelectionWrapper::selChngSourceModelCB(const QString&)
{
    notifySelection();
    // Another source does not alter the tissue, so an index typed by the user survives this redraw
    // unless the tissue radio mode is on and the tissue curves are shown.
    m_bTissueChanged = false;
    updateOptPropsDisplay();
}

void CHXSOptPropsSelectionWrapper::selChngPlotCB(const QString&)
{
    notifySelection();
    m_bTissueChanged = true;
    updateOptPropsDisplay();
}

// m_bSourceShown starts as true and only filters out repeated clicks on the button that is already
// active. What is drawn still follows the plot list. No selection change is announced, since
// neither list has changed.
void CHXSOptPropsSelectionWrapper::onClickTissuePropsRB()
{
    if (!m_bSourceShown)
        return;
    m_bSourceShown = false;
    m_bTissueChanged = false;
    updateOptPropsDisplay();
}

void CHXSOptPropsSelectionWrapper::onClickSrcModelRB()
{
    if (m_bSourceShown)
        return;
    m_bSourceShown = true;
    m_bTissueChanged = false;
    updateOptPropsDisplay();
}

bool CHXSOptPropsSelectionWrapper::initInstance(RECONTYPE eType)
{
    // The blockers last until the method returns, so other listeners of the two lists hear nothing
    // of the clearing, the filling and the default choices. A list that is not attached is fine
    // here, because QSignalBlocker accepts null.
    const QSignalBlocker oTissueBlock(m_pTissuePropsCB);
    const QSignalBlocker oSourceBlock(m_pSourceModelCB);

    QStringList lstTissues = CHXDatabase::getOpticalPropertyList();
    // Library names are replaced in place by the names shown, for example "Muscle" by "Mouse
    // Tissue", which keeps their position in the list. An alias whose library entry is missing is
    // not offered.
    for (auto it = m_oTissueAliases.cbegin(); it != m_oTissueAliases.cend(); ++it) {
        const int nAt = lstTissues.indexOf(it.value());
        if (nAt >= 0)
            lstTissues[nAt] = it.key();
    }
    if (m_pTissuePropsCB) {
        m_pTissuePropsCB->clear();
        m_pTissuePropsCB->addItems(lstTissues);
    }

    // Must be stored before the first redraw below, because drawSourceCurve chooses the library
    // call by this type.
    m_eOptReconType = eType;
    QStringList lstSources;
    if (int(eType) == kLibraryEmissionType) {
        lstSources = CHXDatabase::getLIBEmissionSourceList();
    } else if (eType == QTOM) {
        // The loop works on a copy of each name, so an entry "XEm" is listed as "X" while the
        // library's own list stays unchanged.
        for (QString strName : CHXDatabase::getLIBEmissionSourceList()) {
            if (strName.endsWith(kEm))
                strName.chop(kEm.size());
            lstSources << strName;
        }
        // This entry does not come from the library list; drawSourceCurve reads the spectrum
        // "Unknown" for it.
        lstSources << QStringLiteral("Well Plate");
    } else {
        lstSources = CHXDatabase::getSourceList();
    }
    if (m_pSourceModelCB) {
        m_pSourceModelCB->clear();
        m_pSourceModelCB->addItems(lstSources);
    }

    m_bSourceShown = true;
    m_bTissueChanged = false;
    if (selectEntry(m_pTissuePropsCB, QStringLiteral("Mouse Tissue"))) {
        // The flag is raised only around the redraw so that the index field takes the default
        // tissue's value, then lowered again so that later redraws do not overwrite it. When both
        // defaults are listed, two notifications are queued.
        m_bTissueChanged = true;
        updateOptPropsDisplay();
        m_bTissueChanged = false;
        notifySelection();
    }
    if (selectEntry(m_pSourceModelCB, QStringLiteral("Firefly"))) {
        m_bTissueChanged = true;
        updateOptPropsDisplay();
        m_bTissueChanged = false;
        notifySelection();
    }
    return true;
}

bool CHXSOptPropsSelectionWrapper::getSelectedOptProps(SOpticalPropsTabData* pData)
{
    // All three lists are required, even if the caller needs just one of them. A list without a
    // current entry gives an empty name and the index -1.
    if (!m_pTissuePropsCB || !m_pSourceModelCB || !m_pPlotCB || !pData)
        return false;
    pData->m_strTissueName = m_pTissuePropsCB->currentText();
    pData->m_nTissueIndex = m_pTissuePropsCB->currentIndex();
    pData->m_strSourceName = m_pSourceModelCB->currentText();
    pData->m_nSourceIndex = m_pSourceModelCB->currentIndex();
    pData->m_strPlotName = m_pPlotCB->currentText();
    pData->m_nPlotIndex = m_pPlotCB->currentIndex();
    return true;
}

void CHXSOptPropsSelectionWrapper::setOptPropsData(const SOpticalPropsTabData* pData)
{
    if (!m_pSourceModelCB || !m_pTissuePropsCB || !pData)
        return;
    // Selection goes by name; the saved indices are not used, so a list in another order still
    // restores correctly. Both calls are made before the test below, so a tissue that is found
    // does not keep the source from being selected.
    const bool bTissue = selectEntry(m_pTissuePropsCB, pData->m_strTissueName);
    const bool bSource = selectEntry(m_pSourceModelCB, pData->m_strSourceName);
    if (bTissue || bSource) {
        notifySelection();
        updateOptPropsDisplay();
    }
}

void CHXSOptPropsSelectionWrapper::updateWithDefaultValues(CHXSSequenceDataset* pSequence)
{
    SOpticalPropsTabData oData;
    // Starts from the current selection, so a preference that is not stored leaves that choice as
    // it is.
    getSelectedOptProps(&oData);
    CPLSection* pSection = nullptr;
    CPLPreferenceUser* pUser = CHXPreference::getActiveUser();
    if (pUser && pUser->getCustomSettingsSection(PLConstants::USER_PREFERENCE_SETTINGS_OPT_PROPS_SECTIONS, &pSection)
                         == HXS_NO_PROBLEM
        && pSection) {
        QString strValue;
        if (pSection->getValue(PLConstants::USER_PREFERENCE_SETTINGS_TISSUE_PROPS_KEY, &strValue) == HXS_NO_PROBLEM)
            oData.m_strTissueName = strValue;
        if (pSection->getValue(PLConstants::USER_PREFERENCE_SETTINGS_OPT_PLOT_SECTIONS, &strValue) == HXS_NO_PROBLEM) {
            // Two other names of the source plot are mapped to the one entry that
            // updateOptPropsDisplay recognises.
            if (strValue.compare(QLatin1String("Bioluminescent Spectrum"), Qt::CaseInsensitive) == 0
                || strValue.compare(QLatin1String("Fluorescent Spectrum"), Qt::CaseInsensitive) == 0)
                strValue = QStringLiteral("Source Spectrum");
            // The plot choice is applied here directly because setOptPropsData selects only tissue
            // and source.
            updateComboWidget(m_pPlotCB, strValue);
            oData.m_strPlotName = strValue;
        }
        if (m_eOptReconType == BTOM) {
            if (pSection->getValue(PLConstants::USER_PREFERENCE_SETTINGS_BIOLUMIN_SPECTRUM_KEY, &strValue)
                == HXS_NO_PROBLEM)
                oData.m_strSourceName = strValue;
        } else if (m_eOptReconType == QTOM) {
            if (pSection->getValue(PLConstants::USER_PREFERENCE_SETTINGS_FLUOR_SPECTRUM_KEY, &strValue) == HXS_NO_PROBLEM)
                oData.m_strSourceName = strValue;
        }
    } else {
        // Without a preference section the defaults are fixed names, except for QTOM, which takes
        // the first source listed. Other kinds keep their current source.
        oData.m_strTissueName = QStringLiteral("Mouse Tissue");
        if (m_eOptReconType == BTOM)
            oData.m_strSourceName = QStringLiteral("Firefly");
        else if (m_eOptReconType == QTOM && m_pSourceModelCB && m_pSourceModelCB->count() > 0)
            oData.m_strSourceName = m_pSourceModelCB->itemText(0);
    }
    // The order sets the priority: preferences first, then the acquisition records, which override
    // them where they name a source or a tissue.
    setOptPropsData(&oData);
    updateWithClickInfoValues(pSequence);
}

// Works on its own copy of the name and replaces short forms with the longer ones, with regard to
// case and wherever they occur in the text.
QString CHXSOptPropsSelectionWrapper::sourceNameOfProbe(QString strProbe)
{
    if (strProbe.contains(QLatin1String("AF")) && !strProbe.contains(QLatin1String("AlexaFluor")))
        strProbe.replace(QLatin1String("AF"), QLatin1String("AlexaFluor "));
    // The long form begins with the short one, so without the second test a name already written
    // out would have its first two letters expanded again.
    if (strProbe.contains(QLatin1String("QD")) && !strProbe.contains(QLatin1String("QDot")))
        strProbe.replace(QLatin1String("QD"), QLatin1String("QDot "));
    strProbe.replace(QLatin1String("Quivellin 750"), QLatin1String("Marvesta 750"));
    if (strProbe.contains(QLatin1String("COX 2")) && !strProbe.contains(QLatin1String("Orlastine Pentaquill COX - 2")))
        strProbe.replace(QLatin1String("COX 2"), QLatin1String("Orlastine Pentaquill COX - 2"));
    return strProbe;
}

void CHXSOptPropsSelectionWrapper::updateWithClickInfoValues(CHXSSequenceDataset* pSequence)
{
    QString strSubjectType;
    if (pSequence && !pSequence->getDatasets().isEmpty() && pSequence->getDatasets().first()) {
        CPLClickInfo* pClickInfo = pSequence->getDatasets().first()->getClickInfo();
        QString strProbe;
        const bool bProbe =
            pClickInfo->getValue(PLConstants::LUMINESCENT_IMAGE_SECTION, QStringLiteral("Probe"), &strProbe)
            == HXS_NO_PROBLEM;
        if (!bProbe)
            postLogEntry(QStringLiteral("Could not find probe name in dataset."), 1);
        if (pClickInfo->getValue(PLConstants::LUMINESCENT_IMAGE_SECTION, QStringLiteral("Subject Type"), &strSubjectType)
            == HXS_NO_PROBLEM) {
            // The probe is used only when the subject type could be read as well, and not for the
            // two kinds whose lists hold library emission spectra.
            if (m_eOptReconType != QTOM && int(m_eOptReconType) != kLibraryEmissionType && bProbe)
                updateComboWidget(m_pSourceModelCB, sourceNameOfProbe(strProbe));
        } else {
            strSubjectType.clear();
        }
    }
    // Any other subject type, or none, leaves the tissue as it is.
    if (strSubjectType.compare(QLatin1String("Mouse"), Qt::CaseInsensitive) == 0)
        updateComboWidget(m_pTissuePropsCB, QStringLiteral("Mouse Tissue"));
    else if (strSubjectType.compare(QLatin1String("Phantom-DQW"), Qt::CaseInsensitive) == 0
             || strSubjectType.compare(QLatin1String("Phantom-DHK"), Qt::CaseInsensitive) == 0)
        updateComboWidget(m_pTissuePropsCB, QStringLiteral("DHK-2/DQW-2"));

    // Reads back what the lists now show. Selecting the same entries again changes nothing in
    // them, but it makes setOptPropsData queue one notification and redraw the plot.
    SOpticalPropsTabData oData;
    if (getSelectedOptProps(&oData)) {
        setIndexOfRefraction(CHXDatabase::getIndexOfRefraction(libraryTissueName(oData.m_strTissueName)));
        setOptPropsData(&oData);
    }
}

bool CHXSOptPropsSelectionWrapper::setIndexOfRefraction(float fValue)
{
    if (!m_pIndexOfRefractionLE)
        return false;
    const QSignalBlocker oBlock(m_pIndexOfRefractionLE);
    QString strText;
    // Keeps up to six significant digits, so 1.3333 stays "1.3333", whereas
    // showIndexOfRefractionOf would write "1.33". The field's signals are blocked so that the
    // value is not taken for an edit by the user.
    strText.setNum(fValue, 'g', 6);
    m_pIndexOfRefractionLE->setText(strText);
    return true;
}

bool CHXSOptPropsSelectionWrapper::getIndexOfRefraction(float* pValue)
{
    if (!m_pIndexOfRefractionLE)
        return false;
    bool bOk = false;
    // An empty or non-numeric text gives false and leaves the caller's value alone. With a null
    // pointer the call just tests whether the text is a number.
    const float fValue = m_pIndexOfRefractionLE->text().toFloat(&bOk);
    if (bOk && pValue)
        *pValue = fValue;
    return bOk;
}

namespace {

/// Draws the spectrum, normalised to its range, as the plot's only line.
void plotSourceSpectrum(CHXSXYPlot* pPlot, const sSourceSpecFileParameters& oSpectrum)
{
    const int n = oSpectrum.m_nCount;
    // Needs at least one value, since both results are dereferenced; drawSourceCurve checks the
    // count before it calls.
    const auto oRange = std::minmax_element(oSpectrum.m_pdIntensity, oSpectrum.m_pdIntensity + n);
    const double dMin = *oRange.first;
    const double dMax = *oRange.second;
    std::vector<double> vecNormalised(static_cast<size_t>(n));
    // The values 2, 4 and 6 become 0, 0.5 and 1. A flat spectrum has no range to divide by, so its
    // constant value is drawn unscaled.
    for (int i = 0; i < n; ++i)
        vecNormalised[size_t(i)] = dMax == dMin ? dMax : (oSpectrum.m_pdIntensity[i] - dMin) / (dMax - dMin);
    DISPLAY_SETTINGS oLook;
    oLook.m_nDisplayMode = pPlot->getCurrentDisplayMode();
    oLook.m_oLineColor = QColor(Qt::red);
    pPlot->setXAxisLabel(QStringLiteral("Wavelength [nm]"));
    pPlot->setYAxisLabel(QStringLiteral(" Normalized Amplitude"));
    pPlot->clear();
    pPlot->addDataLine(QStringLiteral("Source Spectrum"), oSpectrum.m_pdWavelength, vecNormalised.data(), n);
    pPlot->setDisplaySettings(QStringLiteral("Source Spectrum"), oLook);
    pPlot->showLegend(false);
    if (pPlot->isVisible())
        pPlot->update();
}

} // namespace

void CHXSOptPropsSelectionWrapper::showIndexOfRefractionOf(const QString& strTissueEntry)
{
    if (!m_pIndexOfRefractionLE)
        return;
    const QSignalBlocker oBlock(m_pIndexOfRefractionLE);
    m_pIndexOfRefractionLE->setText(
        QString::asprintf("%.2f", double(CHXDatabase::getIndexOfRefraction(libraryTissueName(strTissueEntry)))));
}

void CHXSOptPropsSelectionWrapper::updateOptPropsDisplay()
{
    // The two drawing methods use these pointers without testing them again, so this check has to
    // come first. A plot choice that matches neither pair of names leaves the plot as it is.
    if (!m_pTissuePropsCB || !m_pSourceModelCB || !m_pPlotCB || !m_pXYPlot)
        return;
    const QString strChoice = m_pPlotCB->currentText();
    if (isChoice(strChoice, "Tissue Properties", "Optical Properties"))
        drawTissueCurves();
    else if (isChoice(strChoice, "Source Spectrum", "Source Name"))
        drawSourceCurve();
}

void CHXSOptPropsSelectionWrapper::drawTissueCurves()
{
    const QString strName = libraryTissueName(m_pTissuePropsCB->currentText());
    if (strName.isEmpty())
        return;
    sTissuePropFileParameters oTable;
    if (CHXDatabase::readOpticalProperty(strName, &oTable) != HXS_NO_PROBLEM || !oTable.m_pfWavelength)
        return;
    // Done before the count is tested, so a table without rows still updates the index although no
    // curve is drawn. Otherwise the field is left alone, which preserves a typed value.
    if (m_bTissueRadioMode || m_bTissueChanged)
        showIndexOfRefractionOf(m_pTissuePropsCB->currentText());
    const int n = oTable.m_nCount;
    if (n < 1)
        return;
    // The curves are drawn per centimetre. A table in other units is taken as per millimetre: 0.02
    // per mm becomes 0.2 per cm.
    const double dFactor = oTable.m_bUnitsCm ? 1.0 : 10.0;
    std::vector<double> vecMua(static_cast<size_t>(n));
    std::vector<double> vecMusPrime(static_cast<size_t>(n));
    std::vector<double> vecMueff(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        vecMua[size_t(i)] = oTable.m_pdMua[i] * dFactor;
        vecMusPrime[size_t(i)] = oTable.m_pdMusPrime[i] * dFactor;
        vecMueff[size_t(i)] = oTable.m_pdMueff[i] * dFactor;
    }
    DISPLAY_SETTINGS oLook;
    oLook.m_nDisplayMode = m_pXYPlot->getCurrentDisplayMode();
    m_pXYPlot->setXAxisLabel(QStringLiteral("Wavelength [nm]"));
    m_pXYPlot->setYAxisLabel(QString::fromUtf8("[cm-\u00b9]"));
    m_pXYPlot->clear();
    const QString strMicro = QString(QChar(0x00B5));
    const struct {
        QString name;
        const std::vector<double>* values;
        Qt::GlobalColor colour;
    } aLines[] = {{strMicro + QStringLiteral("a"), &vecMua, Qt::red},
                  {strMicro + QStringLiteral("sp"), &vecMusPrime, Qt::green},
                  {strMicro + QStringLiteral("eff"), &vecMueff, Qt::blue}};
    // The line's name is the key that ties its colour to its data, so both calls must use the same
    // text.
    for (const auto& oLine : aLines) {
        m_pXYPlot->addDataLine(oLine.name, oTable.m_pfWavelength, oLine.values->data(), n);
        oLook.m_oLineColor = QColor(oLine.colour);
        m_pXYPlot->setDisplaySettings(oLine.name, oLook);
    }
    // Switched on each time because drawing a source spectrum switches the legend off.
    m_pXYPlot->showLegend(true);
    if (m_pXYPlot->isVisible())
        m_pXYPlot->update();
}

void CHXSOptPropsSelectionWrapper::drawSourceCurve()
{
    QString strName = m_pSourceModelCB->currentText();
    if (strName.isEmpty())
        return;
    if (strName.compare(QLatin1String("Well Plate"), Qt::CaseInsensitive) == 0)
        strName = QStringLiteral("Unknown");
    sSourceSpecFileParameters oSpectrum;
    ESTATUS eStatus = HXS_NO_PROBLEM;
    if (m_eOptReconType == QTOM) {
        // The list shows QTOM names without the suffix, so it is added for the read: "Well Plate"
        // has become "Unknown" above and is read as "UnknownEm". The test avoids a doubled suffix.
        if (!strName.endsWith(kEm))
            strName += kEm;
        eStatus = CHXDatabase::readLIBSource(strName, &oSpectrum);
    } else {
        eStatus = CHXDatabase::readSource(strName, &oSpectrum);
    }
    // A spectrum that cannot be read, or that holds no value, leaves the plot as it was; the
    // index of refraction still follows a tissue change, so that the run never takes the index
    // of the tissue chosen before.
    if (eStatus == HXS_NO_PROBLEM && oSpectrum.m_pdIntensity && oSpectrum.m_pdWavelength && oSpectrum.m_nCount >= 1) {
        plotSourceSpectrum(m_pXYPlot, oSpectrum);
        notifyDisplay();
    }
    if (m_bTissueChanged)
        showIndexOfRefractionOf(m_pTissuePropsCB->currentText());
}

