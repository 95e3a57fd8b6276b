/*
 * Turns the elements of a DCMTK item into text entries for a header map and finds the item's pixel
 * data element. Values that are large or have no plain text form are left out, while their entries
 * stay in the map.
 */
#include "dcmtk/config/osconfig.h"

#include "common/DcmtkEntries_p.h"

#include "common/DicomParser_p.h"
#include "common/DicomTagNames.h"

#include "dcmtk/dcmdata/dcdeftag.h"
#include "dcmtk/dcmdata/dcelem.h"
#include "dcmtk/dcmdata/dcpixel.h"
#include "dcmtk/dcmdata/dcvr.h"

namespace hxdicom_p {

namespace {

// Binary values longer than this are left out of the header entry map.
constexpr unsigned long kMaxBinaryValueInMap = 64;

bool isBinaryVr(DcmEVR vr)
{
    switch (vr) {
    case EVR_OB:
    case EVR_OW:
    case EVR_OF:
    case EVR_OD:
    case EVR_OL:
    case EVR_OV:
    case EVR_UN:
    case EVR_ox:
    case EVR_px:
        return true;
    default:
        return false;
    }
}

} // namespace

QString textOf(const OFString& s)
{
    // The length is passed along so that zero bytes inside the value do not cut it short.
    return QString::fromLatin1(withoutPadding(QByteArray(s.c_str(), int(s.length()))));
}

void addHeaderEntries(DcmItem* item, SGroupElemInfoMap& map)
{
    if (!item)
        return;
    for (unsigned long i = 0; i < item->card(); ++i) {
        DcmElement* element = item->getElement(i);
        if (!element)
            continue;
        DcmTag tag = element->getTag();
        SGroupElemInfo info;
        // Padding to four digits gives keys of one width: group 0x28, element 0x10 becomes "0028,
        // 0010".
        info.strGroup = QString::number(tag.getGroup(), 16).rightJustified(4, '0').toUpper();
        info.strElement = QString::number(tag.getElement(), 16).rightJustified(4, '0').toUpper();
        info.strInfo = QString::fromLatin1(DcmVR(element->getVR()).getVRName());
        info.strName = hxdicom::systemTagName(QString::fromLatin1(tag.getTagName()));
        const DcmEVR vr = element->ident();
        // Tested by group because ident() reports pixel data as EVR_PixelData, which isBinaryVr
        // does not list.
        const bool pixelData = tag.getGroup() == 0x7FE0;
        const bool longBinary = isBinaryVr(vr) && element->getLength() > kMaxBinaryValueInMap;
        if (vr != EVR_SQ && !pixelData && !longBinary) {
            OFString value;
            if (element->getOFStringArray(value).good())
                info.strValue = textOf(value);
        }
        map.insert(info.strGroup + QStringLiteral(", ") + info.strElement, info);
    }
}

DcmPixelData* pixelDataOf(DcmItem* item)
{
    DcmElement* element = nullptr;
    // The ident() test must come before the cast, since an element of another class can carry the
    // same tag. The pointer returned still belongs to the item.
    if (!item || item->findAndGetElement(DCM_PixelData, element).bad() || !element || element->ident() != EVR_PixelData)
        return nullptr;
    return static_cast<DcmPixelData*>(element);
}

} // namespace hxdicom_p
