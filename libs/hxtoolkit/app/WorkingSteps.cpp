#include "hxtoolkit/app/WorkingSteps.h"

#include <QVector>

#include <utility>

namespace hxtoolkit {

namespace {

struct Steps {
    QVector<std::pair<quint64, QString>> lstNamed;
    quint64 nNext = 0;
};

Steps& steps()
{
    static Steps s;
    return s;
}

} // namespace

quint64 beginWorkingStep(const QString& strName)
{
    if (strName.isEmpty())
        return 0;
    Steps& s = steps();
    const quint64 nToken = ++s.nNext;
    s.lstNamed.append({nToken, strName});
    return nToken;
}

void endWorkingStep(quint64 nToken)
{
    if (nToken == 0)
        return;
    auto& lst = steps().lstNamed;
    for (int i = lst.size() - 1; i >= 0; --i) {
        if (lst.at(i).first == nToken) {
            lst.remove(i);
            return;
        }
    }
}

QString workingStepName()
{
    const auto& lst = steps().lstNamed;
    return lst.isEmpty() ? QString() : lst.first().second;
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
