#pragma once
/// \brief The shared image cache: every image of every dataset, registered per image type under the
/// click number of its acquisition and freed when its last user lets go.
///
/// `CHXSImageListManager` is one process-wide registry (`getImageListManager`). Image records
/// (`CHXSImageDetails`) get their `CILImage` through it, so an acquired image needed by several
/// datasets at once (a click reused by another click, the backups under "<click>_BKUP") is held
/// once. Each registration is a `CHXSImageReference` that owns the image and counts its users.
///
/// Which images may be shared is the image list's decision: it registers only acquired images
/// under the bare click number and gives every dataset's working images keys of their own, so the
/// corrections and units of one dataset never reach another. The registry itself compares keys
/// exactly. It lives on the GUI thread, has no lock and is never copied.

#include "hxcore_export.h"

#include "hxformats/common/HXSTypes.h"

#include <QList>
#include <QMap>
#include <QString>

class CILImage;

/// \brief One shared image and the number of image records that use it.
///
/// Owns its image: the destructor deletes it. Created and deleted by the image cache only.
class HXCORE_EXPORT CHXSImageReference
{
public:
    CHXSImageReference();
    /// Holds \a pImage with count 1 (count 0 for a null image).
    explicit CHXSImageReference(CILImage* pImage);
    virtual ~CHXSImageReference();

    CHXSImageReference(const CHXSImageReference&) = delete;
    CHXSImageReference& operator=(const CHXSImageReference&) = delete;

    /// Stores the image when none is held; adds 1 to the count in every case.
    void addImage(CILImage* pImage);
    void incrementImageRefCount();
    /// Subtracts 1; true while the image is still used (the count was above 1).
    bool decrementImageRefCount();
    CILImage* getImage() const { return m_pImage; }
    int getCount() const { return m_nCount; }

private:
    int m_nCount = 0;
    CILImage* m_pImage = nullptr;
};

/// Click number (or key) to shared image, for one image type.
typedef QMap<QString, CHXSImageReference*> HXSImageRefMap;

class HXCORE_EXPORT CHXSImageListManager
{
public:
    /// Number of image types the cache knows (0 to 18).
    static constexpr int kTypeCount = 19;

    CHXSImageListManager();
    /// Lets the maps go without deleting references or images.
    virtual ~CHXSImageListManager();

    CHXSImageListManager(const CHXSImageListManager&) = delete;
    CHXSImageListManager& operator=(const CHXSImageListManager&) = delete;

    /// The process-wide cache.
    static CHXSImageListManager* getImageListManager();

    /// Registers an image of \a eType under \a strClickNumber: a new entry holds the TIFF file at
    /// \a strPath (when a path is given and \a bReplace is clear) or \a pImage; an entry already
    /// there gains one use instead (unless \a bReplace), and \a pImage stays the caller's. An
    /// entry replaced while images still use it stays with them until its last use is released.
    /// 0; 2 when the file cannot be read; 16 with neither image nor path (or no image to hold);
    /// 21 for a type outside 0 to 18. Nothing is registered on failure.
    ESTATUS addImageToImageListManager(QString strPath, QString strClickNumber, tag_eimagetype eType,
                                       CILImage* pImage, bool bReplace);
    /// The image registered for the click number and type, or null.
    CILImage* getImageFromClickNumber(QString strClickNumber, tag_eimagetype eType) const;
    bool isPresentInImageListManager(tag_eimagetype eType, QString strClickNumber) const;
    /// Releases one use of \a pImage of \a eType; the last release deletes it. Always true.
    bool deleteImageFromImageListManager(CILImage* pImage, tag_eimagetype eType);
    /// Removes the click number's entry of the type; the reference itself is left alone.
    void removeClickImagePairFromList(tag_eimagetype eType, QString strClickNumber);
    /// A copy of the type's map; empty for a type outside 0 to 18.
    HXSImageRefMap getImageMapList(tag_eimagetype eType) const;

private:
    HXSImageRefMap* mapFor(tag_eimagetype eType);
    const HXSImageRefMap* mapFor(tag_eimagetype eType) const;

    /// One map per image type, indexed by the type.
    HXSImageRefMap m_maps[kTypeCount];
    /// Per type, the references replaced under their key while still in use.
    QList<CHXSImageReference*> m_retired[kTypeCount];

    static CHXSImageListManager m_oImageListManager;
};
