#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"

#include "hxtoolkit/acquisition/HXDatabase.h"
#include "hxtoolkit/plots/CHXSXYPlot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

const QString kNoDatabase = QStringLiteral("<< Database not found >>");

void fillCombo(QComboBox* pCombo, const QStringList& names, const QString& strDefault)
{
    if (!pCombo)
        return;
    const QSignalBlocker block(pCombo);
    pCombo->clear();
    if (names.isEmpty()) {
        pCombo->addItem(kNoDatabase);
        return;
    }
    pCombo->addItems(names);
    const int nDefault = pCombo->findText(strDefault, Qt::MatchFixedString);
    if (nDefault >= 0)
        pCombo->setCurrentIndex(nDefault);
}

void selectNamed(QComboBox* pCombo, const QString& strName)
{
    if (!pCombo || strName.isEmpty())
        return;
    for (int i = 0; i < pCombo->count(); ++i)
        if (pCombo->itemText(i).toLower() == strName.toLower()) {
            const QSignalBlocker block(pCombo);
            pCombo->setCurrentIndex(i);
            return;
        }
}

} // namespace

SOpticalPropsTabData::~SOpticalPropsTabData() = default;

CHXSOptPropsSelectionWrapper::CHXSOptPropsSelectionWrapper(QObject* pParent, const char* pszName)
    : QObject(pParent)
{
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    m_oTissueNames.insert(QStringLiteral("Mouse Tissue"), QStringLiteral("Muscle"));
    m_oTissueNames.insert(QStringLiteral("DHK-2/DQW-2"), QStringLiteral("DQW-2"));
}

CHXSOptPropsSelectionWrapper::~CHXSOptPropsSelectionWrapper() = default;

void CHXSOptPropsSelectionWrapper::setSourceSpectrumCombo(QComboBox* pCombo)
{
    m_pSourceSpectrumCB = pCombo;
    if (pCombo)
        connect(pCombo, QOverload<int>::of(&QComboBox::activated), this, &CHXSOptPropsSelectionWrapper::onSourceActivated);
}

void CHXSOptPropsSelectionWrapper::setTissuePropsCombo(QComboBox* pCombo)
{
    m_pTissuePropsCB = pCombo;
    if (pCombo)
        connect(pCombo, QOverload<int>::of(&QComboBox::activated), this, &CHXSOptPropsSelectionWrapper::onTissueActivated);
}

void CHXSOptPropsSelectionWrapper::setIndexOfRefractionTextBox(QLineEdit* pEdit) { m_pIndexOfRefractionTxt = pEdit; }
void CHXSOptPropsSelectionWrapper::setXYPlotWidget(CHXSXYPlot* pPlot) { m_pPlot = pPlot; }
void CHXSOptPropsSelectionWrapper::setPlotCombo(QComboBox* pCombo) { m_pPlotCB = pCombo; }

void CHXSOptPropsSelectionWrapper::initInstance(int nReconType)
{
    Q_UNUSED(nReconType);
    QStringList tissues = CHXDatabase::getOpticalPropertyList();
    // The library's muscle table is offered under its display name.
    for (auto it = m_oTissueNames.constBegin(); it != m_oTissueNames.constEnd(); ++it) {
        const int nFile = tissues.indexOf(it.value());
        if (nFile >= 0)
            tissues[nFile] = it.key();
    }
    fillCombo(m_pTissuePropsCB, tissues, QStringLiteral("Mouse Tissue"));
    fillCombo(m_pSourceSpectrumCB, CHXDatabase::getSourceList(), QStringLiteral("Firefly"));
    showIndexOfRefraction();
}

bool CHXSOptPropsSelectionWrapper::getSelectedOptProps(SOpticalPropsTabData* pData) const
{
    if (!pData || !m_pTissuePropsCB || !m_pSourceSpectrumCB || !m_pPlotCB)
        return false;
    pData->m_strTissueName = m_pTissuePropsCB->currentText();
    pData->m_iTissueIndex = m_pTissuePropsCB->currentIndex();
    pData->m_strSourceName = m_pSourceSpectrumCB->currentText();
    pData->m_iSourceIndex = m_pSourceSpectrumCB->currentIndex();
    pData->m_strPlotName = m_pPlotCB->currentText();
    pData->m_iPlotIndex = m_pPlotCB->currentIndex();
    return true;
}

void CHXSOptPropsSelectionWrapper::setOptPropsData(const SOpticalPropsTabData* pData)
{
    if (!pData)
        return;
    selectNamed(m_pTissuePropsCB, pData->m_strTissueName);
    selectNamed(m_pSourceSpectrumCB, pData->m_strSourceName);
    showIndexOfRefraction();
}

void CHXSOptPropsSelectionWrapper::updateWithDefaultValues(CHXSSequenceDataset* pSequence)
{
    Q_UNUSED(pSequence);
}

void CHXSOptPropsSelectionWrapper::showIndexOfRefraction()
{
    if (!m_pIndexOfRefractionTxt || !m_pTissuePropsCB)
        return;
    QString strTable = m_pTissuePropsCB->currentText();
    strTable = m_oTissueNames.value(strTable, strTable);
    m_pIndexOfRefractionTxt->setText(QString::number(CHXDatabase::getIndexOfRefraction(strTable), 'g', 4));
}

void CHXSOptPropsSelectionWrapper::onTissueActivated(int)
{
    showIndexOfRefraction();
    emit optPropsSelectionChanged();
}

void CHXSOptPropsSelectionWrapper::onSourceActivated(int) { emit optPropsSelectionChanged(); }
