/*
 * Overwrites one stored viewport and one stored projection in place, so a pointer taken from
 * either getter keeps showing the newest values; both hold zeros until their first recording.
 */
#include "Singleton.h"

Singleton* Singleton::mpInstance = nullptr;

Singleton* Singleton::getInstance()
{
    if (!mpInstance)
        mpInstance = new Singleton;
    return mpInstance;
}

void Singleton::glViewport(int x, int y, int width, int height)
{
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width;
    m_viewport[3] = height;
}

void Singleton::glOrtho(double left, double right, double bottom, double top, double nearVal, double farVal)
{
    m_ortho[0] = left;
    m_ortho[1] = right;
    m_ortho[2] = bottom;
    m_ortho[3] = top;
    m_ortho[4] = nearVal;
    m_ortho[5] = farVal;
}
