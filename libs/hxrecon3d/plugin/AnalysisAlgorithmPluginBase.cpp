#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {

/// The solver widgets made by plug-ins, as long as they live.
QList<QPointer<QWidget>>& solverWidgets()
{
    static QList<QPointer<QWidget>> s_lstWidgets;
    return s_lstWidgets;
}

/// Deletes the solver widgets that no palette holds; a palette's widgets go with the palette.
void deleteUnownedSolverWidgets()
{
    const QList<QPointer<QWidget>> lstWidgets = solverWidgets();
    solverWidgets().clear();
    for (const QPointer<QWidget>& pWidget : lstWidgets) {
        if (!pWidget)
            continue;
        if (pWidget->parent())
            solverWidgets().append(pWidget);
        else
            delete pWidget.data();
    }
}

} // namespace

AnalysisAlgorithmPluginBase::AnalysisAlgorithmPluginBase() : QObject(nullptr) {}

AnalysisAlgorithmPluginBase::~AnalysisAlgorithmPluginBase() = default;

bool AnalysisAlgorithmPluginBase::defaultVisibilityForPluggin()
{
    return true;
}

void AnalysisAlgorithmPluginBase::setDefaultVisibilityforPlugin(bool)
{
    // The visibility of the base is fixed (always offered); plug-ins that keep a setting override.
}

bool AnalysisAlgorithmPluginBase::defaultPluginMethod()
{
    return false;
}

ReconstructionBase* AnalysisAlgorithmPluginBase::getAnalysisPointer()
{
    return nullptr;
}

void AnalysisAlgorithmPluginBase::endWithApplication(QWidget* pWidget)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (!pWidget || !pApp)
        return;
    if (solverWidgets().isEmpty()) {
        // The routine runs at the start of the application object's destructor, while widgets
        // may still be deleted; the program's own object is never destroyed, and its event loop
        // ends first.
        static bool s_bRoutineAdded = false;
        if (!s_bRoutineAdded) {
            qAddPostRoutine(deleteUnownedSolverWidgets);
            s_bRoutineAdded = true;
        }
    }
    solverWidgets().append(pWidget);
    QObject::connect(pApp, &QCoreApplication::aboutToQuit, pWidget, [pWidget]() {
        if (!pWidget->parent())
            delete pWidget;
    });
}
