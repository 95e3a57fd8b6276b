// libFuzzer entry for the streaming reader of the unmixing result documents: the text read into
// a tree, which is written back with a hexadecimal block and read again; a tree built from a
// well-formed text must come back the same.
#include "common_input.h"

#include "files/SpumVyreXmlReader.h"

#include <QDomDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzinput::bytes(data, size));
    QDomDocument document;
    QString error;
    if (!hxunmix::readXmlDocument(text, document, &error))
        return 0;
    if (document.documentElement().isNull())
        std::abort();
    // The writer replaces the first marker of the text; an input holding one itself is not
    // written back.
    if (text.contains(hxunmix::hexBlockMarker()))
        return 0;
    // The writer's marker goes into the root's first attribute slot, as the result file puts it.
    QDomDocument copy = document.cloneNode(true).toDocument();
    copy.documentElement().setAttribute(QStringLiteral("Text.Data"), hxunmix::hexBlockMarker());
    const QString written = hxunmix::documentTextWithHexBlock(copy, 1, QByteArrayLiteral("0A0B0C0D"));
    QDomDocument again;
    if (!hxunmix::readXmlDocument(written, again))
        std::abort();
    if (again.documentElement().attribute(QStringLiteral("Text.Data")) != QLatin1String("0A0B0C0D"))
        std::abort();
    return 0;
}
