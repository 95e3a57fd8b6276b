/*
 * Turns a three-button message box into the answer whether an existing file may be replaced.
 */
#include "hxtoolkit/dialogs/OverwriteQuestion.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"

#include <QMessageBox>

namespace hxdialogs {

EOverwriteAnswer askOverwrite(QWidget* pParent, const QString& strShown, const QString& strTitle)
{
    const int nAnswer = CHXSMessageBox::information(
        pParent, strTitle.isEmpty() ? CHXUtilityFns::getAppName() : strTitle,
        QStringLiteral("File: ") + strShown + QStringLiteral(" exists in the specified path.\nOverwrite existing file?"),
        QMessageBox::Yes, QMessageBox::No | QMessageBox::Default, QMessageBox::Cancel | QMessageBox::Escape);
    // Only an explicit Yes replaces the file. A result that is neither Yes nor No falls through to
    // Cancel, so an unexpected value gives up the save.
    if (nAnswer == QMessageBox::Yes)
        return EOverwriteAnswer::Overwrite;
    return nAnswer == QMessageBox::No ? EOverwriteAnswer::Keep : EOverwriteAnswer::Cancel;
}

} // namespace hxdialogs
