// The structured-light view module reads its acquisition's record: a key the analysis cannot do
// without, taken out of its section, stops the load with an error that names the key and the
// section; the generated record itself loads.

#include "HXStructuredLightGenerator.h"
#include "structuredlight/SLModule.h"

#include "hxtest/PostedLogEntries.h"

#include "hxcore/dataset/HXSDataset.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <memory>

namespace {

/// The record text without the line of \a key in the section headed \a section.
QByteArray withoutKey(const QByteArray& record, const QByteArray& section, const QByteArray& key)
{
    // Splitting and joining on the same newline keeps the other lines byte for byte. If the
    // section or the key is absent, the record comes back unchanged, which the caller detects by
    // comparing sizes.
    QList<QByteArray> lines = record.split('\n');
    bool bInside = false;
    for (int i = 0; i < lines.size(); ++i) {
        // Each "***" line ends the current section unless it heads the wanted one, so a key of the
        // same name in another section stays. The colon in the comparison rules out a section
        // whose name merely begins with the wanted one.
        if (lines[i].startsWith("***"))
            bInside = lines[i].startsWith("*** " + section + ":");
        else if (bInside && lines[i].startsWith(key + ":\t")) {
            // The match includes the colon and tab after the key: removing "Height Reference"
            // therefore passes over "Height Reference Pixel Y". Only the first match goes, and
            // leaving the loop at once means the shifted indices are not used again.
            lines.removeAt(i);
            break;
        }
    }
    return lines.join('\n');
}

} // namespace

TEST(StructuredLightViewRecord, RequiredKeyMissing_LoadStopsWithAnErrorNamingIt)
{
    struct Case {
        const char* section;
        const char* key;
        // Null where the load must succeed without the key.
        const char* error;
    };
    const Case cases[] = {
        {"Camera System Info", "Camera CCD Type", "Unable to read 'Camera CCD Type' from camera information section."},
        {"structure image", "Binning Factor", "Unable to read surface topography image 'Binning Factor'."},
        {"structure image", "Subject size", "Unable to read surface topography image 'Subject size'."},
        {"structure image", "Field of View", "Unable to read surface topography image 'Field of View'."},
        {"structure image", "Structure frequency", "Unable to read surface topography image 'Structure frequency'."},
        {"Camera System Info", "Structured Light Frequency B 1",
         "Unable to read 'Structured Light Frequency B 1' from camera information section."},
        {"Camera System Info", "Shelf Position B Galvo Distance",
         "Unable to read 'Shelf Position B Galvo Distance' from camera information section."},
        {"Camera System Info", "Structured Light Big L B",
         "Unable to read 'Structured Light Big L B' from camera information section."},
        {"structure image", "Height Reference", "Unable to read surface topography image 'Height Reference'."},
        {"structure image", "Height Reference Pixel Y",
         "Unable to read surface topography image 'Height Reference Pixel Y'."},
        // Present in the record: the load goes on.
        {"structure image", "Subject Type", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QTemporaryDir oDir;
        // A new acquisition for each case, so that exactly one key is missing at a time.
        const QString strFolder = hxacqgen::writeStructuredLightAcquisition(oDir.path(), hxacqgen::StructuredLightSpec());
        ASSERT_FALSE(strFolder.isEmpty());
        QFile oRecord(strFolder + QStringLiteral("/ClickInfo.txt"));
        ASSERT_TRUE(oRecord.open(QIODevice::ReadOnly));
        const QByteArray original = oRecord.readAll();
        oRecord.close();
        const QByteArray edited = withoutKey(original, c.section, c.key);
        // Proves that a line was really taken out. Without this, a misspelt key in the "Subject
        // Type" case would load the full record and pass.
        ASSERT_LT(edited.size(), original.size());
        ASSERT_TRUE(oRecord.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(oRecord.write(edited), edited.size());
        oRecord.close();

        auto pDataset = std::make_unique<CHXSDataset>();
        // The dataset itself must open despite the missing key, so that a failure below can only
        // come from the module.
        ASSERT_EQ(pDataset->loadDataset(oRecord.fileName(), nullptr, false, false), HXS_NO_PROBLEM);
        CSLModule oModule;
        hxtest::PostedLogEntries oLog;
        const bool bLoaded = oModule.loadData(pDataset.get(), false);
        if (c.error) {
            EXPECT_FALSE(bLoaded);
            EXPECT_TRUE(oLog.contains(QString::fromLatin1(c.error), 3));
        } else {
            EXPECT_TRUE(bLoaded);
            for (const auto& e : oLog.entries())
                EXPECT_NE(e.first, 3) << e.second.toStdString();
        }
        // Runs after a refused load as well, while the dataset still exists. The checks above are
        // EXPECTs, so a failed one does not skip it.
        oModule.resetDataset(pDataset.get());
    }
}
