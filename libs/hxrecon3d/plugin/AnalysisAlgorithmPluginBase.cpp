#include "hxrecon3d/plugin/AnalysisAlgorithmPluginBase.h"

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
