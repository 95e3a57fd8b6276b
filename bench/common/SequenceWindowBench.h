#pragma once
// A sequence opened with its window the way the program opens one (every click loaded into the
// window), for the benchmarks that need a real sequence window under an X server. The window
// and the datasets are released in the right order when it goes.

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <QList>
#include <QString>

namespace hxbench {

struct SequenceWindow {
    CHXSSequenceDataset* pSequence = nullptr;
    CHXSSequenceWindow* pWindow = nullptr;

    SequenceWindow() = default;
    SequenceWindow(const SequenceWindow&) = delete;
    SequenceWindow& operator=(const SequenceWindow&) = delete;

    /// Opens the sequence of \a strFolder ("SequenceInfo.txt" inside) with its window; false when
    /// its record cannot be read (then no window is made).
    bool open(const QString& strFolder)
    {
        pSequence = new CHXSSequenceDataset();
        pSequence->setSequenceInfoLoaded(true);
        if (pSequence->loadSequenceDataset(strFolder + QStringLiteral("/SequenceInfo.txt"), nullptr) != HXS_NO_PROBLEM)
            return false;
        CHXPreference::setIsSequenceLoading(true, pSequence);
        pWindow = new CHXSSequenceWindow(pSequence, nullptr, "sequence", Qt::WindowFlags());
        CHXSSequenceWindow::m_oSeqDatasetWindowMap.insert(pSequence, pWindow);
        CHXSSequenceDataset::addDataset(pSequence);
        for (QString strClick : pSequence->getClickNumbers())
            pSequence->loadDatasetsToSequenceWindow(strClick);
        CHXPreference::setIsSequenceLoading(false, nullptr);
        pSequence->updateLoadedDatasetList();
        return true;
    }

    /// Deletes the window, then the sequence and its datasets; nothing once done.
    void close()
    {
        delete pWindow;
        pWindow = nullptr;
        if (pSequence) {
            CHXSSequenceDataset::removeDataset(pSequence);
            const QList<CHXSDataset*> lstMembers = pSequence->getDatasets();
            qDeleteAll(lstMembers);
            delete pSequence;
            pSequence = nullptr;
        }
    }

    ~SequenceWindow() { close(); }
};

} // namespace hxbench
