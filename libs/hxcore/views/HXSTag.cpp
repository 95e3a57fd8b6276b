/*
 * Moves the three points of a tag: a drag recomputes the current point from the initial one, until
 * updateValues commits it.
 */
#include "hxcore/views/HXSTag.h"
#include "hxcore/views/HXSViewTypes.h"

#include <QByteArray>

void setProfileUnitText(char (&field)[20], const char* text)
{
    // qstrncpy ends the text with a zero byte, so 19 characters at most survive; null gives an
    // empty field.
    qstrncpy(field, text ? text : "", sizeof(field));
}

CHXSTag::~CHXSTag() = default;

void CHXSTag::setCoordinates(tag_hxspt p)
{
    m_initial = p;
    m_current = p;
    m_anchor = p;
}

void CHXSTag::setInitialPositionForTag(tag_hxspt p)
{
    m_initial = p;
    m_current = p;
}

void CHXSTag::calculateValues(tag_hxspt offset)
{
    m_current.x = m_initial.x + offset.x;
    m_current.y = m_initial.y + offset.y;
}

void CHXSTag::updateValues()
{
    m_initial = m_current;
}

void CHXSTag::updateCoordinates(float rx, float ry)
{
    for (tag_hxspt* p : {&m_initial, &m_current, &m_anchor}) {
        p->x *= rx;
        p->y *= ry;
    }
}
