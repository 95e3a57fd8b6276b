#pragma once
/// \brief Editor of the image labels of a data window's panel (`CHXImageInfoEdit`).
///
/// A text edit that shows the labels of the window's acquisition ("User Label Name Set") as a
/// two-column table, label name and value, in which only the values can be edited. Every edit is
/// written straight back into the analysed record of the window's dataset, or of every dataset of
/// the window's sequence, and marks them modified so that the next save stores them; nothing is
/// written to disk here. The window decides which labels are shown and fills the table; the
/// editor keeps the label values, restricts the keyboard to the value cells, offers Copy and
/// Select All, and owns the write-back rules.
///
/// A value of several lines is stored on one line with "+" in place of each line break.

#include "hxcore_export.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

class CHXSChildWindow;
class CHXSDataset;
class CHXSSequenceDataset;
class CPLSection;
class QMenu;
class QTextTable;

class HXCORE_EXPORT CHXImageInfoEdit : public QTextEdit {
    Q_OBJECT

public:
    explicit CHXImageInfoEdit(QWidget* pParent = nullptr);
    ~CHXImageInfoEdit() override;

    /// The image or sequence window whose data is shown; set right after construction.
    void setChildWnd(CHXSChildWindow* pWindow);
    CHXSChildWindow* getChildWnd() const;

    /// Rebuilds the table from the names and values (one value per name); raises no change.
    void setKeyValuePairs(QStringList& lstNames, QStringList& lstValues);
    /// Reads the table back into the lists and the label values.
    void getKeyValuePairs(QStringList& lstNames, QStringList& lstValues);
    void createTable();
    int getRows() const { return m_nRows; }
    int getColumns() const { return m_nColumns; }

    void setFontColor(QColor oColor);
    void setFontSize(int nSize);
    void updateStyleSheet(QColor oColor);

    /// The labels the window displays; \a bExplicit makes an empty list count as chosen. Both
    /// take effect as an edit only while the editor is visible.
    void setImageEditLabels(QStringList lstLabels, bool bExplicit);
    QStringList getImageEditLabels() const { return m_lstDisplayedLabels; }
    /// Fills the label values from the record of the window's dataset (the first dataset of a
    /// sequence window).
    void loadActiveClickInfo();
    QMap<QString, QString> getLabelValues() const { return m_mapLabelValues; }

    /// Reads the table and, after an edit, writes it back.
    void updateTextEdit();
    /// Writes the displayed labels into the dataset of an image window (and its sequence).
    void updateClickInfo();
    /// Writes the displayed labels into every dataset of the sequence.
    void updateSequenceInfo(CHXSSequenceDataset* pSequence);
    void updateKeyListBasedonSelection(QStringList& lstNames, QStringList& lstValues);

    bool isModified() const { return m_bModified; }
    QMenu* contextMenu() const { return m_pContextMenu; }
    /// The table of the current contents; null while there is no row.
    QTextTable* table() const { return m_pTable; }

public slots:
    void onChangeText();
    void onCursorPositionChanged();
    void onCustomContextMenuRequested(const QPoint& oPoint);
    void onCopyOutputTriggered();
    void onSelectAllOutputTriggered();

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;

private:
    /// The analysed record's label and input sections of a dataset, copied from the acquisition
    /// record when missing; false when either is still missing.
    static bool labelSections(CHXSDataset* pDataset, CPLSection** ppLabels, CPLSection** ppInput);
    /// The stored form of a label's current value: line breaks as "+".
    QString storedValue(const QString& strLabel) const;
    /// Fills the displayed labels from the table's names, colons removed.
    void fillDisplayedLabelsFromKeys();
    /// The text of a cell, read from the document's raw text \a strRaw, line breaks as "\n".
    QString cellText(const QString& strRaw, int nRow, int nColumn) const;
    bool inNameCell(int nPosition, int nRow) const;

    QTextCursor m_oCursor;
    QTextTable* m_pTable = nullptr;
    QTextCharFormat m_oCharFormat;
    bool m_bTableCreated = false;
    int m_nRows = 0;
    int m_nColumns = 0;
    int m_nFontSize = 0;
    QMenu* m_pContextMenu = nullptr;
    QStringList m_lstKeys;
    QStringList m_lstValues;
    bool m_bModified = false;
    QStringList m_lstDisplayedLabels;
    QMap<QString, QString> m_mapLabelValues;
    QPointer<CHXSChildWindow> m_pChildWnd;
    bool m_bExplicitLabels = false;
};
