#pragma once

#include "ui/theme_data.h"

class QVBoxLayout;
class QWidget;
namespace ui {
class Text;
}

// A title over a smaller line in the muted colour, 2 pixels apart: the texts
// of a header, a letterhead or a row with a switch. The layout is the
// caller's to place; the texts are empty until set.
struct TitleLines {
    QVBoxLayout* layout = nullptr;
    ui::Text* title = nullptr;
    ui::Text* line = nullptr;
};

// Makes both texts as children of `parent` (the title in `titleRole`, the
// line in `lineRole`) in a new vertical layout.
TitleLines titleOverLine(QWidget* parent, ui::TextRole titleRole, ui::TextRole lineRole = ui::TextRole::bodySmall);
