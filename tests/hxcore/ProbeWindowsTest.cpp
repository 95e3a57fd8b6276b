// The probe windows of the angle-of-incidence correction, on generated acquisitions with a real
// filter library and angle image: preselection and self-confirmation, the custom probe file, the
// records they write, the emission chart, and the failures.

#include "hxcore/dialogs/HXSFluoNonUniformityDialogs.h"

#include "AOIFilterLibrary.h"
#include "CorrectionDatasetFixture.h"

#include "hxcore/corrections/HXSAOICorrection.h"
#include "hxformats/util/PLPaths.h"
#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"
#include "hxtoolkit/widgets/CHXTreeMenuComboBox.h"

#include "hxtest/HxTest.h"
#include "hxtest/ModalBoxCloser.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

using namespace corrtest;
// Qt Charts declares its classes in a namespace of its own, so QChart, QAreaSeries and the others
// could not be used unqualified without this.
QT_CHARTS_USE_NAMESPACE

namespace {

// The 640 nm filter table (pass band 610 ... 640) and an 8 x 8 angle image of 0, 1 and 2 degrees.
void writeAOILibrary(const QString& scratch)
{
    // A fatal failure inside a helper only leaves that helper. The macro passes it on, so no angle
    // image is written after a failed library.
    ASSERT_NO_FATAL_FAILURE(writeFilterLibrary(scratch));
    writeAngleImage();
}

// A loaded, registered fluorescent acquisition with the given luminescent keys.
struct Acquisition {
    explicit Acquisition(const QStringList& lstLuminKeys, const char* pszEmission = "640", bool bLibrary = true)
    {
        // Without the library the correction has no filter table and fails. The tests that expect
        // a rejected window or only exercise the records and the chart pass false.
        if (bLibrary)
            writeAOILibrary(folder.folder());
        QStringList keys = {"Binning Factor=1", "f Number=2", "Field of View=13",
                            QStringLiteral("Emission filter=%1").arg(QLatin1String(pszEmission))};
        // The caller's keys are added to the fixed ones, so a test only lists what matters to it,
        // such as the recorded probe.
        keys += lstLuminKeys;
        // A uniform image of 8 x 8 pixels, the same size as the angle image of the library.
        folder.image(HXS_IMAGE_LUMINESCENT, filledImage(HXS_DT_UINT16, 8, 8, 1000), keys);
        // The labels cover the cases of the filter list: a repeated 520, one with a unit, an empty
        // position and an open one. EmptyPlotAndEmissionFilters checks what becomes of them.
        folder.section(PLConstants::CAMERAINFO_SECTION_KEY, QStringLiteral("camera"),
                       {"Shelf Position C FOV=13", "EM Filter Position 1 label=520", "EM Filter Position 2 label=560nm",
                        "EM Filter Position 3 label=Empty", "EM Filter Position 4 label=Open",
                        "EM Filter Position 5 label=520"});
        dataset = folder.load();
        // The analysed record starts with the luminescent section, as saving a dataset leaves it.
        dataset->copyToAnalysedClickInfo(PLConstants::LUMINESCENT_IMAGE_SECTION, false);
        // The windows are given only a click number, so the dataset must be registered for them to
        // find it. Ownership stays with the unique_ptr.
        CHXSDataset::addDataset(dataset.get());
    }
    // The destructor body runs before the members are destroyed, so the dataset leaves the
    // registry while it still exists.
    ~Acquisition() { CHXSDataset::removeDataset(dataset.get()); }
    QString click() const { return dataset->getClickNumber(); }
    // Reads from the analysed or the acquisition record. A missing section gives an empty string,
    // so use has() to tell an absent key from an empty value.
    QString value(bool bAnalysed, const char* pszKey) const
    {
        CPLClickInfo* pRecord = bAnalysed ? dataset->getAnalyzedClickInfo() : dataset->getClickInfo();
        CPLSection* pLumin = (*pRecord)[PLConstants::LUMINESCENT_IMAGE_SECTION];
        QString strValue;
        if (pLumin)
            pLumin->getRawValue(QString::fromLatin1(pszKey), &strValue);
        return strValue;
    }
    bool has(bool bAnalysed, const char* pszKey) const
    {
        CPLClickInfo* pRecord = bAnalysed ? dataset->getAnalyzedClickInfo() : dataset->getClickInfo();
        CPLSection* pLumin = (*pRecord)[PLConstants::LUMINESCENT_IMAGE_SECTION];
        return pLumin && pLumin->isKeyPresent(QString::fromLatin1(pszKey));
    }
    // Declared before the dataset, so it is destroyed after it and the files outlast the object
    // loaded from them.
    AcquisitionFolder folder;
    std::unique_ptr<CHXSDataset> dataset;
};

// Answers the file dialog of the windows with a fixed path for the life of the object.
struct ChosenFile {
    // The chooser is set for the class and not for one window, so it also serves windows created
    // later, and only one ChosenFile should be alive at a time. The path is captured by value, so
    // the argument may be a temporary.
    explicit ChosenFile(const QString& strPath)
    {
        CHXSFluoNonUniformityDialogBase::setFileChooser(
            [strPath](QWidget*, const QString&, const QString&, const QString&) { return strPath; });
    }
    // Takes the fixed answer away again, so that it cannot leak into the next test.
    ~ChosenFile() { CHXSFluoNonUniformityDialogBase::setFileChooser(nullptr); }
};

// Closes a window that is still open after a few seconds, so that no test can hang.
void closeLater(QDialog* pDialog, int nMilliseconds = 5000)
{
    // The window is the timer's context object, so the timer is dropped if the window is destroyed
    // first. It can therefore be armed before exec(), which blocks until the window closes.
    QTimer::singleShot(nMilliseconds, pDialog, [pDialog] {
        ADD_FAILURE() << "the window did not close by itself";
        // Recording a failure does not end exec(). The rejection does, and the test can then go on
        // to its own checks.
        pDialog->reject();
    });
}

QString writeCsv(const QString& strFolder, const QString& strName, const QByteArray& bytes)
{
    const QString strPath = strFolder + QLatin1Char('/') + strName;
    hxtest::writeFile(strPath, bytes);
    return strPath;
}

// Keeps the drawing order of the chart and leaves out other series, such as the spectrum line, so
// index 0 is the leftmost band.
QList<QAreaSeries*> bands(QChart* pChart)
{
    QList<QAreaSeries*> lst;
    for (QAbstractSeries* p : pChart->series())
        if (auto* pArea = qobject_cast<QAreaSeries*>(p))
            lst << pArea;
    return lst;
}

// The band of the selected filter is recognised by its looks: a dotted outline and a gradient that
// begins in translucent red. gradient() is null for a plain brush, so it is checked before the
// stops are read.
bool isRedBand(QAreaSeries* pBand)
{
    return pBand->pen().style() == Qt::DotLine && pBand->brush().gradient()
           && pBand->brush().gradient()->stops().first().second == QColor(255, 0, 0, 84);
}

} // namespace

TEST(ProbeWindows, NormalizeProbeName_Table)
{
    const QPair<const char*, const char*> kCases[] = {
        {"AF750", "AlexaFluor 750"}, {"QD800", "QDot 800"}, {"QDot 800", "QDot 800"}, {"CustomProbe", "CustomProbe"}};
    for (const auto& k : kCases)
        EXPECT_EQ(normalizeProbeName(QString::fromLatin1(k.first)), QString::fromLatin1(k.second));
    // In a list, each name is converted separately. A leading blank survives, as in " QD800" to "
    // QDot 800", and "Qdot info" stays as it is because the match is sensitive to case.
    FluoNonUniformityCorrectProbeSelectWnd wnd(nullptr);
    wnd.setProbesFromClickInfo({"AF680", " QD800", "Qdot info"});
    EXPECT_EQ(wnd.getProbes(), QStringList({"AlexaFluor 680", " QDot 800", "Qdot info"}));
}

TEST(ProbeWindows, CustomProbe_SecondFileReplacesCachedImageAndCopy)
{
    Acquisition a({"Probe=CustomProbe", "Probe Count=1"});
    const QString strCsv1 = writeCsv(a.folder.folder(), "one.csv", "First\n600,1\n610,1\n620,1\n630,1\n640,1\n650,1\n");
    const QString strCsv2 = writeCsv(a.folder.folder(), "two.csv", "Second\n600,1\n610,0\n620,0\n630,0\n640,1\n650,1\n");
    const QString strCached = a.folder.folder() + QStringLiteral("/CustomProbe640.TIF");
    // Stays empty until the first pass has stored the correction image, and so also tells the two
    // passes apart.
    QByteArray firstImage;
    // Both passes use the same acquisition, so the second one finds the files and records that the
    // first left behind.
    for (const QString& strCsv : {strCsv1, strCsv2}) {
        SCOPED_TRACE(strCsv.toStdString());
        ChosenFile chosen(strCsv);
        FluoNonUniformityCorrectWnd wnd(nullptr);
        wnd.setClickNumber(a.click());
        wnd.setEMFilterSelected(a.dataset->getEmissionFilter());
        // The signal reports a failed correction, so an accepted window must not have sent it.
        QSignalSpy spy(&wnd, &CHXSFluoNonUniformityDialogBase::updateFluoNonUniformityCheckBox);
        // exec() blocks, so the clicks are queued beforehand and run once its event loop starts.
        // The order matters: choose the custom probe, import the file, then confirm.
        QTimer::singleShot(0, &wnd, [&wnd] {
            wnd.customRadioButton()->click();
            QMetaObject::invokeMethod(&wnd, "onImportEmissionSpectrumButtonClicked");
            wnd.okButton()->click();
        });
        closeLater(&wnd);
        EXPECT_EQ(wnd.exec(), QDialog::Accepted);
        EXPECT_EQ(spy.count(), 0);
        EXPECT_EQ(a.value(false, "AOI Probe"), QStringLiteral("CustomProbe"));
        EXPECT_EQ(a.value(true, "Probe"), QStringLiteral("CustomProbe"));
        // The chosen file is copied byte for byte under a fixed name, so the second file must
        // replace the copy of the first.
        EXPECT_EQ(hxtest::readFile(a.folder.folder() + QStringLiteral("/CustomProbe.csv")), hxtest::readFile(strCsv));
        ASSERT_TRUE(QFile::exists(strCached));
        if (firstImage.isEmpty()) {
            // Kept as the reference. The two spectra differ between 610 and 630 but give the same
            // factors, so the second image can be compared byte for byte.
            firstImage = hxtest::readFile(strCached);
            // Spoil the cached correction of the first file: the second file must not reuse it.
            hxtest::writeFile(strCached, QByteArray("not an image"));
        } else {
            EXPECT_EQ(hxtest::readFile(strCached), firstImage); // computed again (both give the same factors)
        }
    }
    EXPECT_TRUE(a.folder.log().contains(QStringLiteral("Saved Probe to %1.").arg(a.click()), 1));
}

// A new custom file whose earlier cached correction image cannot be removed: the correction is
// not run with the earlier probe's image. The window closes as after a failed correction, nothing
// is recorded, and the log names the file. (A folder in the image's place: no removal gets
// through, not even as root.)
TEST(ProbeWindows, CustomProbe_EarlierCachedImageCannotBeRemoved_CorrectionRefused)
{
    Acquisition a({"Probe=CustomProbe", "Probe Count=1"});
    const QString strCsv = writeCsv(a.folder.folder(), "new.csv", "New\n600,1\n610,1\n620,1\n630,1\n640,1\n650,1\n");
    const QString strCached = a.folder.folder() + QStringLiteral("/CustomProbe640.TIF");
    // Creating a folder inside makes the image's path a directory that is not empty, which a plain
    // file removal cannot delete.
    ASSERT_TRUE(QDir().mkpath(strCached + QStringLiteral("/kept")));
    ChosenFile chosen(strCsv);
    FluoNonUniformityCorrectWnd wnd(nullptr);
    wnd.setClickNumber(a.click());
    wnd.setEMFilterSelected(a.dataset->getEmissionFilter());
    // The failure is expected to be reported once, with false as its argument.
    QSignalSpy spy(&wnd, &CHXSFluoNonUniformityDialogBase::updateFluoNonUniformityCheckBox);
    QTimer::singleShot(0, &wnd, [&wnd] {
        wnd.customRadioButton()->click();
        QMetaObject::invokeMethod(&wnd, "onImportEmissionSpectrumButtonClicked");
        wnd.okButton()->click();
    });
    closeLater(&wnd);
    EXPECT_EQ(wnd.exec(), QDialog::Rejected);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    // The probe is recorded only after a successful correction, so both records must still lack
    // the key.
    EXPECT_FALSE(a.has(false, "AOI Probe")) << "nothing recorded";
    EXPECT_FALSE(a.has(true, "AOI Probe"));
    // The refusal also has to come before the chosen file is copied, or the folder would hold a
    // new spectrum beside the old image.
    EXPECT_FALSE(QFileInfo::exists(a.folder.folder() + QStringLiteral("/CustomProbe.csv")));
    // The obstacle is still in place, so the refusal was not the result of a removal that worked
    // after all.
    EXPECT_TRUE(QFileInfo(strCached).isDir());
    bool bNamed = false;
    // The log entry carries the path with native separators, so the expected path is converted the
    // same way before the search.
    for (const auto& e : a.folder.log().entries())
        bNamed = bNamed || (e.first == 3 && e.second.contains(QDir::toNativeSeparators(strCached)));
    EXPECT_TRUE(bNamed) << "the log names the file that could not be removed";
}

TEST(ProbeWindows, RecordedCustomProbeWithCachedImage_ConfirmsItself)
{
    Acquisition a({"Probe=CustomProbe", "Probe Count=1"});
    // The mere presence of this file makes the recorded custom probe usable, so it has to exist
    // before the window opens.
    hxtest::writeFile(a.folder.folder() + QStringLiteral("/CustomProbe640.TIF"), QByteArray("cached"));
    FluoNonUniformityCorrectWnd wnd(nullptr);
    wnd.setClickNumber(a.click());
    wnd.setEMFilterSelected(a.dataset->getEmissionFilter());
    closeLater(&wnd);
    // The cached file is no image: the correction fails and the window closes rejected.
    hxtest::ModalBoxCloser closer(QMessageBox::NoButton, true);
    QSignalSpy spy(&wnd, &CHXSFluoNonUniformityDialogBase::updateFluoNonUniformityCheckBox);
    EXPECT_EQ(wnd.exec(), QDialog::Rejected);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
    // Nobody clicked the button, so the window itself has preselected the custom probe from the
    // record.
    EXPECT_TRUE(wnd.customRadioButton()->isChecked());
    EXPECT_FALSE(a.has(false, "AOI Probe")); // nothing recorded
}

TEST(ProbeWindows, NoUsableRecordedProbe_WaitsForTheUser)
{
    // Two entries that name no probe, and a custom probe without a cached image. None of them
    // gives the window enough to confirm itself.
    const char* kProbes[] = {"Probe=Qdot info", "Probe=Input Ex/Em", "Probe=CustomProbe"};
    for (const char* probe : kProbes) {
        SCOPED_TRACE(probe);
        Acquisition a({QString::fromLatin1(probe), "Probe Count=1"}, "640", false);
        FluoNonUniformityCorrectWnd wnd(nullptr);
        wnd.setClickNumber(a.click());
        // Starts as true, so the test also fails if the timer never gets to read the button.
        bool bOkEnabled = true;
        // The delay gives the window time to confirm itself if it wrongly wanted to. The state of
        // OK is read before the window is closed.
        QTimer::singleShot(300, &wnd, [&wnd, &bOkEnabled] {
            bOkEnabled = wnd.okButton()->isEnabled();
            wnd.reject();
        });
        EXPECT_EQ(wnd.exec(), QDialog::Rejected);
        EXPECT_FALSE(bOkEnabled);
        EXPECT_FALSE(a.has(false, "AOI Probe"));
    }
}

TEST(ProbeWindows, CustomFile_ReaderRulesLabelAndOk)
{
    Acquisition a({}, "640", false);
    QString strPoints;
    // These 2047 points and the name line make 2048 lines, the longest file accepted. "over.csv"
    // has one line more and is refused.
    for (int i = 0; i < 2047; ++i)
        strPoints += QStringLiteral("%1,0.5\n").arg(400 + i);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* label;
        const char* logged;
    } kCases[] = {
        {"quoted.csv", "My, Probe\n\"500\",\"0.25\"\n\n510,0.5\n", "My Probe Probe Selected", nullptr},
        {"three.csv", "P\n500,0.25\n\n500,0.25,1\n", "No Probe Selected", "An error occurred parsing line 4 of the file."},
        {"comma.csv", "P\n500,\n", "No Probe Selected", "An error occurred parsing line 2 of the file."},
        {"single.csv", "P\n500\n", "No Probe Selected", "An error occurred parsing line 2 of the file."},
        {"noname.csv", "\n500,1\n", "No Probe Selected",
         "The first line of the file must contain the name of the custom probe."},
        {"max.csv", "Max\n" + strPoints.toLatin1(), "Max Probe Selected", nullptr},
        {"over.csv", "Over\n" + strPoints.toLatin1() + "2500,1\n", "No Probe Selected",
         "The file for the custom spectrum cannot be more than 2048 lines long. Please shorten the file and try "
         "again."},
        {"nameonly.csv", "Name Only\n", "Name Only Probe Selected", nullptr},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        ChosenFile chosen(writeCsv(a.folder.folder(), QString::fromLatin1(k.name), k.bytes));
        FluoNonUniformityCorrectWnd wnd(nullptr);
        wnd.setClickNumber(a.click());
        wnd.customRadioButton()->click();
        // Called directly, without exec(), so the label and the button can be checked as soon as
        // it returns.
        wnd.onImportEmissionSpectrumButtonClicked();
        EXPECT_EQ(wnd.noProbeSelectedLabel()->text(), QString::fromLatin1(k.label));
        // OK follows the file: enabled when it was read, disabled when an error was logged.
        EXPECT_EQ(wnd.okButton()->isEnabled(), k.logged == nullptr);
        if (k.logged) {
            EXPECT_TRUE(a.folder.log().contains(QString::fromLatin1(k.logged), 3));
        }
        // This names the kind of probe that is selected, so it stays the same even when the file
        // was refused.
        EXPECT_EQ(wnd.getSelectedProbe(), QStringLiteral("CustomProbe"));
    }
}

TEST(ProbeWindows, SaveProbe_RecordsKeysAndAddsMissingOnes)
{
    // The record starts with the short probe name and without "Probe Count" and "AOI Probe", so
    // saving has to change one key and add two.
    Acquisition a({"Probe=AF750"}, "640", false);
    FluoNonUniformityCorrectWnd wnd(nullptr);
    wnd.setClickNumber(a.click());
    wnd.saveProbeToDatabase(QStringLiteral("AlexaFluor 750"));
    // The choice must reach both records held in memory: the acquisition's and the analysed one.
    for (bool bAnalysed : {false, true}) {
        EXPECT_EQ(a.value(bAnalysed, "Probe Count"), QStringLiteral("1"));
        EXPECT_EQ(a.value(bAnalysed, "Probe"), QStringLiteral("AlexaFluor 750"));
        EXPECT_EQ(a.value(bAnalysed, "AOI Probe"), QStringLiteral("AlexaFluor 750"));
    }
    // The saved acquisition record carries the neutral correction keys, the analysed one the probe.
    CPLClickInfo saved;
    // Loads the file again into a fresh object, which proves that the keys were written to disk
    // and not just changed in memory.
    ASSERT_EQ(saved.loadAnalyzedClickInfo(a.folder.folder() + QStringLiteral("/AnalyzedClickInfo.txt")), HXS_NO_PROBLEM);
    EXPECT_EQ((*saved[PLConstants::LUMINESCENT_IMAGE_SECTION])[QStringLiteral("AOI Probe")],
              QStringLiteral("AlexaFluor 750"));
    wnd.saveProbeToDatabase(QStringLiteral("   ")); // blank: nothing
    EXPECT_EQ(a.value(true, "AOI Probe"), QStringLiteral("AlexaFluor 750"));
}

TEST(ProbeWindows, FailedSave_LoggedWithFileNameAndNoSuccessEntry)
{
    Acquisition a({"Probe=AF750"}, "640", false);
    // A directory under the file's name makes the write fail without any change to permissions.
    QDir(a.folder.folder()).mkdir(QStringLiteral("AnalyzedClickInfo.txt")); // a folder where the file goes
    FluoNonUniformityCorrectWnd wnd(nullptr);
    wnd.setClickNumber(a.click());
    wnd.saveProbeToDatabase(QStringLiteral("AlexaFluor 750"));
    bool bFailureLogged = false;
    for (const auto& e : a.folder.log().entries())
        bFailureLogged |= e.first == 3 && e.second.contains(QStringLiteral("AnalyzedClickInfo.txt"));
    EXPECT_TRUE(bFailureLogged);
    // The success message must depend on the result of the save, so it may not appear beside the
    // failure.
    EXPECT_FALSE(a.folder.log().contains(QStringLiteral("Saved Probe to %1.").arg(a.click()), 1));
}

TEST(ProbeWindows, ProbeSelect_ExactAOIProbeConfirmsAndFailureRejects)
{
    // The second spelling differs only in case. It must not count as a match, so the window then
    // waits for the user.
    for (const char* chosen : {"QDot 800", "qdot 800"}) {
        SCOPED_TRACE(chosen);
        Acquisition a({"Probe=AF680,QD800,Qdot info", "Probe Count=3"}, "640", false);
        CPLSection* pLumin = (*a.dataset->getAnalyzedClickInfo())[PLConstants::LUMINESCENT_IMAGE_SECTION];
        // Placed in the analysed record before the window is set up, as a choice from an earlier
        // session would be.
        pLumin->addKeyValue(QStringLiteral("AOI Probe"), QString::fromLatin1(chosen));
        FluoNonUniformityCorrectProbeSelectWnd wnd(nullptr);
        wnd.setProbesFromClickInfo(a.dataset->getLuminProbes());
        wnd.setClickNumber(a.click());
        wnd.setEMFilterSelected(a.dataset->getEmissionFilter());
        QSignalSpy spy(&wnd, &CHXSFluoNonUniformityDialogBase::updateFluoNonUniformityCheckBox);
        hxtest::ModalBoxCloser closer(QMessageBox::NoButton, true);
        // Decides what each pass expects: an exact match starts the correction at once, anything
        // else leaves the window open.
        const bool bExact = QString::fromLatin1(chosen) == QStringLiteral("QDot 800");
        if (!bExact)
            QTimer::singleShot(400, &wnd, &QDialog::reject);
        closeLater(&wnd);
        // Without the filter library the correction fails: the window closes rejected.
        EXPECT_EQ(wnd.exec(), QDialog::Rejected);
        QStringList items;
        for (int i = 0; i < wnd.probeCombo()->count(); ++i)
            items << wnd.probeCombo()->itemText(i);
        // "Qdot info" names no probe and is left out, and the two others appear under their full
        // names.
        EXPECT_EQ(items, QStringList({"AlexaFluor 680", "QDot 800"}));
        // The exact match runs the correction, which fails and is reported once. The other window
        // is closed by the timer without a correction, so it reports nothing.
        EXPECT_EQ(spy.count(), bExact ? 1 : 0);
        // Without a match the selection stays on the first entry of the list.
        EXPECT_EQ(wnd.getSelectedProbe(), bExact ? QStringLiteral("QDot 800") : QStringLiteral("AlexaFluor 680"));
    }
}

TEST(ProbeWindows, ProbeSelect_SaveWritesCountListAndChoice)
{
    Acquisition a({"Probe=AF680,QD800", "Probe Count=2"}, "640", false);
    FluoNonUniformityCorrectProbeSelectWnd wnd(nullptr);
    wnd.setProbesFromClickInfo(a.dataset->getLuminProbes());
    wnd.setClickNumber(a.click());
    // The window is never executed here, so its controls are filled by hand.
    wnd.initControls();
    wnd.saveAOIProbeToDatabase(QStringLiteral("QDot 800"));
    EXPECT_EQ(a.value(true, "Probe Count"), QStringLiteral("2"));
    // The probe list keeps the spelling of the record, while the choice below is stored under its
    // full name.
    EXPECT_EQ(a.value(true, "Probe"), QStringLiteral("AF680,QD800"));
    EXPECT_EQ(a.value(true, "AOI Probe"), QStringLiteral("QDot 800"));
    EXPECT_EQ(a.value(false, "AOI Probe"), QStringLiteral("QDot 800"));
    EXPECT_EQ(a.value(false, "Probe Count"), QStringLiteral("2")); // the acquisition keeps its count
    EXPECT_TRUE(a.folder.log().contains(QStringLiteral("Saved AOI Probe to %1.").arg(a.click()), 1));

    // With no selectable probe OK stays enabled; the correction with an empty probe is refused and
    // the window closes rejected.
    FluoNonUniformityCorrectProbeSelectWnd empty(nullptr);
    // The only entry is one that cannot be selected, so the list stays empty.
    empty.setProbesFromClickInfo({"Qdot info"});
    empty.setClickNumber(a.click());
    empty.initControls();
    EXPECT_EQ(empty.probeCombo()->count(), 0);
    EXPECT_TRUE(empty.okButton()->isEnabled());
    {
        // Confined to this block, so it covers just the warning that the click brings up.
        hxtest::ModalBoxCloser closer; // the correction's own warning
        empty.okButton()->click();
    }
    EXPECT_EQ(empty.result(), int(QDialog::Rejected));
}

TEST(ProbeWindows, Chart_AxisBandsAndFilterBand)
{
    // One row per chart: the emission filter and the largest wavelength go in, and the axis and
    // the band positions are expected out.
    struct Case {
        const char* emission;
        double largest;
        double lo;
        double hi;
        int ticks;
        double firstStart;
        double firstEnd;
        double secondStart;
        double red; // start of the red band; 0: none
    };
    // Labels stand 50 apart, so 400 to 900 has 11 and 400 to 550 has 4. Bands start 20 apart and
    // end 2 before the next, placed so that one starts at the filter: for 605 that gives 405,
    // which leaves 400 to 403 for the first band. "Open" gives no filter to line up with, so the
    // bands start at 400.
    const Case cases[] = {
        {"620", 850.0, 400, 900, 11, 400, 418, 420, 620},
        {"620", 851.0, 400, 900, 11, 400, 418, 420, 620},
        {"620", 849.6, 400, 900, 11, 400, 418, 420, 620},
        {"605", 850.0, 400, 900, 11, 400, 403, 405, 605},
        {"Open", 850.0, 400, 900, 11, 400, 418, 420, 0},
        {"620", 500.0, 400, 550, 4, 400, 418, 420, 0}, // the filter lies beyond the axis
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.emission) + " " + std::to_string(c.largest));
        Acquisition a({}, c.emission, false);
        FluoNonUniformityCorrectProbeSelectWnd wnd(nullptr);
        wnd.setClickNumber(a.click());
        QList<SXYValues> values;
        // Only the largest value changes between the cases, as it decides where the axis ends: 500
        // leads to 550, and 849.6, 850 and 851 all lead to 900.
        for (double x : {480.0, 490.0, c.largest}) {
            SXYValues v;
            v.x = x;
            v.y = 0.5;
            values << v;
        }
        wnd.drawSpectrumPlot(values);
        QChart* pChart = wnd.getChart();
        auto* pX = qobject_cast<QValueAxis*>(pChart->axes(Qt::Horizontal).value(0));
        ASSERT_NE(pX, nullptr);
        EXPECT_EQ(pX->min(), c.lo);
        EXPECT_EQ(pX->max(), c.hi);
        EXPECT_EQ(pX->tickCount(), c.ticks);
        const QList<QAreaSeries*> lst = bands(pChart);
        // Guards the two index accesses that follow.
        ASSERT_GE(lst.size(), 2);
        EXPECT_EQ(lst[0]->upperSeries()->at(0).x(), c.firstStart);
        EXPECT_EQ(lst[0]->upperSeries()->at(1).x(), c.firstEnd);
        EXPECT_EQ(lst[1]->upperSeries()->at(0).x(), c.secondStart);
        // Stays 0 when no band is red, which is the value the table uses for a chart without a
        // filter band.
        double red = 0;
        for (QAreaSeries* pBand : lst)
            if (isRedBand(pBand))
                red = pBand->upperSeries()->at(0).x();
        EXPECT_EQ(red, c.red);
        // The spectrum is drawn last, in red, over the bands.
        auto* pLine = qobject_cast<QLineSeries*>(pChart->series().last());
        ASSERT_NE(pLine, nullptr);
        EXPECT_EQ(pLine->color(), QColor(Qt::red));
    }
}

TEST(ProbeWindows, EmptyPlotAndEmissionFilters)
{
    Acquisition a({}, "710", false);
    FluoNonUniformityCorrectWnd wnd(nullptr);
    wnd.setClickNumber(a.click());
    wnd.showEmptyPlot();
    const QList<QAreaSeries*> lst = bands(wnd.getChart());
    ASSERT_GE(lst.size(), 3);
    // Without a spectrum the axis begins at 500. Counting back from the filter at 710 in steps of
    // 20 gives 510, so the first band is cut to 500 to 508.
    EXPECT_EQ(lst[0]->upperSeries()->at(0).x(), 500.0);
    EXPECT_EQ(lst[0]->upperSeries()->at(1).x(), 508.0);
    EXPECT_EQ(lst[1]->upperSeries()->at(0).x(), 510.0);
    EXPECT_EQ(lst[2]->upperSeries()->at(0).x(), 530.0);
    int nRed = 0;
    for (QAreaSeries* pBand : lst) {
        if (isRedBand(pBand)) {
            ++nRed;
            EXPECT_EQ(pBand->upperSeries()->at(0).x(), 710.0);
        }
    }
    // Counting the red bands as well catches a filter that is marked twice.
    EXPECT_EQ(nRed, 1);

    ASSERT_TRUE(wnd.loadEmissionFilters());
    // From the camera labels, "560nm" loses its unit, "Empty" is dropped and the second 520 is
    // merged with the first, while "Open" remains a choice.
    EXPECT_EQ(wnd.getEmissionFilters(), QStringList({"520", "560", "Open"}));
    FluoNonUniformityCorrectWnd unknown(nullptr);
    unknown.setClickNumber(QStringLiteral("not loaded"));
    // No dataset is registered under this click number, so there is no camera section to read and
    // the call reports failure.
    EXPECT_FALSE(unknown.loadEmissionFilters());
}
