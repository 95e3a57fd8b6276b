// The acquisition-mode icon strip and the combo-box selection helper.

#include "hxtoolkit/camera/HXCameraChoices.h"

#include "HXAcqModeIcons_p.h"

#include <QComboBox>
#include <QPainter>

QPixmap getAcqModePixmap(const QString& mode)
{
    if (mode.isEmpty())
        return QPixmap();
    // The width follows from the plus signs, not from the letters recognised: "P+L+F" has two, so
    // the strip is 48 pixels wide.
    const int icons = mode.count(QLatin1Char('+')) + 1;
    QPixmap strip(16 * icons, 16);
    strip.fill(Qt::transparent);

    struct Kind {
        QChar letter;
        QPixmap icon;
    };
    const Kind kinds[] = {
        {QLatin1Char('P'), QPixmap(photograph_icon)},
        {QLatin1Char('X'), QPixmap(xray_radiation_Icon)},
        {QLatin1Char('S'), QPixmap(structure_icon)},
        {QLatin1Char('L'), QPixmap(luminescent_icon)},
        {QLatin1Char('F'), QPixmap(fluorescent_icon)},
        {QLatin1Char('D'), QPixmap(QStringLiteral(":/Resource/vyreIcon.xpm"))},
    };
    QPainter painter(&strip);
    int x = 0;
    // The table sets the drawing order, not the mode text: "F+P" shows the photograph icon first.
    // A letter that occurs twice is still drawn once.
    for (const Kind& kind : kinds) {
        if (!mode.contains(kind.letter, Qt::CaseInsensitive))
            continue;
        // An image that failed to load still takes its 16 pixels, so the icons after it keep their
        // places.
        if (!kind.icon.isNull())
            painter.drawPixmap(x, 0, kind.icon, 0, 0, 16, 16);
        x += 16;
    }
    return strip;
}

bool updateComboWidget(QComboBox* combo, const QString& text)
{
    if (!combo || combo->count() == 0)
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}
