#pragma once

#include "core/l10n/app_l10n.h"
#include "core/widgets/choice_grid.h"

#include <QList>

// The answers a firm describes itself by, as the wizards offer them. A
// tile's label in the language shown is the stored answer, so an answer
// given in another language matches no tile.

// The six trades, each with its icon.
QList<ChoiceGrid::Option> tradeOptions(const AppL10n& l10n);
// The four team sizes, each with an icon of its own.
QList<ChoiceGrid::Option> teamSizeOptions(const AppL10n& l10n);
