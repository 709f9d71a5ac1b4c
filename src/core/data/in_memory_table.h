#pragma once

#include "async/stream.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// The rows of one in-memory repository, with a stream of snapshots. Every
// mutation emits exactly one snapshot (also when nothing changed); delivery
// is asynchronous and in mutation order. Snapshots are copies: later
// mutations never show through one already handed out.
template <typename T>
class InMemoryTable {
public:
    using Test = std::function<bool(const T&)>;

    explicit InMemoryTable(QList<T> initial = {}) : rows_(std::move(initial)) {}
    ~InMemoryTable() { *alive_ = false; }
    InMemoryTable(const InMemoryTable&) = delete;
    InMemoryTable& operator=(const InMemoryTable&) = delete;

    QList<T> rows() const { return rows_; }

    // First the snapshot current when listening starts, then every later one.
    async::Stream<QList<T>> watch() const {
        auto changes = changes_.stream();
        const InMemoryTable* self = this;
        auto alive = alive_;
        return async::Stream<QList<T>>(
            [changes, self, alive](async::Listener<QList<T>> listener) {
                auto shared = std::make_shared<async::Listener<QList<T>>>(std::move(listener));
                auto active = std::make_shared<bool>(true);
                // Taken now, in the same step as subscribing, so no change falls between.
                QList<T> current = *alive ? self->rows_ : QList<T>();
                async::post([shared, active, current] {
                    if (*active && shared->onData) shared->onData(current);
                });
                auto inner = std::make_shared<async::Subscription>(changes.listen(
                    [shared](const QList<T>& rows) {
                        if (shared->onData) shared->onData(rows);
                    },
                    [shared](std::exception_ptr e) {
                        if (shared->onError) shared->onError(e);
                    },
                    [shared] {
                        if (shared->onDone) shared->onDone();
                    }));
                return async::Subscription([active, inner] {
                    *active = false;
                    inner->cancel();
                });
            },
            true);
    }

    std::optional<T> find(const Test& test) const {
        Scan scan(this);
        for (const T& row : rows_)
            if (test(row)) return row;
        return std::nullopt;
    }

    void insert(T row) {
        ensureWritable();
        rows_.append(std::move(row));
        emit();
    }

    // Replaces the first row that passes `test`, or appends when none does.
    void upsert(const Test& test, T row) {
        ensureWritable();
        qsizetype index = -1;
        {
            Scan scan(this);
            for (qsizetype i = 0; i < rows_.size(); ++i) {
                if (test(rows_.at(i))) {
                    index = i;
                    break;
                }
            }
        }
        if (index >= 0)
            rows_[index] = std::move(row);
        else
            rows_.append(std::move(row));
        emit();
    }

    // Removes every row that passes `test`, keeping the order of the others;
    // answers how many went.
    qsizetype remove(const Test& test) {
        ensureWritable();
        QList<T> kept;
        {
            Scan scan(this);
            for (const T& row : rows_)
                if (!test(row)) kept.append(row);
        }
        const qsizetype removed = rows_.size() - kept.size();
        rows_ = std::move(kept);
        emit();
        return removed;
    }

    // Closes the change source; open watch streams end. Later mutations throw.
    void dispose() {
        *alive_ = false;
        changes_.close();
    }

private:
    struct Scan {
        explicit Scan(const InMemoryTable* t) : table(t) { ++table->scanning_; }
        ~Scan() { --table->scanning_; }
        const InMemoryTable* table;
    };

    void ensureWritable() const {
        if (scanning_ > 0) throw std::logic_error("table changed during a scan");
        if (changes_.isClosed()) throw std::logic_error("table used after dispose");
    }
    void emit() { changes_.add(rows_); }

    QList<T> rows_;
    async::StreamController<QList<T>> changes_{async::StreamOptions{.broadcast = true}};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    mutable int scanning_ = 0;
};
