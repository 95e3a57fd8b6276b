#pragma once
/// \brief The palette "3D Multi-Modality Tools": keeps one record of display state per sequence,
/// loads volumes into the current sequence's 3D scene as the node "GLVolume" and drives the
/// node's rendering options.
///
/// Volumes go into the sequence's scene-graph manager under its root node; the voxels are also
/// written to "VolumeData.dat" in the sequence's temporary folder (one safe path component below
/// "3DMMTempData" beside the program data), which the palette empties when it is built and
/// destroyed.

#include "ui_CHXVolumeVizPalette.h"

#include "hxcore/sequence/HXSSequenceDataset.h"

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class CGLVolume;
class CHXSDataset;

/// The palette's state for one sequence.
struct SVolVizControls {
    bool bMIP = false;
    bool bLighting = false;
    bool bVolumeVisible = true;
    int nOpacity = 40;
    QStringList lstVolumeFiles; ///< the files of the loaded volume
    QString strManufacturer;
    bool bResultsModified = false;
};

class CHXVolumeVizPalette : public QWidget, public Ui::CHXVolumeVizPalette {
    Q_OBJECT

public:
    CHXVolumeVizPalette(QWidget* pParent, const char* pszName, bool bModal, Qt::WindowFlags eFlags);
    ~CHXVolumeVizPalette() override;

    /// The palette can work: there is a current sequence.
    bool isPaletteValid() const { return !m_pSeqDataset.isNull(); }
    /// The GL capability the volume rendering needs (GL 2 with GLSL 1.2), probed once.
    bool is3DMMSupported();
    CHXSSequenceDataset* currentSequence() const { return m_pSeqDataset.data(); }
    SVolVizControls* controls();
    /// The volume node of \a pSequence's scene, or null.
    static CGLVolume* volumeNode(CHXSSequenceDataset* pSequence);
    /// Folder for the temporary files of sequence \a strID; empty when the id is not one safe path
    /// component.
    static QString tempFolderFor(const QString& strID);
    /// The folder that holds every sequence's temporary folder.
    static QString tempRoot();

signals:
    void addToWorkspace(QWidget* pWidget);
    void dicomLoadingFailed();

public slots:
    void onDatasetChanged(CHXSDataset* pDataset);
    void onSequenceChanged(CHXSSequenceDataset* pSequence);
    void onSequenceAdded(CHXSSequenceDataset* pSequence);
    void onSequenceRemoved(CHXSSequenceDataset* pSequence);
    void update3DViewChange();
    /// Loads \a files into the current sequence; \a nMin and \a nMax select frames of a single
    /// multi-frame file (from 0; −1 for all). True when the volume is in the scene.
    bool onLoadVolumeData(QStringList files, int nMin, int nMax);
    void onMIPToggled(bool bOn);
    void onLightingToggled(bool bOn);
    void onOpacityChanged(int nValue);
    void onVolumeDisplayToggled(bool bOn);
    void onClearTransferFunction();

private:
    void applyControlsToNode();
    void refreshControls();
    void repaintScene();

    QPointer<CHXSSequenceDataset> m_pSeqDataset;
    QString m_strCurrentSeqID;
    QMap<QString, SVolVizControls> m_mapControls;
    int m_nGLSupported = -1; ///< -1 not probed, 0 no, 1 yes
};
