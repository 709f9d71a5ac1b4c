#pragma once

#include "features/entries/domain/work_entry.h"
#include "features/sites/domain/site.h"
#include "state/providers.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class SitesRepository;

// Which draft an editor screen works on: the month a new site is made in
// (and searched for a site of the typed name), the row's site when known,
// and the stored row to edit (none for a new row).
struct EntryEditorArgs {
    int year = 0;
    int month = 0;
    std::optional<QString> siteId;
    std::optional<QString> entryId;

    bool operator==(const EntryEditorArgs&) const = default;
};
size_t qHash(const EntryEditorArgs& args, size_t seed = 0);

// The site name as typed and the row being edited.
struct EntryDraft {
    QString siteName;  // not trimmed; for an existing site its stored name at start
    WorkEntry entry;

    struct Patch {
        std::optional<QString> siteName;
        std::optional<WorkEntry> entry;
    };
    EntryDraft copyWith(const Patch& patch) const;
};

// The draft of one site-log row while its editor is open, and how it is
// stored: the row's site is found by name in the month, created, or renamed
// by a manager; then the row is saved, and a manager's people are
// registered as employees.
//
// The draft is built from the site and rows loaded at that moment (read,
// not watched): the screen waits until they have loaded before it asks for
// the draft.
class EntryEditor : public state::Notifier<EntryDraft> {
public:
    explicit EntryEditor(EntryEditorArgs args) : args_(std::move(args)) {}

    EntryDraft build() override;

    const EntryEditorArgs& args() const { return args_; }
    bool isNew() const { return !args_.entryId.has_value(); }
    // False when an entry id was given but no loaded row has it: there is
    // nothing to edit, and save() refuses (it would store a further row).
    bool found() const { return found_; }

    EntryDraft setSiteName(const QString& name);
    // The row's day; any time of day is dropped.
    EntryDraft setDate(QDate date);
    EntryDraft setDate(const QDateTime& date);
    EntryDraft setDescription(const QString& text);
    EntryDraft setCustomValue(const QString& columnId, const QString& text);
    // A person with no name, 08:00 to 17:00 with a 30-minute break.
    EntryDraft addShift();
    EntryDraft removeShift(const QString& shiftId);
    // Replaces the shift of the same id in its place.
    EntryDraft updateShift(const WorkerShift& shift);
    EntryDraft addPhotos(const QList<Attachment>& photos);
    EntryDraft removePhoto(const QString& photoId);

    // Stores the site and the row and answers the row's site. Fails with the
    // first step's error; what was stored before it stays stored, and the
    // draft keeps its state. A new row asks for the new-row mail only until
    // it has been stored once. A row loaded from the store is written as an
    // edit of it (EntriesRepository::saveEdited).
    QCoro::Task<Site> save();
    // Drops the edits: `stored` becomes the draft's row and the row loaded,
    // under the loaded site's current name.
    EntryDraft reload(const WorkEntry& stored);
    // The stored row the draft started from (after a save: the saved one);
    // none for a new row not yet stored.
    const std::optional<WorkEntry>& loaded() const { return loaded_; }

private:
    QDate defaultDate() const;
    QString authorName();
    bool canManage();
    static QCoro::Task<Site> resolveSite(EntryEditorArgs args, QString typed, std::optional<Site> site, bool manager,
                                         std::shared_ptr<SitesRepository> sites);
    EntryDraft replaceEntry(const WorkEntry& entry);

    EntryEditorArgs args_;
    bool found_ = true;
    bool rowStored_ = false;  // the new row reached the store once
    std::optional<WorkEntry> loaded_;
};

// One draft per argument record, dropped when no screen watches it.
extern const state::NotifierFamily<EntryEditor, EntryEditorArgs, state::NotifierElement> entryEditorProvider;
