#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <utility>

// One row widget per item of a list, kept by the item's id in a layout: a row
// stays while what it shows of its item is unchanged, is made anew when that
// changed, goes when its item left, and the layout follows the items' order.
// So a list that changes by one item rebuilds one row, never all of them.
template <typename Row>
class KeyedRows {
public:
    const QList<Row*>& rows() const { return rows_; }

    // `idOf(item)` names an item, `shownOf(item)` is what its row shows (a
    // row is made anew when this text changes), `make(item)` makes a row.
    template <typename Items, typename IdOf, typename ShownOf, typename Make>
    void update(QBoxLayout* layout, const Items& items, IdOf idOf, ShownOf shownOf, Make make) {
        QHash<QString, Entry> kept;
        QList<Row*> order;
        for (const auto& item : items) {
            const QString id = idOf(item);
            const QString shown = shownOf(item);
            Entry entry = byId_.take(id);
            if (entry.row && entry.shown != shown) {
                drop(layout, entry.row);
                entry.row = nullptr;
            }
            if (!entry.row) entry = {make(item), shown};
            kept.insert(id, entry);
            order.append(entry.row);
        }
        for (const Entry& gone : std::as_const(byId_)) drop(layout, gone.row);
        byId_ = std::move(kept);
        if (order == rows_) return;
        for (Row* row : rows_) layout->removeWidget(row);
        for (Row* row : order) {
            layout->addWidget(row);
            row->show();
        }
        rows_ = std::move(order);
    }

    // Every row goes; the next update makes them anew.
    void clear(QBoxLayout* layout) {
        for (const Entry& gone : std::as_const(byId_)) drop(layout, gone.row);
        byId_.clear();
        rows_.clear();
    }

private:
    // A row that goes leaves the layout and the screen at once.
    static void drop(QBoxLayout* layout, Row* row) {
        layout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    struct Entry {
        Row* row = nullptr;
        QString shown;
    };
    QList<Row*> rows_;
    QHash<QString, Entry> byId_;
};
