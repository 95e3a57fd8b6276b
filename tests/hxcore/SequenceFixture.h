#pragma once
// Generated sequence folders for the sequence tests and benchmarks: a "SequenceInfo.txt" with the
// "Sequence", "ClickNumbers", "Graph Controls", "ROIs" and "CT Acquisition Parameters" sections,
// and one click folder per member written by the dataset generator. Also a closer for the modal
// boxes that the sequence operations raise, so that no test waits for a user.

#include "DatasetFixture.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxtest/ModalBoxCloser.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace hxtest {

using KeyList = QList<QPair<QString, QString>>;

struct SequenceSpec {
    QString strID;
    QList<ClickSpec> lstClicks;
    /// Click numbers listed in the record; the clicks' own numbers when empty.
    QStringList lstListed;
    KeyList lstSequenceKeys;           ///< extra keys of the "Sequence" section
    bool bGraphControls = false;
    KeyList lstGraphControls;          ///< keys of "Graph Controls" when written
    KeyList lstROIs;                   ///< keys of the "ROIs" section (none: no section)
    QString strCTName;                 ///< name of "CT Acquisition Parameters" (empty: none)
};

/// The record text of a sequence.
inline QByteArray sequenceInfoText(const SequenceSpec& spec)
{
    QByteArray text = sectionText(QStringLiteral("Sequence"), spec.strID, spec.lstSequenceKeys);
    QStringList listed = spec.lstListed;
    if (listed.isEmpty())
        for (const ClickSpec& click : spec.lstClicks)
            listed.append(click.strClickNumber);
    KeyList clicks;
    for (int i = 0; i < listed.size(); ++i)
        clicks.append({QStringLiteral("ClickNumber %1").arg(i + 1), listed.at(i)});
    if (!clicks.isEmpty())
        text += sectionText(QStringLiteral("ClickNumbers"), QString(), clicks);
    text += sectionText(QStringLiteral("User Input"), QString(), {{QStringLiteral("User ID"), QStringLiteral("ABC")}});
    if (spec.bGraphControls)
        text += sectionText(QStringLiteral("Graph Controls"), QString(), spec.lstGraphControls);
    if (!spec.lstROIs.isEmpty())
        text += sectionText(QStringLiteral("ROIs"), QString(), spec.lstROIs);
    if (!spec.strCTName.isEmpty())
        text += sectionText(QStringLiteral("CT Acquisition Parameters"), spec.strCTName,
                            {{QStringLiteral("Voxel Size"), QStringLiteral("0.1")}});
    return text;
}

/// Writes \a strRoot/<ID>/ with its record and click folders; returns the folder ending in "/".
inline QString writeSequenceFolder(const QString& strRoot, const SequenceSpec& spec)
{
    const QString strFolder = strRoot + QLatin1Char('/') + spec.strID + QLatin1Char('/');
    QDir().mkpath(strFolder);
    for (const ClickSpec& click : spec.lstClicks)
        writeClickFolder(strFolder, click);
    writeFile(strFolder + QStringLiteral("SequenceInfo.txt"), sequenceInfoText(spec));
    return strFolder;
}

/// A dataset read from a generated click folder (null when it does not load).
inline std::unique_ptr<CHXSDataset> loadClick(const QString& strClickFolder)
{
    auto dataset = std::make_unique<CHXSDataset>();
    if (dataset->loadDataset(strClickFolder + QStringLiteral("ClickInfo.txt"), nullptr, false, false) != HXS_NO_PROBLEM)
        return nullptr;
    return dataset;
}

} // namespace hxtest

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceView.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxcore/windows/HXSImageWindow.h"
#include "hxtoolkit/preferences/CHXPreference.h"

#include <functional>

namespace hxtest {

/// Plays the workspace's side of a sequence window's member windows: an image window is made and
/// registered for a dataset on request (after \a onCreate, when given, has seen the dataset) and
/// shown on request. The test frees the windows it got.
inline void serveMemberWindows(CHXSSequenceWindow* pWindow, std::function<void(CHXSDataset*)> onCreate = {})
{
    QObject::connect(pWindow, &CHXSSequenceWindow::signalCreateChildWindow, pWindow, [onCreate](CHXSDataset* pDataset) {
        if (onCreate)
            onCreate(pDataset);
        auto* pMember = new CHXSImageWindow(pDataset, nullptr, "ImageWindow", Qt::Window);
        pMember->initInstance();
        CHXSImageWindow::m_oDatasetWindowMap.insert(pDataset, pMember);
    });
    QObject::connect(pWindow, &CHXSSequenceWindow::signalShowImgWindow, pWindow,
                     [](CHXSChildWindow* pMember, bool) { pMember->show(); });
}

/// A sequence opened the way the application's loader opens one: record, registry, window,
/// each listed click under the loading mark, then the end steps. The harness owns the sequence,
/// its members and its window, and frees them in that order.
class OpenedSequence {
public:
    OpenedSequence() = default;
    OpenedSequence(const OpenedSequence&) = delete;
    OpenedSequence& operator=(const OpenedSequence&) = delete;
    ~OpenedSequence() { close(); }

    /// Loads the record at \a strFolder and every click it lists; the status of the record read,
    /// and each click's status in clickStatus(). With \a pWorkspace the window is made under it,
    /// as the workspace makes its data windows.
    ESTATUS open(const QString& strFolder, QWidget* pWorkspace = nullptr)
    {
        pSequence = new CHXSSequenceDataset();
        pSequence->setSequenceInfoLoaded(true);
        const ESTATUS eStatus = pSequence->loadSequenceDataset(strFolder + QStringLiteral("SequenceInfo.txt"), nullptr);
        if (eStatus != HXS_NO_PROBLEM)
            return eStatus;
        CHXPreference::setIsSequenceLoading(true, pSequence);
        pWindow = new CHXSSequenceWindow(pSequence, pWorkspace, "sequence",
                                         pWorkspace ? Qt::WindowFlags(Qt::Window) : Qt::WindowFlags());
        CHXSSequenceWindow::m_oSeqDatasetWindowMap.insert(pSequence, pWindow);
        CHXSSequenceDataset::addDataset(pSequence);
        for (QString strClick : pSequence->getClickNumbers()) {
            m_lstStatus.append(pSequence->loadDatasetsToSequenceWindow(strClick));
            m_lstJoined.append(strClick);
        }
        CHXPreference::setIsSequenceLoading(false, nullptr);
        pSequence->createRetiredDatasetFolderNameList();
        pSequence->updateLoadedDatasetList();
        pSequence->updateToolPaletteforSequence();
        pWindow->updateCurrentSettingsToAllImages(false);
        pWindow->updateSequenceView();
        return eStatus;
    }
    /// Closes the window as the user does; true when it accepted (it then freed the sequence).
    bool closeWindow()
    {
        const bool bClosed = pWindow->close();
        if (!pWindow->getSequenceDataset())
            pSequence = nullptr;
        return bClosed;
    }
    QList<ESTATUS> clickStatus() const { return m_lstStatus; }
    QStringList joinedClicks() const { return m_lstJoined; }
    void close()
    {
        delete pWindow;
        pWindow = nullptr;
        if (pSequence) {
            CHXSSequenceDataset::removeDataset(pSequence);
            const QList<CHXSDataset*> members = pSequence->getDatasets();
            qDeleteAll(members);
            delete pSequence;
            pSequence = nullptr;
        }
    }

    CHXSSequenceDataset* pSequence = nullptr;
    CHXSSequenceWindow* pWindow = nullptr;

private:
    QList<ESTATUS> m_lstStatus;
    QStringList m_lstJoined;
};

/// A widget point inside thumbnail \a nIndex of a laid-out view (the middle of the points that
/// map to it); (-1, -1) when none does.
inline QPoint pointOnThumbnail(CHXSSequenceView* pView, int nIndex)
{
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < pView->height(); y += 3)
        for (int x = 0; x < pView->width(); x += 3)
            if (pView->imageIndexAtPosition(x, y) == nIndex) {
                sx += x;
                sy += y;
                ++n;
            }
    return n ? QPoint(int(sx / n), int(sy / n)) : QPoint(-1, -1);
}

/// A click whose only image is a 720 x 300 photograph (binning 4, 24 cm field of view), the size
/// at which the fiducial finder looks for the subject tray's marks.
inline ClickSpec trayClick(const QString& strClickNumber)
{
    ClickSpec click;
    click.strClickNumber = strClickNumber;
    ClickImage photo = simpleImage(HXS_IMAGE_PHOTOGRAPHIC, QStringLiteral("photograph.TIF"), 0, 100);
    photo.nWidth = 720;
    photo.nHeight = 300;
    photo.nBinning = 4;
    photo.lstKeys = {{QStringLiteral("Field of View"), QStringLiteral("24")}};
    click.lstImages = {photo};
    return click;
}

/// Overwrites a tray click's photograph with one that shows the tray's six fiducial marks at row
/// 239 (the marks 120 pixels apart), as the finder expects them; false when it was not written.
inline bool writeTrayPhotograph(const QString& strFile)
{
    CILImage photo = makeImage(720, 300, 100, 0, 4.0f);
    for (int k = 0; k < 6; ++k)
        for (long y = 238; y <= 241; ++y)
            for (long x = 60 + 120 * k; x < 64 + 120 * k; ++x)
                photo.setValue(y, x, 10000.0);
    return photo.saveAsTIFF(strFile);
}

} // namespace hxtest
