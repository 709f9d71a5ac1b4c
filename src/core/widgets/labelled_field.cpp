/*
 * Builds the small parts a form is made of: captions, boxes with a caption over a field, and a
 * hidden error line. The free function and the class share one stacking helper, which moves
 * caption and field into the box, so both are deleted with it.
 */
#include "core/widgets/labelled_field.h"

#include <QVBoxLayout>

namespace {

// Puts `label` over `field` in `box`, `spacing` apart, without margins.
void stack(QWidget* box, QWidget* label, QWidget* field, int spacing) {
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    label->setParent(box);
    field->setParent(box);
    column->addWidget(label);
    column->addWidget(field);
}

}  // namespace

ui::Text* fieldCaption(QWidget* parent, ui::TextRole role) {
    auto* label = new ui::Text({}, role, parent);
    label->setColorRole(ui::ColorRole::onSurfaceVariant);
    return label;
}

QWidget* labelledField(ui::Text* label, QWidget* field, QWidget* parent, int spacing) {
    auto* box = new QWidget(parent);
    stack(box, label, field, spacing);
    return box;
}

ui::Text* formErrorLine(const QString& objectName, QWidget* parent) {
    auto* line = new ui::Text({}, ui::TextRole::bodyMedium, parent);
    line->setObjectName(objectName);
    line->setColorRole(ui::ColorRole::error);
    line->setWordWrap(true);
    // An explicit hide keeps the line hidden when its parent is shown later.
    line->hide();
    return line;
}

CaptionedBox::CaptionedBox(QWidget* field, QWidget* parent, Look look)
    : QWidget(parent), caption_(fieldCaption(this, look.role)), field_(field) {
    stack(this, caption_, field_, look.spacing);
}

void CaptionedBox::setCaption(const QString& text) {
    caption_->setText(text);
    // The caption is a separate widget, so a screen reader would not tie it to the field by
    // itself.
    field_->setAccessibleName(text);
}
