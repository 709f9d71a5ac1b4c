/*
 * Holds the write side of quotes: deleting and mailing run as guarded tasks that report a bool,
 * while editing works on a copy kept in notifier state. Each edit copies the state, changes the
 * copy and passes it to apply, which publishes it. Nothing reaches the repository before save,
 * which stores a new quote or an edit of a stored one, depending on whether loaded_ holds a quote.
 * While the editor is still mounted, the saved quote then becomes both the state and the base of
 * the next edit.
 */
#include "features/offers/presentation/offers_controller.h"

#include "backend/errors.h"
#include "backend/supabase_client.h"
#include "core/data/backend.h"
#include "core/utils/new_id.h"
#include "features/auth/data/my_identity.h"
#include "features/auth/data/providers.h"
#include "features/invoices/presentation/invoices_controller.h"
#include "features/offers/data/providers.h"
#include "pdf/print_service.h"
#include "pdf/render.h"

#include <QHashFunctions>

#include <stdexcept>

using namespace Qt::StringLiterals;

QCoro::Task<bool> OffersController::remove(QString id) {
    auto task = guard([this, id]() -> QCoro::Task<void> {
        auto repo = ref().read(offersRepositoryProvider);
        auto removing = repo->remove(id);
        co_await std::move(removing);
    });
    co_return co_await std::move(task);
}

QCoro::Task<bool> OffersController::sendByMail(QString message, Offer offer, DocumentPdf pdf, QString subject,
                                               QString to) {
    auto task = guard([this, message, offer, pdf, subject, to]() -> QCoro::Task<void> {
        // The in-memory backend mails nothing, like its invitations.
        const bool hosted = ref().read(documentMailLeavesProvider);
        // Null marks the case where no mail leaves; the Supabase client is then not even read.
        auto client = hosted ? ref().read(supabaseClientProvider) : nullptr;
        // Built before the client is checked, so a PDF that can't be built fails the run in the
        // in-memory case too.
        auto build = pdf.build(pdf::PageFormat::a4());
        const QByteArray bytes = co_await std::move(build);
        // Ends without an error, so a run that mailed nothing does not count as a failure.
        if (!client) co_return;
        const QJsonObject body =
            sendDocumentBody(to, subject, message, pdf::sanitizeFileName(u"angebot-"_s + offer.number + u".pdf"_s), bytes);
        try {
            auto send = client->invoke(u"send-invoice"_s, body);
            co_await std::move(send);
        } catch (const backend::FunctionsError& error) {
            // From status 400 up, the function's own error text is replaced by a plain one. Lower
            // statuses are rethrown unchanged, and other exception types are not caught here at
            // all.
            if (error.status() >= 400) throw std::runtime_error("send failed");
            throw;
        }
    });
    co_return co_await std::move(task);
}

QString authorNameForNewRecords(state::Ref& ref) {
    // Trimmed before the test, so a name of only spaces falls through to the account's name.
    const QString mine = ref.read(myIdentityProvider).name.trimmed();
    if (!mine.isEmpty()) return mine;
    const std::optional<AppUser> me = ref.read(currentUserProvider);
    return me ? me->fullName : QString();
}

size_t qHash(const OfferEditorKey& key, size_t seed) {
    // value_or makes a missing id look like an empty one, so has_value is hashed as well to keep
    // those two unequal keys apart.
    return qHashMulti(seed, key.year, key.month, key.offerId.value_or(QString()), key.offerId.has_value());
}

namespace {

// The id is made here, so updatePosition and removePosition can find the row before it was ever
// stored.
OfferPosition newPosition() { return OfferPosition{.id = newId(), .quantity = 1, .unit = u"Stk"_s, .unitPrice = 0}; }

}  // namespace

Offer OfferEditor::build() {
    // Cleared first: a quote left from an earlier build would make save write a new quote as an
    // edit of the old one.
    loaded_.reset();
    if (key_.offerId)
        for (const Offer& offer : ref().read(allOffersProvider).valueOr({}))
            if (offer.id == *key_.offerId) {
                loaded_ = offer;
                return offer;
            }
    const QDate today = QDate::currentDate();
    // A key for March 2026 opened on 14 March 2026 dates the quote the 14th; opened in April, it
    // dates it 1 March, so the date stays in the key's month.
    const bool thisMonth = today.year() == key_.year && today.month() == key_.month;
    return Offer{.id = newId(),
                 .year = key_.year,
                 .month = key_.month,
                 .date = thisMonth ? today : QDate(key_.year, key_.month, 1),
                 .number = ref().read(nextOfferNumberProvider(key_.year)),
                 .positions = {newPosition()},
                 .authorName = authorNameForNewRecords(ref())};
}

Offer OfferEditor::apply(Offer next) {
    setState(next);
    return next;
}

Offer OfferEditor::addPosition() {
    Offer next = state();
    next.positions.append(newPosition());
    return apply(std::move(next));
}

Offer OfferEditor::removePosition(const QString& positionId) {
    Offer next = state();
    // An unknown id removes nothing, but the state is still set again.
    next.positions.removeIf([&](const OfferPosition& p) { return p.id == positionId; });
    return apply(std::move(next));
}

Offer OfferEditor::updatePosition(const OfferPosition& position) {
    Offer next = state();
    // The match is replaced in place, which keeps the order of the rows; an unknown id changes
    // none.
    for (OfferPosition& p : next.positions)
        if (p.id == position.id) {
            p = position;
            break;
        }
    return apply(std::move(next));
}

Offer OfferEditor::setTitle(const QString& title) { return apply(state().copyWith({.title = title})); }

Offer OfferEditor::setCustomer(std::optional<QString> customerId, const QString& customerName) {
    // Without an id the customer is cleared and customerName is ignored.
    if (!customerId) return apply(state().copyWith({.clearCustomer = true}));
    return apply(state().copyWith({.customerId = *customerId, .customerName = customerName}));
}

// Only the day moves: the quote stays in the month it was made for.
Offer OfferEditor::setDate(QDate date) { return apply(state().copyWith({.date = date})); }

Offer OfferEditor::addPhotos(const QList<Attachment>& photos) {
    Offer next = state();
    next.photos.append(photos);
    return apply(std::move(next));
}

Offer OfferEditor::removePhoto(const QString& attachmentId) {
    Offer next = state();
    next.photos.removeIf([&](const Attachment& a) { return a.id == attachmentId; });
    return apply(std::move(next));
}

QCoro::Task<Offer> OfferEditor::save() {
    // Held until the coroutine ends, because the editor's members are used again after the
    // co_await.
    auto self = retain();
    Offer toStore = state();
    QList<OfferPosition> kept;
    // Works on copies, so untitled rows stay in the editor while the store is busy. Titles " Wand
    // ", "" and "  " leave one position, "Wand".
    for (OfferPosition p : toStore.positions) {
        p.title = p.title.trimmed();
        if (!p.title.isEmpty()) kept.append(p);
    }
    toStore.positions = kept;
    auto repo = ref().read(offersRepositoryProvider);
    auto saving = loaded_ ? repo->saveEdited(toStore, *loaded_) : repo->save(toStore);
    const Offer saved = co_await std::move(saving);
    // The editor may be gone by now; the caller still gets the saved quote.
    if (mounted()) {
        loaded_ = saved;
        setState(saved);
    }
    co_return saved;
}

Offer OfferEditor::reload(const Offer& stored) {
    // With loaded_ set, the next save goes through saveEdited, with this quote as its base.
    loaded_ = stored;
    return apply(stored);
}

const state::NotifierProvider<OffersController> offersControllerProvider =
    state::notifierProvider<OffersController>("offersControllerProvider");

const state::NotifierFamily<OfferEditor, OfferEditorKey, state::NotifierElement> offerEditorProvider =
    state::NotifierFamily<OfferEditor, OfferEditorKey>("offerEditorProvider", state::autoDispose);
