/*
 * Connects a row of tool buttons with the plot windows and with the drawing options of the active
 * data window. Plot clicks go to the application object, while scale and grid changes go to the
 * window itself. In the other direction, setStatus() sets the buttons from a record, shows or
 * hides the kinetic plot window, and writes into that record whether the plot is shown.
 */
#include "palettes/HXSImageInfoPalette.h"

#include "application/HXSApplication.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "palettes/HXSPaletteApp.h"
#include "ui_CHXSImageInfoPalette.h"

#include <QKeyEvent>

CHXSImageInfoPalette::CHXSImageInfoPalette(QWidget* pParent, const char* pszName, bool bModal,
                                           Qt::WindowFlags flags)
    : QDialog(pParent, flags)
    , m_pUi(new Ui::CHXSImageInfoPalette)
{
    if (pszName)
        setObjectName(QString::fromLatin1(pszName));
    setModal(bModal);
    m_pUi->setupUi(this);
    init();
}

CHXSImageInfoPalette::~CHXSImageInfoPalette()
{
    delete m_pUi;
}

void CHXSImageInfoPalette::init()
{
    QFont oFont = font();
    // Relative to the current font, so a second call would shrink it again: 10 points become 8,
    // then 6.
    oFont.setPointSize(oFont.pointSize() - 2);
    setFont(oFont);
    connect(m_pUi->m_pKineticPlotButton, &QToolButton::clicked, this, &CHXSImageInfoPalette::onClickKineticToolBtn);
    connect(m_pUi->m_p3DPlotButton, &QToolButton::clicked, this, &CHXSImageInfoPalette::onClick3DPlotButton);
}

QToolButton* CHXSImageInfoPalette::histogramButton() const
{
    return m_pUi->m_pHistogramButton;
}

QToolButton* CHXSImageInfoPalette::kineticPlotButton() const
{
    return m_pUi->m_pKineticPlotButton;
}

QToolButton* CHXSImageInfoPalette::plot3DButton() const
{
    return m_pUi->m_p3DPlotButton;
}

QToolButton* CHXSImageInfoPalette::drawScaleButton() const
{
    return m_pUi->m_pDrawScaleBtn;
}

QToolButton* CHXSImageInfoPalette::drawGridButton() const
{
    return m_pUi->m_pDrawGridBtn;
}

// The record is both input and output: bKineticPlotShown is set here for kinetic data. A null
// record changes nothing.
bool CHXSImageInfoPalette::setStatus(SImageInfo* pInfo)
{
    if (!pInfo)
        return true;
    m_pUi->m_pHistogramButton->setEnabled(pInfo->bHistogramEnabled);
    m_pUi->m_pKineticPlotButton->setVisible(pInfo->bKineticData);
    QWidget* pKinetic = hxpalettes::kineticPlotWindow();
    if (pInfo->bKineticData) {
        const int nWindows = hxpalettes::shownDataWindowCount();
        // The plot needs a shown data window as well as a checked button.
        if (nWindows >= 1 && m_pUi->m_pKineticPlotButton->isChecked()) {
            pInfo->bKineticPlotShown = true;
            // Placed only when it was hidden, so a plot the user has moved does not jump back at
            // each update.
            if (pKinetic && !pKinetic->isVisible()) {
                pKinetic->showNormal();
                pKinetic->move(0, 70);
            }
        } else {
            pInfo->bKineticPlotShown = false;
            if (pKinetic && pKinetic->isVisible())
                pKinetic->hide();
        }
    } else if (pKinetic) {
        // The button keeps its check state, so the plot returns when a record with kinetic data
        // comes next.
        pKinetic->hide();
    }
    // A changed check state is announced with toggled(), so the window gets its own flag back.
    m_pUi->m_pDrawScaleBtn->setChecked(pInfo->bDrawScale);
    m_pUi->m_pDrawScaleBtn->setEnabled(pInfo->bDrawScaleEnabled);
    m_pUi->m_pDrawGridBtn->setChecked(pInfo->bDrawGrid);
    m_pUi->m_pDrawGridBtn->setEnabled(pInfo->bDrawGridEnabled);
    return true;
}

// setChecked() does not emit clicked(), so the click slots connected in init() do not run and the
// application is not called. The scale and grid buttons are left out.
void CHXSImageInfoPalette::setAllToolButtons(bool bChecked)
{
    m_pUi->m_pHistogramButton->setChecked(bChecked);
    m_pUi->m_pKineticPlotButton->setChecked(bChecked);
    m_pUi->m_p3DPlotButton->setChecked(bChecked);
}

void CHXSImageInfoPalette::setKineticPlotBtnState(bool bChecked)
{
    m_pUi->m_pKineticPlotButton->setChecked(bChecked);
}

void CHXSImageInfoPalette::set3DPlotBtnState(bool bChecked)
{
    m_pUi->m_p3DPlotButton->setChecked(bChecked);
}

void CHXSImageInfoPalette::setHistBtnState(bool bChecked)
{
    m_pUi->m_pHistogramButton->setChecked(bChecked);
}

void CHXSImageInfoPalette::onClickHistToolBtn()
{
    // Without an application object the click has no further effect, though the button keeps its
    // new state.
    if (CHXSApplication* pApp = hxpalettes::application())
        pApp->onHistogramClick(m_pUi->m_pHistogramButton->isChecked());
}

void CHXSImageInfoPalette::onClickKineticToolBtn()
{
    if (CHXSApplication* pApp = hxpalettes::application())
        pApp->onKineticPlotClick(m_pUi->m_pKineticPlotButton->isChecked());
}

void CHXSImageInfoPalette::onClick3DPlotButton()
{
    if (CHXSApplication* pApp = hxpalettes::application())
        pApp->on3DPlotClick(m_pUi->m_p3DPlotButton->isChecked());
}

// Takes the state from the argument, not from the button, so it also serves the changes that
// setStatus() makes.
void CHXSImageInfoPalette::onClickDrawScale(bool bChecked)
{
    if (CHXSChildWindow* pWindow = hxpalettes::activeDataWindow())
        pWindow->onCheckXYScale(bChecked);
}

void CHXSImageInfoPalette::onClickDrawGrid(bool bChecked)
{
    if (CHXSChildWindow* pWindow = hxpalettes::activeDataWindow())
        pWindow->onCheckGrid(bChecked);
}

void CHXSImageInfoPalette::languageChange()
{
    m_pUi->retranslateUi(this);
}

bool CHXSImageInfoPalette::event(QEvent* pEvent)
{
    // Escape never closes or rejects a palette.
    if (pEvent->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape) {
        // Left unaccepted, so a parent widget may still receive the key.
        pEvent->ignore();
        return true;
    }
    return QWidget::event(pEvent);
}
