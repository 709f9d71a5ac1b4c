#pragma once

#include "core/l10n/providers.h"
#include "features/entries/data/photo_service.h"
#include "state/providers.h"

#include <memory>

// The words of the desktop's picture panel, in the app's language.
FileDialogPhotoPicker::Texts photoPickerTexts(const AppL10n& l10n);

// The one photo service of the app, kept for its whole life. Its picker is
// the desktop's open panel, which follows the app's language.
inline const auto photoServiceProvider = state::provider<std::shared_ptr<PhotoService>>(
    "photoServiceProvider",
    [](state::Ref& ref) {
        auto picker = std::make_shared<FileDialogPhotoPicker>();
        ref.listen(appL10nProvider, [picker](const AppL10n& l10n) { picker->setTexts(photoPickerTexts(l10n)); },
                   /*fireImmediately=*/true);
        return std::make_shared<PhotoService>(std::move(picker));
    },
    state::keepAlive);
