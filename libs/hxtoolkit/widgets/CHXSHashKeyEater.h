#pragma once
/// \brief An event filter that swallows the "#" key in the widgets it watches.
///
/// A key press of "#" beeps and never reaches the watched widget; key releases, pasted text and
/// every other event pass on. It keeps no state, so one filter may watch any number of widgets.

#include "hxtoolkit_export.h"

#include <QObject>

class HXTOOLKIT_EXPORT CHXSHashKeyEater : public QObject {
    Q_OBJECT
public:
    /// \a name is not used; it stays for callers that pass one.
    explicit CHXSHashKeyEater(QObject* parent = nullptr, const char* name = nullptr);
    ~CHXSHashKeyEater() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
