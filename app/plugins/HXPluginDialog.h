#pragma once
/// \brief The "Plug-in Information" dialog (`CHXPluginDialog`): a three-column tree of the loaded
/// plug-ins ("Feature", "Plug-in Type", "Status") and an OK button. The main menu fills the tree
/// and runs the dialog modally.

#include <QDialog>

class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QTreeWidget;
class QVBoxLayout;

class CHXPluginDialog : public QDialog {
    Q_OBJECT

public:
    CHXPluginDialog(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                    Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXPluginDialog() override;

    QTreeWidget* getTreeView() const { return m_pTreeWidget; }
    QPushButton* okButton() const { return m_pOKButton; }

private:
    void createPluginDialog();

    QVBoxLayout* m_pOuterLayout = nullptr;
    QVBoxLayout* m_pInnerLayout = nullptr;
    QHBoxLayout* m_pButtonRow = nullptr;
    QSpacerItem* m_pSpacer = nullptr;
    QPushButton* m_pOKButton = nullptr;
    QTreeWidget* m_pTreeWidget = nullptr;
};
