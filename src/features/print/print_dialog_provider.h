#pragma once

#include "pdf/print_service.h"
#include "state/providers.h"

#include <memory>

// The platform's print dialog, as the screens open it. Tests replace it.
extern const state::Provider<std::shared_ptr<pdf::PrintDialog>> printDialogProvider;
