/*
 * Gives the records their construction and destruction, and reaches the members that only some
 * kinds of record declare by testing the dynamic type, so callers holding a base pointer must be
 * ready for a null result.
 */
#include "hxanalysis/results/SAnalysisBase.h"

SAnalysisBase::SAnalysisBase()
    : m_oMesh(QString())
    , m_oVolume(QString())
{
}

SAnalysisBase::~SAnalysisBase() = default;

SBTOMAnalysis::~SBTOMAnalysis() = default;

SQTOMAnalysis::~SQTOMAnalysis() = default;

SGABTOMAnalysis::~SGABTOMAnalysis() = default;

SGAQTOMAnalysis::~SGAQTOMAnalysis() = default;

namespace HXAnalysisRecords {

QList<C3DSource*>* sources(SAnalysisBase* pRecord)
{
    if (auto* p = dynamic_cast<SGABTOMAnalysis*>(pRecord))
        return &p->m_oSources;
    if (auto* p = dynamic_cast<SGAQTOMAnalysis*>(pRecord))
        return &p->m_oSources;
    return nullptr;
}

QStringList* waveFilterNames(SAnalysisBase* pRecord)
{
    // These casts also match the genetic-algorithm kinds, which derive from the two tested
    // classes.
    if (auto* p = dynamic_cast<SBTOMAnalysis*>(pRecord))
        return &p->m_oWaveFilterNames;
    if (auto* p = dynamic_cast<SQTOMAnalysis*>(pRecord))
        return &p->m_oWaveFilterNames;
    return nullptr;
}

} // namespace HXAnalysisRecords
