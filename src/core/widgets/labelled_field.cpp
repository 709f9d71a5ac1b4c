#include "core/widgets/labelled_field.h"

#include <QVBoxLayout>
#include <QWidget>

ui::Text* fieldCaption(QWidget* parent, ui::TextRole role) {
    auto* label = new ui::Text({}, role, parent);
    label->setColorRole(ui::ColorRole::onSurfaceVariant);
    return label;
}

QWidget* labelledField(ui::Text* label, QWidget* field, QWidget* parent, int spacing) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    label->setParent(box);
    field->setParent(box);
    column->addWidget(label);
    column->addWidget(field);
    return box;
}
