#pragma once

#include "ui/text.h"

class QWidget;

// The caption of a form field: a label in the muted colour, `role` sized. Its
// text comes later (retext).
ui::Text* fieldCaption(QWidget* parent, ui::TextRole role = ui::TextRole::labelLarge);

// `label` above `field`, `spacing` pixels apart, in a box without margins
// made as a child of `parent`.
QWidget* labelledField(ui::Text* label, QWidget* field, QWidget* parent, int spacing = 6);
