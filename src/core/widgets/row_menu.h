#pragma once

#include <QString>

class AppL10n;
class QToolButton;
class QWidget;

// The "⋮" button at the end of a list row. It owns its menu
// (`button->menu()`, empty: the row adds its actions) and opens it at once
// on a press, without the menu arrow.
QToolButton* makeRowMenuButton(QWidget* parent, const QString& tooltip = {});
// Names such a button "More" in the language of `l10n` (tooltip and
// accessible name).
void nameMoreButton(QToolButton* button, const AppL10n& l10n);
