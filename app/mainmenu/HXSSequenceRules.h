#pragma once
/// \brief Rules of sequence loading and building that need no window: the progress values of the
/// loading dialog and the names of built sequences.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace hxapp {

/// The progress values the loading dialog shows for \a nDatasets datasets: one before each
/// dataset, then the final one ("Updating Color Bar Settings").
QList<int> sequenceProgressValues(int nDatasets);

/// A built sequence's name: the user's ID, the time as yyyyMMddhhmmss, then "_SEQ".
QString sequenceName(const QString& strUser, const QDateTime& oTime);

/// \a strName, or the first of "<name>_2", "<name>_3", ... that no loaded sequence has (names
/// made in the same second would otherwise clash in the sequence registry).
QString uniqueSequenceName(const QString& strName, const QStringList& lstLoaded);

/// The clock of generated names; tests inject a fixed time.
using SequenceClock = std::function<QDateTime()>;
void setSequenceClock(SequenceClock clock);
QDateTime sequenceTime();

} // namespace hxapp
