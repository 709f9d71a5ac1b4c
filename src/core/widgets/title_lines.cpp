/*
 * Builds a stacked title and line whose texts belong to `parent` from the start, while the layout
 * has no owner until the caller places it.
 */
#include "core/widgets/title_lines.h"

#include "ui/text.h"

#include <QVBoxLayout>

TitleLines titleOverLine(QWidget* parent, ui::TextRole titleRole, ui::TextRole lineRole) {
    TitleLines lines{.layout = new QVBoxLayout()};
    lines.layout->setSpacing(2);
    lines.title = new ui::Text(QString(), titleRole, parent);
    lines.line = new ui::Text(QString(), lineRole, parent);
    lines.line->setColorRole(ui::ColorRole::onSurfaceVariant);
    lines.layout->addWidget(lines.title);
    lines.layout->addWidget(lines.line);
    return lines;
}
