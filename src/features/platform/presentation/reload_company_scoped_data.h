#pragma once

#include "state/container.h"

// Makes every firm-scoped list and the firm profile fetch again, for the firm
// now in view (after an operator switched firms). Does not wait for them.
void reloadCompanyScopedData(state::ProviderContainer& container);
