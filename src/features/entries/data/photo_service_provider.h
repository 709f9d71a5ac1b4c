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
extern const state::Provider<std::shared_ptr<PhotoPicker>> photoPickerProvider;

// The one photo service of the app, kept for its whole life, over the
// app's photo picker.
extern const state::Provider<std::shared_ptr<PhotoService>> photoServiceProvider;
