#pragma once

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
namespace ui {
class Text;
}

// A labelled single-line field of the account pages: the label above, the
// field with a leading icon and an optional eye button that shows or hides a
// password, an optional supporting text, and the check's message under it.
// The check runs only when validate() is called (on submit).
class AuthField : public QWidget {
    Q_OBJECT
public:
    using Check = std::function<std::optional<QString>(const std::optional<QString>&)>;

    struct Options {
        QString icon;
        bool password = false;   // hidden text and an eye button
        bool eyeTooltip = false; // the eye button carries the label as its tooltip
        bool capitalizeWords = false;
    };
    explicit AuthField(Options options, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    void setSupportingText(const QString& text);
    void setCheck(Check check) { check_ = std::move(check); }

    QLineEdit* edit() const { return edit_; }
    QString text() const { return edit_->text(); }
    void setText(const QString& text) { edit_->setText(text); }

    // Runs the check, shows its message (or clears it); true when it passed.
    bool validate();
    // The message shown under the field; empty when none.
    QString errorText() const;

    bool passwordShown() const { return shown_; }
    void setPasswordShown(bool shown);
    QAction* eyeAction() const { return eye_; }

Q_SIGNALS:
    // Return or Enter in the field.
    void submitted();

private:
    void updateEye();

    Options options_;
    QString label_;
    ui::Text* labelText_;
    QLineEdit* edit_;
    ui::Text* supporting_;
    ui::Text* error_;
    QAction* eye_ = nullptr;
    Check check_;
    bool shown_ = false;
};
