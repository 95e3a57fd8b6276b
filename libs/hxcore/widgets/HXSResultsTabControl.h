#pragma once
/// \brief Keeps a saved-results combo box and its three buttons consistent with a result index
/// file (`CHXSResultsTabControl`).
///
/// The analysis palettes show a combo box of results saved in a sequence's (or dataset's) folder
/// and three buttons: two that act on a saved result (load and delete) and one that saves the
/// present result, titled "Save" or "Overwrite". The control fills the list with the saved menu
/// names of the index file plus a proposed new name ending in "(new)", follows what the user types
/// or picks, and enables the buttons accordingly. The combo box and buttons belong to the owner's
/// form and are held by guarded pointers; the owner creates the control without parent and
/// deletes it.

#include "hxcore_export.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QPushButton;
class QWidget;

class HXCORE_EXPORT CHXSResultsTabControl : public QObject {
    Q_OBJECT

public:
    CHXSResultsTabControl(QWidget* pOwner, QComboBox* pComboBox, QPushButton* pFirstButton,
                          QPushButton* pSecondButton, QPushButton* pSaveButton);
    ~CHXSResultsTabControl() override;

    /// Path of the index file relative to the data's folder, for example "XML/SpIm.txt".
    void setSettingFileName(QString strFileName) { m_strSettingsFileName = strFileName; }
    /// The prefix of proposed names (for example "SpIm_") and the tag whose names are listed.
    void setTags(QString strAutoNameTag, QString strListTag);
    /// Set while the shown result is not saved.
    void setResultModifiedFlag(bool bModified) { m_bResultModified = bModified; }
    bool getResultModifiedFlag() const { return m_bResultModified; }
    /// While set, the save button's text is left alone.
    void blockButtonTextChange(bool bBlock) { m_bButtonTextLocked = bBlock; }
    void setStatusOfButtons(bool bFirst, bool bSecond, bool bThird);
    /// Refills the list for the sequence, or else the dataset, with this identifier.
    void updateSavedResultsForSelSeqId(QString strID);
    void updateStatusOfButtons();
    QStringList getMenuNames() const { return m_lstMenuNames; }
    /// True while the box's text is what the user typed into it. The refills of this control, a
    /// name chosen from the list and every text the owner writes into the box are no typing, so
    /// a name edit (and the rename that Return commits) begins with the first typed character
    /// only.
    static bool isTypedName(const QComboBox* pComboBox);
    /// True while the box shows the text the user last typed into it since the list was last
    /// filled. A refill, or a name chosen from the list, ends that; Return on a typed saved name
    /// (in any case) selects that entry and still counts. An owner's name edit is live only while
    /// this holds: a Return after a run or a load refilled the box commits no rename.
    bool showsTypedName() const;

public slots:
    void onChangeMenuName(const QString& strText);

private:
    QPointer<QWidget> m_pOwner;
    QPointer<QComboBox> m_pComboBox;
    QPointer<QPushButton> m_pFirstButton;
    QPointer<QPushButton> m_pSecondButton;
    QPointer<QPushButton> m_pSaveButton;
    QString m_strSettingsFileName;
    QStringList m_lstMenuNames;
    bool m_bResultModified = false;
    QString m_strAutoNameTag;
    QString m_strListTag;
    bool m_bButtonTextLocked = false;
    /// The text the user last typed into the box, and whether there is one since the last fill.
    QString m_strTypedName;
    bool m_bTypedName = false;
};
