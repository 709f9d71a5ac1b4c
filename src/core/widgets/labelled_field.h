#pragma once

#include "ui/text.h"

#include <QWidget>

// The caption of a form field: a label in the muted colour, `role` sized. Its
// text comes later (retext).
ui::Text* fieldCaption(QWidget* parent, ui::TextRole role = ui::TextRole::labelLarge);

// `label` above `field`, `spacing` pixels apart, in a box without margins
// made as a child of `parent`.
QWidget* labelledField(ui::Text* label, QWidget* field, QWidget* parent, int spacing = 6);

// The line under a form, in the error colour, that says why the form was not
// saved; hidden until the editor gives it a text.
ui::Text* formErrorLine(const QString& objectName, QWidget* parent);

// A field with its caption above it, in a box without margins. The caption
// names the field: `setCaption` gives the caption its text and the field the
// same accessible name. `CaptionedField<T>` is the box of a field of type T.
class CaptionedBox : public QWidget {
public:
    struct Look {
        ui::TextRole role = ui::TextRole::labelLarge;  // of the caption
        int spacing = 6;  // between caption and field
    };

    // Takes `field` into the box.
    CaptionedBox(QWidget* field, QWidget* parent, Look look);

    ui::Text* caption() const { return caption_; }
    void setCaption(const QString& text);

private:
    ui::Text* caption_;
    QWidget* field_;
};

template <typename Field>
class CaptionedField : public CaptionedBox {
public:
    explicit CaptionedField(Field* field, QWidget* parent = nullptr, Look look = {})
        : CaptionedBox(field, parent, look), field_(field) {}

    Field* field() const { return field_; }

private:
    Field* field_;
};
