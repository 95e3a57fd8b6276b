#pragma once
/// \brief The "Edit Image Labels " dialog (`CHXSImageInfoDialog`): the labels of one acquisition.
///
/// The dialog shows the user ID an acquisition is filed under, its label set and, for every label
/// key of that set, a value (an editable list of remembered values, or a text field for the two
/// comment keys) and a tick that puts the key among the displayed key choices. The labels live in
/// the analysed record's sections "User Label Name Set" (named after the label set) and "User
/// Input" ("User ID", "Displayed Key Choices"); the values a user typed before are offered again
/// from the user's preferences. OK writes the choices into the record in memory (and, with "Apply
/// To Sequence", into every acquisition of its sequence) and marks it modified; the files follow
/// when the user saves. The "Saved Labels:" row keeps named presets of label values for every
/// user of the installation in "PresetImageLabels.txt".
///
/// The main menu keeps one dialog for the whole run and drives it through the flags below and
/// `initDialog`; the dialog shows only after `initDialog` answered 0.

#include "hxformats/common/HXSTypes.h"

#include <QCheckBox>
#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>

class CHXSDataset;
class CHXSResultsTabControl;
class CPLClickInfo;
class CPLSection;
class CPLSettingsFileWrapper;
class QMenu;
class QToolButton;

namespace Ui {
class CHXSImageInfoDialog;
}

namespace hxapp {

/// The text of a remembered comment in its menu: the whole value up to 20 characters, else its
/// first 20 and "..."; a value with "+" shows what comes before the first "+" and "..."; a value
/// with a line break what comes before the first line break and "..." (this rule wins).
QString imageLabelMenuText(const QString& strValue);

/// The names of a displayed-key text ("User;Group;"), split at most \a nMax times: each part up to
/// the next ';', a last part without ';' taken whole, an empty text giving nothing.
QStringList splitDisplayedKeys(QString strText, int nMax);

/// The displayed-key text of the ticked names: each followed by ';', empty when none is ticked.
QString displayedKeyText(const QStringList& lstNames, const QList<bool>& lstTicked);

/// True for the two comment keys, "Comment1" and "Comment2" in any letter case.
bool isCommentLabelKey(const QString& strKey);

} // namespace hxapp

/// A label key's tick; it shows the key name, so a row's key is read from its text.
class CHXSCheckBox : public QCheckBox {
    Q_OBJECT

public:
    CHXSCheckBox(QWidget* pParent, const char* pszName);

    QWidget* m_pParentWidget = nullptr;
};

/// One label key with the values offered for it.
struct tag_skeys {
    int m_iSelValue = 0;
    bool m_bDisplayed = false;
    QString m_strKey;
    QStringList m_oValues;
};

/// One label set: its name and its keys in order (owned).
struct tag_slabelset {
    tag_slabelset() = default;
    tag_slabelset(const tag_slabelset&) = delete;
    tag_slabelset& operator=(const tag_slabelset&) = delete;
    ~tag_slabelset() { qDeleteAll(m_oKeys); }

    QList<tag_skeys*> m_oKeys;
    QString m_strName;
};

/// One user's label data: the user ID, the set to show and the user's label sets (owned).
struct tag_suserdata {
    tag_suserdata() = default;
    tag_suserdata(const tag_suserdata&) = delete;
    tag_suserdata& operator=(const tag_suserdata&) = delete;
    ~tag_suserdata() { qDeleteAll(m_oLabelSets); }

    QString m_strUserID;
    int m_iSelLabelSet = 0;
    QList<tag_slabelset*> m_oLabelSets;
};

class CHXSImageInfoDialog : public QDialog {
    Q_OBJECT

public:
    CHXSImageInfoDialog(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = false,
                        Qt::WindowFlags flags = Qt::WindowFlags());
    ~CHXSImageInfoDialog() override;

    /// Sets the dialog up for \a strClickNumber: 0, or 16 / 34 / 49 and the dialog is not shown.
    ESTATUS initDialog(QString strClickNumber);
    void imageAcquired(bool bAcquired) { m_bImageAcquired = bAcquired; }
    void setAcqInProcess(bool bRunning) { m_bAcqInProcess = bRunning; }
    void setDialogInSession(bool bInSession) { m_bDialogInSession = bInSession; }
    bool isDialogInSession() const { return m_bDialogInSession; }
    bool dialogAlreadyDisplayed() const { return m_bDialogDisplayed; }
    /// True when a loaded dataset has the dialog's click number.
    bool verifyCurrentActiveWindow();
    /// Writes the labels when the dialog was accepted (after an acquisition); failures are logged.
    void onUpdateImageInfo();

    /// Writes the choices into the active dataset's records (0, 16, or a failing copy's status).
    int updateActiveClickInfo();
    /// Whether the choices differ from what was loaded.
    bool isImageInfoChanged();
    /// Writes the choices into the other datasets of the active dataset's sequence (0 or 16).
    int updateClickInfoInSequence();
    /// Refills the preset names from "PresetImageLabels.txt"; always 0.
    int populateSavedPresetLabelSettings();

    /// The generated form, so that callers and tests reach the controls.
    Ui::CHXSImageInfoDialog* form() const { return m_pUi.get(); }
    QList<CHXSCheckBox*> labelCheckBoxes() const { return m_oLabelCheckBoxes; }
    QList<QWidget*> labelWidgets() const { return m_oLabelWidgets; }
    QList<QToolButton*> commentButtons() const { return m_oCommentButtons; }
    QMenu* commentsMenu(int nWhich) const { return nWhich == 1 ? m_pComments1Menu : m_pComments2Menu; }
    CHXSResultsTabControl* presetLabelsControl() const { return m_pPresetLabelsControl; }
    QString presetLabelsFile() const { return m_strPresetLabelsFile; }

public slots:
    void onClickDelete();
    void onClickLoad();
    void onClickSave();
    void onShowComments1Options();
    void onShowComments2Options();
    void updateComments1Text();
    void updateComments2Text();
    void onOK();
    void onCancel();
    void onSelUserID(int nID);
    void onSelLabelSet(int nSet);
    void onLabelContentChanged();
    void onLabelContentChanged(const QString& strText);
    void onLabelCheckboxToggle(int nState);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    int loadPreferenceData();
    int loadUserDetails(tag_suserdata* pUserData, int nUser);
    int loadLabelSetDetails(tag_slabelset* pLabelSet, int nUser, int nSet);
    int loadActiveUserDetails(tag_suserdata* pUserData);
    int appendActiveUserDetails();
    void arrangeControls();
    void deleteArrays();

    /// The shown label set (user at the user box's position, set at the set box's), or null.
    tag_slabelset* shownLabelSet() const;
    /// The value of row \a i as records hold it (line breaks as "+").
    QString labelValue(int i) const;
    QStringList labelNames() const;
    QList<bool> labelTicks() const;
    /// The user's "User Input Values" section, made when missing; null without an active user.
    CPLSection* userInputValuesSection(bool bCreate);
    /// The user check, the label-set check and the new user ID and set name for one record's two
    /// sections, then every label pair and "Displayed Key Choices".
    void writeLabelsInto(CPLSection* pUserInput, CPLSection* pLabelSet);
    /// Copies the sequence's label sections from the analysed record when the active window shows
    /// a sequence that holds only a 3D scene.
    void copyLabelsToSceneSequence();
    /// The preset named in the preset box, from \a oFile loaded afresh; null after telling the user
    /// that the name is empty (\a strEmptyTitle, \a strEmptyText), the file unreadable or the
    /// preset missing (\a strMissingTitle).
    CPLSection* findPreset(CPLSettingsFileWrapper& oFile, const QString& strEmptyTitle, const QString& strEmptyText,
                           const QString& strMissingTitle);
    void showCommentsMenu(const QString& strKey, QMenu* pMenu);
    void setCommentText(const QString& strKey);

    std::unique_ptr<Ui::CHXSImageInfoDialog> m_pUi;
    int m_iUserIndex = 0;
    bool m_bImageAcquired = false;
    bool m_bAcqInProcess = false;
    bool m_bDialogInSession = false;
    bool m_bDialogDisplayed = false;
    QString m_strPresetLabelsFile;
    CPLClickInfo* m_pAnalyzedClickInfo = nullptr;
    CHXSDataset* m_pActiveDataset = nullptr;
    QString m_strClickNumber;
    QMenu* m_pComments1Menu = nullptr;
    QMenu* m_pComments2Menu = nullptr;
    QList<CHXSCheckBox*> m_oLabelCheckBoxes;
    QList<QToolButton*> m_oCommentButtons;
    QList<QWidget*> m_oLabelWidgets;
    QList<tag_suserdata*> m_oUserDataList;
    tag_suserdata m_sActiveUserData;
    CHXSResultsTabControl* m_pPresetLabelsControl = nullptr;
};
