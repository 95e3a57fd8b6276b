#pragma once
/// \brief The connection tables of the data windows: those the workspace makes when it creates an
/// image or sequence window, those of a stand-alone dataset's ROI manager, and those the
/// application makes when a window announces itself.

#include "workspace/HXSConnectionTable.h"

namespace hxapp {

/// The objects a data-window table names.
enum EWindowRole {
    kRoleWindow = 0,
    kRoleImageView,
    kRoleDataset,
    kRoleSequence,
    kRoleSceneManager,
    kRoleRoiManager,
    kRoleMainMenu,
    kRoleToolPalette,
    kRoleRoiToolsPalette,
    kRoleImageAdjustPalette,
    kRole3DControlsPalette,
    kRoleImageInfoPalette,
    kRoleProfileWindow,
    kRoleHistogramWindow,
    kRoleKineticPlotWindow,
    kRole3DPlotWindow,
    kRoleMeasurementsWindow,
    kRoleRoiPropertiesWindow,
    kRole3DRoiPropertiesDialog,
    kRoleApplication,
    kRoleWorkSpace,
    kRolePreferenceSignal
};

/// The 41 connections of a new image window.
const QList<SConnectionRow>& imageWindowConnections();
/// The 37 connections of a new sequence window.
const QList<SConnectionRow>& sequenceWindowConnections();
/// The 11 connections of a stand-alone dataset's ROI manager and the dataset.
const QList<SConnectionRow>& roiManagerConnections();
/// The 38 connections the application makes when a data window announces itself.
const QList<SConnectionRow>& childWindowConnections();

/// The program-wide objects of the tables (application, workspace, main menu, preference signal,
/// the tool palette and its palettes, the image information window, the graph windows); null for
/// the per-window roles and for windows the program does not have.
QObject* programObject(int nRole);

} // namespace hxapp
