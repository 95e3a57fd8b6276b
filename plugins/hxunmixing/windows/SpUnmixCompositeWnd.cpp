#include "windows/SpUnmixCompositeWnd.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

SpUnmixCompositeWnd::SpUnmixCompositeWnd(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags)
{
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    setModal(bModal);
    m_pToolbar = new QFrame(this);
    m_pToolbar->setObjectName(QStringLiteral("SpUnmixCompositeWndToolbar"));
    auto* pBar = new QHBoxLayout(m_pToolbar);
    m_pPrintButton = new QPushButton(tr("Print"), m_pToolbar);
    m_pCopyToClipboardButton = new QPushButton(tr("Copy"), m_pToolbar);
    pBar->addWidget(m_pPrintButton);
    pBar->addWidget(m_pCopyToClipboardButton);
}

SpUnmixCompositeWnd::~SpUnmixCompositeWnd() = default;

void SpUnmixCompositeWnd::SetupImageList(CILImage* pPhoto, VTNT::Matrix<double>& oConcentrations, int nUnit,
                                         std::vector<int> vMask, int nWidth, int nHeight,
                                         QList<SCompositeImageControl> lstControls, int nSets)
{
    m_pPhoto = pPhoto;
    m_oConcentrations = oConcentrations;
    m_nUnit = nUnit;
    m_vMask = std::move(vMask);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_lstControls = lstControls;
    m_nSets = std::max(1, nSets);
}

void SpUnmixCompositeWnd::setRGBImage(const QImage& oImage)
{
    m_oRGBImage = oImage;
    emit updateImageCubeRGB();
}
