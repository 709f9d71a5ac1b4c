/*
 * Filters key presses on a text field: when startsSentence accepts the text before the cursor, the
 * filter inserts the capital itself and swallows the key; otherwise the field handles it.
 */
#include "ui/sentence_capitals.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace ui {

void SentenceCapitals::install(QWidget* field) { field->installEventFilter(new SentenceCapitals(field)); }

bool startsSentence(const QString& before) {
    qsizetype i = before.size();
    if (i == 0) return true;
    const QChar last = before.at(i - 1);
    if (last == u'\n' || last == QChar::ParagraphSeparator) return true;
    // A space must follow the end mark: after "Done. " a letter starts a sentence, after "3." it
    // does not.
    if (!last.isSpace()) return false;
    while (i > 0 && before.at(i - 1).isSpace() && before.at(i - 1) != u'\n') --i;
    if (i == 0 || before.at(i - 1) == u'\n' || before.at(i - 1) == QChar::ParagraphSeparator) return true;
    const QChar end = before.at(i - 1);
    return end == u'.' || end == u'!' || end == u'?';
}

bool SentenceCapitals::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Only a single lower-case letter counts, and shortcuts with Ctrl, Alt or Meta pass through.
    if (text.size() != 1 || !text.at(0).isLower() ||
        (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::NoModifier)
        return false;
    if (auto* line = qobject_cast<QLineEdit*>(watched)) {
        if (line->isReadOnly() || line->hasSelectedText()) return false;
        if (!startsSentence(line->text().left(line->cursorPosition()))) return false;
        line->insert(text.toUpper());
        // Returning true keeps the field from inserting the small letter as well.
        return true;
    }
    if (auto* edit = qobject_cast<QPlainTextEdit*>(watched)) {
        if (edit->isReadOnly()) return false;
        QTextCursor cursor = edit->textCursor();
        if (cursor.hasSelection()) return false;
        // A copy selects back to the start, so the field's own cursor does not move.
        // selectedText() marks line breaks with the paragraph separator, not a newline.
        QTextCursor start = cursor;
        start.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
        if (!startsSentence(start.selectedText())) return false;
        cursor.insertText(text.toUpper());
        edit->setTextCursor(cursor);
        return true;
    }
    return false;
}

}  // namespace ui
