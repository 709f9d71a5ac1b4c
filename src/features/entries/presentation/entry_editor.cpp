/*
 * Holds the draft of one site-log row and stores it together with its site. The draft starts as a
 * loaded row or a blank one, and each setter copies the current state, changes the copy, publishes
 * it and returns it. Saving runs in a fixed order, since the row needs the id of its site: resolve
 * the site, store the row, then register the people's names if the user is a manager. The loaded
 * row is kept beside the draft as the baseline that tells an edit from a first save and shows
 * which shifts and photos were removed.
 */
#include "features/entries/presentation/entry_editor.h"

#include "core/utils/new_id.h"
#include "features/auth/data/my_identity.h"
#include "features/auth/data/providers.h"
#include "features/employees/data/providers.h"
#include "features/entries/data/providers.h"
#include "features/sites/data/providers.h"
#include "features/sites/data/site_names.h"

#include <QHashFunctions>

#include <stdexcept>

// Tasks are made in statements of their own and then awaited, and values
// are returned from locals: GCC 12 mishandles temporaries inside co_await
// expressions and moves from whatever co_return names.

namespace {

// Minutes since midnight: 480 to 1020 less the break of 30 makes a new shift count as 510 worked
// minutes.
constexpr int defaultStart = 8 * 60;
constexpr int defaultEnd = 17 * 60;
constexpr int defaultBreak = 30;

WorkerShift blankShift(const QString& name) {
    return WorkerShift{.id = newId(),
                       .workerName = name,
                       .startMinutes = defaultStart,
                       .endMinutes = defaultEnd,
                       .breakMinutes = defaultBreak};
}

}  // namespace

// The flags keep a missing id apart from an empty one, which value_or alone would fold together
// although operator== tells them apart. A field added to the comparison can be added here too, but
// one left out of the comparison must not be.
size_t qHash(const EntryEditorArgs& args, size_t seed) {
    return qHashMulti(seed, args.year, args.month, args.siteId.value_or(QString()), args.siteId.has_value(),
                      args.entryId.value_or(QString()), args.entryId.has_value());
}

EntryDraft EntryDraft::copyWith(const Patch& patch) const {
    EntryDraft copy = *this;
    if (patch.siteName) copy.siteName = *patch.siteName;
    if (patch.entry) copy.entry = *patch.entry;
    return copy;
}

// Today when the editor's month is the current one, else the 1st of its month.
QDate EntryEditor::defaultDate() const {
    const QDate today = QDate::currentDate();
    if (today.year() == args_.year && today.month() == args_.month) return today;
    return QDate(args_.year, args_.month, 1);
}

// The identity name, trimmed; else the signed-in account's full name as
// stored; else "".
QString EntryEditor::authorName() {
    const QString identity = ref().read(myIdentityProvider).name.trimmed();
    if (!identity.isEmpty()) return identity;
    const auto me = ref().read(currentUserProvider);
    return me ? me->fullName : QString();
}

bool EntryEditor::canManage() { return ref().read(canManageTeamProvider); }

EntryDraft EntryEditor::build() {
    // Set afresh so that no result of an earlier build decides how save() behaves.
    found_ = true;
    loaded_.reset();
    QList<WorkEntry> rows;
    std::optional<Site> site;
    if (args_.siteId) {
        // Rows that have not loaded read as an empty list, so a given entry id is then not found.
        // The same happens for an entry id without a site id, as no rows are read at all.
        rows = ref().read(siteEntriesStreamProvider(*args_.siteId)).valueOr({});
        site = ref().read(siteStreamProvider(*args_.siteId)).valueOr(std::nullopt);
    }
    const QString siteName = site ? site->name : QString();
    if (args_.entryId) {
        for (const WorkEntry& row : rows)
            if (row.id == *args_.entryId) {
                // Draft and baseline start out equal; the setters change only the draft.
                loaded_ = row;
                return EntryDraft{.siteName = siteName, .entry = row};
            }
        // A blank draft is still returned below, because build() must yield one; found_ is what
        // keeps save() from storing it.
        found_ = false;
    }
    const QString author = authorName();
    WorkEntry entry{.id = newId(),
                    .siteId = args_.siteId.value_or(QString()),
                    .date = defaultDate(),
                    .shifts = {blankShift(author)},
                    .createdByName = author};
    return EntryDraft{.siteName = siteName, .entry = entry};
}

EntryDraft EntryEditor::reload(const WorkEntry& stored) {
    // The baseline moves with the draft, so the next save compares against this row and not
    // against the one loaded before.
    loaded_ = stored;
    // The draft's name is the fallback for when no site is loaded.
    QString siteName = state().siteName;
    if (args_.siteId)
        if (const std::optional<Site> site = ref().read(siteStreamProvider(*args_.siteId)).valueOr(std::nullopt))
            siteName = site->name;
    const EntryDraft next{.siteName = siteName, .entry = stored};
    setState(next);
    return next;
}

// The setters that change the row end here, so the site name is carried along and the state is
// published in one place.
EntryDraft EntryEditor::replaceEntry(const WorkEntry& entry) {
    EntryDraft next = state().copyWith({.entry = entry});
    setState(next);
    return next;
}

EntryDraft EntryEditor::setSiteName(const QString& name) {
    EntryDraft next = state().copyWith({.siteName = name});
    setState(next);
    return next;
}

EntryDraft EntryEditor::setDate(QDate date) { return replaceEntry(state().entry.copyWith({.date = date})); }

EntryDraft EntryEditor::setDate(const QDateTime& date) { return setDate(date.toLocalTime().date()); }

EntryDraft EntryEditor::setDescription(const QString& text) {
    return replaceEntry(state().entry.copyWith({.description = text}));
}

EntryDraft EntryEditor::setCustomValue(const QString& columnId, const QString& text) {
    QMap<QString, QString> values = state().entry.customValues;
    // A null text becomes an empty one and the column keeps its key, so clearing a value does not
    // remove it from the map.
    values.insert(columnId, text.isNull() ? QStringLiteral("") : text);
    return replaceEntry(state().entry.copyWith({.customValues = values}));
}

EntryDraft EntryEditor::addShift() {
    QList<WorkerShift> shifts = state().entry.shifts;
    // The person has no name yet; save() leaves the shift out until one is typed.
    shifts.append(blankShift(QString()));
    return replaceEntry(state().entry.copyWith({.shifts = shifts}));
}

EntryDraft EntryEditor::removeShift(const QString& shiftId) {
    QList<WorkerShift> shifts = state().entry.shifts;
    // An unknown id removes nothing, yet the state is still published.
    shifts.removeIf([&](const WorkerShift& s) { return s.id == shiftId; });
    return replaceEntry(state().entry.copyWith({.shifts = shifts}));
}

EntryDraft EntryEditor::updateShift(const WorkerShift& shift) {
    QList<WorkerShift> shifts = state().entry.shifts;
    // Without a match the list stays as it is: an update never adds a shift.
    for (WorkerShift& s : shifts)
        if (s.id == shift.id) {
            s = shift;
            break;
        }
    return replaceEntry(state().entry.copyWith({.shifts = shifts}));
}

EntryDraft EntryEditor::addPhotos(const QList<Attachment>& photos) {
    QList<Attachment> all = state().entry.photos;
    all.append(photos);
    return replaceEntry(state().entry.copyWith({.photos = all}));
}

EntryDraft EntryEditor::removePhoto(const QString& photoId) {
    QList<Attachment> photos = state().entry.photos;
    // Only the draft changes here. The stored photo goes at the next save, when the store finds it
    // in the baseline but not in the row.
    photos.removeIf([&](const Attachment& p) { return p.id == photoId; });
    return replaceEntry(state().entry.copyWith({.photos = photos}));
}

// The site the row is saved under. A loaded site stays as it is for users
// who are not managers and for a change of letter case; a manager's other
// name renames it. Without a loaded site, a site of that name in the
// editor's month is reused, else a new one is stored.
QCoro::Task<Site> EntryEditor::resolveSite(EntryEditorArgs args, QString typed, std::optional<Site> site, bool manager,
                                           std::shared_ptr<SitesRepository> sites) {
    const QString name = typed.trimmed();
    if (site) {
        // With "North Yard" loaded, a typed "north yard" keeps the site and its stored spelling.
        // For a user who is not a manager, any typed name is ignored.
        if (!manager || site->name.toLower() == name.toLower()) {
            const Site same = *site;
            co_return same;
        }
        const Site renamed = site->copyWith({.name = name});
        // Awaited before the save, so that an error from the check leaves the site with its old
        // name.
        auto check = requireFreeSiteName(sites, renamed);
        co_await std::move(check);
        auto rename = sites->save(renamed);
        const Site stored = co_await std::move(rename);
        co_return stored;
    }
    auto find = sites->findByName(name, args.month, args.year);
    const std::optional<Site> existing = co_await std::move(find);
    if (existing) {
        const Site reused = *existing;
        co_return reused;
    }
    auto create = sites->save(Site{.id = newId(), .name = name, .year = args.year, .month = args.month});
    const Site created = co_await std::move(create);
    co_return created;
}

QCoro::Task<Site> EntryEditor::save() {
    // Held until the coroutine ends, as the steps after each suspension still use the editor's
    // members.
    auto self = retain();
    if (!found_) throw std::logic_error("the row to edit is not among the loaded rows");

    // Everything the steps need is read before the first suspension; the
    // draft and the role are read again afterwards while the editor is open.
    const EntryEditorArgs args = args_;
    const EntryDraft before = state();
    bool manager = canManage();
    const auto sites = ref().read(sitesRepositoryProvider);
    const auto entries = ref().read(entriesRepositoryProvider);
    const auto employees = ref().read(employeesRepositoryProvider);
    std::optional<Site> loaded;
    if (args.siteId) loaded = ref().read(siteStreamProvider(*args.siteId)).valueOr(std::nullopt);

    auto resolving = resolveSite(args, before.siteName, loaded, manager, sites);
    const Site site = co_await std::move(resolving);

    // Edits to the row made while the site was being resolved are included. If the editor was
    // closed meanwhile, the draft from the start is stored.
    const EntryDraft current = mounted() ? state() : before;
    QList<WorkerShift> kept;
    QStringList names;
    for (const WorkerShift& shift : current.entry.shifts) {
        const QString name = shift.workerName.trimmed();
        // Shifts without a name, or with only spaces, are dropped from the stored row and from the
        // names to register; the others are stored trimmed.
        if (name.isEmpty()) continue;
        kept.append(shift.copyWith({.workerName = name}));
        names.append(name);
    }
    const WorkEntry row = current.entry.copyWith({.siteId = site.id, .shifts = kept});

    // Read before storing, since rowStored_ changes below. A first save that failed leaves it
    // false, so the retry asks for the mail again.
    const bool notify = isNew() && !rowStored_;
    auto storing = loaded_ ? entries->saveEdited(row, *loaded_) : entries->save(row, notify);
    const WorkEntry saved = co_await std::move(storing);
    // Both are set before the names are registered: if that step fails, the next save is an edit
    // of this row, with no second mail.
    rowStored_ = true;
    loaded_ = saved;

    // The role may have changed during the awaits; once the editor is closed, the role read at the
    // start counts.
    if (mounted()) manager = canManage();
    if (manager) {
        auto registering = employees->ensureNames(names);
        co_await std::move(registering);
    }

    // The draft takes over the row as the store returned it, with its photos and update time, and
    // the site's stored name in place of the typed one.
    if (mounted()) setState(state().copyWith({.siteName = site.name, .entry = saved}));
    co_return site;
}

const state::NotifierFamily<EntryEditor, EntryEditorArgs, state::NotifierElement> entryEditorProvider =
    state::notifierProviderFamily<EntryEditor, EntryEditorArgs>("entryEditorProvider");
