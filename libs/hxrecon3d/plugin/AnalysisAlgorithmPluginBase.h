#pragma once
/// \brief Interface of a reconstruction-method plug-in of the tomography palettes.
///
/// A solver plug-in's root object derives from this class. The palette loads the plug-in from
/// the "Analysismethods" folder, casts its root object by the interface identifier below, keeps
/// it when it is visible and names the palette's module, lists its method name and places its
/// solver widget (`getAnalysisPointer`) in a stacked widget. The plug-in creates the widget in
/// `init` and keeps a guarded pointer to it; the palette re-parents it into its stack, which then
/// owns it.

#include "hxrecon3d_export.h"

#include <QObject>
#include <QString>
#include <QtPlugin>

class QWidget;
class ReconstructionBase;

#define AnalysisAlgorithmPluginBase_iid "com.Brennock.Helvix.AnalysisAlgorithmPluginBase/1.0"

class HXRECON3D_EXPORT AnalysisAlgorithmPluginBase : public QObject {
    Q_OBJECT
public:
    AnalysisAlgorithmPluginBase();
    ~AnalysisAlgorithmPluginBase() override;

    /// Creates the solver widget without a parent and gives it the method name.
    virtual void init() = 0;
    /// The name in the palette's method list ("NNLS", "ART").
    virtual QString getMethodName() = 0;
    /// The palette the plug-in belongs to ("BTOM_Palette", "QTOM_Palette").
    virtual QString getPaletteModuleName() = 0;
    /// Whether the palette offers the method; true unless a plug-in says otherwise.
    virtual bool defaultVisibilityForPluggin();
    /// Plug-ins whose visibility is fixed ignore this.
    virtual void setDefaultVisibilityforPlugin(bool bVisible);
    /// Whether the palette selects this method first; false unless a plug-in says otherwise.
    virtual bool defaultPluginMethod();
    /// The plug-in's solver widget; null until a plug-in provides one.
    virtual ReconstructionBase* getAnalysisPointer();

protected:
    /// A widget that a plug-in made without a parent and no palette has taken is deleted while
    /// the application object still lives: when its event loop ends and, at the latest, when the
    /// object goes. A widget in a palette goes with the palette. The root objects themselves go
    /// with their libraries, after the application, when no widget may be deleted any more.
    static void endWithApplication(QWidget* pWidget);
};

Q_DECLARE_INTERFACE(AnalysisAlgorithmPluginBase, AnalysisAlgorithmPluginBase_iid)
