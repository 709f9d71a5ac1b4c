#pragma once

#include "pdf/print_service.h"
#include "state/providers.h"

#include <memory>

// The platform's print dialog, as the screens open it. Tests replace it.
inline const auto printDialogProvider = state::provider<std::shared_ptr<pdf::PrintDialog>>(
    "printDialogProvider",
    [](state::Ref&) -> std::shared_ptr<pdf::PrintDialog> { return std::make_shared<pdf::SystemPrintDialog>(); },
    state::keepAlive);
