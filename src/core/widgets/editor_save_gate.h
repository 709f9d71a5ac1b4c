#pragma once

#include "core/l10n/app_l10n.h"
#include "core/widgets/stored_version_check.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The record of `list` with `id`; none when the list holds no such record.
template <typename T>
std::optional<T> listedRecord(const QList<T>& list, const QString& id) {
    for (const T& record : list)
        if (record.id == id) return record;
    return std::nullopt;
}

// What every editor of a stored record does before it writes the record
// again: compare what it would write of the record it loaded with the
// watched list's record now and, when they differ, ask the user (see
// `checkStoredVersion`). An editor keeps one gate for its life and awaits
// `confirm` at the start of its save:
//
//     auto confirming = gate_.confirm(this, l10n, editor().loaded());
//     if (!co_await std::move(confirming)) co_return;
//
// While the question is open `isAsking()` holds, so a second press of the
// save button asks nothing and stores nothing.
template <typename T>
class EditorSaveGate {
public:
    struct Options {
        // What the editor writes of a record: its row, its children and the
        // stored form of its photos (no signed links, no bytes).
        std::function<QJsonObject(const T&)> storedForm;
        // The watched list as it is now (empty while it is not there); the
        // gate looks the loaded record up in it by its id.
        std::function<QList<T>()> storedList;
        // Drops the editor's changes and shows `stored` with fresh fields.
        std::function<void(const T&)> reload;
    };

    explicit EditorSaveGate(Options options) : options_(std::move(options)) {}
    EditorSaveGate(const EditorSaveGate&) = delete;
    EditorSaveGate& operator=(const EditorSaveGate&) = delete;
    ~EditorSaveGate() { *alive_ = false; }

    bool isAsking() const { return asking_; }

    // Whether the editor goes on to store its record. `loaded` is the stored
    // record the editor started from (none for a new record: nothing to ask).
    // False when the user cancelled, or chose to reload: then `reload` has
    // run with the record as it is stored now. Also false when the editor
    // was closed while the question was open; the gate is not touched then.
    QCoro::Task<bool> confirm(QWidget* editor, AppL10n l10n, std::optional<T> loaded) {
        if (!loaded) co_return true;
        const std::shared_ptr<bool> alive = alive_;
        QPointer<QWidget> self = editor;
        const QString id = loaded->id;
        const std::optional<T> current = listedRecord(options_.storedList(), id);
        const StoredVersionCheck check(options_.storedForm(*loaded));
        std::optional<QJsonObject> currentForm;
        if (current) currentForm = options_.storedForm(*current);
        asking_ = true;
        auto checking = checkStoredVersion(editor, std::move(l10n), check, std::move(currentForm));
        const SaveDecision decision = co_await std::move(checking);
        if (!self || !*alive) co_return false;
        asking_ = false;
        if (decision == SaveDecision::save) co_return true;
        if (decision == SaveDecision::reload) {
            if (const std::optional<T> now = listedRecord(options_.storedList(), id)) options_.reload(*now);
        }
        co_return false;
    }

private:
    Options options_;
    bool asking_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
