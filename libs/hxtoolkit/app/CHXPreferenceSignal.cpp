/*
 * Sets three atomic application flags that threads can read without a lock; no setter emits a
 * signal, so readers must poll them.
 */
#include "hxtoolkit/app/CHXPreferenceSignal.h"

CHXPreferenceSignal::CHXPreferenceSignal(QObject* parent) : QObject(parent) {}

CHXPreferenceSignal::~CHXPreferenceSignal() = default;

void CHXPreferenceSignal::onAppClosing(bool bAppClose)
{
    m_bAppClosing = bAppClose;
}

void CHXPreferenceSignal::setPluginStatus(bool bSLAPlugin)
{
    m_bPluginStatus = bSLAPlugin;
}

void CHXPreferenceSignal::setAppLoadingStatus(bool bAppLoaded)
{
    m_bAppLoaded = bAppLoaded;
}
