#pragma once

#include "core/l10n/providers.h"
#include "features/entries/data/photo_service.h"
#include "state/providers.h"

#include <memory>

// The words of the desktop's picture panel, in the app's language.
FileDialogPhotoPicker::Texts photoPickerTexts(const AppL10n& l10n);

// The desktop's open panel for pictures, following the app's language.
std::shared_ptr<PhotoPicker> desktopPhotoPicker(state::Ref& ref);

// The photo picker of the app: the desktop's open panel (the launcher
// registers it as the app's file selection). Tests replace it.
inline const auto photoPickerProvider = state::provider<std::shared_ptr<PhotoPicker>>(
    "photoPickerProvider", [](state::Ref& ref) { return desktopPhotoPicker(ref); }, state::keepAlive);

// The one photo service of the app, kept for its whole life, over the
// app's photo picker.
inline const auto photoServiceProvider = state::provider<std::shared_ptr<PhotoService>>(
    "photoServiceProvider",
    [](state::Ref& ref) { return std::make_shared<PhotoService>(ref.watch(photoPickerProvider)); },
    state::keepAlive);
