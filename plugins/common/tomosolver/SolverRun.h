#pragma once
/// \brief Steps the solver runs share: the log entries of the cores, preparing the sequence window, the
/// sampling guard and the run-time entry.

#include "hxformats/common/HXSTypes.h"
#include "hxformats/xml/PLXMLWriter.h"
#include "hxrecon3d/model/Recon3DInfo.h"
#include "hxrecon3d/model/SelectedSeqInfo.h"

#include <QMetaObject>
#include <QString>

#include <ctime>
#include <functional>
#include <vector>

class CHXSSequenceWindow;
class ReconstructionBase;

namespace TomoSolver {

/// Clears the window's 3D volume and connects the widget's `_changeOpacity(int)` to the window's
/// `onValueChange3DOpacity(int)`, on the window's thread (waiting for it when called from another
/// thread); gives the connection. Nothing without a window.
QMetaObject::Connection prepareWindow(ReconstructionBase* widget, CHXSSequenceWindow* window);

/// Posts \a text to the log as information.
void logInfo(const QString& text);
/// Posts \a text to the log as an error.
void logError(const QString& text);

/// Posts "total run time <seconds>" (processor time since \a started, six significant digits).
void logRunTime(clock_t started);

/// The processor time of the process in seconds: the clock of the solver cores' timing entries.
double processorSeconds();

/// Runs \a sample, turning what it throws into a status: the allocation failure −100 into 34 (with
/// "Memory allocation failed" logged); another integer code is dropped and the run goes on
/// (HXS_NO_PROBLEM); any other exception gives 48. HXS_NO_PROBLEM when it returned true; on false
/// \a failed is posted as an error and 48 given.
ESTATUS guardedSampling(const std::function<bool()>& sample, const QString& failed);

/// The fixed attributes of a luminescence parameter element: "Index.Of.Refraction" (six
/// significant digits), "Median.Filter.Size" ("0" or "1") and "Data.Type" (the display unit).
AttrMap luminescenceAttributes(const Recon3DInfo& info, const SelectedSeqInfo& seq);

/// The number of samples of each image.
std::vector<int> sampleCounts(const std::vector<std::vector<SampledVertices>>& samples);

/// One zero list per image of \a measured, each as long as the image's mapped list (or, without
/// one, its measured list).
void prepareSimulated(std::vector<std::vector<float>>& simulated, const std::vector<std::vector<float>>& measured,
                      const std::vector<std::vector<float>>& mapped);

/// Sets every simulated value whose measured value is not above 0 to 0.
void zeroUnmeasured(std::vector<std::vector<float>>& simulated, const std::vector<std::vector<float>>& measured);

} // namespace TomoSolver
