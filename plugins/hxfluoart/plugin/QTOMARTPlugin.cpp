/*
 * Creates the parentless ART widget when init() runs in this class's own constructor.
 */
#include "plugin/QTOMARTPlugin.h"

#include "widget/QTOMART.h"

QTOMARTPlugin::QTOMARTPlugin()
{
    init();
}

QTOMARTPlugin::~QTOMARTPlugin() = default;

ReconstructionBase* QTOMARTPlugin::makeWidget()
{
    return new QTOMART(nullptr, Qt::WindowFlags());
}
