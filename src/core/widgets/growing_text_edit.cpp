/*
 * Keeps the field's height fixed to its line count, within the two limits. Text, theme, spare
 * pixels and resizing all lead to fit, which measures afresh each time.
 */
#include "core/widgets/growing_text_edit.h"

#include "ui/theme.h"

#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

// The upper limit is raised to the lower one if needed, since std::clamp requires ordered bounds.
GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, QWidget* parent)
    : QPlainTextEdit(parent), minLines_(minLines), maxLines_(std::max(minLines, maxLines)) {
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
    ui::onThemeChanged(this, [this] { fit(); });
    fit();
}

void GrowingTextEdit::setSpare(int pixels) {
    spare_ = pixels;
    fit();
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // A new width can wrap the text differently and so change the line count.
    fit();
}

void GrowingTextEdit::fit() {
    int lines = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines += b.layout() && b.layout()->lineCount() > 0 ? b.layout()->lineCount() : 1;
    // Tested before clamping: with a maximum of 5, 7 lines allow the scroll bar and are then cut
    // to 5.
    setVerticalScrollBarPolicy(lines > maxLines_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    lines = std::clamp(lines, minLines_, maxLines_);
    // Frame and padding around the text: measured once laid out, from the
    // margins the style gives before that.
    const QMargins m = contentsMargins();
    const int chrome = std::max(height() - viewport()->height(), m.top() + m.bottom());
    const int margin = 2 * int(std::ceil(document()->documentMargin()));
    const int wanted = lines * fontMetrics().lineSpacing() + margin + chrome + spare_;
    // Setting the height triggers resizeEvent and fit again; the comparison ends that cycle.
    if (height() != wanted || minimumHeight() != wanted || maximumHeight() != wanted) setFixedHeight(wanted);
}
