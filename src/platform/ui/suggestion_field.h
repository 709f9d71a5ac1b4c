#pragma once

#include "ui/theme_data.h"

#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QValidator>
#include <QWidget>

#include <functional>

class QListWidget;

namespace ui {

// Capitalises the first letter of every word as it is typed (a validator
// that changes the input; text set by the program is left as it is).
class WordCapitals final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

class SuggestionPopup;

// A single-line text field that offers suggestions in a floating list below
// it while it has the focus. The options for a text are the suggestions that
// contain it (trimmed, any letter case) in suggestion order; an empty text
// offers every suggestion; without options no list shows. Up and Down move
// the highlight (the first option at the start), Return or Enter takes the
// highlighted option while the list shows, Escape closes the list. Taking an
// option, by key or by click, sets it as the text and emits `selected`.
//
// The list is an overlay of the window (at most 320 x 220 unless the field
// sets other limits, scrolling when longer, below the field's left edge;
// above it when there is no room below): it never takes the focus from the
// field. New suggestions update the list in place; the line edit itself is
// never replaced.
//
// A field may compute its options itself (setOptionSource): each option then
// has a row title, an optional subtitle and leading icon, and the text the
// field takes, which may differ from the title.
class SuggestionField : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxPopupWidth = 320;
    static constexpr int maxPopupHeight = 220;

    // One row of the list. `text` is what the field takes when the row is
    // chosen; the row shows `title` (the text when empty), `subtitle` below
    // it when not empty, and the symbol `icon` in front when not empty.
    struct Option {
        QString text;
        QString title;
        QString subtitle;
        QString icon;
        ColorRole iconRole = ColorRole::onSurfaceVariant;
        bool operator==(const Option&) const = default;
    };
    using OptionSource = std::function<QList<Option>(const QString& text)>;

    explicit SuggestionField(QWidget* parent = nullptr);
    ~SuggestionField() override;

    QLineEdit* edit() const { return edit_; }
    QString text() const { return edit_->text(); }
    void setText(const QString& text) { edit_->setText(text); }

    void setSuggestions(const QStringList& suggestions);
    QStringList suggestions() const { return suggestions_; }
    // The options for the current text.
    QStringList options() const;
    static QStringList optionsFor(const QStringList& suggestions, const QString& text);

    // Options computed by `source` for the current text, in place of the
    // suggestions' substring test. Call refreshOptions() when what the source
    // reads has changed.
    void setOptionSource(OptionSource source);
    void refreshOptions();
    // The options of the current text as rows.
    QList<Option> optionRows() const;
    // The largest size of the list's panel (without its shadow).
    void setPopupLimits(int maxWidth, int maxHeight);

    // The shown list (for tests): whether it shows, its rows and the
    // highlighted row (-1 without a list).
    bool popupShown() const;
    QStringList shownOptions() const;
    int highlighted() const;
    QListWidget* popupList() const;

Q_SIGNALS:
    // Every edit of the text by the user (not by setText or a selection).
    void textEdited(const QString& text);
    // An option was taken; the field already shows it.
    void selected(const QString& option);
    // The same, with the option's row in the list (for options that share a text).
    void taken(int row, const QString& option);
    // Return or Enter while no list shows.
    void submitted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void hidePopup();
    void take(int row);
    void moveHighlight(int step);
    void trackAncestors();

    QLineEdit* edit_;
    QStringList suggestions_;
    OptionSource source_;
    int maxWidth_ = maxPopupWidth;
    int maxHeight_ = maxPopupHeight;
    QPointer<SuggestionPopup> popup_;
    QList<QPointer<QWidget>> ancestors_;
};

}  // namespace ui
