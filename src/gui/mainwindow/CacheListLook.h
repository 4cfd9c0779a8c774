#pragma once

#include "workspace/CacheListModel.h"

// How the cache list's rows look in the window: tinted even rows, the kind's
// icon with its found or own mark beside the code, the type's and size's
// pictures and the attributes' icons in the columns of today, a corrected
// cache's code and coordinates in italics and colour, a disabled cache grey,
// an archived one struck through.
CacheListModel::Look cacheListLook();
