#include "QTOMNNLS.h"

#include "QTOMNNLSParameters.h"
#include "core/QTOM_Core_NNLS.h"

#include "hxcore/numeric/vtnt_stopwatch.h"
#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequence/HXSSequenceWindow.h"
#include "hxformats/xml/PLXMLReader.h"
#include "hxformats/xml/PLXMLWriter.h"
#include "hxreconmath/integrate/Romberg.h"
#include "hxtoolkit/log/CHXSLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QThread>

#include <cmath>

namespace {

int valueKind(const QString& strType)
{
    if (strType.contains(QLatin1String("int"), Qt::CaseInsensitive))
        return ReconGUIParameter::IntegerValue;
    if (strType.contains(QLatin1String("double"), Qt::CaseInsensitive))
        return ReconGUIParameter::RealValue;
    if (strType.contains(QLatin1String("string"), Qt::CaseInsensitive))
        return ReconGUIParameter::TextValue;
    return ReconGUIParameter::IntegerValue;
}

int widgetKind(const QString& strWidget)
{
    if (strWidget.contains(QLatin1String("checkbox"), Qt::CaseInsensitive))
        return ReconGUIParameter::CheckBox;
    if (strWidget.contains(QLatin1String("combobox"), Qt::CaseInsensitive))
        return ReconGUIParameter::ComboBox;
    return ReconGUIParameter::LineEdit;
}

QStringList comboItems(const QString& strRange)
{
    QString strItems = strRange;
    strItems.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    QStringList lstItems = strItems.trimmed().split(QLatin1Char(','));
    for (QString& s : lstItems)
        s = s.trimmed();
    return lstItems;
}

const QTOMParameterRow* defaultRow(const QString& strName)
{
    for (const QTOMParameterRow& row : kQTOMNNLSParameters)
        if (strName == QLatin1String(row.name))
            return &row;
    return nullptr;
}

} // namespace

template <class F>
void QTOMNNLS::onGuiThread(F f)
{
    if (!qApp || QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
}

QTOMNNLS::QTOMNNLS(QWidget* pParent, Qt::WindowFlags oFlags)
    : ReconstructionBase(pParent, oFlags)
{
    m_oUi.setupUi(this);
    m_strMethodName = QStringLiteral("NNLS");
    init();
}

QTOMNNLS::~QTOMNNLS()
{
    delete m_pReconInfo;
    m_pReconInfo = nullptr;
}

void QTOMNNLS::init()
{
    // The core reads the input and the table while a run lasts: a rebuild then would pull them
    // away from under it.
    if (m_bRunning.load()) {
        postLogEntry(QStringLiteral("QTOMNNLS: the parameters cannot be restored while a reconstruction runs."), 2);
        return;
    }
    delete m_pReconInfo;
    m_pReconInfo = new Recon3DInfoQTOM();
    m_mapParameters.clear();
    for (const QTOMParameterRow& row : kQTOMNNLSParameters) {
        ReconGUIParameter p;
        p.m_nValueType = valueKind(QLatin1String(row.type));
        p.m_nWidgetKind = widgetKind(QLatin1String(row.widget));
        p.m_strValue = QLatin1String(row.value);
        p.m_strRange = QLatin1String(row.range);
        p.m_strLabel = QLatin1String(row.label);
        p.m_bFlag = QString::fromLatin1(row.hidden).toInt() == 1;
        m_mapParameters.insert(QLatin1String(row.name), p);
    }
    buildParameters();
}

void QTOMNNLS::buildParameters()
{
    QGridLayout* pGrid = m_oUi.m_paramGrid;
    int r = 0;
    for (auto it = m_mapParameters.begin(); it != m_mapParameters.end(); ++it, ++r) {
        ReconGUIParameter& p = it.value();
        if (p.m_nWidgetKind == ReconGUIParameter::LineEdit) {
            auto* pEdit = new QLineEdit(this);
            pEdit->setObjectName(it.key());
            pEdit->setText(p.m_strValue);
            pGrid->addWidget(pEdit, r, 1);
            connect(pEdit, &QLineEdit::editingFinished, this, &QTOMNNLS::validateGUIParameters);
            p.m_pWidget = pEdit;
        } else if (p.m_nWidgetKind == ReconGUIParameter::CheckBox) {
            auto* pBox = new QCheckBox(this);
            pBox->setObjectName(it.key());
            pBox->setChecked(p.m_strValue.toInt() > 0);
            pGrid->addWidget(pBox, r, 1);
            connect(pBox, &QCheckBox::stateChanged, this, &QTOMNNLS::updateCheckedValue);
            p.m_pWidget = pBox;
        } else {
            auto* pCombo = new QComboBox(this);
            pCombo->setObjectName(it.key());
            pCombo->addItems(comboItems(p.m_strRange));
            pCombo->setCurrentIndex(p.m_strValue.toInt());
            pGrid->addWidget(pCombo, r, 1);
            if (it.key().contains(QLatin1String("DataRange")))
                connect(pCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &QTOMNNLS::updateParameterValue);
            p.m_pWidget = pCombo;
        }
        auto* pLabel = new QLabel(this);
        pLabel->setObjectName(QStringLiteral("newLabel%1").arg(r));
        pLabel->setText(QCoreApplication::translate("BTOMARTParams", p.m_strLabel.toUtf8().constData()));
        pGrid->addWidget(pLabel, r, 0);
        pGrid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), r, 2);
    }
    auto* pRestore = new QPushButton(QStringLiteral("Restore Defaults"), this);
    pRestore->setObjectName(QStringLiteral("RestoreDefaults"));
    pGrid->addWidget(pRestore, r, 1);
    connect(pRestore, &QPushButton::clicked, this, &QTOMNNLS::onRestoreDefaultBtnClicked);
}

void QTOMNNLS::clearLayout(QLayout* pLayout, bool bDeleteWidgets)
{
    if (!pLayout)
        return;
    while (QLayoutItem* pItem = pLayout->takeAt(0)) {
        if (bDeleteWidgets) {
            if (QWidget* pWidget = pItem->widget()) {
                pWidget->hide();
                pWidget->deleteLater();
            }
        }
        if (QLayout* pChild = pItem->layout())
            clearLayout(pChild, bDeleteWidgets);
        delete pItem;
    }
}

void QTOMNNLS::onRestoreDefaultBtnClicked()
{
    if (m_bRunning.load())
        return;
    for (ReconGUIParameter& p : m_mapParameters)
        p.m_pWidget = nullptr;
    clearLayout(m_oUi.m_paramGrid, true);
    init();
}

bool QTOMNNLS::validateGUIParameters()
{
    bool bValid = true;
    onGuiThread([this, &bValid]() {
        for (auto it = m_mapParameters.begin(); it != m_mapParameters.end(); ++it) {
            if (!it.value().validate()) {
                postLogEntry(it.value().m_strLabel + QStringLiteral("range:  ") + it.value().m_strRange, 3);
                bValid = false;
                return;
            }
        }
    });
    return bValid;
}

void QTOMNNLS::updateCheckedValue(int nState)
{
    auto* pBox = qobject_cast<QCheckBox*>(sender());
    if (!pBox)
        return;
    for (auto it = m_mapParameters.begin(); it != m_mapParameters.end(); ++it) {
        if (it.value().m_pWidget == pBox && it.key().contains(QLatin1String("WeightIsAppliedToRecon")))
            m_bWeightApplied = nState != 0;
    }
}

void QTOMNNLS::updateParameterValue()
{
    auto* pCombo = qobject_cast<QComboBox*>(sender());
    if (!pCombo)
        return;
    for (auto it = m_mapParameters.begin(); it != m_mapParameters.end(); ++it) {
        if (it.value().m_pWidget != pCombo || !it.key().contains(QLatin1String("DataRange")))
            continue;
        auto angle = m_mapParameters.find(QStringLiteral("AngleLimit"));
        if (angle == m_mapParameters.end() || !angle.value().m_pWidget)
            continue;
        if (auto* pEdit = qobject_cast<QLineEdit*>(angle.value().m_pWidget))
            pEdit->setText(pCombo->currentText().toLower().contains(QLatin1String("top view")) ? QStringLiteral("70")
                                                                                              : QStringLiteral("60"));
    }
}

void QTOMNNLS::setSideViewsEnabled(bool bEnabled)
{
    for (auto it = m_mapParameters.begin(); it != m_mapParameters.end(); ++it) {
        if (!it.key().contains(QLatin1String("DataRange")) || !it.value().m_pWidget)
            continue;
        if (auto* pCombo = qobject_cast<QComboBox*>(it.value().m_pWidget))
            pCombo->setCurrentIndex(bEnabled ? 0 : 1);
    }
    auto angle = m_mapParameters.find(QStringLiteral("AngleLimit"));
    if (angle != m_mapParameters.end() && angle.value().m_pWidget)
        if (auto* pEdit = qobject_cast<QLineEdit*>(angle.value().m_pWidget))
            pEdit->setText(bEnabled ? QStringLiteral("60") : QStringLiteral("70"));
}

QString QTOMNNLS::getGUIParameterValue(const QString& strName) const
{
    const auto it = m_mapParameters.constFind(strName);
    if (it == m_mapParameters.constEnd()) {
        postLogEntry(QStringLiteral("QTOMNNLS: Unable to find parameter %1 !").arg(strName), 3);
        return QString();
    }
    return it.value().m_strValue;
}

bool QTOMNNLS::setupGUIParamsters()
{
    if (m_pReconInfo) {
        const float n = m_pReconInfo->m_fIndexOfRefraction;
        const float fPhi = float(qromb2p(Recon3DInfo::rphi_integrand, 0.0, double(float(M_PI / 2)), n));
        const float fJ = float(qromb2p(Recon3DInfo::rj_integrand, 0.0, double(float(M_PI / 2)), n));
        m_pReconInfo->m_fReflectionCoef = (fPhi + fJ) / (2.0f - fPhi + fJ);
    }
    return validateGUIParameters();
}

void QTOMNNLS::update3Dview()
{
    emit _changeOpacity(60);
}

void QTOMNNLS::getNumberofSampleNodeFromImage(std::vector<int>& counts)
{
    counts.resize(m_vSampledVertices.size());
    for (size_t i = 0; i < m_vSampledVertices.size(); ++i)
        counts[i] = int(m_vSampledVertices[i].size());
}

void QTOMNNLS::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Escape)
        pEvent->ignore();
    else
        pEvent->accept();
}

ESTATUS QTOMNNLS::reconstruct(std::vector<std::vector<float>>& measured, std::vector<std::vector<float>>& weights,
                              CHXSSequenceWindow* pWindow)
{
    VTNT::Stopwatch oWatch;
    oWatch.start();
    freeMemory();
    m_bStop.store(false);
    m_bRunning.store(true);
    struct RunningGuard {
        std::atomic<bool>& flag;
        ~RunningGuard() { flag.store(false); }
    } oRunning{m_bRunning};
    onGuiThread([this]() { setEnabled(false); });
    struct EnableGuard {
        QTOMNNLS* p;
        ~EnableGuard()
        {
            p->onGuiThread([q = p]() { q->setEnabled(true); });
        }
    } oEnable{this};

    QMetaObject::Connection oOpacity;
    if (pWindow) {
        onGuiThread([pWindow]() {
            if (C3DVolume* pVolume = pWindow->get3DVolume())
                pVolume->clear();
        });
        oOpacity = connect(this, &ReconstructionBase::_changeOpacity, pWindow, &CHXSChildWindow::onValueChange3DOpacity);
        update3Dview();
    }
    struct OpacityGuard {
        QMetaObject::Connection& c;
        ~OpacityGuard()
        {
            if (c)
                QObject::disconnect(c);
        }
    } oOpacityGuard{oOpacity};

    ESTATUS eStatus = ESTATUS(0);
    if (measured.empty()) {
        eStatus = ESTATUS(48);
    } else {
        bool bSampled = false;
        try {
            bSampled = getSamples(measured, getGUIParameterValue(QStringLiteral("ReuseSamples")).toInt() != 0);
        } catch (int nCode) {
            postLogEntry(QStringLiteral("Sampling error... %1").arg(nCode == -100 ? QStringLiteral("Memory allocation failed")
                                                                                : QString::number(nCode)),
                         3);
            return ESTATUS(nCode == -100 ? 34 : 48);
        } catch (...) {
            return ESTATUS(48);
        }
        if (!bSampled) {
            postLogEntry(QStringLiteral("Sampling error... There may not be enough samples on the measurement! Please adjust "
                                        "image selection, minRadiance or # of samples."),
                         3);
            return ESTATUS(48);
        }
        m_vSimulatedPhotonDensity.clear();
        for (const auto& row : m_vMeasuredPhotonDensity)
            m_vSimulatedPhotonDensity.emplace_back(row.size(), 0.0f);
        bool bRun = false;
        try {
            QTOM_Core_NNLS oCore(*m_pReconInfo, m_vSimulatedPhotonDensity, m_vMeasuredPhotonDensity, weights,
                                 &m_mapParameters, m_vSampledVertices, m_bWeightApplied);
            const int nSolver = m_mapParameters.contains(QStringLiteral("NNLSSolver"))
                ? getGUIParameterValue(QStringLiteral("NNLSSolver")).toInt()
                : 1;
            const int nLCurve = m_mapParameters.contains(QStringLiteral("LCURVE"))
                ? getGUIParameterValue(QStringLiteral("LCURVE")).toInt()
                : 0;
            oCore.setNNLSSolverMethod(nSolver);
            oCore.setLCurveMethod(nLCurve != 0);
            oCore.setStopFlag(&m_bStop);
            bRun = oCore.run_Reconstruction(pWindow);
            oCore.getSourceVolume(m_oResultGrid);
            m_fChi2 = oCore.getChi2();
            m_fDampReduction = oCore.getDampReduction();
            m_nReserved = oCore.getExcitationSkip();
            if (oCore.wasStopped())
                eStatus = ESTATUS(47);
        } catch (...) {
            postLogEntry(QStringLiteral("NNLS QTOM runtime error"), 1);
            eStatus = ESTATUS(34);
        }
        if (eStatus == ESTATUS(0)) {
            for (size_t i = 0; i < m_vSimulatedPhotonDensity.size() && i < m_vMeasuredPhotonDensity.size(); ++i)
                for (size_t j = 0; j < m_vSimulatedPhotonDensity[i].size() && j < m_vMeasuredPhotonDensity[i].size(); ++j)
                    if (m_vMeasuredPhotonDensity[i][j] <= 0.0f)
                        m_vSimulatedPhotonDensity[i][j] = 0.0f;
            if (!bRun)
                eStatus = ESTATUS(47);
        }
    }
    postLogEntry(QStringLiteral("total run time %1").arg(oWatch.read()), 1);
    return eStatus;
}

void QTOMNNLS::getResultsOutput(QStringList& lstNames, QStringList& lstValues)
{
    lstNames << QStringLiteral("Final voxel size (mm)") << QStringLiteral("Number of voxels")
             << QStringLiteral("Reduced Chi2") << QStringLiteral("Index Of Refraction")
             << QStringLiteral("Damp Reduce Final") << QStringLiteral("Exc Skip Final");
    lstValues << QString::asprintf("%.2f", m_oResultGrid.getXGridsize())
              << QString::asprintf("%d", int(m_oResultGrid.getNumberSource())) << QString::asprintf("%.2e", double(m_fChi2))
              << QString::asprintf("%.2f", double(m_pReconInfo ? m_pReconInfo->m_fIndexOfRefraction : 0.0f))
              << QString::asprintf("%.2e", double(m_fDampReduction)) << QString::asprintf("%d", m_nReserved);
    for (auto it = m_mapParameters.cbegin(); it != m_mapParameters.cend(); ++it) {
        const ReconGUIParameter& p = it.value();
        if (p.m_strLabel.contains(QLatin1String("# of samples")) || p.m_bFlag)
            continue;
        lstNames << p.m_strLabel;
        auto* pCombo = p.m_nWidgetKind == ReconGUIParameter::ComboBox ? qobject_cast<QComboBox*>(p.m_pWidget) : nullptr;
        lstValues << (pCombo ? pCombo->currentText() : p.m_strValue);
    }
    lstNames << QStringLiteral("TransmissionNormalized");
    lstValues << (m_oSelectedSeqInfo.m_iUnit == 3 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void QTOMNNLS::saveAnalysisParamsToXML(CPLXMLWriter* pWriter, const QString& strTag)
{
    if (!pWriter)
        return;
    AttrMap oAttributes;
    oAttributes.insert(QStringLiteral("Index.Of.Refraction"),
                       QStringLiteral("%1").arg(double(m_pReconInfo ? m_pReconInfo->m_fIndexOfRefraction : 0.0f)));
    oAttributes.insert(QStringLiteral("Median.Filter.Size"), m_oSelectedSeqInfo.m_bMedianFilter ? QStringLiteral("1") : QStringLiteral("0"));
    oAttributes.insert(QStringLiteral("Data.Type"), QString::number(m_oSelectedSeqInfo.m_iUnit));
    for (auto it = m_mapParameters.cbegin(); it != m_mapParameters.cend(); ++it)
        if (!it.value().m_bFlag)
            oAttributes.insert(it.key(), it.value().m_strValue);
    pWriter->writeAtomTag(strTag, oAttributes);
}

bool QTOMNNLS::readAnalysisParamsFromXML(CPLXMLReader* pReader, const QString& strType)
{
    if (!pReader)
        return false;
    const QString strData = QStringLiteral("HX3.0.") + strType + QStringLiteral(".Data");
    const QString strParams = QStringLiteral("HX3.0.") + strType + QStringLiteral(".Parameters");
    const QString strInput = QStringLiteral("HX3.0.") + strType + QStringLiteral(".Input.Parameters");
    const QDomElement oRoot = pReader->getRootElement();
    QDomElement oData;
    QDomElement oChild = pReader->getFirstChild(oRoot);
    for (int i = 0, n = pReader->getChildElementCount(oRoot); i < n && !oChild.isNull(); ++i) {
        if (oChild.tagName().compare(strData, Qt::CaseInsensitive) == 0) {
            oData = oChild;
            break;
        }
        oChild = pReader->getNextSiblingElement(oChild);
    }
    if (oData.isNull())
        return false;
    QDomElement oEntry = pReader->getFirstChild(oData);
    for (int i = 0, n = pReader->getChildElementCount(oData); i < n && !oEntry.isNull(); ++i) {
        if (oEntry.tagName().compare(strParams, Qt::CaseInsensitive) == 0) {
            const QDomElement oInput = pReader->getFirstChild(oEntry);
            if (oInput.tagName().compare(strInput, Qt::CaseInsensitive) != 0)
                return false;
            onGuiThread([&]() {
                for (auto it = m_mapParameters.begin(); it != m_mapParameters.end(); ++it) {
                    QString strValue = pReader->getAttributeValue(oInput, it.key());
                    if (strValue.isEmpty())
                        continue;
                    ReconGUIParameter& p = it.value();
                    // A stored text that this table would refuse keeps the default instead.
                    if (p.m_nWidgetKind == ReconGUIParameter::LineEdit
                        && !qtomParameterTextValid(strValue, p.m_nValueType, p.m_strRange)) {
                        const QTOMParameterRow* pRow = defaultRow(it.key());
                        strValue = pRow ? QString::fromLatin1(pRow->value) : p.m_strValue;
                    } else if (p.m_nWidgetKind == ReconGUIParameter::ComboBox) {
                        const int nIndex = strValue.toInt();
                        if (nIndex < 0 || nIndex >= comboItems(p.m_strRange).size())
                            continue;
                    }
                    p.m_strValue = strValue;
                    if (auto* pEdit = qobject_cast<QLineEdit*>(p.m_pWidget))
                        pEdit->setText(strValue.trimmed());
                    else if (auto* pBox = qobject_cast<QCheckBox*>(p.m_pWidget))
                        pBox->setChecked(strValue.toInt() > 0);
                    else if (auto* pCombo = qobject_cast<QComboBox*>(p.m_pWidget))
                        pCombo->setCurrentIndex(strValue.toInt());
                }
            });
        }
        oEntry = pReader->getNextSiblingElement(oEntry);
    }
    return true;
}
