#include "windows/SpumVyreConsoleWnd.h"

#include "windows/CHXSDistributionView.h"

#include "hximage/CILImage.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

SpumVyreConsoleWnd::SpumVyreConsoleWnd(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags)
{
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    setModal(bModal);
    m_pToolbar = new QFrame(this);
    m_pToolbar->setObjectName(QStringLiteral("ConsoleToolbar"));
    auto* pBar = new QHBoxLayout(m_pToolbar);
    m_pExportAsSequence = new QPushButton(tr("Export As Sequence"), m_pToolbar);
    m_pPrintButton = new QPushButton(tr("Print"), m_pToolbar);
    m_pCopyToClipboardButton = new QPushButton(tr("Copy"), m_pToolbar);
    pBar->addWidget(m_pExportAsSequence);
    pBar->addWidget(m_pPrintButton);
    pBar->addWidget(m_pCopyToClipboardButton);
    m_pMultiImageView = new CHXSDistributionView(this, "UnmixedImagesView");
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pMultiImageView);
}

SpumVyreConsoleWnd::~SpumVyreConsoleWnd() = default;

void SpumVyreConsoleWnd::setProbeInfo(const QStringList& lstProbes)
{
    m_lstProbes = lstProbes;
    for (int i = 0; i < lstProbes.size(); ++i) {
        SpectrumPlotParams oSpectrum;
        oSpectrum.Axis = m_eCubeAxis;
        oSpectrum.Ctrl.nIndex = m_lstSpectra.size() + 1;
        oSpectrum.Ctrl.nCreation = m_lstSpectra.size();
        oSpectrum.Ctrl.strName = lstProbes.at(i).trimmed();
        oSpectrum.Ctrl.strColor = CSD_strColors.at(m_lstSpectra.size() % CSD_strColors.size());
        oSpectrum.setSpectrumKeyPair(m_lstCubeKeys);
        m_lstSpectra.append(oSpectrum);
    }
}

void SpumVyreConsoleWnd::setImageCube(QList<SSD_KeyPair>& lstKeys, ESD_AXIS eAxis, CImageCube* pCube)
{
    m_lstCubeKeys = lstKeys;
    m_eCubeAxis = eAxis;
    m_oCubeImage = pCube ? pCube->m_oColorImage : QImage();
}

void SpumVyreConsoleWnd::setImageCubeImage(QImage* pImage)
{
    if (pImage)
        m_oCubeImage = *pImage;
}

void SpumVyreConsoleWnd::clearMultiImageView()
{
    m_pMultiImageView->removeAllImages();
    m_lstImageNames.clear();
}

void SpumVyreConsoleWnd::addImageToMultiImageView(CILImage* pImage, QString strName)
{
    if (!pImage)
        return;
    m_pMultiImageView->addImage(pImage, false, strName, 0);
    m_lstImageNames.append(strName);
}

void SpumVyreConsoleWnd::getDataRange(double& dLow, double& dHigh) const
{
    dLow = m_dLowPercent / 100.0;
    dHigh = m_dHighPercent / 100.0;
}

void SpumVyreConsoleWnd::setDataRange(double dLowPercent, double dHighPercent)
{
    m_dLowPercent = dLowPercent;
    m_dHighPercent = dHighPercent;
}

void SpumVyreConsoleWnd::setColorPalette(tag_edisplayunit eUnit, bool bNTF, HXS_COLORTABLE_TYPES eTable, double dMin,
                                         double dMax, bool bReverse, bool bLog)
{
    m_eUnit = eUnit;
    m_bNTF = bNTF;
    m_eColorTable = eTable;
    m_dPaletteMin = dMin;
    m_dPaletteMax = dMax;
    m_bReverse = bReverse;
    m_bLogScale = bLog;
}

void SpumVyreConsoleWnd::setModified(bool bModified)
{
    m_bModified = bModified;
    if (!bModified)
        m_savedSpectrumList = m_lstSpectra;
}

QDomElement SpumVyreConsoleWnd::toXML(QDomDocument& oDoc) const
{
    QDomElement oList = oDoc.createElement(QStringLiteral("SpectrumList"));
    for (const SpectrumPlotParams& oSpectrum : m_savedSpectrumList)
        oList.appendChild(oSpectrum.toXML(oDoc));
    return oList;
}

void SpumVyreConsoleWnd::setCherenkovCorrectionStatus(const QString& strIsotope, double dHalfLifeSeconds, bool bApplied)
{
    m_strIsotope = strIsotope;
    m_dHalfLife = dHalfLifeSeconds;
    m_bDecayApplied = bApplied;
}

QImage SpumVyreConsoleWnd::getPrintImage() const
{
    return m_oCubeImage;
}
