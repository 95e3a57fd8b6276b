#pragma once
/// \brief What a tomography palette shows of its result before a run, kept to be shown again when
/// the run ends without a result of its own (`TomoShownResult`).
///
/// The save question and the run empty the Results tab and the window's scene before the run's
/// outcome is known. A run keeps what the Results tab lists (rows, title, Name box, result state,
/// unsaved mark, buttons) and how the window shows the result's photon density maps; after a
/// refusal or a failure the palette puts the result's own data back, and putBack shows the result
/// again from the record the palette keeps beside this, in the one order both palettes follow. A
/// cancelled run puts nothing back.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class C3DMesh;
class CHXSBasePalette;
class CHXSSequenceDataset;
class CHXSSequenceWindow;
class CILPalette;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

/// The Results tab's widgets of a palette.
struct TomoResultsTab {
    QTreeWidget* pRows = nullptr;
    QLabel* pTitle = nullptr;
    QComboBox* pNameBox = nullptr;
    QPushButton* pMapsButton = nullptr;
    QPushButton* pExportButton = nullptr;
    QPushButton* pSaveButton = nullptr;
};

class TomoShownResult {
public:
    TomoShownResult();
    ~TomoShownResult();
    TomoShownResult(const TomoShownResult&) = delete;
    TomoShownResult& operator=(const TomoShownResult&) = delete;

    /// Keeps what \a oTab of \a oPalette lists of the shown result (with the result state
    /// \a nState) and how \a pWindow shows its photon density maps.
    void keep(const CHXSBasePalette& oPalette, const TomoResultsTab& oTab, int nState, CHXSSequenceWindow* pWindow);

    /// The run has begun to empty the window's scene: the result's scene is shown again from its
    /// record when the run ends without a result.
    void setSceneEmptied() { m_bSceneEmptied = true; }
    bool sceneEmptied() const { return m_bSceneEmptied; }
    /// The result state kept.
    int state() const { return m_nState; }

    /// Which of the maps \a lstNames (the record's image source names) the window showed; the
    /// first one when it showed none of them.
    int shownMap(const QStringList& lstNames) const;
    /// The photon density map on the surface \a pMesh, shown or not as it was and in its colours
    /// (the run takes it off the surface).
    void showSurfaceMap(C3DMesh* pMesh) const;

    /// An unsaved result that the save question saved before the run as \a strName is put back
    /// as a saved one: titled \a strTitle, the Name box naming it, with the result state \a nState.
    /// Nothing changes for an empty name or a result that was saved already.
    void savedAs(const QString& strName, const QString& strTitle, int nState);

    /// Puts \a oTab of \a oPalette back as it was kept: the rows, buttons, title and unsaved mark,
    /// the saved results read again and the Name box naming the result shown. Returns the result
    /// state.
    int putListBack(CHXSBasePalette& oPalette, const TomoResultsTab& oTab) const;

    /// Shows the kept result of \a oRecord (a palette's record type, with the image source names
    /// of its maps) again in \a oPalette after a run that ended without a result of its own; the
    /// status the run left stays. When the run had emptied the scene, \a showScene(oRecord) and
    /// \a showMaps(oRecord, nMap) show the record's scene and maps in \a pWindow of
    /// \a pSequence, with the map the window showed, and the surface and the window's views show
    /// the map as they did. Then \a keepRecord (when given) lets the palette hold the record again
    /// and \a oTab's list comes back. Returns the result state.
    template <typename Record, typename ShowScene, typename ShowMaps>
    int putBack(CHXSBasePalette& oPalette, const TomoResultsTab& oTab, Record& oRecord, CHXSSequenceDataset* pSequence,
                CHXSSequenceWindow* pWindow, ShowScene showScene, ShowMaps showMaps,
                const std::function<void()>& keepRecord = {})
    {
        return putBack(
            oPalette, oTab, pSequence, pWindow,
            [&]() {
                showScene(oRecord);
                showMaps(oRecord, shownMap(oRecord.m_oWaveFilterNames));
            },
            keepRecord);
    }

private:
    /// putBack with the record's scene and maps shown by \a showRecord.
    int putBack(CHXSBasePalette& oPalette, const TomoResultsTab& oTab, CHXSSequenceDataset* pSequence,
                CHXSSequenceWindow* pWindow, const std::function<void()>& showRecord,
                const std::function<void()>& keepRecord);

    QList<QPair<QString, QString>> m_lstRows;
    QString m_strTitle;
    /// The Name box's text.
    QString m_strName;
    int m_nState = 0;
    bool m_bUnsaved = false;
    bool m_bMapsButton = false;
    bool m_bExportButton = false;
    bool m_bSaveButton = false;
    /// The photon density map the window shows (an image source name), whether the surface
    /// shows it, and in which colours (the 3D tools' colour table, range and scale).
    QString m_strMap;
    bool m_bMapOnSurface = false;
    std::unique_ptr<CILPalette> m_pSurfaceColors;
    bool m_bSceneEmptied = false;
};
