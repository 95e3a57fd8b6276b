/*
 * Puts a standard Qt dialog on screen for a file, a print run, a font or a list item, or lets a
 * stored function answer in its place. The functions sit in one shared record, where a setter
 * replaces the previous one and an empty function brings the dialog back. Each chooser looks at
 * its own entry on every call, so a change takes effect with the next request. The record has no
 * lock, so setters and choosers belong on the GUI thread.
 */
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <QFontDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace {

/// The answer functions that tests set in place of the standard dialogs; empty in the program.
struct Answers {
    CHXSFileDialog::OpenAnswer open;
    CHXSFileDialog::OpenFilesAnswer openFiles;
    CHXSFileDialog::SaveAnswer save;
    CHXSFileDialog::PrintAnswer print;
    CHXSFileDialog::FontAnswer font;
    CHXSFileDialog::ItemAnswer item;
};

Answers& answers()
{
    // Built on first use, so a setter called during static initialisation of another source still
    // finds a constructed record.
    static Answers oAnswers;
    return oAnswers;
}

} // namespace

QString CHXSFileDialog::getOpenFileNameRaw(QWidget* parent, const QString& caption, const QString& startFolder,
                                           const QString& filter, QString* selectedFilter)
{
    if (answers().open)
        return answers().open(caption, filter, selectedFilter);
    return QFileDialog::getOpenFileName(parent, caption, startFolder, filter, selectedFilter);
}

void CHXSFileDialog::setOpenFileAnswer(OpenAnswer answer)
{
    answers().open = std::move(answer);
}

QStringList CHXSFileDialog::getOpenFileNamesRaw(QWidget* parent, const QString& caption, const QString& startFolder,
                                                const QString& filter)
{
    if (answers().openFiles)
        return answers().openFiles(caption, filter);
    return QFileDialog::getOpenFileNames(parent, caption, startFolder, filter);
}

void CHXSFileDialog::setOpenFilesAnswer(OpenFilesAnswer answer)
{
    answers().openFiles = std::move(answer);
}

QString CHXSFileDialog::getSaveFileNameRaw(QWidget* parent, const QString& caption, const QString& start,
                                           const QString& filter, QString* selectedFilter, QFileDialog::Options options)
{
    // The answer sees neither the start path nor the options, so a test cannot check those two
    // through it.
    if (answers().save)
        return answers().save(caption, filter, selectedFilter);
    return QFileDialog::getSaveFileName(parent, caption, start, filter, selectedFilter, options);
}

void CHXSFileDialog::setSaveFileAnswer(SaveAnswer answer)
{
    answers().save = std::move(answer);
}

bool CHXSFileDialog::execPrintDialog(QPrinter* printer, QWidget* parent, int nMinPage, int nMaxPage)
{
    if (!printer)
        return false;
    QPrintDialog dialog(printer, parent);
    // The default 0..0 and a reversed range such as 5..3 leave the dialog's own range alone; 1..12
    // limits it to those pages.
    if (nMinPage > 0 && nMaxPage >= nMinPage)
        dialog.setMinMax(nMinPage, nMaxPage);
    // Asked only after the dialog is built and its range set, because the answer inspects that
    // very dialog. It lives on the stack, so an answer must not keep the pointer.
    if (answers().print)
        return answers().print(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

void CHXSFileDialog::setPrintAnswer(PrintAnswer answer)
{
    answers().print = std::move(answer);
}

QFont CHXSFileDialog::getFont(bool* ok, const QFont& initial, QWidget* parent, const QString& caption)
{
    // The answer receives the caller's ok pointer and has to set it itself; nothing here fills it
    // in afterwards.
    if (answers().font)
        return answers().font(ok, initial, caption);
    return QFontDialog::getFont(ok, initial, parent, caption);
}

void CHXSFileDialog::setFontAnswer(FontAnswer answer)
{
    answers().font = std::move(answer);
}

QString CHXSFileDialog::getItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items,
                                int current, bool editable, bool* ok)
{
    if (answers().item)
        return answers().item(title, items, ok);
    return QInputDialog::getItem(parent, title, label, items, current, editable, ok);
}

void CHXSFileDialog::setItemAnswer(ItemAnswer answer)
{
    answers().item = std::move(answer);
}
