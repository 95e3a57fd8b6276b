#pragma once
/// \brief The names of the steps now working, for what the program refuses while they work.
///
/// A step that holds closing back, or works on a window, names itself for as long as it works, by
/// the name the user knows it by ("the browse scan", "the volume processing"): a reload that it
/// keeps from closing the window it would replace says so in the activity log, with that name.
/// Names are kept in the order the steps began; the first, the step the user started, is the one
/// told. Everything here runs on the GUI thread.

#include "hxtoolkit_export.h"

#include <QString>

namespace hxtoolkit {

/// Names a step for the life of the object.
class HXTOOLKIT_EXPORT WorkingStep {
public:
    explicit WorkingStep(const QString& strName);
    ~WorkingStep();
    WorkingStep(const WorkingStep&) = delete;
    WorkingStep& operator=(const WorkingStep&) = delete;

private:
    quint64 m_nToken;
};

/// For a step that begins and ends in different calls (a scan from its first event to its last):
/// the token that endWorkingStep takes back. An empty name names nothing and gives 0. A command
/// (\a bCommand: a load, the browser's Load), whose hold on closing it lets go for the window it
/// replaces itself, is not told while its holds are let go (hxtoolkit::CommandHoldsReleased): the
/// step it is refused for is another one.
HXTOOLKIT_EXPORT quint64 beginWorkingStep(const QString& strName, bool bCommand = false);
/// Ends the step of \a nToken; 0 and a token ended already do nothing.
HXTOOLKIT_EXPORT void endWorkingStep(quint64 nToken);

/// The name of the first of the steps now working, empty when no working step is named.
HXTOOLKIT_EXPORT QString workingStepName();

/// While the commands at the turn depth \a nDepth let their holds go (hxtoolkit::CommandHoldsReleased),
/// their names are not told; each call is paired with one of commandNamesBack.
HXTOOLKIT_EXPORT void commandNamesReleased(int nDepth);
HXTOOLKIT_EXPORT void commandNamesBack();

} // namespace hxtoolkit
