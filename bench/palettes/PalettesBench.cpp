// Result XML, photo mask and label editing against plain baselines of the same run:
// - XML write: a mesh of 100,000 vertices and 200,000 triangles, one element each, against one
//   buffered write of the same bytes;
// - XML read: loading that file and walking every vertex and triangle, against parsing the same
//   bytes into a DOM document;
// - photo mask at 2048 x 2048, 16 bit: a slider step (threshold, 3 x 3 erode and dilate, hole
//   closing), an automatic step with Otsu's threshold, the bimodal threshold and the composite,
//   against a copy of the photograph;
// - one keystroke in the label editor of a sequence of 50 datasets with 20 labels (a letter typed,
//   then taken back with Backspace), against writing the same values into the records directly.
// The ratios are printed after the run.

#include "HxBench.h"

#include "hxcore/dataset/HXSDataset.h"
#include "hxcore/dataset/CSLComposite.h"
#include "hxcore/windows/HXImageInfoEdit.h"
#include "hxcore/results/PLResultXMLWrapper.h"
#include "hxcore/sequence/HXSSequenceDataset.h"
#include "hxcore/windows/HXSChildWindow.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLSection.h"
#include "hximage/CILImage.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextTable>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kVertices = 100000;
// At most twice kVertices: the first corner of triangle t is t / 2 and is not wrapped, so a larger
// count would produce indices past the last vertex.
constexpr int kTriangles = 200000;
// The ellipse and hole coordinates in photograph() are fixed numbers for a side of 2048, so
// changing this alone moves the figure off centre.
constexpr long kSize = 2048;
constexpr int kDatasets = 50;
// Up to 100 labels keep their numeric order when sorted by name, because labelName() pads to two
// digits.
constexpr int kLabels = 20;

QTemporaryDir& folder()
{
    // Lives until the program ends, and its destructor then removes the folder with every file the
    // benchmarks wrote into it.
    static QTemporaryDir dir;
    return dir;
}

QString meshPath()
{
    return folder().filePath(QStringLiteral("mesh.xml"));
}

// The attribute values of every vertex and triangle, made once: the benchmark times the writer,
// not the caller's number formatting.
struct MeshValues {
    std::vector<QStringList> vertices;
    std::vector<QStringList> triangles;
};

const MeshValues& meshValues()
{
    static MeshValues m = [] {
        MeshValues v;
        v.vertices.reserve(kVertices);
        for (int i = 0; i < kVertices; ++i)
            v.vertices.push_back({CPLResultXMLWrapper::numberText(std::sin(i * 0.001) * 3.5),
                                  CPLResultXMLWrapper::numberText(std::cos(i * 0.0013) * 2.25),
                                  CPLResultXMLWrapper::numberText(i * 0.0001)});
        v.triangles.reserve(kTriangles);
        for (int t = 0; t < kTriangles; ++t) {
            const int a = t / 2;
            // Triangles 2a and 2a + 1 share the corners a and a + 1 and differ in the third. For t
            // = 1 this gives 0, 1, 3; for the last, t = 199,999, the modulo wraps the corners to
            // 99999, 0, 2.
            v.triangles.push_back({QString::number(a), QString::number((a + 1) % kVertices),
                                   QString::number((a + 2 + t % 2) % kVertices)});
        }
        return v;
    }();
    return m;
}

// Writes the whole mesh document to the path, from the shared value lists. Returns false if the
// file can't be created, otherwise what close() reports. Elements are closed in the reverse order
// of opening, so a new section has to keep its pair of calls nested.
bool writeMesh(const QString& strPath)
{
    const MeshValues& m = meshValues();
    CPLResultXMLWrapper w;
    if (!w.createXMLFile(strPath, QStringLiteral("1.0")))
        return false;
    w.writeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
    w.writeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"));
    w.writeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Vertex.Data"), QStringLiteral("No.of.Vertices"), kVertices);
    QStringList names = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    const QString strVertex = QStringLiteral("HX3.0.SLA.Mesh.Vertex");
    // The cast is needed because the list goes to a non-const reference. The lists are static and
    // serve every later write too, so they must come back unchanged.
    for (const QStringList& values : m.vertices)
        w.writeAtomTag(strVertex, names, const_cast<QStringList&>(values));
    w.closeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Vertex.Data"));
    w.writeOpenTag(QStringLiteral("HX3.0.SLA.Triangle.Data"), QStringLiteral("No.of.Triangles"), kTriangles);
    QStringList corners = {QStringLiteral("Vertex1"), QStringLiteral("Vertex2"), QStringLiteral("Vertex3")};
    const QString strTriangle = QStringLiteral("HX3.0.SLA.Triangle.Data.Triangle");
    for (const QStringList& values : m.triangles)
        w.writeAtomTag(strTriangle, corners, const_cast<QStringList&>(values));
    w.closeOpenTag(QStringLiteral("HX3.0.SLA.Triangle.Data"));
    w.closeOpenTag(QStringLiteral("HX3.0.SLA.Mesh.Data"));
    w.closeOpenTag(QStringLiteral("HX3.0.SLA.Data"));
    w.closeOpenTag(QStringLiteral("HX3.0.Analysis.Data"));
    return w.close();
}

// Writes the mesh once and reads it back, so the baselines work on exactly the bytes that the
// writer produces. The first call also leaves mesh.xml in the folder, which BM_XmlRead loads, and
// builds meshValues() on the way.
const QByteArray& meshBytes()
{
    static QByteArray bytes = [] {
        writeMesh(meshPath());
        QFile f(meshPath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    return bytes;
}

void BM_XmlWriteBaseline(benchmark::State& state)
{
    const QByteArray& bytes = meshBytes();
    const QString strPath = folder().filePath(QStringLiteral("plain.xml"));
    for (auto _ : state) {
        QSaveFile f(strPath);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        // The commit belongs to the measured work: QSaveFile writes to a temporary file, and only
        // this call puts it in place under the final name.
        benchmark::DoNotOptimize(f.commit());
    }
}

void BM_XmlWrite(benchmark::State& state)
{
    // Called for its side effect: the value lists exist before the loop, so number formatting is
    // not timed.
    meshBytes();
    // A name of its own keeps the writer away from mesh.xml, which the read benchmark depends on.
    const QString strPath = folder().filePath(QStringLiteral("written.xml"));
    for (auto _ : state)
        benchmark::DoNotOptimize(writeMesh(strPath));
}

void BM_XmlReadBaseline(benchmark::State& state)
{
    const QByteArray& bytes = meshBytes();
    for (auto _ : state) {
        // Declared inside the loop, so tearing down the tree counts as part of each iteration.
        QDomDocument doc;
        benchmark::DoNotOptimize(doc.setContent(bytes));
    }
}

void BM_XmlRead(benchmark::State& state)
{
    // Makes sure that mesh.xml exists, even if this benchmark is the first to run.
    meshBytes();
    for (auto _ : state) {
        CPLResultXMLWrapper r;
        r.loadXMLFile(meshPath());
        unsigned int nVertices = 0, nTriangles = 0;
        double sum = 0;
        r.getVertexCount(&nVertices);
        for (unsigned int v = 0; v < nVertices; ++v) {
            double x = 0, y = 0, z = 0;
            // The last argument is 0 for the first vertex and 1 for each one after it, so the walk
            // has to go in order from the start. The triangle walk below follows the same pattern.
            r.getvertexValues(&x, &y, &z, v == 0 ? 0 : 1);
            sum += x + y + z;
        }
        r.getTriangleCount(&nTriangles);
        for (unsigned int t = 0; t < nTriangles; ++t) {
            int a = 0, b = 0, c = 0;
            r.getTriangleVertices(&a, &b, &c, t == 0 ? 0 : 1);
            sum += a + b + c;
        }
        // The sum uses every value read, so that the compiler can't drop the walk.
        benchmark::DoNotOptimize(sum);
    }
}

// A photograph: a bright animal-like ellipse with two darker holes on a dim, slightly noisy bed.
CILImage* photograph(HXSDataTypes eType)
{
    // The caller owns the returned image; photo16() and compositeInputs() both put it into a
    // unique_ptr at once.
    auto* p = new CILImage;
    p->InitWithType(eType, kSize, kSize);
    for (long y = 0; y < kSize; ++y)
        for (long x = 0; x < kSize; ++x) {
            const double dx = (x - 1024.0) / 700.0, dy = (y - 1024.0) / 420.0;
            const bool bInside = dx * dx + dy * dy < 1.0;
            const bool bHole = std::hypot(x - 900.0, y - 1000.0) < 40 || std::hypot(x - 1200.0, y - 1100.0) < 25;
            // The pattern adds 0 to 1024, so the body spans 30000 to 31024 and the bed and holes
            // 2000 to 3024: two well separated groups that also fit 16 bits. At the centre, x = y
            // = 1024, the pattern is 20480 % 257 = 177, times 4, which gives 30708.
            const double value = (bInside && !bHole ? 30000.0 : 2000.0) + ((x * 7 + y * 13) % 257) * 4.0;
            // The row comes first, then the column.
            p->setValue(y, x, value);
        }
    p->RefreshImageStats();
    return p;
}

// One shared photograph, built on first use and handed out as const. Benchmarks that need a
// non-const image take their own copy.
const CILImage& photo16()
{
    static std::unique_ptr<CILImage> p(photograph(HXS_DT_UINT16));
    return *p;
}

void BM_PhotoCopy(benchmark::State& state)
{
    for (auto _ : state) {
        // Construction and destruction of the copy are both timed. This one 16-bit copy is the
        // baseline of all four mask benchmarks.
        CILImage copy(photo16());
        benchmark::DoNotOptimize(copy.get_data());
    }
}

void BM_MaskSliderStep(benchmark::State& state)
{
    // Declared before the composite, which is given its address, so that it is destroyed after it.
    // Copied outside the loop, so unlike in the Otsu step the copy is not timed.
    CILImage photo(photo16());
    CSLComposite composite;
    composite.setAutoThreshold(false);
    composite.setPhotoImage(&photo);
    float fPercent = 40.0f;
    for (auto _ : state) {
        // The threshold changes in every iteration, starting with 41, so no step repeats the
        // setting of the one before.
        fPercent = fPercent == 40.0f ? 41.0f : 40.0f;
        composite.setThresholdPercent(fPercent);
        benchmark::DoNotOptimize(composite.generateMaskImage());
    }
}

void BM_MaskOtsuStep(benchmark::State& state)
{
    for (auto _ : state) {
        // Otsu's routine converts its image in place, so every step starts from a copy, as the
        // dialog's automatic step does.
        CILImage photo(photo16());
        CSLComposite composite;
        composite.setAutoThreshold(true);
        composite.setThresholdMethod(0);
        composite.setPhotoImage(&photo);
        benchmark::DoNotOptimize(composite.generateMaskImage());
    }
}

void BM_MaskBimodal(benchmark::State& state)
{
    for (auto _ : state) {
        // The copy is part of the timed step here too, so the ratio to PhotoCopy includes about
        // one copy.
        CILImage photo(photo16());
        benchmark::DoNotOptimize(CSLComposite::AutomaticThresholdBimodal(&photo));
    }
}

// Photograph, structure and reference image of the composite, in double as it asks.
std::vector<std::unique_ptr<CILImage>>& compositeInputs()
{
    static std::vector<std::unique_ptr<CILImage>> images = [] {
        std::vector<std::unique_ptr<CILImage>> v;
        // The three images have identical pixels. In double each holds 32 MiB, four times the 8
        // MiB of the 16-bit photograph that the baseline copies.
        for (int i = 0; i < 3; ++i)
            v.emplace_back(photograph(HXS_DT_DOUBLE));
        return v;
    }();
    return images;
}

void BM_MaskComposite(benchmark::State& state)
{
    auto& images = compositeInputs();
    CSLComposite composite;
    composite.setPhotoImage(images[0].get());
    // The mask is made once before the loop, so the timing covers only the composite.
    composite.generateMaskImage();
    composite.setSLImages(images[1].get(), images[2].get());
    for (auto _ : state)
        benchmark::DoNotOptimize(composite.generateCompositeImage());
}

// The data window kind that shows a sequence, as the label editor sees it.
class SequenceWindow : public CHXSChildWindow {
public:
    explicit SequenceWindow(CHXSSequenceDataset* pSequence)
        : CHXSChildWindow(nullptr, nullptr, Qt::WindowFlags())
        , m_pSequence(pSequence)
    {
    }
    bool getIsSequenceWindow() const override { return true; }
    CHXSSequenceDataset* getSequenceDataset() override { return m_pSequence; }

private:
    // Not owned: the sequence has to outlive the window.
    CHXSSequenceDataset* m_pSequence;
};

QString labelName(int i)
{
    // Padded with a zero, for example "Label 07", so that sorting by name gives the numeric order.
    return QStringLiteral("Label %1").arg(i, 2, 10, QLatin1Char('0'));
}

// Fifty datasets, each with a section of label values and a section for the displayed choices,
// tied together in one sequence. The vector owns the datasets, while the sequence is given plain
// pointers to them.
struct LabelledSequence {
    LabelledSequence()
    {
        for (int d = 0; d < kDatasets; ++d) {
            auto p = std::make_unique<CHXSDataset>();
            auto* pLabels = new CPLSection(QStringLiteral("User Label Name Set"), QStringLiteral("Helvix"));
            for (int i = 0; i < kLabels; ++i)
                pLabels->addKeyValue(labelName(i), QStringLiteral("value %1").arg(i));
            p->getClickInfo()->addSection(pLabels);
            auto* pInput = new CPLSection(QStringLiteral("User Input"), QStringLiteral("Helvix"));
            pInput->addKeyValue(QStringLiteral("Displayed Key Choices"), QString());
            p->getClickInfo()->addSection(pInput);
            sequence.addDataset(p.get());
            p->setBelongsToSequence(&sequence);
            // Moving the unique_ptr leaves the dataset at its address, so the pointer just given
            // to the sequence stays valid.
            datasets.push_back(std::move(p));
        }
    }
    ~LabelledSequence()
    {
        // Members are destroyed in reverse order, so the datasets go before the sequence. Each one
        // is therefore detached in both directions first; otherwise the sequence would be left
        // with pointers to deleted datasets.
        for (auto& p : datasets) {
            p->setBelongsToSequence(nullptr);
            sequence.removeDataset(p.get());
        }
    }
    CHXSSequenceDataset sequence;
    std::vector<std::unique_ptr<CHXSDataset>> datasets;
};

QStringList allLabels()
{
    QStringList lst;
    for (int i = 0; i < kLabels; ++i)
        lst << labelName(i);
    return lst;
}

void BM_LabelWriteBaseline(benchmark::State& state)
{
    LabelledSequence s;
    const QStringList lstLabels = allLabels();
    // The keystrokes alternate between typing a letter and taking it back, so the value stays a
    // label's length however many steps run.
    QString strTail;
    for (auto _ : state) {
        if (strTail.isEmpty())
            strTail += QLatin1Char('x');
        else
            strTail.chop(1);
        for (auto& p : s.datasets) {
            // The lookup result is checked before each use, so a dataset without the section is
            // passed over.
            CPLSection* pLabels = (*p->getAnalyzedClickInfo())[QStringLiteral("User Label Name Set")];
            CPLSection* pInput = (*p->getAnalyzedClickInfo())[QStringLiteral("User Input")];
            QString strChoices;
            for (int i = 0; i < kLabels; ++i) {
                // All 20 labels are written although only the first one changes. With the choices
                // that makes 21 values per dataset, or 1050 for each simulated keystroke.
                if (pLabels)
                    pLabels->addKeyValue(lstLabels[i], i == 0 ? QStringLiteral("value 0") + strTail
                                                              : QStringLiteral("value %1").arg(i));
                strChoices += lstLabels[i] + QLatin1Char(';');
            }
            if (pInput)
                pInput->addKeyValue(QStringLiteral("Displayed Key Choices"), strChoices);
            p->setModified(true);
        }
    }
}

void BM_LabelKeystroke(benchmark::State& state)
{
    // Built anew for each call of the benchmark and before the loop, so no text typed in an
    // earlier run remains. The order of declaration matters: the editor goes first, then the
    // window it points to, then the sequence.
    LabelledSequence s;
    SequenceWindow window(&s.sequence);
    CHXImageInfoEdit editor;
    editor.setChildWnd(&window);
    editor.loadActiveClickInfo();
    editor.setImageEditLabels(allLabels(), true);
    QStringList names, values;
    const QMap<QString, QString> map = editor.getLabelValues();
    // QMap iterates in key order, so names and values stay parallel and "Label 00" comes first.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        names << it.key();
        values << it.value();
    }
    editor.setKeyValuePairs(names, values);
    editor.show();
    // Puts the cursor at the end of the cell in row 0, column 1, so that the typed letter is
    // appended there and the next Backspace removes just that letter.
    editor.setTextCursor(editor.table()->cellAt(0, 1).lastCursorPosition());
    // Starts as false so that a letter is typed first; starting with Backspace would eat into the
    // existing text.
    bool bTyped = false;
    for (auto _ : state) {
        // The key events are delivered to the editor directly, without waiting for the event loop,
        // so its handling of them falls within the timed step.
        QTest::keyClick(&editor, bTyped ? Qt::Key_Backspace : Qt::Key_X);
        bTyped = !bTyped;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The returned object is kept in a variable so that it lives until main returns, through the
    // whole run.
    auto busy = hxbench::takeBusyOption(argc, argv);
    // Has to come before QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Has to follow QApplication, which on Unix takes over the locale of the environment; with a
    // decimal comma there, C number conversion would change.
    std::setlocale(LC_NUMERIC, "C");
    // Fixtures are made before any timing.
    meshBytes();
    photo16();
    compositeInputs();
    // Each measured entry refers to its baseline by name, so renaming a baseline means changing
    // every entry that names it. Baselines themselves carry a null pointer there.
    const hxbench::RatioEntry entries[] = {
        {"XmlWriteBaseline", BM_XmlWriteBaseline, nullptr, 0},
        {"XmlWrite", BM_XmlWrite, "XmlWriteBaseline", 2},
        {"XmlReadBaseline", BM_XmlReadBaseline, nullptr, 0},
        {"XmlRead", BM_XmlRead, "XmlReadBaseline", 1.3},
        {"PhotoCopy", BM_PhotoCopy, nullptr, 0},
        {"MaskSliderStep", BM_MaskSliderStep, "PhotoCopy", 25},
        {"MaskOtsuStep", BM_MaskOtsuStep, "PhotoCopy", 60},
        {"MaskBimodal", BM_MaskBimodal, "PhotoCopy", 20},
        {"MaskComposite", BM_MaskComposite, "PhotoCopy", 10},
        {"LabelWriteBaseline", BM_LabelWriteBaseline, nullptr, 0},
        {"LabelKeystroke", BM_LabelKeystroke, "LabelWriteBaseline", 3},
    };
    return hxbench::runRatioBenchmarks(entries, argc, argv);
}
