#pragma once
/// \brief The longitudinal study browser window (`CLongitudinalStudyBrowserWnd`), titled
/// "Longitudinal Study Window", object name "Longitudinal Study".
///
/// The open button asks for a folder and lists the sequences in it (or the folder itself) that
/// hold BTOM or QTOM results (the sequences the program opens are added as well), one line per sequence and kind ("<sequence> [BTOM]"). Clicking a
/// sequence lists the names of its saved results; Load reads every selected result into the
/// result view, where all loaded results share one colour scale. Clear empties the view. A result
/// that cannot be read is named in the status line and leaves the view as it was.

#include "LongStudyResults.h"

#include "hxanalysis/palette/HXSBasePalette.h"

#include <QMap>
#include <QStringList>

class CLongitudinalStudyBrowserView;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class QToolButton;

class CLongitudinalStudyBrowserWnd : public CHXSBasePalette {
    Q_OBJECT

public:
    CLongitudinalStudyBrowserWnd();
    ~CLongitudinalStudyBrowserWnd() override;

    /// Adds the result-holding sequences of \a strFolder (or the folder itself) to the list; the
    /// folder is kept for the next open. A sequence already listed is not listed twice.
    void openFolder(const QString& strFolder);
    /// Adds the sequence folder \a strFolder when it holds results; false otherwise.
    bool addSequenceFolder(const QString& strFolder);
    /// Lists the results of the listed sequence at \a nRow.
    void selectSequence(int nRow);
    /// Loads the selected results; true when every one was read.
    bool loadSelectedResults();

    CLongitudinalStudyBrowserView* view() const { return m_pView; }
    QListWidget* sequenceList() const { return m_pSequenceNameLW; }
    QListWidget* resultList() const { return m_pResultWidget; }
    QPushButton* loadButton() const { return m_pLoadButton; }
    QToolButton* openButton() const { return m_pOpenButton; }
    QPushButton* clearButton() const { return m_pClear3DViewButton; }
    QString statusText() const;
    /// Puts the result view's picture on the clipboard.
    void copyToClipboard();

public slots:
    void onClickOpenButton();
    void onClickSequenceNameWidgetItem(QListWidgetItem* pItem);
    void onClickLoadButton();
    void onClickClear3DView();

private:
    void updateUIControls();
    void addSequence(const HXLongStudy::SSequenceEntry& oEntry);
    void showStatus(const QString& strText);

    QToolButton* m_pOpenButton = nullptr;
    QListWidget* m_pSequenceNameLW = nullptr;
    QListWidget* m_pResultWidget = nullptr;
    QPushButton* m_pLoadButton = nullptr;
    QPushButton* m_pClear3DViewButton = nullptr;
    QTabWidget* m_p3DBrowserTabWidget = nullptr;
    QLabel* m_pStatusLabel = nullptr;
    CLongitudinalStudyBrowserView* m_pView = nullptr;

    QList<HXLongStudy::SSequenceEntry> m_lstSequences;
    /// The (sequence, kind) of each line of the sequence list.
    QList<QPair<int, QString>> m_lstRows;
    int m_nCurrentRow = -1;
    QString m_strStartFolder;
};
