/*
 * Builds a fixed square button out of child widgets, which do the drawing in place of the button's
 * own painting. Disabling or enabling it only recolours the icon.
 */
#include "core/widgets/add_photo_tile.h"

#include "core/widgets/dashed_box.h"
#include "ui/icons.h"

#include <QEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AddPhotoTile::AddPhotoTile(int size, const QString& icon, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(u"addPhotoTile"_s);
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* centre = new QWidget;
    auto* centred = new QVBoxLayout(centre);
    centred->setContentsMargins(0, 0, 0, 0);
    icon_ = new ui::IconView(icon, 28, ui::ColorRole::primary, centre);
    centred->addWidget(icon_, 0, Qt::AlignCenter);
    auto* box = new DashedBox({.child = centre, .radius = 10}, this);
    // Lets clicks fall through the box, which covers the tile, to the button beneath.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(box);
}

void AddPhotoTile::changeEvent(QEvent* event) {
    // The child icon has its own colour role, so it must be switched here.
    if (event->type() == QEvent::EnabledChange)
        icon_->setRole(isEnabled() ? ui::ColorRole::primary : ui::ColorRole::outlineVariant);
    QAbstractButton::changeEvent(event);
}
