/*
 * Builds the widgets of one spectrum row and translates between them and an SSD_SpectrumCtrl. The
 * widgets themselves hold the state; creation number and channel, which have no widget, are kept
 * as members so that they survive the trip from updateControl() to getCurCtrl(). A row starts
 * disabled, and setSpectrumValid() decides when it can be selected and renamed.
 */
#include "records/SpumVyreSpectrumCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

UnmixLineEdit::UnmixLineEdit(QWidget* pParent) : QLineEdit(pParent) {}

void UnmixLineEdit::focusOutEvent(QFocusEvent* pEvent)
{
    QLineEdit::focusOutEvent(pEvent);
    // Sent after the base class has finished its own handling, on every loss of focus, even if the
    // text did not change.
    emit focusOut(text());
}

SpumVyreSpectrumCtrl::SpumVyreSpectrumCtrl(QWidget* pParent, bool bWithImport, bool bMultipleSelection)
    : m_bMultipleSelection(bMultipleSelection)
{
    // The swatches must exist before the colour box is filled from them. Keeping the list's order
    // makes a box index equal to the colour's list index, which updateControl() relies on.
    for (const QString& strName : CSD_strColors)
        m_vColors.push_back(new SpumVyreColor(strName, QColor(strName)));

    m_pLayout = new QHBoxLayout();
    m_pLayout->setContentsMargins(3, 0, 3, 0);
    m_pLayout->setSpacing(3);

    m_pIndexLabel = new QLabel(QStringLiteral("0"), pParent);
    m_pIndexLabel->setMinimumWidth(10);

    // Radio buttons under the same parent exclude one another, so rows sharing pParent allow a
    // single selection; check boxes are independent.
    if (bMultipleSelection)
        m_pSelectButton = new QCheckBox(pParent);
    else
        m_pSelectButton = new QRadioButton(pParent);
    m_pSelectButton->setChecked(false);
    m_pSelectButton->setEnabled(false);
    m_pSelectButton->setMinimumWidth(25);

    m_pNameEdit = new UnmixLineEdit(pParent);
    m_pNameEdit->setText(QStringLiteral("NoName"));
    m_pNameEdit->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_pNameEdit->setEnabled(false);

    m_pColorBox = new QComboBox(pParent);
    m_pColorBox->setMinimumContentsLength(15);
    m_pColorBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (SpumVyreColor* pColor : m_vColors)
        m_pColorBox->addItem(QIcon(*pColor->m_pPixmap), pColor->m_strName);

    m_pDrawTool = new QToolButton(pParent);
    m_pDrawTool->setPopupMode(QToolButton::MenuButtonPopup);
    m_pDrawTool->setIcon(QIcon(QStringLiteral(":/Resource/pencilmedium.xpm")));
    // This text is the pen state that getCurCtrl() reads, so it has to match the names compared
    // there.
    m_pDrawTool->setText(QStringLiteral("Medium"));
    m_pDrawTool->setCheckable(true);
    m_pDrawTool->setAutoRaise(true);

    m_pPenMenu = new QMenu(m_pDrawTool);
    m_pPenMenu->addAction(QIcon(QStringLiteral(":/Resource/pencilthin.xpm")), QStringLiteral("Thin"));
    QAction* pMedium = m_pPenMenu->addAction(QIcon(QStringLiteral(":/Resource/pencilmedium.xpm")), QStringLiteral("Medium"));
    m_pPenMenu->addAction(QIcon(QStringLiteral(":/Resource/pencilthick.xpm")), QStringLiteral("Thick"));
    if (bWithImport)
        m_pPenMenu->addAction(QIcon(QStringLiteral(":/Resource/fileopen_enabled.xpm")), QStringLiteral("Import"));
    m_pPenMenu->setDefaultAction(pMedium);
    m_pDrawTool->setMenu(m_pPenMenu);

    m_pLayout->addWidget(m_pIndexLabel);
    m_pLayout->addWidget(m_pSelectButton);
    m_pLayout->addWidget(m_pNameEdit);
    m_pLayout->addWidget(m_pColorBox);
    m_pLayout->addWidget(m_pDrawTool);
}

SpumVyreSpectrumCtrl::~SpumVyreSpectrumCtrl()
{
    // Deleting a layout does not delete the widgets in it. They were created as children of
    // pParent, so they are deleted one by one to let a row disappear while the parent lives on.
    delete m_pLayout;
    delete m_pIndexLabel;
    delete m_pSelectButton;
    delete m_pNameEdit;
    delete m_pColorBox;
    // Deleted before the tool button that is its parent; this detaches it, so the button does not
    // delete it again.
    delete m_pPenMenu;
    delete m_pDrawTool;
    for (SpumVyreColor* pColor : m_vColors)
        delete pColor;
}

void SpumVyreSpectrumCtrl::updateControl(SSD_SpectrumCtrl sCtrl)
{
    m_pIndexLabel->setText(QString::number(sCtrl.nIndex));
    m_nCreation = sCtrl.nCreation;
    m_nChannel = sCtrl.nChannel;
    m_pNameEdit->setText(sCtrl.strName);
    {
        // Blocks the index-change signal, so that a refresh from code does not look like a user's
        // choice. "tomato" selects index 7; a name not in the list gives -1, which is raised to 0.
        const QSignalBlocker oBlock(m_pColorBox);
        m_pColorBox->setCurrentIndex(std::max(0, CSD_strColors.indexOf(sCtrl.strColor)));
    }
    const QSignalBlocker oBlock(m_pSelectButton);
    m_pSelectButton->setChecked(sCtrl.bSelected);
}

SSD_SpectrumCtrl SpumVyreSpectrumCtrl::getCurCtrl() const
{
    SSD_SpectrumCtrl sCtrl;
    sCtrl.nIndex = m_pIndexLabel->text().toInt();
    sCtrl.nCreation = m_nCreation;
    sCtrl.nChannel = m_nChannel;
    sCtrl.bSelected = m_pSelectButton->isChecked();
    sCtrl.strName = m_pNameEdit->text();
    sCtrl.strColor = m_pColorBox->currentText();
    const QString strPen = m_pDrawTool->text().toLower();
    // A pen text other than the three pen names (the console shows "Import" there too) reads as
    // the medium pen.
    sCtrl.nShape = strPen == QLatin1String("thin") ? 0 : strPen == QLatin1String("thick") ? 2 : 1;
    // The name field stands for the whole row here, because setSpectrumValid() switches it
    // together with the select button. updateControl() does not apply this value.
    sCtrl.bEnabled = m_pNameEdit->isEnabled();
    return sCtrl;
}

void SpumVyreSpectrumCtrl::setSpectrumValid(bool bA, bool bB)
{
    // Either reason is enough: (true, false) enables the row, and only (false, false) disables it.
    // The colour box and the drawing tool are left as they are.
    const bool bEnable = bA || bB;
    m_pSelectButton->setEnabled(bEnable);
    m_pNameEdit->setEnabled(bEnable);
}

void SpumVyreSpectrumCtrl::hideDrawingTools()
{
    m_pDrawTool->hide();
}

void SpumVyreSpectrumCtrl::releaseDrawingTools()
{
    // Ends drawing without touching the button's text, so the chosen pen is kept.
    m_pDrawTool->setChecked(false);
}
