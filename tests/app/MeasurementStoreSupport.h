#pragma once
// Hand-made records in the real measurement store, as a measurement run leaves them.

#include "hxcore/roi/ROIMeasurementManager.h"

#include <QString>

/// Adds the acquisition \a click of the user \a user (a multi-view one when \a multiView) to
/// \a store.
inline void addMeasuredClick(CRoiMeasurementManager* store, const QString& click, const QString& user, bool multiView)
{
    auto* rec = new CClickInfoRecForMeasurement;
    rec->m_strClickNumber = click;
    rec->m_strUserID = user;
    rec->m_bHasMultiViewAngle = multiView;
    store->addClickInfoForMeasurement(rec, nullptr);
}

/// Adds the ROI \a roi of \a click, measured with the total \a total over 10 pixels in the first
/// unit, to \a store: its measurement (named \a label where one is given) and its row of the table.
inline void addMeasuredRoi(CRoiMeasurementManager* store, const QString& click, const QString& roi, double total,
                           const QString& shape, const QString& label = QString())
{
    auto* rec = new CRoiMeasurementInfo;
    rec->m_strROIName = label.isEmpty() ? roi : label;
    rec->m_strShape = shape;
    rec->m_sStats.eUnit = 0;
    rec->m_sStats.dTotal = total;
    rec->m_sStats.nPixels = 10;
    int index = -1;
    store->addRoiMeasurementInfo(rec, &index);
    auto* row = new CMeasurementInfoForDisplay;
    row->m_strClickNumber = click;
    row->m_strROIName = roi;
    row->m_iRoiMeasurementListIndex = index;
    store->addMeasurementRecord(row, false);
}
