#pragma once
/// \brief The image view of the photo-mask dialogs and the mask helpers they share (now public in
/// HXSPhotoMask.h).

#include "hxcore/dialogs/HXSPhotoMask.h"
