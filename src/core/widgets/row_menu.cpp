/*
 * Makes the menu button of a row and gives it its translated name, which is a separate step so
 * that it can be repeated when the language changes.
 */
#include "core/widgets/row_menu.h"

#include "core/l10n/app_l10n.h"
#include "ui/buttons.h"

#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

QToolButton* makeRowMenuButton(QWidget* parent, const QString& tooltip) {
    QToolButton* button = ui::makeIconButton(u"more_vert"_s, tooltip, parent);
    // The button is the menu's parent, so both are destroyed together.
    button->setMenu(new QMenu(button));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(u"QToolButton::menu-indicator { image: none; width: 0px; }"_s);
    return button;
}

void nameMoreButton(QToolButton* button, const AppL10n& l10n) {
    const QString more = l10n.pick(u"Mehr"_s, u"More"_s, u"Më shumë"_s);
    button->setToolTip(more);
    button->setAccessibleName(more);
}
