#pragma once
/// \brief What a tomography palette shows of its result before a run, kept to be shown again when
/// the run ends without a result of its own (`TomoShownResult`).
///
/// The save question and the run empty the Results tab and the window's scene before the run's
/// outcome is known. A run keeps what the Results tab lists (rows, title, Name box, result state,
/// unsaved mark, buttons) and how the window shows the result's photon density maps; after a
/// refusal or a failure the palette shows the result's own data again from the record it keeps
/// beside this, and this puts the rest back. A cancelled run puts nothing back.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

class C3DMesh;
class CHXSBasePalette;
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

private:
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
