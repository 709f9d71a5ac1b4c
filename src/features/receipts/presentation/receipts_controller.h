#pragma once

#include "core/utils/guarded_controller.h"
#include "features/receipts/domain/receipt.h"

#include <optional>

// The writes of the receipt screens. Each runs guarded (see
// GuardedController) and reads the store when it runs.
class ReceiptsController : public GuardedController {
public:
    // Stores the receipt, stamped with the current author (the signed-in
    // name, else this device's name) when it has none yet: editing never
    // changes who recorded it. The saved receipt, or none on failure. With
    // `loaded` (the stored receipt an editor started from) only the editor's
    // changes are written (ReceiptsRepository::saveEdited).
    QCoro::Task<std::optional<Receipt>> save(Receipt receipt, std::optional<Receipt> loaded = std::nullopt);
    // Removes the receipt and its photos. True when no error occurred.
    QCoro::Task<bool> remove(QString id);
};

extern const state::NotifierProvider<ReceiptsController> receiptsControllerProvider;
