#include "windows/SpUnmixWizardWnd.h"

#include <QFrame>

SpUnmixWizardWnd::SpUnmixWizardWnd(QWidget* pParent, const char* pszName) : QDialog(pParent)
{
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    m_pToolbar = new QFrame(this);
    m_pToolbar->setObjectName(QStringLiteral("WizardToolbar"));
}

SpUnmixWizardWnd::~SpUnmixWizardWnd() = default;

void SpUnmixWizardWnd::setMask(const CILImage& oMask)
{
    if (oMask.getWidth() < 1 || oMask.getHeight() < 1)
        m_pMask.reset();
    else
        m_pMask = std::make_unique<CILImage>(oMask);
}

void SpUnmixWizardWnd::setProbeInfo(const QStringList& lstProbes)
{
    m_lstProbes.clear();
    for (const QString& strProbe : lstProbes)
        m_lstProbes.append({strProbe, true});
}

QList<SProbeInfo> SpUnmixWizardWnd::getProbeInfo() const
{
    QList<SProbeInfo> lstTicked;
    for (const SProbeInfo& oRow : m_lstProbes)
        if (oRow.bChecked)
            lstTicked.append(oRow);
    return lstTicked;
}
