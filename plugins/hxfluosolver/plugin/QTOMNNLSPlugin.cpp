/*
 * Sets the plug-in up through the base's init and supplies its parentless widget.
 */
#include "QTOMNNLSPlugin.h"

#include "widget/QTOMNNLS.h"

QTOMNNLSPlugin::QTOMNNLSPlugin()
{
    init();
}

QTOMNNLSPlugin::~QTOMNNLSPlugin() = default;

ReconstructionBase* QTOMNNLSPlugin::makeWidget()
{
    return new QTOMNNLS(nullptr, Qt::WindowFlags());
}
