#include "dcmtk/config/osconfig.h"

#include "VolumeFixtures.h"

#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/sequencewindow/HXSSequenceWindow.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"
#include "hximage/CILImage.h"
#include "hxtest/TestMain.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcmetinf.h"
#include "dcmtk/dcmdata/dcuid.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QMessageBox>
#include <QSlider>
#include <QTimer>

#include <memory>

namespace volumefixtures {

PaletteSequence::PaletteSequence(const QString& strName, const QString& strFolder,
                                 const std::function<void(CHXSSequenceDataset&)>& prepare)
    : sequence(std::make_unique<CHXSSequenceDataset>())
{
    sequence->getSequenceInfo()->setSeqDatasetName(strName);
    if (!strFolder.isEmpty())
        sequence->getSequenceInfo()->setSequenceInfoPath(strFolder);
    if (prepare)
        prepare(*sequence);
    if (!sequence->isCTSequence(false))
        sequence->getSequenceInfo()->addSection(
            new CPLSection(QStringLiteral("CT Acquisition Parameters"), QStringLiteral("CT.dcm")));
    CHXSSequenceDataset::addDataset(sequence.get());
    window = new CHXSSequenceWindow(sequence.get(), nullptr, "sequence", Qt::WindowFlags());
    CHXSSequenceWindow::m_oSeqDatasetWindowMap.insert(sequence.get(), window);
}

PaletteSequence::~PaletteSequence()
{
    reset();
}

void PaletteSequence::reset()
{
    if (!sequence)
        return;
    CHXSSequenceWindow::m_oSeqDatasetWindowMap.remove(sequence.get());
    delete window;
    window = nullptr;
    CHXSSequenceDataset::removeDataset(sequence.get());
    sequence.reset();
}

namespace {

/// Saves \a file at \a path, explicit little endian, with \a implementationVersion as the
/// Implementation Version Name of its meta header (null: the one DCMTK writes).
bool saveDicom(DcmFileFormat& file, const QString& path, const char* implementationVersion)
{
    if (!implementationVersion)
        return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
    // DCMTK puts its own version name into the meta header on save: the header is completed
    // first, the name replaced and the save told to leave the header alone.
    if (file.validateMetaInfo(EXS_LittleEndianExplicit, EWM_updateMeta).bad() ||
        file.getMetaInfo()->putAndInsertString(DCM_ImplementationVersionName, implementationVersion).bad() ||
        file.getMetaInfo()
            ->computeGroupLengthAndPadding(EGL_recalcGL, EPD_noChange, EXS_LittleEndianExplicit, EET_ExplicitLength)
            .bad())
        return false;
    return file
        .saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit, EET_ExplicitLength, EGL_recalcGL,
                  EPD_noChange, 0, 0, EWM_dontUpdateMeta)
        .good();
}

} // namespace

bool writeCt(const QString& path, const CtSlice& s)
{
    DcmFileFormat file;
    DcmDataset* ds = file.getDataset();
    char uid[100];
    ds->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    ds->putAndInsertString(DCM_SOPInstanceUID, dcmGenerateUniqueIdentifier(uid, SITE_INSTANCE_UID_ROOT));
    ds->putAndInsertString(DCM_SeriesInstanceUID, s.seriesUid);
    ds->putAndInsertString(DCM_Modality, "CT");
    ds->putAndInsertString(DCM_Manufacturer, s.manufacturer);
    ds->putAndInsertString(DCM_PatientName, "Phantom");
    ds->putAndInsertString(DCM_PixelSpacing, s.spacing);
    if (s.position)
        ds->putAndInsertString(DCM_ImagePositionPatient, s.position);
    if (s.orientation)
        ds->putAndInsertString(DCM_ImageOrientationPatient, s.orientation);
    ds->putAndInsertString(DCM_SliceThickness, "2");
    if (s.imageType)
        ds->putAndInsertString(DCM_ImageType, s.imageType);
    if (s.sliceLocation)
        ds->putAndInsertString(DCM_SliceLocation, s.sliceLocation);
    if (s.patientPosition)
        ds->putAndInsertString(DCM_PatientPosition, s.patientPosition);
    ds->putAndInsertString(DCM_RescaleIntercept, QByteArray::number(s.intercept).constData());
    ds->putAndInsertString(DCM_RescaleSlope, s.slope);
    ds->putAndInsertUint16(DCM_SamplesPerPixel, 1);
    ds->putAndInsertString(DCM_PhotometricInterpretation, s.photometric);
    ds->putAndInsertUint16(DCM_Rows, Uint16(s.rows));
    ds->putAndInsertUint16(DCM_Columns, Uint16(s.columns));
    if (s.bits != 16 && s.bits != 32 && s.bits != 64)
        return false;
    const int nStored = s.bitsStored > 0 ? s.bitsStored : s.bits;
    ds->putAndInsertUint16(DCM_BitsAllocated, Uint16(s.bits));
    ds->putAndInsertUint16(DCM_BitsStored, Uint16(nStored));
    ds->putAndInsertUint16(DCM_HighBit, Uint16(nStored - 1));
    ds->putAndInsertUint16(DCM_PixelRepresentation, s.isSigned ? 1 : 0);
    if (s.frames > 1)
        ds->putAndInsertString(DCM_NumberOfFrames, QByteArray::number(s.frames).constData());
    const size_t count = size_t(s.rows) * size_t(s.columns) * size_t(s.frames);
    if (s.values.size() != count)
        return false;
    if (s.bits == 64) {
        // 64-bit samples go in as bytes of the host's (little-endian) order, as OW data.
        std::vector<Uint64> words(count);
        for (size_t i = 0; i < count; ++i)
            words[i] = Uint64(s.values[i]);
        if (ds->putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8*>(words.data()),
                                       static_cast<unsigned long>(count * 8)).bad())
            return false;
    } else if (s.bits == 32) {
        // 32-bit samples go in as bytes of the host's (little-endian) order, as OW data.
        std::vector<Uint32> words(count);
        for (size_t i = 0; i < count; ++i)
            words[i] = Uint32(s.values[i]);
        if (ds->putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8*>(words.data()),
                                       static_cast<unsigned long>(count * 4)).bad())
            return false;
    } else {
        std::vector<Uint16> words(count);
        for (size_t i = 0; i < count; ++i)
            words[i] = Uint16(s.values[i]);
        if (ds->putAndInsertUint16Array(DCM_PixelData, words.data(), static_cast<unsigned long>(count)).bad())
            return false;
    }
    return saveDicom(file, path, s.implementationVersion);
}

bool rewriteSamples(const QString& path, int nBits, const std::function<qint64(qint64)>& value)
{
    if (nBits != 8 && nBits != 16 && nBits != 32)
        return false;
    DcmFileFormat file;
    if (file.loadFile(QFile::encodeName(path).constData()).bad())
        return false;
    DcmDataset* ds = file.getDataset();
    ds->loadAllDataIntoMemory();
    Uint16 nAllocated = 0, nRepresentation = 0, nRows = 0, nColumns = 0;
    const Uint16* pWords = nullptr;
    unsigned long nCount = 0;
    if (ds->findAndGetUint16(DCM_BitsAllocated, nAllocated).bad() || nAllocated != 16 ||
        ds->findAndGetUint16(DCM_Rows, nRows).bad() || ds->findAndGetUint16(DCM_Columns, nColumns).bad() ||
        ds->findAndGetUint16Array(DCM_PixelData, pWords, &nCount).bad() || !pWords ||
        nCount < static_cast<unsigned long>(nRows) * nColumns)
        return false;
    ds->findAndGetUint16(DCM_PixelRepresentation, nRepresentation);
    const bool bSigned = nRepresentation == 1;
    // The new samples in two's complement within their bits allocated, little-endian as the file
    // keeps them; 8- and 32-bit samples go in as bytes, as writeCt puts its 32-bit ones.
    const size_t nBytes = size_t(nBits / 8);
    std::vector<Uint8> bytes(size_t(nCount) * nBytes);
    std::vector<Uint16> words(nCount);
    for (unsigned long i = 0; i < nCount; ++i) {
        const quint64 v = quint64(value(bSigned ? qint64(Sint16(pWords[i])) : qint64(pWords[i])));
        words[i] = Uint16(v);
        for (size_t b = 0; b < nBytes; ++b)
            bytes[i * nBytes + b] = Uint8(v >> (8 * b));
    }
    if (ds->findAndDeleteElement(DCM_PixelData).bad() ||
        ds->putAndInsertUint16(DCM_BitsAllocated, Uint16(nBits)).bad() ||
        ds->putAndInsertUint16(DCM_BitsStored, Uint16(nBits)).bad() ||
        ds->putAndInsertUint16(DCM_HighBit, Uint16(nBits - 1)).bad())
        return false;
    const OFCondition put = nBits == 16 ? ds->putAndInsertUint16Array(DCM_PixelData, words.data(), nCount)
                                        : ds->putAndInsertUint8Array(DCM_PixelData, bytes.data(),
                                                                     static_cast<unsigned long>(bytes.size()));
    return put.good() && saveDicom(file, path, nullptr);
}

bool markImplementation(const QString& path, const char* implementationVersion)
{
    DcmFileFormat file;
    if (file.loadFile(QFile::encodeName(path).constData()).bad())
        return false;
    file.getDataset()->loadAllDataIntoMemory();
    return saveDicom(file, path, implementationVersion);
}

QStringList writeDeepSeries(const QString& folder)
{
    QStringList files;
    for (int k = 0; k < 3; ++k) {
        CtSlice s;
        s.rows = 20;
        s.columns = 40;
        s.bits = 32;
        s.isSigned = false;
        s.intercept = 0;
        const QByteArray position = "0\\0\\" + QByteArray::number(2 * k);
        s.position = position.constData();
        for (int i = 0; i < s.rows * s.columns; ++i)
            s.values.push_back(100000 + 500000 * k + i);
        files << folder + QStringLiteral("/deep%1.dcm").arg(k);
        if (!writeCt(files.last(), s))
            return QStringList();
    }
    return files;
}

CtSlice tissueFrames(int nScale, int nBits)
{
    CtSlice s;
    s.frames = 20;
    s.rows = 20;
    s.columns = 20;
    s.bits = nBits;
    s.isSigned = false;
    s.intercept = 0;
    for (int f = 0; f < s.frames; ++f)
        for (int i = 0; i < s.rows * s.columns; ++i)
            s.values.push_back(nScale * (1000 + (f * 20 + i) % 100));
    return s;
}

void dragSliderTo(QSlider* pSlider, int nValue)
{
    pSlider->setSliderDown(true);
    pSlider->setValue(nValue);
    pSlider->setSliderDown(false);
}

namespace {
int g_boxAnswerers = 0;
}

BoxAnswerer::BoxAnswerer(bool bYes) : yes(bYes)
{
    ++g_boxAnswerers;
    QObject::connect(&timer, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        texts << box->text();
        QAbstractButton* pick = box->button(yes ? QMessageBox::Yes : QMessageBox::No);
        if (!pick && !box->buttons().isEmpty())
            pick = box->buttons().first();
        if (pick)
            pick->click();
        else
            box->done(0);
    });
    timer.start(10);
}

BoxAnswerer::~BoxAnswerer()
{
    --g_boxAnswerers;
}

namespace {

// Every volume load times a pre-rendering pass against the quality mode's frame-time limit and
// asks whether to keep the quality mode when the pass is too slow. How long the pass takes is the
// machine's, not the test's: a loaded machine running the sanitizers can miss the limit where an
// idle one meets it, and the question would then wait for nobody. For every test of this program
// the question is answered as a fast GPU's machine never asks it: the quality mode is kept. The
// tests of the question itself hold a BoxAnswerer, and this one stands aside while they do.
// A load into a sequence whose shown volume was never saved asks first whether to save it; tests
// that load again for other reasons answer No, as one who only looks does.
class RenderModeQuestionAnswered : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        m_timer = std::make_unique<QTimer>();
        QObject::connect(m_timer.get(), &QTimer::timeout, [] {
            if (g_boxAnswerers > 0)
                return;
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (box->windowTitle().startsWith(QLatin1String("Choose 3D Rendering Mode"))) {
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
            } else if (box->text().startsWith(QLatin1String("Save 3D Multi-Modality result for sequence"))) {
                if (QAbstractButton* no = box->button(QMessageBox::No))
                    no->click();
            }
        });
        m_timer->start(20);
    }
    void TearDown() override { m_timer.reset(); }

private:
    std::unique_ptr<QTimer> m_timer;
};

[[maybe_unused]] ::testing::Environment* const g_renderModeQuestion =
    ::testing::AddGlobalTestEnvironment(new RenderModeQuestionAnswered);

} // namespace

ProgressCanceller::ProgressCanceller(int nSteps) : steps(nSteps)
{
    QObject::connect(&timer, &QTimer::timeout, [this] {
        if (cancelled)
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->inherits("CHXSProgressBar") || !w->isVisible())
                continue;
            auto* pLabel = w->findChild<QLabel*>(QStringLiteral("m_pActivityLabel"));
            const QString text = pLabel ? pLabel->text() : QString();
            if (text != lastActivity) {
                lastActivity = text;
                ++seen;
            }
            if (seen < steps)
                return;
            if (auto* pCancel = w->findChild<QPushButton*>(QStringLiteral("m_pCancelButton"))) {
                pCancel->click();
                cancelled = true;
            }
            return;
        }
    });
    timer.start(0);
}

InfoDialogAnswerer::InfoDialogAnswerer(std::function<void(QDialog*)> fn) : answer(std::move(fn))
{
    QObject::connect(&timer, &QTimer::timeout, [this] {
        auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!pDialog || pDialog->objectName() != QLatin1String("Volume File Information") || !pDialog->isVisible())
            return;
        ++shown;
        answer(pDialog);
    });
    timer.start(10);
}

bool writeTiff(const QString& path, int width, int height, const std::function<int(int)>& value)
{
    std::vector<quint16> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = quint16(value(int(i)));
    CILImage image;
    return image.initWithData(HXS_DT_UINT16, width, height, pixels.data()) && image.saveAsTIFF(path);
}

QStringList writeRampSeries(const QString& folder, int nSlices)
{
    // Coronal slices, placed from the last along z: file k, k-th along y, lies at z = n − 1 − k.
    QStringList files;
    for (int k = 0; k < nSlices; ++k) {
        CtSlice s;
        s.rows = s.columns = 20;
        s.spacing = "1\\1";
        s.orientation = "1\\0\\0\\0\\0\\-1";
        const QByteArray position = "0\\" + QByteArray::number(2 * k) + "\\0";
        s.position = position.constData();
        s.values.assign(size_t(s.rows * s.columns), 100 * (nSlices - 1 - k));
        files << folder + QStringLiteral("/ct%1.dcm").arg(k);
        if (!writeCt(files.last(), s))
            return QStringList();
    }
    return files;
}

} // namespace volumefixtures

#include "hxformats/common/PLPlatform.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace {

// The palette empties its temporary folder below the application-support root: the tests give it
// a root of their own.
class TemporarySupportRoot : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_pDir = std::make_unique<QTemporaryDir>();
        hxformats::setApplicationSupportRoot(m_pDir->path());
    }
    void TearDown() override
    {
        hxformats::setApplicationSupportRoot(hxtest::suiteSupportRoot());
        m_pDir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_pDir;
};

::testing::Environment* const g_pSupportRoot = ::testing::AddGlobalTestEnvironment(new TemporarySupportRoot);

} // namespace
