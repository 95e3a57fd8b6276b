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
#include <QFileDialog>
#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QPrintDialog;
class QPrinter;
class QWidget;

class HXTOOLKIT_EXPORT CHXSFileDialog {
public:
    CHXSFileDialog() = delete;

    /// Longest file-name part accepted when saving.
    static constexpr int kMaxFileNameLength = 185;

    /// 0 chosen and readable; 19 nothing chosen; 65 not readable (after the standard message).
    static int getOpenFileName(QWidget* parent, const QString& caption, QString& fileName,
                               const QStringList& filters, bool setUpFile);
    /// 0 at least one file chosen; 19 nothing chosen. The dialog starts in the open path and the
    /// folder of the first file chosen becomes the open path; with \a storedPath false it starts
    /// in no given folder and the open path is left as it is.
    static int getOpenFileNames(QWidget* parent, const QString& caption, QStringList& fileNames,
                                const QStringList& filters, bool storedPath = true);
    /// 0 accepted (\a fileName completed with the chosen filter's extension); 19 nothing chosen or
    /// file name too long; 64 target folder not writable.
    static int getSaveFileName(QWidget* parent, const QString& caption, QString& fileName,
                               const QStringList& filters, const QStringList& extensions);
    static QString getFolderPath(const QString& path);
    /// The folder a save dialog starts in: \a remembered, or, when that does not exist (the
    /// Desktop of a fresh home), the nearest folder above it that does, else the home folder. A
    /// missing folder handed to the dialog would open its parent with the missing folder's name
    /// proposed as the file name.
    static QString existingStartFolder(const QString& remembered);
    /// \a fileName with a trailing '.' (and no suffix) dropped and ".<extension>" appended when
    /// its suffix is none of \a knownExtensions (compared without case) and \a extension is set.
    static QString completeExtension(QString fileName, const QStringList& knownExtensions, const QString& extension);
    static bool isKnownExtension(const QStringList& extensions, const QString& suffix);
    static QString getSelectedFilter(const QStringList& filters, const QStringList& extensions,
                                     const QString& selectedFilter);

    /// Asks for an existing folder, starting in \a startFolder, with the dialog's \a options
    /// (folders only unless a caller gives others; a caller whose choice must keep the path as
    /// picked adds QFileDialog::DontResolveSymlinks); empty when none was chosen. While an answer
    /// function is set (tests), it answers instead of the dialog.
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& startFolder,
                                        QFileDialog::Options options = QFileDialog::ShowDirsOnly);
    using FolderAnswer = std::function<QString(const QString& caption)>;
    static void setExistingDirectoryAnswer(FolderAnswer answer);
    /// The start folder and options of the last folder request (for tests).
    static QString lastExistingDirectoryStart();
    static QFileDialog::Options lastExistingDirectoryOptions();

    /// Asks for a file to open (or, with \a forSaving, a name to save under) in \a startFolder
    /// with one filter, nothing remembered and no check made; empty when none was chosen. A
    /// caller that asks its own overwrite question passes \a confirmOverwrite false, so that the
    /// dialog does not ask first. While an answer function is set (tests), it answers instead of
    /// the dialog.
    static QString getFileNameInFolder(QWidget* parent, const QString& caption, const QString& startFolder,
                                       const QString& filter, bool forSaving, bool confirmOverwrite = true);
    using FileNameAnswer = std::function<QString(const QString& caption, bool forSaving)>;
    static void setFileNameInFolderAnswer(FileNameAnswer answer);

    /// Asks for a colour with the standard colour dialog, starting at \a initial; an invalid
    /// colour when the user cancelled. While an answer function is set (tests), it answers.
    static QColor getColor(const QColor& initial, QWidget* parent, const QString& caption);
    using ColorAnswer = std::function<QColor(const QColor& initial, const QString& caption)>;
    static void setColorAnswer(ColorAnswer answer);

    // ---- Plain choosers ------------------------------------------------------------------------
    // Each passes straight to the standard dialog unless a test has set its answer function,
    // which then answers in its place with the same meaning of the result. The wrapped
    // operations above ask through these, so one answer serves both.

    /// The standard open dialog for one file; empty when cancelled.
    static QString getOpenFileNameRaw(QWidget* parent, const QString& caption, const QString& startFolder,
                                      const QString& filter, QString* selectedFilter = nullptr);
    using OpenAnswer = std::function<QString(const QString& caption, const QString& filter, QString* selectedFilter)>;
    static void setOpenFileAnswer(OpenAnswer answer);

    /// The standard open dialog for several files; empty when cancelled.
    static QStringList getOpenFileNamesRaw(QWidget* parent, const QString& caption, const QString& startFolder,
                                           const QString& filter);
    using OpenFilesAnswer = std::function<QStringList(const QString& caption, const QString& filter)>;
    static void setOpenFilesAnswer(OpenFilesAnswer answer);

    /// The standard save dialog: no extension completed, no check made; empty when cancelled.
    ///  selectedFilter receives the filter the user chose.
    static QString getSaveFileNameRaw(QWidget* parent, const QString& caption, const QString& start,
                                      const QString& filter, QString* selectedFilter,
                                      QFileDialog::Options options = QFileDialog::Options());
    using SaveAnswer = std::function<QString(const QString& caption, const QString& filter, QString* selectedFilter)>;
    static void setSaveFileAnswer(SaveAnswer answer);

    /// The standard print dialog on the printer; true when the user chose to print. With a
    /// positive nMinPage (and nMaxPage not below it) the page range offered is limited to
    /// nMinPage..nMaxPage.
    static bool execPrintDialog(QPrinter* printer, QWidget* parent, int nMinPage = 0, int nMaxPage = 0);
    /// An answer sees the dialog as it would come up (its printer and page range).
    using PrintAnswer = std::function<bool(QPrintDialog* dialog)>;
    static void setPrintAnswer(PrintAnswer answer);

    /// The standard font dialog starting at  initial;  ok false when cancelled.
    static QFont getFont(bool* ok, const QFont& initial, QWidget* parent, const QString& caption);
    using FontAnswer = std::function<QFont(bool* ok, const QFont& initial, const QString& caption)>;
    static void setFontAnswer(FontAnswer answer);

    /// The standard item chooser;  ok false when cancelled.
    static QString getItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                           int current, bool editable, bool* ok);
    using ItemAnswer = std::function<QString(const QString& title, const QStringList& items, bool* ok)>;
    static void setItemAnswer(ItemAnswer answer);
};
