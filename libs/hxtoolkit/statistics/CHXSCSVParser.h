#pragma once
/// \brief Minimal reader and rewriter of a comma-separated text file kept open for a whole run.
///
/// Rows are addressed by line number: line 0 is the first line of the file (the header) and every
/// line counts, empty ones included. Fields are separated by commas without quoting. Reading
/// operations leave the file as it is; rewriting operations rebuild the whole content in memory,
/// drop empty lines, write it back from the start and cut the file at the written length. A
/// write that fails is reported, never taken for success. Lines are separated by CR LF; text is
/// UTF-8.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>

class HXTOOLKIT_EXPORT CHXSCSVParser {
public:
    CHXSCSVParser(const QString& path, const QStringList& columns);
    virtual ~CHXSCSVParser();

    CHXSCSVParser(const CHXSCSVParser&) = delete;
    CHXSCSVParser& operator=(const CHXSCSVParser&) = delete;

    bool isOpen() const { return m_bOpen; }

    /// Number of non-empty lines, header included; 0 when the file is not open.
    int getNumRows();
    /// Line number of the first line whose first field equals \a key; -1 when none.
    int getCSVRowNumber(const QString& key);
    /// Field \a column of line \a line (empty fields skipped); empty when missing.
    QString getCSVColumnValue(int line, int column);
    /// Replaces (or appends) field \a column of line \a line: 0, 28 for a missing or empty line,
    /// 12 when the file is not open, 7 when the file could not be written.
    ESTATUS setCSVColumnValue(int line, int column, const QString& value);
    /// Appends a line of the fields joined with commas.
    ESTATUS addRow(const QStringList& fields);
    /// Removes every line whose first field equals \a key.
    ESTATUS removeRow(const QString& key);
    /// Replaces the first line by the columns joined with commas; 18 for an empty list.
    ESTATUS addHeader(const QStringList& columns);
    /// Writes buffered data to the disk; false when that fails.
    bool flush();

private:
    QStringList readLines();
    ESTATUS writable() const;
    ESTATUS rewrite(const QString& content);

    std::unique_ptr<QFile> m_pFile;
    bool m_bOpen = false;
    QStringList m_lstColumns;
};
