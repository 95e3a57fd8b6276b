/*
 * Keeps images in one map per type, keyed by click number, and counts their uses so that the last
 * release deletes the image. Registering a known key adds a use to its entry; a new or replaced
 * key gets a CHXSImageReference that takes ownership of the image. A replaced entry that is still
 * in use moves to the retired list of its type. Releases search by image pointer, first in the map
 * and then among the retired references, so each registration needs one matching release with the
 * same type.
 */
#include "dataset/HXSImageListManager.h"

#include "hximage/CILImage.h"

#include <memory>

// ---- CHXSImageReference ---------------------------------------------------------------------------

CHXSImageReference::CHXSImageReference() = default;

CHXSImageReference::CHXSImageReference(CILImage* pImage) : m_nCount(pImage ? 1 : 0), m_pImage(pImage) {}

// Frees the image for everyone who still points at it, so the cache deletes a reference in use
// only after decrementImageRefCount has returned false.
CHXSImageReference::~CHXSImageReference()
{
    delete m_pImage;
}

void CHXSImageReference::addImage(CILImage* pImage)
{
    // The first image stays; a later, different one is not taken over, though the count still
    // rises.
    if (!m_pImage)
        m_pImage = pImage;
    ++m_nCount;
}

void CHXSImageReference::incrementImageRefCount()
{
    ++m_nCount;
}

bool CHXSImageReference::decrementImageRefCount()
{
    // Tested before the subtraction: a count of 2 gives true and leaves 1, a count of 1 gives
    // false and leaves 0.
    const bool stillUsed = m_nCount > 1;
    --m_nCount;
    return stillUsed;
}

// ---- CHXSImageListManager -------------------------------------------------------------------------

CHXSImageListManager CHXSImageListManager::m_oImageListManager;

CHXSImageListManager::CHXSImageListManager() = default;

// The process is ending: the images go with it, nothing is freed one by one.
CHXSImageListManager::~CHXSImageListManager() = default;

CHXSImageListManager* CHXSImageListManager::getImageListManager()
{
    return &m_oImageListManager;
}

HXSImageRefMap* CHXSImageListManager::mapFor(tag_eimagetype eType)
{
    return const_cast<HXSImageRefMap*>(static_cast<const CHXSImageListManager*>(this)->mapFor(eType));
}

const HXSImageRefMap* CHXSImageListManager::mapFor(tag_eimagetype eType) const
{
    // Guards the array index: with kTypeCount 19, type 18 is accepted, while 19 and -1 give null.
    const int nType = int(eType);
    return nType >= 0 && nType < kTypeCount ? &m_maps[nType] : nullptr;
}

ESTATUS CHXSImageListManager::addImageToImageListManager(QString strPath, QString strClickNumber,
                                                         tag_eimagetype eType, CILImage* pImage, bool bReplace)
{
    // Checked before the lookup, so a call with neither image nor path is refused even when the
    // key is known.
    if (!pImage && strPath.isEmpty())
        return HXS_INVALID_POINTER;
    HXSImageRefMap* map = mapFor(eType);
    const bool known = map && map->contains(strClickNumber);

    CILImage* image = nullptr;
    std::unique_ptr<CILImage> loaded; // the image read here belongs to this call until registered
    if (!known || bReplace) {
        // With bReplace set the path is ignored and pImage is required.
        if (!strPath.isEmpty() && !bReplace) {
            loaded = std::make_unique<CILImage>();
            if (!loaded->LoadFromTIFFFile(strPath))
                return HXS_FILE_NOT_FOUND;
            image = loaded.get();
        } else {
            if (!pImage)
                return HXS_INVALID_POINTER;
            image = pImage;
        }
    }
    // The type is checked after loading; an image already read is freed by the unique_ptr on this
    // return.
    if (!map)
        return HXS_INVALID_DATA_TYPE;
    // Replacing an entry by the very image it holds adds a use: a second reference owning the
    // same image would delete it under the other users' feet.
    if (known && (!bReplace || map->value(strClickNumber)->getImage() == image)) {
        map->value(strClickNumber)->incrementImageRefCount();
        return HXS_NO_PROBLEM;
    }
    auto* reference = new CHXSImageReference(image);
    loaded.release(); // the reference owns it now
    if (known) {
        // The replaced entry keeps its image for the records that still use it; their releases
        // find it among the retired references, and the last one frees it.
        CHXSImageReference* replaced = map->value(strClickNumber);
        if (replaced && replaced->getCount() > 0)
            m_retired[int(eType)].append(replaced);
        else
            delete replaced;
    }
    map->insert(strClickNumber, reference);
    return HXS_NO_PROBLEM;
}

// Adds no use: the pointer stays valid just as long as a registered use of the image remains.
CILImage* CHXSImageListManager::getImageFromClickNumber(QString strClickNumber, tag_eimagetype eType) const
{
    const HXSImageRefMap* map = mapFor(eType);
    if (!map)
        return nullptr;
    const CHXSImageReference* reference = map->value(strClickNumber, nullptr);
    return reference ? reference->getImage() : nullptr;
}

bool CHXSImageListManager::isPresentInImageListManager(tag_eimagetype eType, QString strClickNumber) const
{
    const HXSImageRefMap* map = mapFor(eType);
    return map && map->contains(strClickNumber);
}

bool CHXSImageListManager::deleteImageFromImageListManager(CILImage* pImage, tag_eimagetype eType)
{
    HXSImageRefMap* map = mapFor(eType);
    if (!map || !pImage)
        return true;
    for (auto it = map->begin(); it != map->end(); ++it) {
        CHXSImageReference* reference = it.value();
        if (!reference || reference->getImage() != pImage)
            continue;
        if (reference->decrementImageRefCount())
            return true;
        // The entry leaves the map before its reference is deleted, and the return keeps the
        // erased iterator from being advanced.
        map->erase(it);
        delete reference;
        return true;
    }
    // An image not found in the map may belong to an entry replaced while in use.
    QList<CHXSImageReference*>& retired = m_retired[int(eType)];
    for (int i = 0; i < retired.size(); ++i) {
        CHXSImageReference* reference = retired.at(i);
        if (reference->getImage() != pImage)
            continue;
        if (!reference->decrementImageRefCount()) {
            retired.removeAt(i);
            delete reference;
        }
        return true;
    }
    return true;
}

void CHXSImageListManager::removeClickImagePairFromList(tag_eimagetype eType, QString strClickNumber)
{
    if (HXSImageRefMap* map = mapFor(eType))
        map->remove(strClickNumber);
}

// The copied map shares its reference pointers with the cache, so they dangle once the cache
// deletes those references.
HXSImageRefMap CHXSImageListManager::getImageMapList(tag_eimagetype eType) const
{
    const HXSImageRefMap* map = mapFor(eType);
    return map ? *map : HXSImageRefMap();
}
