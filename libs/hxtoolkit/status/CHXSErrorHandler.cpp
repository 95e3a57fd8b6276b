#include "hxtoolkit/status/CHXSErrorHandler.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/CHXSMessageBox.h"
#include "hxtoolkit/status/HXSStatusMessages.h"

#include <QPushButton>

CHXSErrorHandler::~CHXSErrorHandler() = default;

// The application's message box blocks closing and shows the arrow cursor while it is up.

void CHXSErrorHandler::errorMessage(QWidget* parent, tag_estatus status, const QString& extraText)
{
    CHXSMessageBox box(QMessageBox::Information, CHXUtilityFns::getAppName(),
                       getStatusMessage(status) + extraText, QMessageBox::Ok, parent);
    box.setDefaultButton(static_cast<QPushButton*>(nullptr));
    box.exec();
}

int CHXSErrorHandler::question(QWidget* parent, tag_estatus status, const QString& extraText)
{
    CHXSMessageBox box(QMessageBox::Warning, CHXUtilityFns::getAppName(),
                       getStatusMessage(status) + extraText,
                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    const int result = box.exec();
    if (result != QMessageBox::Yes && result != QMessageBox::No)
        return QMessageBox::Cancel;
    return result;
}
