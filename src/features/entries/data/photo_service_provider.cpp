/*
 * Wires the photo service to the app's picker: the service provider watches the picker provider,
 * so replacing the picker there also changes what the service uses.
 */
#include "features/entries/data/photo_service_provider.h"

const state::Provider<std::shared_ptr<PhotoPicker>> photoPickerProvider =
    state::provider<std::shared_ptr<PhotoPicker>>(
        "photoPickerProvider", [](state::Ref& ref) { return desktopPhotoPicker(ref); }, state::keepAlive);

const state::Provider<std::shared_ptr<PhotoService>> photoServiceProvider =
    state::provider<std::shared_ptr<PhotoService>>(
        "photoServiceProvider",
        [](state::Ref& ref) { return std::make_shared<PhotoService>(ref.watch(photoPickerProvider)); },
        state::keepAlive);
