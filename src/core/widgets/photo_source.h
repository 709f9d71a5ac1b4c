#pragma once

// Where a new photo comes from.
enum class PhotoSource { camera, gallery };
