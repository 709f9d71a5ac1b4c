#pragma once

#include <QObject>

class QWidget;

namespace ui {

// Capitalises the first letter of every sentence as it is typed into a
// QLineEdit or QPlainTextEdit: a lower-case letter typed at the start of the
// text, of a line, or after ".", "!" or "?" and a space goes in as a
// capital. Text set by the program and pasted text are left as they are.
class SentenceCapitals final : public QObject {
    Q_OBJECT
public:
    // Watches `field` and belongs to it.
    static void install(QWidget* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

// Whether a letter typed after `before` starts a sentence.
bool startsSentence(const QString& before);

}  // namespace ui
