#pragma once
// A status bar that keeps every step and closing message the long processes show, for the tests
// of the palettes' result operations.

#include "hxtoolkit/process/CHXSStatusProgressBar.h"

#include <QString>
#include <QStringList>

namespace analysistest {

class RecordingProgressBar : public CHXSStatusProgressBar {
public:
    using CHXSStatusProgressBar::CHXSStatusProgressBar;
    using CHXSStatusProgressBar::endProgress;
    using CHXSStatusProgressBar::setProgress;
    void setProgress(const QString& strMessage, int nStep, int nTotal) override
    {
        m_lstSteps << QStringLiteral("%1/%2 %3").arg(nStep).arg(nTotal).arg(strMessage);
        CHXSStatusProgressBar::setProgress(strMessage, nStep, nTotal);
    }
    void endProgress(const QString& strMessage, int nDelayMs) override
    {
        m_lstEnds << QStringLiteral("%1 (%2 ms)").arg(strMessage).arg(nDelayMs);
        CHXSStatusProgressBar::endProgress(strMessage, nDelayMs);
    }
    QStringList m_lstSteps, m_lstEnds;
};

} // namespace analysistest
