#pragma once

#include "ui/controls.h"

#include <QHBoxLayout>
#include <QList>
#include <QWidget>

#include <functional>

class AppCard;
class QSpacerItem;
class QVBoxLayout;

namespace ui {
class IconView;
class Text;
}  // namespace ui

// A titled card of the settings page: an icon tile, the title and an
// optional subtitle, an optional action (at the end of the heading on wide
// windows, below it on compact ones), a divider and the content.
class SettingsSection : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString subtitle;  // empty: none
        QString icon;
        QWidget* action = nullptr;
        QWidget* child = nullptr;
    };
    explicit SettingsSection(Options options, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    ui::Text* title() const { return title_; }
    ui::Text* subtitle() const { return subtitle_; }
    QWidget* action() const { return action_; }
    // Whether the action sits at the end of the heading row (for tests).
    bool actionInHeading() const;

protected:
    bool event(QEvent* event) override;

private:
    void placeAction();

    AppCard* card_;
    ui::Text* title_;
    ui::Text* subtitle_;
    QWidget* action_;
    QHBoxLayout* heading_;
    QVBoxLayout* column_;
    QSpacerItem* actionGap_ = nullptr;
    bool actionInHeading_ = false;
};

// A segmented button over a list of options of which exactly one is
// selected, without a tick on the selected one. Picking another segment
// reports its option; the owner then sets the new selection.
template <typename T>
class ChoiceRow : public QWidget {
public:
    struct Options {
        QList<T> options;
        T selected;
        std::function<QString(const T&)> labelOf;
        std::function<void(const T&)> onSelected;
    };

    explicit ChoiceRow(Options options, QWidget* parent = nullptr)
        : QWidget(parent), options_(std::move(options)) {
        QList<ui::SegmentedButton::Segment> segments;
        for (const T& option : options_.options) segments.append({options_.labelOf(option), {}});
        buttons_ = new ui::SegmentedButton(segments, this);
        buttons_->setShowCheckmark(false);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(buttons_);
        row->addStretch(1);
        setSelected(options_.selected);
        QObject::connect(buttons_, &ui::SegmentedButton::selectionChanged, this, [this](int index) {
            if (index == shown_ || index < 0 || index >= options_.options.size()) return;
            shown_ = index;
            if (options_.onSelected) options_.onSelected(options_.options[index]);
        });
    }

    void setSelected(const T& option) {
        options_.selected = option;
        shown_ = int(options_.options.indexOf(option));
        buttons_->setSelected(shown_);
    }
    const T& selected() const { return options_.selected; }

    // Asks labelOf again (after a language change).
    void relabel() {
        for (int i = 0; i < options_.options.size(); ++i) {
            const QString label = options_.labelOf(options_.options[i]);
            buttons_->segment(i)->setText(label);
            buttons_->segment(i)->setAccessibleName(label);
            buttons_->segment(i)->updateGeometry();
        }
    }

    ui::SegmentedButton* buttons() const { return buttons_; }

private:
    Options options_;
    ui::SegmentedButton* buttons_;
    int shown_ = -1;
};
