/*
 * Keeps one process-wide list of named steps in starting order, and a stack of turn depths whose
 * commands are passed over when workingStepName looks for the name to tell.
 */
#include "hxtoolkit/app/WorkingSteps.h"

#include "hxtoolkit/process/EventServing.h"

#include <QVector>

namespace hxtoolkit {

namespace {

struct Named {
    quint64 nToken;
    QString strName;
    bool bCommand;
    // The turn depth the step began at.
    int nDepth;
};

struct Steps {
    QVector<Named> lstNamed;
    // The depths whose commands have let their holds go, innermost last.
    QVector<int> lstReleasedDepths;
    quint64 nNext = 0;
};

Steps& steps()
{
    static Steps s;
    return s;
}

} // namespace

quint64 beginWorkingStep(const QString& strName, bool bCommand)
{
    if (strName.isEmpty())
        return 0;
    Steps& s = steps();
    // Counting up before use makes the first token 1, which leaves 0 to mean no step.
    const quint64 nToken = ++s.nNext;
    s.lstNamed.append({nToken, strName, bCommand, eventTurnDepth()});
    return nToken;
}

void endWorkingStep(quint64 nToken)
{
    if (nToken == 0)
        return;
    auto& lst = steps().lstNamed;
    // Steps may end in another order than they began, so the entry is found by its token.
    for (int i = lst.size() - 1; i >= 0; --i) {
        if (lst.at(i).nToken == nToken) {
            lst.remove(i);
            return;
        }
    }
}

QString workingStepName()
{
    const Steps& s = steps();
    for (const Named& oStep : s.lstNamed) {
        // With depth 0 released, a command begun at depth 0 is skipped, while a plain step at
        // depth 0 or a command at depth 1 is still told.
        if (oStep.bCommand && s.lstReleasedDepths.contains(oStep.nDepth))
            continue;
        return oStep.strName;
    }
    return QString();
}

void commandNamesReleased(int nDepth)
{
    steps().lstReleasedDepths.append(nDepth);
}

void commandNamesBack()
{
    auto& lst = steps().lstReleasedDepths;
    if (!lst.isEmpty())
        lst.removeLast();
}

WorkingStep::WorkingStep(const QString& strName)
    : m_nToken(beginWorkingStep(strName))
{
}

WorkingStep::~WorkingStep()
{
    endWorkingStep(m_nToken);
}

} // namespace hxtoolkit
