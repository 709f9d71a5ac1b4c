#pragma once

#include "features/employees/domain/site_crew.h"
#include "features/entries/data/providers.h"
#include "features/sites/data/providers.h"
#include "state/providers.h"

#include <utility>

// The crews of one month (year, month), from the latest site and row lists
// (a list that is loading or failed without an earlier value counts as
// empty). Disposed when nothing watches it.
extern const state::ProviderFamily<QList<SiteCrew>, std::pair<int, int>> siteCrewsProvider;
