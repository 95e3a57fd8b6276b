// libFuzzer entry for the spectrum library: a file read as a library, the spectra it gave written
// back as a library and as the spectra of a result document, and both read again.
#include "common_input.h"

#include "files/SpumVyreDatabase.h"
#include "hxformats/common/PLPlatform.h"

#include <QDomDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool rooted = [] {
        hxformats::setApplicationSupportRoot(fuzzinput::folder() + QStringLiteral("/support"));
        return true;
    }();
    (void)rooted;
    const QString path = fuzzinput::write(data, size, QStringLiteral("library.csv"));
    SpumVyreDatabase library;
    QList<SpectrumPlotParams> spectra;
    QString note;
    if (!library.readFile(path, spectra, note) || spectra.isEmpty())
        return 0;
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("SpectrumList"));
    document.appendChild(root);
    for (const SpectrumPlotParams& spectrum : qAsConst(spectra))
        root.appendChild(spectrum.toXML(document));
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        SpectrumPlotParams back;
        back.fromXML(e);
    }
    const QString saved = fuzzinput::folder() + QStringLiteral("/saved.csv");
    if (library.addDatabase(saved, spectra, note)) {
        QList<SpectrumPlotParams> again;
        QString againNote;
        library.readFile(saved, again, againNote);
    }
    return 0;
}
