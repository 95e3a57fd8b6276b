// The signals and slots that the analysis palette classes declare of their own, in the order of
// their meta-object tables: palettes and previews connect them by textual signature, so a missing
// method, a changed argument type or an overload out of place breaks a connection that only warns.

#include "hxanalysis/optprops/HXSOptPropsSelectionWrapper.h"
#include "hxanalysis/palette/HXSBasePalette.h"
#include "hxanalysis/pdmap/CDLView.h"
#include "hxanalysis/pdmap/CDLWindow.h"
#include "hxanalysis/preview/ActiveImageview.h"
#include "hxanalysis/preview/AnalysisImageView.h"
#include "hxanalysis/preview/AnalysisInterface.h"
#include "hxanalysis/preview/AnalysisInterfaceToolBox.h"
#include "hxanalysis/preview/DataAdjustment.h"

#include "hxtest/MetaMethods.h"

#include <gtest/gtest.h>

#include <QMetaMethod>
#include <QMetaType>
#include <QStringList>

namespace {

/// "signal name(args)" and "slot name(args)" for each method the class adds to its base's table
/// (its signals come first in the table).
QStringList ownMethods(const QMetaObject& oMeta)
{
    // The two passes keep signals ahead of slots, and the prefix records the kind. A method that
    // moves from slot to signal therefore shows as a difference even when its signature stays the
    // same.
    QStringList lst;
    for (const QString& strSignal : hxtest::ownMethods(&oMeta, QMetaMethod::Signal))
        lst << QStringLiteral("signal ") + strSignal;
    for (const QString& strSlot : hxtest::ownSlots(&oMeta))
        lst << QStringLiteral("slot ") + strSlot;
    return lst;
}

// One expected row, filled by position with braces, so the order of the three fields matters to
// each entry of the array below.
struct Table {
    // Only labels a failure; it is not compared with the class name that the meta-object holds.
    const char* name;
    // Points at the class's static meta-object, which exists without an instance, so the table
    // comparison builds no widget. The row doesn't own it.
    const QMetaObject* meta;
    // Prefixed signatures in table order; an empty list states that the class adds no signal or
    // slot of its own.
    QStringList methods;
};

} // namespace

// Compares text only, so each expected signature has to be in Qt's normalized form. There a const
// reference argument is written as its plain type, while a non-const reference keeps its
// ampersand: QString may stand for const QString&, but QString& is a different argument.
TEST(SignalTables, EveryClass_ItsOwnSignalsAndSlotsInTableOrder)
{
    // The space between the closing angle brackets belongs to the normalized type name; without it
    // the comparison fails although the C++ type is the same.
    const QString strMaps = QStringLiteral("std::vector<std::vector<float> >*");
    // Expands to four arguments with no space after the commas: the mesh, two map pointers and the
    // QStringList pointer. Appending ",EDISPLAYUNIT" gives the five-argument loadSources, which
    // comes before the four-argument one.
    const QString strMapArgs = QStringLiteral("C3DMesh*,") + strMaps + QLatin1Char(',') + strMaps + QStringLiteral(",QStringList*");
    // A row lists what the class itself declares. Inherited methods stay out, and a slot that a
    // subclass declares again has to appear in its row too. Overloads are separate entries, so
    // applyMedianFilter(CHXSDataset*,bool) and applyMedianFilter(bool) both need a line, in that
    // order.
    const Table tables[] = {
        {"CDLView", &CDLView::staticMetaObject, {"signal updateProfileData(bool)", "slot onLogScale(bool)"}},
        {"CDLWindow",
         &CDLWindow::staticMetaObject,
         {"signal savePhotonDensityMaps(QWidget*,QString)", "slot onRotateY(int)", "slot onSelChangeWavelengthCombo(int)",
          "slot loadWavelengths(" + strMapArgs + ")", "slot loadSources(" + strMapArgs + ",EDISPLAYUNIT)",
          "slot loadSources(" + strMapArgs + ")",
          "slot updateProfileLocations(C3DMesh*,std::vector<std::vector<float> >&,int)", "slot updateProfileData(bool)",
          "slot onProfileExportButtonClicked()", "slot onExportGraphics()", "slot onClickCopyGraphics()",
          "slot onClickPrintGraphics()"}},
        {"CHXSOptPropsSelectionWrapper",
         &CHXSOptPropsSelectionWrapper::staticMetaObject,
         {"signal optPropsSelectionChanged()", "signal optPropsDisplayChanged()", "slot selChngTissuePropsCB(QString)",
          "slot selChngSourceModelCB(QString)", "slot selChngPlotCB(QString)", "slot onClickTissuePropsRB()",
          "slot onClickSrcModelRB()", "slot shootOptPropsSelChangeEvent()", "slot shootOptPropsDisplayChangeEvent()"}},
        {"CHXSBasePalette",
         &CHXSBasePalette::staticMetaObject,
         {"signal ask3DPletteLoadOrgan(QString&,QMutex&)", "signal updateInterfaceImages(CHXSSequenceWindow*)",
          "signal _SignalCancelDataViewtab()", "signal _SignalInterfaceLoadedMask(CILImage&)",
          "signal _Signal3DSceneChanged(QString)", "signal updateValidity(QWidget*,bool)", "slot onClickRun()",
          "slot onClickGetConfigTab()", "slot onDatasetChanged(CHXSDataset*)",
          "slot onSequenceChanged(CHXSSequenceDataset*)", "slot onDatasetRemoved(CHXSDataset*)",
          "slot onSequenceAdded(CHXSSequenceDataset*)", "slot onSequenceRemoved(CHXSSequenceDataset*)",
          "slot onClickResultsSave()", "slot onClickResultsLoad()", "slot onClickResultsDelete()",
          "slot removeUniversalAnalysisInterface(QString&)", "slot deleteUniversalAnalysisInterface(QString&)"}},
        {"AnalysisImageView",
         &AnalysisImageView::staticMetaObject,
         {"signal _SignalsetEnableAjustmentButton(bool)", "signal _SignalShowDataAdjustment()",
          "signal _SignalsetSelectAllChecked(bool)", "slot displayImageLabels(bool)"}},
        {"AnalysisImageViewPSF", &AnalysisImageViewPSF::staticMetaObject, {}},
        {"CHXSAnalysisUserInterface",
         &CHXSAnalysisUserInterface::staticMetaObject,
         {"signal _runReconstruction(DataPreviewToReconParams&)", "signal _enableReconButtonOnPalette(bool)",
          "signal _removeUniversalInterface(QString&)", "signal _updatePaletteThreshod(QHash<QString,float>&)",
          "signal _updateDefaultPenColor(int)", "signal _destroyMe(QString&)", "slot onClickStart()",
          "slot onWavelgSelectionChanged(CHXSSequenceWindow*)", "slot onClickCancel()", "slot closeDataPreviewTab()",
          "slot onClickAdjustment()", "slot onCheckSelectAll(bool)", "slot updateSelectedImages(CILImage*)",
          "slot updateAdjustedImages(CHXSDataset*)", "slot resetImageThreshold()", "slot setSelectAllChecked(bool)",
          "slot applyMedianFilter(CHXSDataset*,bool)", "slot applyMedianFilter(bool)",
          "slot UpdateDataPreview(QString&,ImageData&)"}},
        {"CHXSAnalysisUserQTOMInterface",
         &CHXSAnalysisUserQTOMInterface::staticMetaObject,
         {"slot onWavelgSelectionChanged(CHXSSequenceWindow*)", "slot onClickAdjustment()",
          "slot updateSelectedImages(CILImage*)", "slot UpdateDataPreview(int,ImageData&)"}},
        {"CHXSAnalysisUserPTSInterface",
         &CHXSAnalysisUserPTSInterface::staticMetaObject,
         {"slot onWavelgSelectionChanged(CHXSSequenceWindow*)", "slot UpdateDataPreview(int,ImageData&)",
          "slot applyMedianFilter(CHXSDataset*,bool)", "slot applyMedianFilter(bool)"}},
        {"ActiveImageview",
         &ActiveImageview::staticMetaObject,
         {"signal _updateValueSlider(int)", "signal _updateValueSlider(double)", "signal _updateMinCounts(int)",
          "signal _updateRadianceImageValueSlider(int)", "signal _updateRadianceImageValueSlider(double)",
          "signal _updateWaveLengthListView(QHash<int,ImageData*>&)",
          "signal _SignalNeedChangeRadianceImgThreshold(bool)", "slot onValueChangeMinSpinBox(int)",
          "slot onValueChangeMinSpinBox(double)", "slot onValueChangeRadianceMinSpinBox(int)",
          "slot onValueChangeRadianceMinSpinBox(double)", "slot onSetCursorType(int)", "slot onSetPenSize(int)",
          "slot onSetPenColor(int)", "slot onSetDrawShape(int)", "slot onSetMaskOpacity(float)",
          "slot resetFreeDrawImge()", "slot loadSaveMask(CILImage&)"}},
        {"ActiveImageviewPSF",
         &ActiveImageviewPSF::staticMetaObject,
         {"slot onValueChangeMinSpinBox(int)", "slot onValueChangeMinSpinBox(double)"}},
        {"AnalysisInterfaceToolBox",
         &AnalysisInterfaceToolBox::staticMetaObject,
         {"slot onClickPrint()", "slot onClickExportGraphics()", "slot onClickCopyToClipboard()"}},
        {"DataAdjustment",
         &DataAdjustment::staticMetaObject,
         {"signal _SignalAcceptAdjustment(CILImage*)", "signal _SignalAcceptAdjustment(CHXSDataset*)",
          "signal _SignalChangeViewCursor(int)", "signal _SignalChangeViewDrawShape(int)",
          "signal _SignalChangeMaskOpacity(float)", "slot onClickCancel()", "slot onClickOK()", "slot setUpDrawMode()",
          "slot onOpacityvalueChanged(int)", "slot showRadianceImgThresholdAdjust(bool)",
          "slot setThresholdsliderbar(int)", "slot setThresholdsliderbar(double)",
          "slot setRadianceThreshodsliderbar(int)", "slot setRadianceThreshodsliderbar(double)",
          "slot setMinCountsNumber(int)", "slot updateDefaultPenColor(int)", "slot hideCounts(bool)"}},
    };
    // The check inside is an EXPECT, so a mismatch in one class doesn't stop the remaining classes
    // from being compared.
    for (const Table& t : tables) {
        // Every row fails at the same source line, so the trace is what tells which class a
        // mismatch belongs to. It ends with the iteration.
        SCOPED_TRACE(t.name);
        // Joined with newlines, order and count are checked along with the text, and a failure
        // prints readable lines instead of QString internals. For CDLView both sides are "signal
        // updateProfileData(bool)", a newline, then "slot onLogScale(bool)". Two empty lists join
        // to equal empty strings.
        EXPECT_EQ(ownMethods(*t.meta).join(QLatin1Char('\n')).toStdString(), t.methods.join(QLatin1Char('\n')).toStdString());
    }
}

// The map window's slots that take the surface mesh can be reached through queued connections:
// their mesh argument is a type the meta-object system knows once a window was made.
TEST(SignalTables, PhotonDensityMapWindow_MeshPointerOfItsSlotsIsAKnownType)
{
    // Has to come before the type lookups, which expect the mesh pointer to be registered by then.
    // As a widget it also needs a running QApplication.
    CDLWindow oWindow(nullptr, "Photon Maps", Qt::Dialog);
    // The lookup by name yields UnknownType for a name that was never registered. Qt can't queue
    // an argument of such a type, because it has to copy the value by its type id.
    EXPECT_NE(QMetaType::type("C3DMesh*"), int(QMetaType::UnknownType));
    // Counts the slots examined, so that the loop can't pass by matching nothing.
    int nMeshSlots = 0;
    // methodCount includes inherited methods and methodOffset is the index of the first own one.
    // With 40 inherited methods, the twelve listed for CDLWindow above would sit at 40 to 51.
    for (int i = CDLWindow::staticMetaObject.methodOffset(); i < CDLWindow::staticMetaObject.methodCount(); ++i) {
        const QMetaMethod oMethod = CDLWindow::staticMetaObject.method(i);
        // The count is tested first because first() must not be called on an empty list, as
        // onExportGraphics() would give. Only the leading argument decides: onRotateY(int) is
        // skipped.
        if (oMethod.parameterCount() == 0 || oMethod.parameterTypes().first() != QByteArrayLiteral("C3DMesh*"))
            continue;
        // Counted before the check, so a slot with an unknown type still adds to the total.
        ++nMeshSlots;
        // The full signature goes into the message because the two loadSources overloads share a
        // name.
        EXPECT_NE(oMethod.parameterType(0), int(QMetaType::UnknownType)) << oMethod.methodSignature().constData();
    }
    // loadWavelengths, both loadSources and updateProfileLocations.
    EXPECT_EQ(nMeshSlots, 4);
}
