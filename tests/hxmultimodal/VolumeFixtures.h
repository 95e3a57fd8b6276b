#pragma once
/// \brief Volume files written by the tests: DICOM slices and multi-frame files through DCMTK,
/// TIFF images through the image library.

#include "hxtest/MessageCapture.h"

#include <QString>
#include <QStringList>

class CHXSSequenceDataset;
class CHXSSequenceWindow;
class QDialog;
class QSlider;

#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace volumefixtures {

struct CtSlice {
    int rows = 4;
    int columns = 5;
    int frames = 1;
    bool isSigned = true;
    double intercept = -1024;
    const char* slope = "1";
    const char* position = "0\\0\\0";    ///< null: no position
    const char* orientation = "1\\0\\0\\0\\1\\0";
    const char* photometric = "MONOCHROME2";
    const char* manufacturer = "Test Maker";
    const char* spacing = "0.5\\0.25";
    const char* seriesUid = "1.2.3.4";
    const char* imageType = nullptr;       ///< Image Type, e.g. "ORIGINAL\\PRIMARY\\SAGITTAL"
    const char* sliceLocation = nullptr;   ///< Slice Location
    const char* patientPosition = nullptr; ///< Patient Position, e.g. "FFS"
    int bits = 16;           ///< bits allocated per sample: 16, 32 or 64
    int bitsStored = 0;      ///< bits stored per sample; 0: all the bits allocated
    /// Implementation Version Name of the meta header (e.g. "HXS3D_2.0" for a file of this
    /// system's own export); null: the one DCMTK writes.
    const char* implementationVersion = nullptr;
    std::vector<int> values; ///< rows × columns × frames stored values
};

/// A sequence the volume palette works on, as the program opens one: named \a strName and known
/// by its id, in the folder \a strFolder (with its closing '/') when one is given, with a sequence
/// window of its own, and a CT sequence (its "CT Acquisition Parameters" section, unless \a prepare
/// gave it one). \a prepare (its datasets, its sections) runs before the window is made. The
/// window and the sequence go with the object, or at reset().
struct PaletteSequence {
    explicit PaletteSequence(const QString& strName, const QString& strFolder = QString(),
                             const std::function<void(CHXSSequenceDataset&)>& prepare = {});
    ~PaletteSequence();
    PaletteSequence(const PaletteSequence&) = delete;
    PaletteSequence& operator=(const PaletteSequence&) = delete;
    /// Closes the window and deletes the sequence (no palette is told).
    void reset();
    CHXSSequenceDataset* get() const { return sequence.get(); }
    std::unique_ptr<CHXSSequenceDataset> sequence;
    CHXSSequenceWindow* window = nullptr;
};

/// Writes \a slice as a DICOM file; false on any failure.
bool writeCt(const QString& path, const CtSlice& slice);

/// Rewrites the 16-bit DICOM file \a path in place: its samples become \a nBits bits allocated
/// and stored (8, 16 or 32, the high bit the one below), each stored value v (signed when its
/// Pixel Representation says so) becoming \a value(v); every other element stays. False on any
/// failure.
bool rewriteSamples(const QString& path, int nBits, const std::function<qint64(qint64)>& value);

/// Rewrites the DICOM file \a path in place with \a implementationVersion as the Implementation
/// Version Name of its meta header, as this system's own export marks its files ("HXS3D_2.0").
bool markImplementation(const QString& path, const char* implementationVersion);

/// Writes \a nSlices coronal CT slices of 20 × 20 one-millimetre pixels, 2 mm apart, as
/// "ct<k>.dcm" in \a folder: they load as a 20 × 20 × nSlices block whose plane z holds 100·z
/// (file k lies at z = nSlices − 1 − k). The files, empty when one could not be written.
QStringList writeRampSeries(const QString& folder, int nSlices);

/// Writes three axial slices of 20 rows and 40 columns of unsigned 32-bit samples, 2 mm apart, as
/// "deep<k>.dcm" in \a folder: pixel i of slice k holds 100000 + 500000·k + i. The files, empty
/// when one could not be written.
QStringList writeDeepSeries(const QString& folder);

/// A multi-frame file of 20 frames of 20 × 20 unsigned pixels, tissue at the levels 1000 to 1099
/// (pixel i of frame f at 1000 + (20·f + i) mod 100), each multiplied by \a nScale; with
/// \a nBits 32 the samples take 32 bits.
CtSlice tissueFrames(int nScale = 1, int nBits = 16);

/// Moves \a pSlider to \a nValue as a drag does: pressed, moved, released (the release is what
/// the palette's opacity slider reacts to).
void dragSliderTo(QSlider* pSlider, int nValue);

/// Writes a grey 16-bit TIFF of \a width × \a height whose pixel i is \a value(i).
bool writeTiff(const QString& path, int width, int height, const std::function<int(int)>& value);

/// Answers every message box that comes up: Yes when it has one and \a bYes is set, else No,
/// else its first button; the texts are kept.
/// While one lives, the program-wide answer to the rendering-mode question (below) stands aside.
struct BoxAnswerer {
    explicit BoxAnswerer(bool bYes = true);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;
    bool yes;
    QStringList texts;
    QTimer timer;
};

/// Clicks Cancel in a load's progress dialog as soon as it has shown \a nSteps activities (0: at
/// once), polling in the reader's own event processing; `cancelled` tells whether it did.
struct ProgressCanceller {
    explicit ProgressCanceller(int nSteps = 0);
    ProgressCanceller(const ProgressCanceller&) = delete;
    ProgressCanceller& operator=(const ProgressCanceller&) = delete;
    int steps;
    int seen = 0;
    bool cancelled = false;
    QString lastActivity;
    QTimer timer;
};

/// Answers the volume information dialog when a reader shows it: \a answer gets the dialog (it
/// accepts or rejects it); `shown` counts the dialogs.
struct InfoDialogAnswerer {
    explicit InfoDialogAnswerer(std::function<void(QDialog*)> answer);
    InfoDialogAnswerer(const InfoDialogAnswerer&) = delete;
    InfoDialogAnswerer& operator=(const InfoDialogAnswerer&) = delete;
    std::function<void(QDialog*)> answer;
    int shown = 0;
    QTimer timer;
};

/// Collects the messages Qt's handler gets (the log's fallback among them) while it lives.
using MessageCapture = hxtest::MessageCapture;

} // namespace volumefixtures
