// libFuzzer entry for the sectioned-record readers: the bytes are loaded as an acquisition record
// from a file and from a DICOM-carried text, as a sequence record and a background summary; every
// section and value is read, and the records are saved back to temporary files.
#include "hxformats/records/PLBkgSummaryInfo.h"
#include "hxformats/records/PLClickInfo.h"
#include "hxformats/records/PLLabelDataSet.h"
#include "hxformats/records/PLSection.h"
#include "hxformats/records/PLSequenceInfo.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir& workFolder()
{
    static QTemporaryDir* dir = new QTemporaryDir(); // lives until the process ends
    return *dir;
}

void writeInput(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Reads every section and every value of a section the way the record's users do.
void readSection(CPLSection* section)
{
    if (!section)
        return;
    QString text;
    section->getSectionKey(&text);
    section->getSectionName(&text, false);
    section->getSectionName(&text, true);
    QStringList keys;
    section->getKeyList(&keys);
    for (int i = 0; i < section->count(); ++i) {
        QString key;
        section->getKey(i, &key);
        QString value;
        section->getValue(key, &value);
        section->getRawValue(key, &value);
        double number = 0;
        section->getValue(key, &number);
        int whole = 0;
        section->getValue(key, &whole);
        (void)(*section)[i];
    }
    double angle = 0;
    section->getQRTAngle(&angle);
    section->saveSectionData(text);
}

void readRecord(CPLClickInfo& record)
{
    int count = 0;
    record.getSectionCount(&count);
    for (int i = 0; i < count; ++i)
        readSection(record[i]);
    record.getClickInfoData();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString folder = workFolder().path();
    const QString input = folder + QStringLiteral("/ClickInfo.txt");
    writeInput(input, bytes);

    {
        CPLClickInfo record;
        record.loadClickInfo(input, true);
        readRecord(record);
        record.saveClickInfo(folder + QStringLiteral("/saved.txt"));
        QString value;
        record.obtainValueFromClickInfoFile(input, QStringLiteral("ClickNumber"), &value);
    }
    {
        QByteArray text = bytes;
        CPLClickInfo record;
        record.loadClickInfoDcm(text.data(), text.size());
        readRecord(record);
        QString value;
        record.obtainValueFromClickInfoFile(text.data(), QStringLiteral("ClickNumber"), &value);
    }
    {
        CPLSequenceInfo sequence;
        sequence.loadFile(input);
        for (int i = 0; sequence[i]; ++i)
            readSection(sequence[i]);
        for (int i = 0; i < sequence.getNumDatasets(); ++i)
            sequence.getDatasetPath(i);
        sequence.saveFile(folder + QStringLiteral("/SequenceInfo.txt"));
    }
    {
        CPLBkgSummaryInfo summary;
        summary.load(input);
        readRecord(summary);
        CPLBkgSummaryInfo index;
        index.SLload(input);
        readRecord(index);
    }
    {
        // A preference text cut section by section, as the user preferences read theirs.
        QString text = QString::fromLatin1(bytes);
        for (int guard = 0; guard < 200; ++guard) {
            QString section;
            QString key;
            int length = 0;
            if (CPLClickInfo::copySectionBuffer(text, section, length, &key) != HXS_NO_PROBLEM || length <= 0)
                break;
            CPLSection* parsed = nullptr;
            CPLClickInfo::parseSectionFromBuffer(section, key, &parsed, false);
            readSection(parsed);
            delete parsed;
            text.remove(0, length);
        }
        CPLLabelDataSet labels;
        labels.loadData(QString::fromLatin1(bytes));
    }
    return 0;
}
