#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

class QAbstractScrollArea;
class QScrollBar;

// A long list of row widgets, one per item, of which only the rows near the
// view exist: the rows in the enclosing scroll area's view and one view's
// height above and below it are made, rows far outside it go again. A firm's
// ten thousand customers cost the few dozen rows on screen, not ten thousand
// widgets.
//
// Rows keep their own layout and height (height for width when they have
// one); a row not made yet counts with the mean height of the rows made so
// far, so the scroll bar is close from the start and exact once all were
// seen. When a row above the view turns out taller or shorter, the view is
// moved by as much, so what is on screen stays where it is.
//
// The keyboard walks the rows in list order: the made rows' focus chain is
// kept in list order after the widget before the list, and Tab scrolls the
// next row into view (the scroll area follows the focus), where its
// neighbours are made before the next Tab.
//
// Rows are kept by item id while what they show is unchanged; see LazyRows.
class LazyRowsBase : public QWidget {
    Q_OBJECT
public:
    explicit LazyRowsBase(int spacing, QWidget* parent = nullptr);
    ~LazyRowsBase() override;

    // How many items the list holds (made or not).
    int count() const { return int(slots_.size()); }
    // The position of item `id`, or -1.
    int indexOf(const QString& id) const { return indexById_.value(id, -1); }
    // The row of item `index` when it exists.
    QWidget* madeRow(int index) const;
    // Makes the row of item `index`, scrolls it into view and returns it
    // (null when out of range).
    QWidget* revealRow(int index);
    // The rows that exist, in list order, and their items' positions.
    QList<QWidget*> madeRows() const;
    QList<int> madeIndices() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    struct Slot {
        QString id;
        QString shown;
        int height = -1;  // measured at the current width; -1 until the row was made
        QWidget* row = nullptr;
    };

    // Makes the row of slot `index` as a child of this widget.
    virtual QWidget* makeRow(int index) = 0;
    // Updates a kept row to item `index` whose shown text changed; false
    // when the row is to be made anew instead.
    virtual bool refitRow(QWidget* row, int index) = 0;

    // The new list: rows are kept by id while their shown text is the same.
    void setSlots(QList<Slot> next);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void follow();                // finds the scroll area and follows its view
    void schedule();              // a layout pass in a later turn of the event loop
    void layoutPass();            // makes, measures, places and drops rows
    int measure(QWidget* row) const;
    int estimate() const;
    void computeOffsets();
    void place();
    void orderFocusChain();
    void drop(Slot& slot);
    int rowContaining(const QWidget* widget) const;

    int spacing_;
    QList<Slot> slots_;
    QHash<QString, int> indexById_;
    QList<int> offsets_;  // top of each slot, then the total height
    // The enclosing scroll area's parts. Held apart from the area itself: the
    // area is only asked for them when it is found, since its children (and
    // this list) are destroyed after the area has stopped being one.
    QPointer<QAbstractScrollArea> area_;
    QPointer<QWidget> view_;
    QPointer<QScrollBar> bar_;
    QMetaObject::Connection scrolled_;
    int pinned_ = -1;  // the row revealed last stays made
    bool scheduled_ = false;
    bool inPass_ = false;
    int measuredSum_ = 0;
    int measuredCount_ = 0;
    int width_ = 0;
};

// LazyRowsBase over a list of items of type Item shown by rows of type Row.
//
//   LazyRows<InvoiceRow, Invoice> rows({.make = ..., .spacing = 8}, parent);
//   rows.setItems(invoices, idOf, shownOf);
//
// `make(item, parent)` makes a row; `refit(row, item)` (optional) updates a
// kept row whose shown text changed, otherwise such a row is made anew.
template <typename Row, typename Item>
class LazyRows final : public LazyRowsBase {
public:
    struct Options {
        std::function<Row*(const Item&, QWidget* parent)> make;
        std::function<void(Row*, const Item&)> refit = {};
        int spacing = 8;
    };

    explicit LazyRows(Options options, QWidget* parent = nullptr)
        : LazyRowsBase(options.spacing, parent), options_(std::move(options)) {}

    // `idOf(item)` names an item, `shownOf(item)` is what its row shows.
    // An id that comes twice keeps its first item.
    template <typename IdOf, typename ShownOf>
    void setItems(const QList<Item>& items, IdOf idOf, ShownOf shownOf) {
        QList<Slot> next;
        QList<Item> kept;
        QSet<QString> seen;
        next.reserve(items.size());
        kept.reserve(items.size());
        for (const Item& item : items) {
            QString id = idOf(item);
            if (seen.contains(id)) continue;
            seen.insert(id);
            next.append(Slot{.id = std::move(id), .shown = shownOf(item)});
            kept.append(item);
        }
        items_ = std::move(kept);
        setSlots(std::move(next));
    }

    const QList<Item>& items() const { return items_; }
    // The rows that exist, in list order.
    QList<Row*> rows() const {
        QList<Row*> out;
        for (QWidget* row : madeRows()) out << static_cast<Row*>(row);
        return out;
    }
    Row* reveal(int index) { return static_cast<Row*>(revealRow(index)); }
    // Calls `f(row, item)` for every row that exists.
    template <typename F>
    void forEachRow(F&& f) const {
        for (int index : madeIndices()) f(static_cast<Row*>(madeRow(index)), items_.at(index));
    }

protected:
    QWidget* makeRow(int index) override { return options_.make(items_.at(index), this); }
    bool refitRow(QWidget* row, int index) override {
        if (!options_.refit) return false;
        options_.refit(static_cast<Row*>(row), items_.at(index));
        return true;
    }

private:
    Options options_;
    QList<Item> items_;
};
