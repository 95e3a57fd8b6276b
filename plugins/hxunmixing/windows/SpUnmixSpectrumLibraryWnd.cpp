#include "windows/SpUnmixSpectrumLibraryWnd.h"

SpUnmixSpectrumLibraryWnd::SpUnmixSpectrumLibraryWnd(QWidget* pParent, const char* pszName, bool bModal,
                                                     Qt::WindowFlags eFlags)
    : QDialog(pParent, eFlags)
{
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    setModal(bModal);
}

SpUnmixSpectrumLibraryWnd::~SpUnmixSpectrumLibraryWnd() = default;

void SpUnmixSpectrumLibraryWnd::setWavelengths(const QList<SSD_KeyPair>& lstKeys, ESD_AXIS eAxis)
{
    m_lstKeys = lstKeys;
    m_eAxis = eAxis;
}

QList<SpectrumPlotParams> SpUnmixSpectrumLibraryWnd::getSpectrumList() const
{
    QList<SpectrumPlotParams> lstOut;
    for (SpectrumPlotParams oSpectrum : m_lstChosen) {
        if (oSpectrum.Points.isEmpty())
            continue;
        oSpectrum.setCtrlRef(nullptr, false);
        lstOut.append(oSpectrum);
    }
    return lstOut;
}
