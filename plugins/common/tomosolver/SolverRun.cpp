/*
 * Supplies the steps around a solver core: preparing the window, running the sampler under guard,
 * shaping the simulated rows and logging. The order matters for the simulated data:
 * prepareSimulated lays out zeroed rows before the core fills them, and zeroUnmeasured afterwards
 * clears the entries without a measurement. The caller owns the connection returned by
 * prepareWindow and has to disconnect it when the run ends.
 */
#include "tomosolver/SolverRun.h"

#include "hxcore/scene3d/C3DVolume.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxrecon3d/solver/ReconstructionBase.h"
#include "hxtoolkit/log/CHXSLog.h"
#include "hxtoolkit/thread/ThreadOrder.h"


namespace TomoSolver {

void logInfo(const QString& text)
{
    postLogEntry(text, 1);
}

void logError(const QString& text)
{
    postLogEntry(text, 3);
}

QMetaObject::Connection prepareWindow(ReconstructionBase* widget, CHXSSequenceWindow* window)
{
    QMetaObject::Connection connection;
    if (!window || !widget)
        return connection;
    // The step stores the connection through a reference to a local, so it relies on the call
    // below waiting. If it is not run, the returned connection is empty and tests as false.
    const auto step = [widget, window, &connection] {
        if (C3DVolume* volume = window->get3DVolume())
            volume->clear();
        connection = QObject::connect(widget, SIGNAL(_changeOpacity(int)), window, SLOT(onValueChange3DOpacity(int)));
    };
    // Not made when the run was asked to stop before the step's turn.
    hxtoolkit::runOnThreadOf(*window, step, widget->stopFlag());
    return connection;
}

void logRunTime(clock_t started)
{
    // Ticks become seconds: 2,500,000 ticks at 1,000,000 per second are logged as 2.5.
    postLogEntry(QStringLiteral("total run time %1").arg(double(clock() - started) / CLOCKS_PER_SEC, 0, 'g', 6), 1);
}

double processorSeconds()
{
    return double(clock()) / CLOCKS_PER_SEC;
}

ESTATUS guardedSampling(const std::function<bool()>& sample, const QString& failed)
{
    try {
        // A sampler that returns false falls through to the message at the end; one that throws
        // something other than an int gives the same status without a message.
        if (sample())
            return HXS_NO_PROBLEM;
    } catch (int code) {
        if (code == -100) {
            postLogEntry(QStringLiteral("Memory allocation failed"), 3);
            return HXS_OUT_OF_MEMORY;
        }
        // Any other code is dropped: the run goes on with the samples drawn so far, and the core
        // names a run it cannot make.
        return HXS_NO_PROBLEM;
    } catch (...) {
        return HXS_INVALID_INPUT;
    }
    postLogEntry(failed, 3);
    return HXS_INVALID_INPUT;
}

AttrMap luminescenceAttributes(const Recon3DInfo& info, const SelectedSeqInfo& seq)
{
    AttrMap fixed;
    // Six significant digits hide the float's rounding: 1.4f widened to double is about 1.39999998
    // but is written as 1.4.
    fixed.insert(QStringLiteral("Index.Of.Refraction"), QString::number(double(info.m_fIndexOfRefraction), 'g', 6));
    fixed.insert(QStringLiteral("Median.Filter.Size"), seq.m_bMedianFilter ? QStringLiteral("1") : QStringLiteral("0"));
    fixed.insert(QStringLiteral("Data.Type"), QString::number(seq.m_iUnit));
    return fixed;
}

std::vector<int> sampleCounts(const std::vector<std::vector<SampledVertices>>& samples)
{
    std::vector<int> counts;
    counts.reserve(samples.size());
    for (const auto& image : samples)
        counts.push_back(int(image.size()));
    return counts;
}

void prepareSimulated(std::vector<std::vector<float>>& simulated, const std::vector<std::vector<float>>& measured,
                      const std::vector<std::vector<float>>& mapped)
{
    simulated.assign(measured.size(), {});
    // A row takes the length of the mapped data when that image has one, else that of the measured
    // row.
    for (size_t i = 0; i < measured.size(); ++i)
        simulated[i].assign(i < mapped.size() ? mapped[i].size() : measured[i].size(), 0.0f);
}

void zeroUnmeasured(std::vector<std::vector<float>>& simulated, const std::vector<std::vector<float>>& measured)
{
    for (size_t i = 0; i < simulated.size(); ++i)
        for (size_t j = 0; j < simulated[i].size(); ++j)
            if (!(i < measured.size() && j < measured[i].size() && measured[i][j] > 0.0f))
                simulated[i][j] = 0.0f;
}

} // namespace TomoSolver
