#pragma once

#include "core/l10n/app_l10n.h"
#include "core/utils/money_format.h"

#include <QWidget>

class QLineEdit;
namespace ui {
class Text;
}

// The field of every typed amount, quantity, percentage and length: a
// one-line field read with readTypedNumber, and under it, while its text is
// no number or too large, a short message in the user's language (the field
// marked as an error). Edits that read as a number are reported with
// valueEdited; the others report nothing, so the owner keeps the last good
// value and refuses to save while firstInvalidIn finds the field.
class NumberInput : public QWidget {
    Q_OBJECT
public:
    explicit NumberInput(QWidget* parent = nullptr, std::optional<double> whenEmpty = 0.0);

    QLineEdit* edit() const { return edit_; }
    QString text() const;
    // Sets the text without reporting it, and checks it.
    void setText(const QString& text);
    TypedNumber reading() const;
    bool isValid() const { return reading().ok(); }
    // The message on show; empty while the text reads as a number.
    QString message() const;
    void setL10n(const AppL10n& l10n);

    // The first field under `root` (shown or not) whose text is no usable number
    // (it gets the focus), or none.
    static NumberInput* firstInvalidIn(QWidget* root);
    // "Bitte die markierten Felder korrigieren" in the user's language: what
    // a refused save says.
    static QString fixMarkedFields(const AppL10n& l10n);

Q_SIGNALS:
    void valueEdited(double value);

private:
    void check();

    std::optional<double> whenEmpty_;
    AppL10n l10n_;
    QLineEdit* edit_;
    ui::Text* message_;
};
