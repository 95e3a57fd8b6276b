#pragma once
/// \brief The "Conflict future Bkg" dialog (`HXSFutureBkgMessageBox`).
///
/// Through this small modal dialog the ROI manager resolves a conflict when the user makes a
/// background ROI provide the background of future ROIs while other background ROIs already do.
/// It shows four combo boxes (situation, problem, conflicting background ROIs, solutions) and a
/// Cancel and a Continue button. The caller fills the four lists, calls updateComboBoxes, runs the
/// dialog and reads back the selected entries; only the solution carries a decision. The
/// generated form class stays inside this class.

#include "hxcore_export.h"

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class HXSFutureBkgMessageBox;
}

class HXCORE_EXPORT HXSFutureBkgMessageBox : public QDialog {
    Q_OBJECT

public:
    /// \a pszName is not used; the form makes the dialog modal whatever \a bModal says.
    explicit HXSFutureBkgMessageBox(QWidget* pParent = nullptr, const char* pszName = nullptr, bool bModal = true,
                                    Qt::WindowFlags flags = Qt::WindowFlags());
    ~HXSFutureBkgMessageBox() override;

    /// Inserts each list, in order, at the top of its combo box; combo boxes are not cleared.
    virtual void updateComboBoxes();

public slots:
    virtual void onBtnContinueClicked();
    virtual void onBtnCancelClicked();
    /// Empties the four lists; the combo boxes keep what they show.
    virtual void clearAllMessages();
    virtual void addSituationMessage(QString str);
    virtual void addProblemMessage(QString str);
    virtual void addConflictingBkgMessage(QString str);
    virtual void addSolutionMessage(QString str);
    virtual void setDefaultComboIndices(int nSituation, int nProblem, int nConflicting, int nSolution);
    /// The current entry of each combo box, -1 for an empty one.
    virtual void getComboBoxIndices(int& nSituation, int& nProblem, int& nConflicting, int& nSolution);

protected:
    virtual void init() {}

protected slots:
    virtual void languageChange();

private:
    std::unique_ptr<Ui::HXSFutureBkgMessageBox> m_pUi;
    QStringList m_oProblemList;
    QStringList m_oSituationList;
    QStringList m_oConflictingBkgList;
    QStringList m_oSolutionList;
};
