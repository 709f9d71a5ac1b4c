#pragma once

#include "state/container.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppCard;
class QComboBox;
class QLineEdit;
class QPushButton;
namespace ui {
class FlowLayout;
class Text;
}  // namespace ui

// The search-and-person filter of lists. The screen keeps the filter values
// and passes them in with setOptions; the bar keeps only the search text and
// whether it is unfolded. Below a width of 640 (unless inline) it folds into
// one button until opened.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool inlineLayout = false;  // one plain wrapping row, never folded
        bool initiallyOpen = false;
        QString initialQuery;
        std::function<void(const QString&)> onQueryChanged;
        QString hint;
        QStringList people;
        std::optional<QString> selectedPerson;
        std::function<void(std::optional<QString>)> onPersonChanged;
        QWidget* extra = nullptr;
        bool hasActiveFilters = false;
        std::function<void()> onClear;
    };
    enum class Layout { folded, inlineRow, card };

    FilterBar(state::ProviderContainer& container, Options options, QWidget* parent = nullptr);

    // Takes the screen's current filters (the search text stays the bar's).
    void setOptions(Options options);

    Layout currentLayout() const { return layout_; }
    bool isOpen() const { return open_; }
    QLineEdit* searchField() const { return search_; }
    QComboBox* personSelector() const { return person_; }
    QPushButton* foldedButton() const { return folded_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* foldUpButton() const { return foldUp_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void retext();
    void fillPeople();
    void arrange();
    void setOpen(bool open);

    state::Watcher watcher_;
    Options options_;
    bool open_;
    Layout layout_ = Layout::card;
    QLineEdit* search_;
    QComboBox* person_;
    QPushButton* folded_;
    QPushButton* clear_;
    QPushButton* foldUp_;
    QWidget* caption_;
    ui::Text* captionText_;
    AppCard* card_;
    QWidget* cardContent_;
    ui::FlowLayout* cardFlow_;
    QWidget* row_;
    ui::FlowLayout* rowFlow_;
    QPointer<QWidget> extra_;
};
