// Browser and measurement tables against same-run baselines:
//  - folder scan: 1,000 generated click folders (a ~6 KB ClickInfo.txt and a small
//    AnalyzedClickInfo.txt each, in 20 group folders), the browse thread from its start event to
//    its end event delivered to a receiver, against a QDirIterator walk that reads each
//    ClickInfo.txt of the same tree;
//  - thumbnails of 200 clicks (320 x 240 PNG files, half "<folder>.PNG", half "Composite.PNG"):
//    the loader's pass plus getThumbnailInfo and the preview's setImage for each, against plain
//    QImage loading of the files;
//  - a table of 10,000 rows (100 clicks x 100 ROIs, about 20 columns) filled from the store and
//    sorted, against building the same cell strings by the value rule; sorting by "Date and Time"
//    against sorting by a numeric column; CSV export against writing the same bytes through
//    QSaveFile.
// The ratios are printed after the run.

#include "HxBench.h"

#include "browse/HXSThumbnailLoader.h"
#include "browse/HXSThumbnailView.h"
#include "browse/model/PLBrowseEvents.h"
#include "browse/model/PLBrowseManager.h"
#include "measconfig/HXSMeasConfigCatalogue.h"
#include "measurements/HXSMeasurementExport.h"
#include "measurements/HXSMeasurementTable.h"
#include "measurements/HXSMeasurementValues.h"
#include "measurements/HXSRoiMeasItems.h"

#include "hxcore/roi/ROIMeasurementManager.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Makes the parent folders first, because QFile::open() creates a file but not a missing
// directory.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Builds the tree on the first call and returns the same one afterwards. Google Benchmark may call
// a benchmark function several times while it settles the iteration count, so without the guard
// the folders would be written again each time. Both scan benchmarks must also read the same files
// for their ratio to mean anything.
const QTemporaryDir& scanTree()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        QByteArray filler;
        // Each line is 38 characters plus the digits of i, so the 150 lines come to 150 x 38 + 340
        // = 6,040 bytes, nearly the whole of a ClickInfo.txt.
        for (int i = 0; i < 150; ++i)
            filler += "Camera Setting " + QByteArray::number(i) + ":\t" + QByteArray(20, 'x') + "\n";
        for (int g = 0; g < 20; ++g) {
            for (int c = 0; c < 50; ++c) {
                const QString folder = dir.path() + QStringLiteral("/group%1/click%2").arg(g).arg(c);
                // The factor 100 keeps the numbers unique with 50 clicks to a group: group 1,
                // click 7 becomes C107, while group 0 stops at C49.
                QByteArray text = "*** ClickNumber:\tC" + QByteArray::number(g * 100 + c) + "\n\n*** User Input:\t\nUser ID:\tJD\n\n"
                    "*** User Label Name Set:\tHelvix Universal\nUser:\tjd\nGroup:\tG\nExperiment:\tE\n\n*** Camera:\t\n"
                    + filler + "\n*** luminescent image:\t\nAcquisition Seconds:\t3660681600\nBinning Factor:\t4\n"
                    "Filter:\t660\nExcitation filter:\t605\nImage Subtype:\tFL\n\n";
                writeFile(folder + "/ClickInfo.txt", text);
                writeFile(folder + "/AnalyzedClickInfo.txt", "*** User Input:\t\nUser ID:\tAN\n");
            }
        }
    }
    return dir;
}

// Receives the events of the scan and counts the entries among them, which lets BM_Scan tell a
// complete scan from a partial one.
class Receiver : public QObject {
public:
    int entries = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == static_cast<QEvent::Type>(BROWSE_ONE_FILE_EVENT))
            ++entries;
        // The whole range from the start event to the end event is reported as handled; other
        // events take the normal QObject path.
        return e->type() >= static_cast<QEvent::Type>(BROWSE_START_EVENT)
            && e->type() <= static_cast<QEvent::Type>(BROWSE_END_EVENT) ? true : QObject::event(e);
    }
};

void BM_ScanBaseline(benchmark::State& state)
{
    // Fetched before the loop, so that writing the tree on a first call is not timed.
    const QString root = scanTree().path();
    double total = 0;
    for (auto _ : state) {
        total += hxbench::timedSeconds([&] {
            qint64 bytes = 0;
            // The filter has to match the whole file name, so AnalyzedClickInfo.txt is passed over
            // and one file per folder is read.
            QDirIterator it(root, {QStringLiteral("ClickInfo.txt")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile f(it.next());
                if (f.open(QIODevice::ReadOnly))
                    bytes += QString::fromLatin1(f.readAll()).size();
            }
            benchmark::DoNotOptimize(bytes);
        });
    }
    hxbench::recordManualTime(state, "scan baseline", total);
}

// Times a run of the browse thread from handing it the folder until its last event has reached the
// receiver. Manager and receiver serve all passes, so the count has to go back to zero in each.
void BM_Scan(benchmark::State& state)
{
    const QString root = scanTree().path();
    Receiver receiver;
    CPLBrowseManager manager(&receiver);
    double total = 0;
    for (auto _ : state) {
        total += hxbench::timedSeconds([&] {
            receiver.entries = 0;
            manager.setBrowseData(root, false);
            QEventLoop loop;
            // finished() is emitted in the worker thread while the loop lives in this one, so
            // quit() is queued. A scan that ends between the check below and exec() therefore
            // still stops the loop, and one that ended before the check never enters it.
            QObject::connect(&manager, &QThread::finished, &loop, &QEventLoop::quit);
            manager.start();
            if (!manager.isFinished())
                loop.exec();
            manager.wait();
            // The end of the thread does not mean that its events were handled. Those still queued
            // for the receiver are delivered here, within the timed part and before the count is
            // checked.
            QCoreApplication::sendPostedEvents(&receiver);
        });
        if (receiver.entries != 1000)
            state.SkipWithError("not every entry arrived");
    }
    hxbench::recordManualTime(state, "scan", total);
}

// Writes the pictures while the static list is still empty, and copies the list of folders out on
// each call. Even positions get a picture named after the folder, odd ones a composite: c4/c4.PNG,
// but c5/Composite.PNG. BM_ThumbBaseline rebuilds the paths by the same rule, so the two must
// change together.
const QTemporaryDir& thumbTree(QStringList* folders)
{
    static QTemporaryDir dir;
    static QStringList list;
    if (list.isEmpty()) {
        QImage image(320, 240, QImage::Format_RGB32);
        // The colours vary from pixel to pixel, since a flat picture would compress to very little
        // and leave the decoder hardly any work.
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                image.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
        for (int i = 0; i < 200; ++i) {
            const QString folder = dir.path() + QStringLiteral("/c%1").arg(i);
            QDir().mkpath(folder);
            image.save(folder + (i % 2 ? QStringLiteral("/Composite.PNG") : QStringLiteral("/c%1.PNG").arg(i)), "PNG");
            list << folder;
        }
    }
    *folders = list;
    return dir;
}

void BM_ThumbBaseline(benchmark::State& state)
{
    QStringList folders;
    thumbTree(&folders);
    double total = 0;
    for (auto _ : state) {
        total += hxbench::timedSeconds([&] {
            for (int i = 0; i < folders.size(); ++i) {
                const QString file = folders.at(i) + (i % 2 ? QStringLiteral("/Composite.PNG")
                                                             : QStringLiteral("/c%1.PNG").arg(i));
                // This constructor reads and decodes the file at once, so the full cost of loading
                // falls within the timed part.
                QImage image(file);
                benchmark::DoNotOptimize(image.bits());
            }
        });
    }
    hxbench::recordManualTime(state, "thumb baseline", total);
}

void BM_Thumbs(benchmark::State& state)
{
    QStringList folders;
    thumbTree(&folders);
    // The preview takes each picture as the dialog hands it over (it is not shown: no drawing).
    CHXSThumbnailView view;
    double total = 0;
    for (auto _ : state) {
        // Made anew for each pass, so that no pass uses a loader object that has already gone
        // through the folders. Its construction and destruction stay outside the timed part.
        CHXSThumbnailLoader loader;
        total += hxbench::timedSeconds([&] {
            loader.addDatasetFolders(folders);
            // The lookups start only after this wait, so the timed part holds the loader's pass
            // and then the hand-over, one after the other.
            loader.wait();
            for (const QString& folder : folders) {
                sThumbnailInfo* info = loader.getThumbnailInfo(folder);
                if (info && info->m_pImage)
                    view.setImage(info->m_pImage);
                benchmark::DoNotOptimize(info);
            }
        });
    }
    hxbench::recordManualTime(state, "thumbs", total);
}

// Fills the process-wide store with 100 x 100 = 10,000 rows and marks the columns to show. The
// store outlives each benchmark, so a second fill would add the rows again; the static flag
// prevents that, whichever benchmark comes first.
void fillStore()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    CRoiMeasurementManager* store = CRoiMeasurementManager::getRoiMeasurementManager();
    for (int c = 0; c < 100; ++c) {
        const QString click = QStringLiteral("BM%1").arg(c, 3, 10, QLatin1Char('0'));
        auto* rec = new CClickInfoRecForMeasurement;
        rec->m_strClickNumber = click;
        // The three remainders repeat together only after 168 clicks, so all 100 times differ:
        // click 13 gives 2/14/2019 13:05:00. Days stop at 28, which every month has.
        rec->m_strDateTime = QStringLiteral("%1/%2/2019 %3:05:00").arg(c % 12 + 1).arg(c % 28 + 1).arg(c % 24);
        rec->m_dBinning = 4;
        rec->m_dExposure = 60;
        store->addClickInfoForMeasurement(rec, nullptr);
        for (int r = 0; r < 100; ++r) {
            auto* m = new CRoiMeasurementInfo;
            m->m_strROIName = QStringLiteral("ROI %1").arg(r + 1);
            m->m_strShape = QStringLiteral("Circle");
            m->m_sStats.eUnit = 0;
            // Since c stays below 1000, no two measurements share a total: ROI index 2 of click 5
            // has 2005.
            m->m_sStats.dTotal = 1000.0 * r + c;
            m->m_sStats.dMean = r;
            m->m_sStats.dStdDev = 1;
            m->m_sStats.dMin = 0;
            m->m_sStats.dMax = 2.0 * r;
            m->m_sStats.nPixels = 100;
            m->m_sStats.dArea = 400;
            int index = -1;
            store->addRoiMeasurementInfo(m, &index);
            auto* row = new CMeasurementInfoForDisplay;
            row->m_strClickNumber = click;
            row->m_strROIName = m->m_strROIName;
            // The display row holds no figures of its own here; this index, set by the store
            // above, leads to the measurement that has them. BM_TableBaseline follows the same
            // link.
            row->m_iRoiMeasurementListIndex = index;
            store->addMeasurementRecord(row, false);
        }
    }
    resetRoiMeasurementCatalogue();
    giMaxMeasurementColums = 81;
    // About 20 columns: the identity, counts and dimensions, and a few attributes.
    for (int id : {14, 15, 16, 17, 18, 44, 45, 46, 47, 48, 49, 56, 59, 60, 61})
        gsRoiMeasurements[id].nSelected = 1;
}

// Makes the text of each cell without any table widget, so the ratio shows what filling the widget
// adds. The column ids are read after fillStore(), which is where the columns are selected.
void BM_TableBaseline(benchmark::State& state)
{
    fillStore();
    CRoiMeasurementManager* store = CRoiMeasurementManager::getRoiMeasurementManager();
    const QList<int> ids = measShownColumnIds();
    double total = 0;
    for (auto _ : state) {
        total += hxbench::timedSeconds([&] {
            QStringList cells;
            cells.reserve(10000 * ids.size());
            const auto rows = store->getMeasurementInfoListForDisplay();
            const auto records = store->getRoiMeasInfoList();
            for (CMeasurementInfoForDisplay* row : rows) {
                // Looked up once for each row and then used for all of its cells.
                CClickInfoRecForMeasurement* click = store->getClickRecordForClickNo(row->m_strClickNumber, false, nullptr);
                for (int id : ids)
                    cells << measCellText(id, *row, records.at(row->m_iRoiMeasurementListIndex), click, EMeasTable::Standard,
                                          gsRoiMeasurements[id].strColumnName, nullptr, nullptr);
            }
            benchmark::DoNotOptimize(cells.size());
        });
    }
    hxbench::recordManualTime(state, "table baseline", total);
}

// Gives the sort and export benchmarks one table, loaded while it has no rows. Sorting reorders
// this shared table, so later users find the rows as the last sort left them.
QTableWidget& filledTable()
{
    static QTableWidget table;
    if (table.rowCount() == 0) {
        fillStore();
        measLoadColumns(&table);
        measLoadRows(&table, CRoiMeasurementManager::getRoiMeasurementManager(), false);
    }
    return table;
}

// Columns are set up before the loop, so only the loading of rows is timed. The same widget is
// used throughout: from the second pass on, it already holds rows when loading starts.
void BM_Table(benchmark::State& state)
{
    fillStore();
    QTableWidget table;
    measLoadColumns(&table);
    double total = 0;
    for (auto _ : state)
        total += hxbench::timedSeconds([&] { measLoadRows(&table, CRoiMeasurementManager::getRoiMeasurementManager(), false); });
    hxbench::recordManualTime(state, "table", total);
}

// Argument 1 sorts by date and argument 0 by total counts; each records its time under a name of
// its own, and main() compares the two.
void BM_SortColumn(benchmark::State& state)
{
    QTableWidget& table = filledTable();
    const QString heading = state.range(0) ? QStringLiteral("Date and Time") : QStringLiteral("Total Counts");
    int column = 0;
    for (int c = 0; c < table.columnCount(); ++c)
        if (table.horizontalHeaderItem(c)->text() == heading)
            column = c;
    double total = 0;
    bool descending = false;
    for (auto _ : state) {
        // Turning the direction round each time gives every pass rows to move; repeating one
        // direction would sort rows already in order.
        descending = !descending;
        total += hxbench::timedSeconds([&] { table.sortItems(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder); });
    }
    hxbench::recordManualTime(state, state.range(0) ? "sort date" : "sort number", total);
}

void BM_ExportBaseline(benchmark::State& state)
{
    QTableWidget& table = filledTable();
    QList<QStringList> rows;
    measTableRows(&table, &rows);
    // The text is made before the loop, which leaves only the writing of finished bytes in the
    // baseline.
    const QByteArray bytes = measCatalogueLayout(measCatalogueHeaders(&table), rows, ",").toUtf8();
    QTemporaryDir dir;
    double total = 0;
    for (auto _ : state) {
        total += hxbench::timedSeconds([&] {
            QSaveFile file(dir.filePath("plain.csv"));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            // QSaveFile writes to a temporary file, and only commit() puts it in place under the
            // final name, so this step belongs to the cost.
            file.commit();
        });
    }
    hxbench::recordManualTime(state, "export baseline", total);
}

// The export starts from the table itself, so unlike in the baseline, turning cells into text
// counts towards the time.
void BM_Export(benchmark::State& state)
{
    QTableWidget& table = filledTable();
    QTemporaryDir dir;
    double total = 0;
    for (auto _ : state) {
        total += hxbench::timedSeconds([&] { measExportTable(&table, EMeasLayout::Catalogue, dir.filePath("results"), "Csv(*.csv)"); });
    }
    hxbench::recordManualTime(state, "export", total);
}

// None of these asks for UseManualTime(), so the framework's own figures cover whole loop bodies,
// while the ratios in main() use the times recorded by name.
BENCHMARK(BM_ScanBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Thumbs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortColumn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plug-in when constructed. A value
    // already set is kept; otherwise no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // On Unix, QApplication takes up the user's locale, so this must follow it. It keeps the point
    // as decimal sign in the C library's number functions.
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nRatios to the same-run baselines:\n");
    // The names must match those passed to recordManualTime() letter for letter.
    hxbench::printManualRatio("folder scan, 1,000 clicks", "scan", "scan baseline", 4.0);
    hxbench::printManualRatio("thumbnails of 200 clicks", "thumbs", "thumb baseline", 1.5);
    hxbench::printManualRatio("table of 10,000 rows", "table", "table baseline", 3.0);
    hxbench::printManualRatio("sort by Date and Time vs numeric", "sort date", "sort number", 2.0);
    hxbench::printManualRatio("CSV export vs QSaveFile of the bytes", "export", "export baseline", 1.5);
    return 0;
}
