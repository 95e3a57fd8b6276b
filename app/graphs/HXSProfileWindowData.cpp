// The line-profile window's data path: profile intake, default limits, the limit refresh, the
// limit slots, and the export.

#include "graphs/HXSProfileWindow.h"

#include "graphs/GraphOutput.h"
#include "graphs/GraphRules.h"
#include "graphs/HXSGraphExport.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxformats/constants/HXSGlobalConstants.h"
#include "hxspinbox/QDoubleSpinBoxEx.h"
#include "hxtoolkit/plots/PlotRules.h"

#include "hximage/CILLineProfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>
#include <new>
#include <vector>

namespace {

// Gives six significant digits and switches to an exponent for large values: 65535 stays 65535,
// while 1234567 becomes 1.23457e+06. That suits tool tips, where it is used, but not text that has
// to keep every digit.
QString number(double v)
{
    return QString::number(v, 'g', 6);
}

/// The name the active image window gives its image: click number, " : " and the image type.
QString activeImageName(CHXSDataset* dataset)
{
    const int type = dataset->getActiveImage();
    QString image;
    // Types 1 and 17 share one name, which depends on the dataset. Type 17 has to be caught here
    // because the table lookup below stops at 16; other values outside the table are shown as
    // plain decimal text.
    if (type == 1 || type == 17)
        image = dataset->isFluorescentDataset() ? QStringLiteral("Fluorescent") : HXSGlobalConstants::g_strImages[1];
    else if (type >= 0 && type < 17)
        image = HXSGlobalConstants::g_strImages[type];
    else
        image = QString::number(type);
    // setProfileData compares this text with the record's strTitle as a whole string. A change to
    // the separator or to an image name on one side alone would make every incoming profile look
    // like a new image and reset the limits the user has set.
    return dataset->getClickNumber() + QStringLiteral(" : ") + image;
}

} // namespace

// Gives 0 when there is no profile object, so callers need just the n > 0 test before they work
// out a last index of n - 1.
long CHXSProfileWindow::pointCount() const
{
    return m_pProfileData ? m_pProfileData->numPoints() : 0;
}

// Takes over a new profile and brings limits, title and chart in line with it. The limits in the
// boxes survive while the title still matches the active image, so moving the line does not lose
// them; bReload or a different title puts the defaults back. A null profile, or a window without a
// chart, changes nothing.
void CHXSProfileWindow::setProfileData(CILLineProfile* oProfData, bool bReload)
{
    if (!oProfData || !m_pProfileView)
        return;
    // The limits, the values, the title and the refreshes below would each rebuild the chart:
    // it is rebuilt once, at the end, from the final state.
    const hxgraph::ChartRebuildHold hold(m_pProfileView);
    *m_pProfileData = *oProfData;
    // A negative count is raised to 0 before the cast, since as an unsigned long it would become a
    // huge axis length.
    unsigned long n = static_cast<unsigned long>(std::max(0L, oProfData->numPoints()));
    const double dx = double(oProfData->x1()) - oProfData->x2();
    const double dy = double(oProfData->y1()) - oProfData->y2();
    // The axis covers the longer of point count and line length. A line from (0,0) to (30,40) has
    // length 50, so a profile with 45 points gets n = 50. The fraction of the length is dropped.
    const unsigned long length = static_cast<unsigned long>(std::sqrt(dx * dx + dy * dy));
    if (length > n)
        n = length;
    // Has to follow the copy above, because the record is reached through the window's own profile
    // and would otherwise belong to the previous one.
    sAdditionalProfileData* record = profileRecord();
    if (record) {
        // setXRange takes the maximum first and the minimum second. This is a starting range: for
        // a profile with points, refreshProfileLimits replaces it with the values of the X boxes.
        m_pProfileView->setXRange(double(n) * record->dXStep, 0.0);
        m_pProfileView->setDisplayMode(record->bCalibrated ? eCalibratedDisplay : eCountsDisplay);
        m_pProfileView->setUnits(QString::fromLatin1(record->szXAxisUnit), QString::fromLatin1(record->szYAxisUnit));
    } else {
        m_pProfileView->setXRange(double(n), 0.0);
    }
    setPosLabelValue(oProfData->lineNumber());
    CHXSDataset* dataset = CHXSDataset::getActiveDataset();
    if (!bReload && dataset && record && activeImageName(dataset) != record->strTitle)
        bReload = true;
    // Defaults go in before the refresh, which reads the boxes to choose the points to draw.
    if (bReload)
        setProfileLimits();
    refreshProfileLimits();
    updateProfileAvailabilityStatus();
    refreshView();
}

// Fills the four limit boxes with defaults from the current profile: the full X extent and the
// data's own minimum and maximum. It does not touch the chart, so a caller has to run
// refreshProfileLimits afterwards.
void CHXSProfileWindow::setProfileLimits()
{
    sAdditionalProfileData* record = profileRecord();
    if (!m_pProfileData || !record || !m_pMinXSpinBox)
        return;
    // The boxes change one after another and pass through states where a minimum exceeds its
    // maximum. With signals on, the value slots could correct a box against a partner not yet
    // updated and refresh the chart half way.
    const QSignalBlocker b1(m_pMinXSpinBox), b2(m_pXMaxSB), b3(m_pYMinSB), b4(m_pYMaxSB);
    const long n = pointCount();
    const double min = m_pProfileData->Min();
    const double max = m_pProfileData->Max();
    // Display unit 0 works in whole numbers, with Min and Max at least 1 apart. The other units
    // use the float domain below, where the two may be equal. The value slots later tell the cases
    // apart by the flag set on the boxes here.
    if (record->nDisplayUnit == 0) {
        // A profile without points has the limits 0 to 0.
        const double E = n > 0 ? std::trunc(record->dXStep * double(n - 1)) : 0.0;
        m_pMinXSpinBox->setFloatDomain(false);
        m_pXMaxSB->setFloatDomain(false);
        m_pMinXSpinBox->setRange(0.0, E);
        m_pMinXSpinBox->setSingleStep(1.0);
        m_pMinXSpinBox->setValue(0.0);
        // The lower bound is normally 1, which keeps X max one above an X min of 0. When E is 0
        // the bound drops to 0 as well, so the range is not inverted.
        m_pXMaxSB->setRange(std::min(1.0, E), E);
        m_pXMaxSB->setSingleStep(1.0);
        m_pXMaxSB->setValue(E);
        for (QDoubleSpinBoxEx* box : {m_pYMinSB, m_pYMaxSB}) {
            box->setFloatDomain(false);
            box->setScientificNotation(false);
            box->setSingleStep(1.0);
            // The range is widened before the values are set, because a spin box clamps a new
            // value to the range it has at that moment.
            box->setRange(-2147483647.0, 2147483647.0);
        }
        // Adding 0.5 before truncating rounds a count to the nearest whole number: 10.4 gives 10
        // and 10.5 gives 11.
        m_pYMinSB->setValue(std::trunc(min + 0.5));
        m_pYMaxSB->setValue(std::trunc(max + 0.5));
        m_pMinXSpinBox->setToolTip(QStringLiteral("Range : 0 - ") + number(m_pXMaxSB->value() - 1) + QStringLiteral("\nMin <= Max - 1"));
        // E is already whole, and as qint64 it is printed with all its digits, where number()
        // would turn a million or more into an exponent. The tips read the boxes, so they are
        // built after the values are set.
        m_pXMaxSB->setToolTip(QStringLiteral("Range : ") + QString("%1 - %2").arg(number(m_pMinXSpinBox->value() + 1)).arg(qint64(E))
                              + QStringLiteral("\nMax >= Min + 1"));
        m_pYMinSB->setToolTip(QStringLiteral("Range : 0 - ") + number(m_pYMaxSB->value() - 1) + QStringLiteral("\nMin <= Max - 1"));
        m_pYMaxSB->setToolTip(QStringLiteral("Range : ") + number(m_pYMinSB->value() + 1) + QStringLiteral(" ~ +INF\nMax >= Min + 1"));
        return;
    }
    const float step = float(record->dXStep);
    // Position of the last point, not the number of steps times the count: 101 points at a step of
    // 0.5 end at 50.
    const float E = n > 0 ? step * float(n - 1) : 0.0f;
    for (QDoubleSpinBoxEx* box : {m_pMinXSpinBox, m_pXMaxSB, m_pYMinSB, m_pYMaxSB})
        box->setFloatDomain(true);
    m_pMinXSpinBox->setRange(0.0, double(E));
    m_pMinXSpinBox->setSingleStep(double(step));
    m_pMinXSpinBox->setValue(0.0);
    m_pXMaxSB->setRange(0.0, double(E));
    m_pXMaxSB->setSingleStep(double(step));
    m_pXMaxSB->setValue(double(E));
    // One click moves a Y limit by a tenth of the profile's minimum: 250 gives 25 and -40 gives 4.
    // A minimum of 0 would give a step of 0 and dead arrows, hence the fixed 0.01.
    const float yStep = min == 0.0 ? 0.01f : float(std::fabs(0.1 * min));
    const int decimals = record->nDisplayUnit == 3 ? 15 : 4;
    for (QDoubleSpinBoxEx* box : {m_pYMinSB, m_pYMaxSB}) {
        box->setScientificNotation(true);
        box->setSingleStep(double(yStep));
        // The decimals are set before range and value because a spin box rounds both to them: with
        // 4 decimals, 0.00003 would be stored as 0.
        box->setDecimals(decimals);
    }
    // Y min may go down freely but not above the data's maximum, and Y max may go up freely but
    // not below the data's minimum. The two ranges overlap, so the Y slots still have to keep the
    // limits from crossing.
    m_pYMinSB->setRange(-6.6e17, double(float(max)));
    m_pYMinSB->setValue(double(float(min)));
    m_pYMaxSB->setRange(double(float(min)), 6.6e17);
    m_pYMaxSB->setValue(double(float(max)));
    m_pMinXSpinBox->setToolTip(QStringLiteral("Range : 0.00 - ") + QString::asprintf("%0.2f", m_pXMaxSB->value())
                               + QStringLiteral("\nMin <= Max"));
    m_pXMaxSB->setToolTip(QStringLiteral("Range : ") + QString::asprintf("%0.2f - %0.2f", m_pMinXSpinBox->value(), double(E))
                          + QStringLiteral("\nMax >= Min + 1"));
    m_pYMinSB->setToolTip(QStringLiteral("Range : -INF ~ ") + number(m_pYMaxSB->value()) + QStringLiteral("\nMin <= Max"));
    m_pYMaxSB->setToolTip(QStringLiteral("Range : ") + number(m_pYMinSB->value()) + QStringLiteral(" ~ +INF\nMax >= Min"));
}

// Turns the limits in the boxes into what the chart shows: picks the points between X min and X
// max, settles the Y scale, rewrites the tool tips and hands the result over. The limit slots, the
// reset and the profile intake end up here. Without a record it logs an error and leaves the chart
// as it is.
void CHXSProfileWindow::refreshProfileLimits()
{
    sAdditionalProfileData* record = profileRecord();
    if (!record) {
        hxgraph::logGraphMessage(QStringLiteral("Profile data error, please close and reload profile window"), 3);
        return;
    }
    if (m_bConstrainedMode) {
        // A freed record's address can come back: the closed record is recognised by its
        // address and its title together.
        if (record == m_pClosedProfileData && record->strTitle == m_sClosedProfileData.strTitle) {
            if (m_pProfileView) {
                // While the closed dataset's profile is still the current one, the chart keeps its
                // data and just gets the marked title; the limits are not applied.
                m_pProfileView->setDatasetName(m_sClosedProfileData.strTitle + QStringLiteral("(Closed/Not Available)"));
                m_pProfileView->refreshView();
            }
            return;
        }
        // Another record has arrived, so the window leaves constrained mode and forgets the closed
        // record before it goes on with the normal refresh.
        setConstrainedModeOn(false);
        m_pClosedProfileData = nullptr;
    }
    const long n = pointCount();
    const bool freeHand = m_pOrienCombo && m_pOrienCombo->currentIndex() == eLPFreeHand;
    const hxgraph::ProfileIndexRange range =
        hxgraph::profileIndexRange(m_pMinXSpinBox->value(), m_pXMaxSB->value(), record->dXStep, n, freeHand);
    // The flag limits the recursion to one nested call, which works from the new default limits.
    // The outer call then returns, since its own index range was computed from the old ones.
    if (range.reset) {
        // Reset once; limits that still do not fit are shown as far as they go.
        if (!m_bResetting) {
            m_bResetting = true;
            setProfileLimits();
            refreshProfileLimits();
            m_bResetting = false;
        }
        return;
    }
    std::vector<double> values;
    double yMax = 0.0, yMin = 0.0;
    if (n > 0) {
        std::vector<double> all(static_cast<size_t>(n));
        m_pProfileData->getData(HXS_DT_DOUBLE, all.data());
        // The end index is inclusive, hence the + 1: start 2 and end 5 copy four values. A start
        // beyond the end leaves the list empty, and the chart then gets no new data.
        if (range.start <= range.end)
            values.assign(all.begin() + range.start, all.begin() + range.end + 1);
        if (!values.empty()) {
            yMax = yMin = values.front();
            if (m_pFullScaleChkBox->isChecked()) {
                for (double v : values) {
                    // Full scale fits the Y axis to the visible points alone, not to the whole
                    // profile. An infinite value among them is passed over, so 3, 9, infinity
                    // gives a scale from 3 to 9.
                    if (std::isfinite(v)) {
                        yMax = std::max(yMax, v);
                        yMin = std::min(yMin, v);
                    }
                }
            }
        }
        if (!m_pFullScaleChkBox->isChecked()) {
            yMax = m_pYMaxSB->value();
            yMin = m_pYMinSB->value();
        }
        // Each tip quotes the current value of the partner box, so the tips are renewed on every
        // pass and not just when the defaults are set.
        if (record->nDisplayUnit == 0) {
            m_pMinXSpinBox->setToolTip(QStringLiteral("Range : 0 - ") + number(m_pXMaxSB->value() - 1) + QStringLiteral("\nMin <= Max - 1"));
            m_pXMaxSB->setToolTip(QStringLiteral("Range : ")
                                  + QString("%1 - %2").arg(number(m_pMinXSpinBox->value() + 1)).arg(number(double(n - 1) * record->dXStep))
                                  + QStringLiteral("\nMax >= Min + 1"));
            m_pYMinSB->setToolTip(QStringLiteral("Range : 0 - ") + number(m_pYMaxSB->value() - 1) + QStringLiteral("\nMin <= Max - 1"));
            m_pYMaxSB->setToolTip(QStringLiteral("Range : ") + number(m_pYMinSB->value() + 1) + QStringLiteral(" ~ +INF\nMax >= Min + 1"));
        } else {
            const float E = float(record->dXStep) * float(n - 1);
            m_pMinXSpinBox->setToolTip(QStringLiteral("Range : 0.00 - ") + QString::asprintf("%0.2f", m_pXMaxSB->value())
                                       + QStringLiteral("\nMin <= Max"));
            m_pXMaxSB->setToolTip(QStringLiteral("Range : ") + QString::asprintf("%0.2f - %0.2f", m_pMinXSpinBox->value(), double(E))
                                  + QStringLiteral("\nMax >= Min"));
            m_pYMinSB->setToolTip(QStringLiteral("Range : -INF ~ ") + number(m_pYMaxSB->value()) + QStringLiteral("\nMin <= Max"));
            m_pYMaxSB->setToolTip(QStringLiteral("Range : ") + number(m_pYMinSB->value()) + QStringLiteral(" ~ +INF\nMax >= Min"));
        }
        if (m_pProfileView) {
            m_pProfileView->setXRange(m_pXMaxSB->value(), m_pMinXSpinBox->value());
            m_pProfileView->setDisplayMode(record->bCalibrated ? eCalibratedDisplay : eCountsDisplay);
            m_pProfileView->setUnits(QString::fromLatin1(record->szXAxisUnit), QString::fromLatin1(record->szYAxisUnit));
            // Limits that leave no point send nothing to the chart.
            if (!values.empty()) {
                // A failed allocation ends the refresh here, before the new title is set and the
                // view is redrawn.
                if (m_pProfileView->setPlotData(values.size(), values.data(), yMax, yMin) == HXS_OUT_OF_MEMORY) {
                    hxgraph::logGraphMessage(QStringLiteral("Unable to allocate memory for Profile data."), 3);
                    return;
                }
                // Also replaces the closed-dataset title once a live profile is shown again.
                m_pProfileView->setDatasetName(record->strTitle);
            }
        }
    }
    refreshView();
}

void CHXSProfileWindow::onValueChangeMinSpinBox(double fValue)
{
    if (m_pMinXSpinBox->isUsingFloatDomain()) {
        // In the float domain the limits may meet but not cross, so a larger minimum is pulled
        // back to the maximum.
        if (m_pMinXSpinBox->value() > m_pXMaxSB->value()) {
            const QSignalBlocker block(m_pMinXSpinBox);
            m_pMinXSpinBox->setValue(m_pXMaxSB->value());
        }
    } else if (fValue >= m_pXMaxSB->value()) {
        // Whole-number limits stay 1 apart: with X max at 100, entering 100 gives 99. Blocking the
        // signal stops the correction from calling this slot again; the refresh below runs once
        // with the corrected value.
        const QSignalBlocker block(m_pMinXSpinBox);
        m_pMinXSpinBox->setValue(m_pXMaxSB->value() - 1);
    }
    refreshProfileLimits();
}

void CHXSProfileWindow::onValueChangeMaxSpinBox(double fValue)
{
    if (m_pXMaxSB->isUsingFloatDomain()) {
        if (m_pXMaxSB->value() < m_pMinXSpinBox->value()) {
            const QSignalBlocker block(m_pXMaxSB);
            m_pXMaxSB->setValue(m_pMinXSpinBox->value());
        }
    } else if (fValue <= m_pMinXSpinBox->value()) {
        const QSignalBlocker block(m_pXMaxSB);
        m_pXMaxSB->setValue(m_pMinXSpinBox->value() + 1);
    } else if (sAdditionalProfileData* record = profileRecord()) {
        // The count times the step lies one step past the last point. With 512 points at step 1,
        // end is 512, and an entry of 512 is brought back to 511.
        const double end = double(pointCount()) * record->dXStep;
        if (std::trunc(fValue) >= end) {
            const QSignalBlocker block(m_pXMaxSB);
            m_pXMaxSB->setValue(end - 1);
        }
    }
    refreshProfileLimits();
}

void CHXSProfileWindow::onValueChangeYMinSpinBox(double fValue)
{
    if (m_pYMinSB->isUsingFloatDomain()) {
        if (m_pYMinSB->value() > m_pYMaxSB->value()) {
            const QSignalBlocker block(m_pYMinSB);
            m_pYMinSB->setValue(m_pYMaxSB->value());
        }
    } else if (fValue >= m_pYMaxSB->value()) {
        const QSignalBlocker block(m_pYMinSB);
        m_pYMinSB->setValue(m_pYMaxSB->value() - 1);
    }
    // Runs whether or not the value was corrected, so the partner's tool tip and the chart follow
    // the box.
    refreshProfileLimits();
}

void CHXSProfileWindow::onValueChangeYMaxSpinBox(double fValue)
{
    if (m_pYMaxSB->isUsingFloatDomain()) {
        if (m_pYMaxSB->value() < m_pYMinSB->value()) {
            const QSignalBlocker block(m_pYMaxSB);
            m_pYMaxSB->setValue(m_pYMinSB->value());
        }
    } else if (fValue <= m_pYMinSB->value()) {
        // Here the limit being edited gives way, not its partner: with Y min at 20, entering 15
        // gives 21.
        const QSignalBlocker block(m_pYMaxSB);
        m_pYMaxSB->setValue(m_pYMinSB->value() + 1);
    }
    refreshProfileLimits();
}

void CHXSProfileWindow::onReset()
{
    // The defaults are set with signals blocked, so the boxes do not trigger the redraw themselves
    // and the refresh has to follow.
    setProfileLimits();
    refreshProfileLimits();
}

void CHXSProfileWindow::onClickFullScaleChkBox()
{
    const bool limits = !m_pFullScaleChkBox->isChecked();
    // The enabled state of the Y boxes is read again by the export, which takes it as the choice
    // whether to write the Y limit lines.
    m_pYMinSB->setEnabled(limits);
    m_pYMaxSB->setEnabled(limits);
    // Switching full scale in either direction puts back the X defaults too, so a narrowed X range
    // is lost.
    onReset();
}

void CHXSProfileWindow::onClickLogScaleChkBox()
{
    if (m_pProfileView)
        m_pProfileView->setLogGraphMode(m_pLogScaleChkBox->isChecked() ? eLogGraph : eLinearGraph);
    // A refresh without a reset: the limits the user has chosen stay in force when the scale
    // changes.
    refreshProfileLimits();
}

bool CHXSProfileWindow::writeMeasurementsToFileFunction(QString strSeparator, QString strPath)
{
    if (!hxgraph::isProfileXMaxWritable(m_pXMaxSB->value())) {
        hxgraph::logGraphMessage(QStringLiteral("XMax value is not valid for writing..."), 3);
        return false;
    }
    // Without its record the profile has no units or step: nothing is written.
    sAdditionalProfileData* record = profileRecord();
    if (!record || !m_pProfileView) {
        hxgraph::logGraphMessage(QStringLiteral("Profile data error, please close and reload profile window"), 3);
        return false;
    }
    hxgraph::ProfileExport data;
    // Takes the title from the chart, so an export made while the dataset is closed carries the
    // closed mark as well.
    data.datasetName = m_pProfileView->getDatasetName();
    data.orientation = m_pOrienCombo->currentText();
    data.lineWidth = m_pWidthSpinBox->value();
    data.xMin = m_pMinXSpinBox->value();
    data.xMax = m_pXMaxSB->value();
    data.yMin = m_pYMinSB->value();
    data.yMax = m_pYMaxSB->value();
    data.yLimitLines = m_pYMinSB->isEnabled();
    data.position = m_pProfileData->lineNumber();
    data.fullScale = m_pFullScaleChkBox->isChecked();
    data.logScale = m_pLogScaleChkBox->isChecked();
    data.xUnit = QString::fromLatin1(record->szXAxisUnit);
    data.yUnit = QString::fromLatin1(record->szYAxisUnit);
    data.xStep = record->dXStep;
    data.floatDomain = m_pXMaxSB->isUsingFloatDomain();
    // The row count is worked out from the fields filled in above, so limits, step and domain have
    // to be set before this call.
    const long rows = hxgraph::profileExportRowCount(data);
    try {
        data.values.resize(size_t(rows));
    } catch (const std::bad_alloc&) {
        // The file still gets its header, followed by the reason the rows are missing.
        const QString strMessage = QStringLiteral("Not enough memory to get the data for writing...");
        hxgraph::logGraphMessage(strMessage, 3);
        data.values.clear();
        // With the values cleared, the text holds no data rows. The result is false even if this
        // file is saved, because the measurements are not in it.
        hxplot::saveExport(strPath, hxgraph::profileExportText(data, strSeparator) + strMessage.toUtf8(), false);
        return false;
    }
    // The rows come from the chart, not from the stored profile. The buffer is then cut to the
    // count returned, so that unfilled zeros at its end are not written as measurements.
    data.values.resize(m_pProfileView->getGraphData(data.values.data(), static_cast<unsigned long>(rows)));
    return hxplot::saveExport(strPath, hxgraph::profileExportText(data, strSeparator), false);
}

void CHXSProfileWindow::onClickExportBtn()
{
    hxgraph::GraphExportRequest request;
    request.window = this;
    request.button = m_pExportButton;
    request.caption = QStringLiteral("Export Line Profile Data As..");
    request.filters = QStringLiteral("Line Profile File (*.csv);;Text (*.txt)");
    request.refuseUnwritableFile = true;
    request.warningWithOkText = true;
    // The writer holds just the window pointer and reads limits, check boxes and record when it is
    // called, not when the request is built.
    request.writer = [this](const QString& separator, const QString& path) {
        return writeMeasurementsToFileFunction(separator, path);
    };
    request.reopen = [this]() { emit shootExportSignal(); };
    hxgraph::runGraphExport(request);
}
