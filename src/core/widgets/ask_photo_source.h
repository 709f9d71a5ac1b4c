#pragma once

#include "core/widgets/photo_source.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// Asks where new photos come from. No answer means the user cancelled. In
// this system photos always come from the gallery (files on disk): it answers
// that at once and shows nothing.
QCoro::Task<std::optional<PhotoSource>> askPhotoSource(QWidget* context);
