#pragma once
/// \brief The shared dialogs that ask for a file to open or a file name to save under.
///
/// Wraps the standard file dialogs and adds what every caller would otherwise repeat: filters
/// given as a list, a start folder from the active user's remembered paths, remembering the
/// folder chosen, a readability or writability check with the standard status message, and,
/// when saving, the extension of the chosen filter and a limit on the file name's length.
/// Static operations only; GUI thread.

#include "hxtoolkit_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

class HXTOOLKIT_EXPORT CHXSFileDialog {
public:
    CHXSFileDialog() = delete;

    /// Longest file-name part accepted when saving.
    static constexpr int kMaxFileNameLength = 185;

    /// 0 chosen and readable; 19 nothing chosen; 65 not readable (after the standard message).
    static int getOpenFileName(QWidget* parent, const QString& caption, QString& fileName,
                               const QStringList& filters, bool setUpFile);
    /// 0 at least one file chosen; 19 nothing chosen.
    static int getOpenFileNames(QWidget* parent, const QString& caption, QStringList& fileNames,
                                const QStringList& filters);
    /// 0 accepted (\a fileName completed with the chosen filter's extension); 19 nothing chosen or
    /// file name too long; 64 target folder not writable.
    static int getSaveFileName(QWidget* parent, const QString& caption, QString& fileName,
                               const QStringList& filters, const QStringList& extensions);
    static QString getFolderPath(const QString& path);
    static bool isKnownExtension(const QStringList& extensions, const QString& suffix);
    static QString getSelectedFilter(const QStringList& filters, const QStringList& extensions,
                                     const QString& selectedFilter);

    /// Asks for an existing folder (folders only), starting in \a startFolder; empty when none
    /// was chosen. While an answer function is set (tests), it answers instead of the dialog.
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& startFolder);
    using FolderAnswer = std::function<QString(const QString& caption)>;
    static void setExistingDirectoryAnswer(FolderAnswer answer);

    /// Asks for a file to open (or, with \a forSaving, a name to save under) in \a startFolder
    /// with one filter, nothing remembered and no check made; empty when none was chosen. While
    /// an answer function is set (tests), it answers instead of the dialog.
    static QString getFileNameInFolder(QWidget* parent, const QString& caption, const QString& startFolder,
                                       const QString& filter, bool forSaving);
    using FileNameAnswer = std::function<QString(const QString& caption, bool forSaving)>;
    static void setFileNameInFolderAnswer(FileNameAnswer answer);

    /// Asks for a colour with the standard colour dialog, starting at \a initial; an invalid
    /// colour when the user cancelled. While an answer function is set (tests), it answers.
    static QColor getColor(const QColor& initial, QWidget* parent, const QString& caption);
    using ColorAnswer = std::function<QColor(const QColor& initial, const QString& caption)>;
    static void setColorAnswer(ColorAnswer answer);
};
