#pragma once
/// \brief The "Quantification Result" window (`CHXSWPQuantResultWindow`): the calibration
/// table of one fluorescence quantification result, for the sequence named by its parent ID.
///
/// Closing only hides the window, so its owner keeps one for its life and refills it.

#include "ui_CHXSWPQuantResultWindow.h"

#include <QString>
#include <QWidget>

class QCloseEvent;

class CHXSWPQuantResultWindow : public QWidget, public Ui_CHXSWPQuantResultWindow {
    Q_OBJECT

public:
    CHXSWPQuantResultWindow(QWidget* pParent, const char* pszName, Qt::WindowFlags oFlags);
    ~CHXSWPQuantResultWindow() override;

    void setParentID(QString strID) { m_strParentID = std::move(strID); }
    QString getParentID() const { return m_strParentID; }

    /// Rebuilds the labels and the table from an archive entry's text: one row per calibration
    /// line (excitation, emission, coefficient and factor scaled by the entry's version), sorted by
    /// excitation; the cells are not editable.
    void showEntry(const QString& strEntryText);

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    QString m_strParentID;
};
