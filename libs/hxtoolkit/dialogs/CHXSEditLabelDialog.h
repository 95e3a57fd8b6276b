#pragma once
/// \brief The "Edit Label" dialog (`CHXSEditLabelDialog`): the active user's remembered values of
/// each field of each label set.
///
/// The editor works on a copy of the active user; OK hands the copy back to the active user, who
/// is then marked for saving (the Preferences dialog's Apply writes the file). A line break inside
/// a value is stored as "+"; values are separated by ";" in the stored form, so a value holding
/// ";" is refused.

#include "hxtoolkit_export.h"

#include <QDialog>
#include <QStringListModel>

#include <memory>

class CPLPreferenceKey;
class CPLPreferenceUser;
class QListView;

namespace Ui {
class CHXSEditLabelDialog;
}

namespace hxprefs {
/// A shown value as stored: every line break becomes "+".
HXTOOLKIT_EXPORT QString storedLabelValue(const QString& strShown);
/// A stored value as shown: every "+" becomes a line break.
HXTOOLKIT_EXPORT QString shownLabelValue(const QString& strStored);
} // namespace hxprefs

class HXTOOLKIT_EXPORT CHXSEditLabelDialog : public QDialog {
    Q_OBJECT

public:
    CHXSEditLabelDialog(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags flags);
    ~CHXSEditLabelDialog() override;

    /// Takes a copy of the active user and shows the user's chosen label set.
    void initDialog();
    void setCurrentLabelSet(int nIndex);
    Ui::CHXSEditLabelDialog* form() const { return m_pUi.get(); }
    /// The values shown for the current field.
    QStringList shownValues() const { return m_oValueModel.stringList(); }

public slots:
    virtual void onValueListClicked(QModelIndex oModelIndex);
    virtual void onFieldListClicked(QModelIndex oModelIndex);
    virtual void onFieldChange(int nIndex);
    virtual void onValueChange(int nIndex);

protected slots:
    virtual void languageChange();
    void onLabelSetChanged(int nIndex);
    void onAddValue();
    void onDeleteValue();
    void onMoveUp();
    void onMoveDown();
    virtual void onClose();
    virtual void onCancel();

protected:
    bool event(QEvent* pEvent) override;
    void done(int nResult) override;

private:
    CPLPreferenceKey* currentKey() const;
    static void makeCurrent(QListView* pView, int nRow);
    int currentRow(QListView* pView) const;

    std::unique_ptr<Ui::CHXSEditLabelDialog> m_pUi;
    CPLPreferenceUser* m_pWorkingUser = nullptr;
    QStringListModel m_oValueModel;
    QStringListModel m_oFieldModel;
};
