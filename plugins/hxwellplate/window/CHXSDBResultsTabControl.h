#pragma once
/// \brief Keeps the archive box of the well-plate window (`CHXSDBResultsTabControl`): its combo
/// box lists the archived results of the bound data's kind, sorted, with the next automatic name
/// marked "(new)" last; the three buttons follow the typed or chosen name.

#include <QObject>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QPushButton;
class QWidget;

class CHXSDBResultsTabControl : public QObject {
    Q_OBJECT
public:
    CHXSDBResultsTabControl(QWidget* pParent, QComboBox* pComboBox, QPushButton* pDeleteButton,
                            QPushButton* pLoadButton, QPushButton* pSaveButton);
    ~CHXSDBResultsTabControl() override;

    void setStatusOfButtons(bool bDelete, bool bLoad, bool bSave);
    void updateStatusOfButtons();
    /// Refills the combo box for the sequence, or else the dataset, with this identifier.
    void updateDBResultCB(QString strID);
    QString getNextAutoMenuName() const;
    void setTags(QString strNameTag, QString strSecondTag);
    void setDBFileName(QString strName) { m_strDBFileName = strName; }
    QString getDBFileName() const { return m_strDBFileName; }
    void setResultModifiedFlag(bool bModified) { m_bResultModified = bModified; }
    bool getResultModifiedFlag() const { return m_bResultModified; }
    QStringList getSavedMenuNames() const { return m_lstSavedNames; }
    /// True while the box shows the text the user last typed into it since the list was last
    /// filled (as `CHXSResultsTabControl::showsTypedName` has it for the sequence box).
    bool showsTypedName() const;

public slots:
    void onChangeMenuName(const QString& strMenu);

private:
    QPointer<QComboBox> m_pComboBox;
    QPointer<QPushButton> m_pDeleteButton;
    QPointer<QPushButton> m_pLoadButton;
    QPointer<QPushButton> m_pSaveButton;
    QWidget* m_pParent = nullptr;
    QString m_strDBFileName;
    QStringList m_lstSavedNames;
    bool m_bResultModified = false;
    QString m_strNameTag;
    QString m_strSecondTag;
    /// The text the user last typed into the box, and whether there is one since the last fill.
    QString m_strTypedName;
    bool m_bTypedName = false;
};
