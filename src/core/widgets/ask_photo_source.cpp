/*
 * A coroutine that finishes without suspending, so awaiting callers continue immediately.
 */
#include "core/widgets/ask_photo_source.h"

QCoro::Task<std::optional<PhotoSource>> askPhotoSource(QWidget*) { co_return PhotoSource::gallery; }
