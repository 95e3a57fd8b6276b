/*
 * Shows the standard colour dialog, or calls the answer kept in a function-local static while one
 * is set; storing an empty function brings the dialog back.
 */
#include "hxtoolkit/dialogs/CHXSFileDialog.h"

#include <QColorDialog>

namespace {

CHXSFileDialog::ColorAnswer& colorAnswer()
{
    static CHXSFileDialog::ColorAnswer answer;
    return answer;
}

} // namespace

QColor CHXSFileDialog::getColor(const QColor& initial, QWidget* parent, const QString& caption)
{
    if (colorAnswer())
        return colorAnswer()(initial, caption);
    return QColorDialog::getColor(initial, parent, caption);
}

void CHXSFileDialog::setColorAnswer(ColorAnswer answer)
{
    colorAnswer() = std::move(answer);
}
