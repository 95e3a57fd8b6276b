/*
 * Builds the widgets of the plug-in dialog in code. The constructor sets name and modality, then
 * createPluginDialog stacks a tree above a right-aligned OK button. The tree starts with headers
 * and no rows; callers fill it through getTreeView.
 */
#include "plugins/HXPluginDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

CHXPluginDialog::CHXPluginDialog(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags flags)
    : QDialog(pParent, flags)
{
    setObjectName(pszName ? QString::fromLatin1(pszName) : QString());
    setModal(bModal);
    createPluginDialog();
}

CHXPluginDialog::~CHXPluginDialog() = default;

void CHXPluginDialog::createPluginDialog()
{
    const QRect oDesktop = QGuiApplication::primaryScreen()->geometry();
    // A third across and a quarter down the primary screen: 1920 by 1080 gives the position 640,
    // 270.
    setGeometry(oDesktop.width() / 3, oDesktop.height() / 4, 425, 550);
    m_pOuterLayout = new QVBoxLayout(this);
    m_pInnerLayout = new QVBoxLayout;
    m_pOuterLayout->addLayout(m_pInnerLayout);
    m_pTreeWidget = new QTreeWidget(this);
    m_pTreeWidget->setHeaderLabels({tr("Feature"), tr("Plug-in Type"), tr("Status")});
    m_pTreeWidget->setFrameShape(QFrame::Box);
    m_pTreeWidget->setFrameShadow(QFrame::Raised);
    QFont oFont = font();
    // Qt needs a point size above zero. A font set in pixels reports -1, so -3 becomes 1 here.
    oFont.setPointSize(qMax(1, oFont.pointSize() - 2));
    m_pTreeWidget->setFont(oFont);
    m_pInnerLayout->addWidget(m_pTreeWidget);
    m_pButtonRow = new QHBoxLayout;
    m_pButtonRow->setSpacing(6);
    m_pSpacer = new QSpacerItem(301, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_pButtonRow->addItem(m_pSpacer);
    m_pOKButton = new QPushButton(tr("OK"), this);
    m_pOKButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pButtonRow->addWidget(m_pOKButton);
    m_pInnerLayout->addLayout(m_pButtonRow);
    setWindowTitle(tr("Plug-in Information"));
    // accept closes the dialog and ends a modal run with Accepted.
    connect(m_pOKButton, &QPushButton::clicked, this, &QDialog::accept);
}
