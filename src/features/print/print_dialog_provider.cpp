/*
 * Provides the system print dialog through the state container, so that a screen needn't create
 * its own.
 */
#include "features/print/print_dialog_provider.h"

const state::Provider<std::shared_ptr<pdf::PrintDialog>> printDialogProvider =
    state::provider<std::shared_ptr<pdf::PrintDialog>>(
        "printDialogProvider",
        [](state::Ref&) -> std::shared_ptr<pdf::PrintDialog> { return std::make_shared<pdf::SystemPrintDialog>(); },
        state::keepAlive);
