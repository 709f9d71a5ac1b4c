#pragma once

#include <QtGlobal>

// The largest stored photo or logo file that is downloaded (20 MiB). Stored
// pictures are compact JPEGs of at most 1600 pixels a side, a few hundred
// kilobytes; a larger answer is refused rather than held in memory.
inline constexpr qint64 kMaxPhotoDownloadBytes = 20LL * 1024 * 1024;
