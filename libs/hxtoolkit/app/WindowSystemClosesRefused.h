#pragma once
/// \brief Refuses the window system's requests to close a window while that window's own close runs.
///
/// A close that serves events (a save question, the save, the close of other windows) may get the
/// window system's request to close the same window again: its close button clicked once more.
/// Qt takes such a request for a widget that is already closing as granted without asking the
/// widget, and frees the widget's native window: the window leaves the screen while its first close
/// may still be refused, and its native window goes before the window object does. For its life,
/// an object of this class refuses those requests at the widget's native window; a widget without
/// one gets none.

#include "hxtoolkit_export.h"

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace hxtoolkit {

class HXTOOLKIT_EXPORT WindowSystemClosesRefused : public QObject {
public:
    explicit WindowSystemClosesRefused(QWidget* pWidget);
    ~WindowSystemClosesRefused() override;
    WindowSystemClosesRefused(const WindowSystemClosesRefused&) = delete;
    WindowSystemClosesRefused& operator=(const WindowSystemClosesRefused&) = delete;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QPointer<QWindow> m_pNative;
};

} // namespace hxtoolkit
