#include "hxtoolkit/widgets/CHXSHashKeyEater.h"

#include <QApplication>
#include <QKeyEvent>

CHXSHashKeyEater::CHXSHashKeyEater(QObject* parent, const char* /*name*/)
    : QObject(parent)
{
}

CHXSHashKeyEater::~CHXSHashKeyEater() = default;

bool CHXSHashKeyEater::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_NumberSign) {
        QApplication::beep();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
