#include "hxtoolkit/status/CHXSErrorHandler.h"

#include "hxtoolkit/app/CHXUtilityFns.h"
#include "hxtoolkit/status/HXSStatusMessages.h"

#include <QMessageBox>
#include <QPushButton>

CHXSErrorHandler::~CHXSErrorHandler() = default;

namespace {

int runBracketed(QMessageBox& box)
{
    CHXUtilityFns::setCanClose(false);
    CHXUtilityFns::setCursor(QCursor(Qt::ArrowCursor));
    const int result = box.exec();
    CHXUtilityFns::setCanClose(true);
    CHXUtilityFns::restoreCursor();
    return result;
}

} // namespace

void CHXSErrorHandler::errorMessage(QWidget* parent, tag_estatus status, const QString& extraText)
{
    QMessageBox box(QMessageBox::Information, CHXUtilityFns::getAppName(),
                    getStatusMessage(status) + extraText, QMessageBox::Ok, parent);
    box.setDefaultButton(static_cast<QPushButton*>(nullptr));
    runBracketed(box);
}

int CHXSErrorHandler::question(QWidget* parent, tag_estatus status, const QString& extraText)
{
    QMessageBox box(QMessageBox::Warning, CHXUtilityFns::getAppName(),
                    getStatusMessage(status) + extraText,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    const int result = runBracketed(box);
    if (result != QMessageBox::Yes && result != QMessageBox::No)
        return QMessageBox::Cancel;
    return result;
}
