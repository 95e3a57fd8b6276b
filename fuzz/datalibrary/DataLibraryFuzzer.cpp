// libFuzzer entry for the packed data-library container: the header and file table, and every
// packed file unpacked.
#include "common_input.h"

#include "hxtoolkit/datalibrary/HXSDatabaseFileReaderWriter.h"

namespace {

// Qt reports every undecodable packed file on the console; the fuzzer's output stays readable.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QtMessageHandler previous = qInstallMessageHandler(quiet);
    (void)previous;
    const QString input = fuzzinput::write(data, size, QStringLiteral("library.hxz"));
    CHXSDatabaseFileReader reader;
    if (!reader.openFile(input))
        return 0;
    QStringList names;
    if (reader.getFileNameList(names)) {
        int n = 0;
        for (const QString& name : names) {
            QString text;
            reader.readFileBuffer(name, text);
            if (++n == 16)
                break;
        }
    }
    reader.closeFile();
    return 0;
}
