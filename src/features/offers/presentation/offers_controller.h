#pragma once

#include "core/utils/guarded_controller.h"
#include "features/offers/domain/offer.h"
#include "features/print/document_pdf.h"
#include "state/providers.h"

#include <QHash>
#include <QString>

#include <optional>

// The quote operations of the list and the quote page, as guarded runs:
// they never throw; a failure stays in the state.
class OffersController : public GuardedController {
public:
    // True when the quote was deleted.
    QCoro::Task<bool> remove(QString id);
    // Mails the quote's PDF (built on A4) to `to` through the hosted
    // function "send-invoice" as "angebot-{number}.pdf". A refused call
    // fails with "send failed". Nothing is stored afterwards.
    QCoro::Task<bool> sendByMail(QString message, Offer offer, DocumentPdf pdf, QString subject, QString to);
};

extern const state::NotifierProvider<OffersController> offersControllerProvider;

// The author of a new record: this device's (or the signed-in) name trimmed,
// else the signed-in account's full name, else empty.
QString authorNameForNewRecords(state::Ref& ref);

// Which quote an editor works on: the month it belongs to and its id (none
// for a new quote).
struct OfferEditorKey {
    int year = 0;
    int month = 0;
    std::optional<QString> offerId;
    bool operator==(const OfferEditorKey&) const = default;
};
size_t qHash(const OfferEditorKey& key, size_t seed = 0);

// The quote being edited: each edit replaces the state with a new quote.
// Built once per key from the stored quote, or as a new one of the key's
// month; saved through the quotes store.
class OfferEditor : public state::Notifier<Offer> {
public:
    explicit OfferEditor(OfferEditorKey key) : key_(std::move(key)) {}

    Offer build() override;

    Offer addPosition();
    Offer removePosition(const QString& positionId);
    Offer updatePosition(const OfferPosition& position);
    Offer setTitle(const QString& title);
    Offer setCustomer(std::optional<QString> customerId, const QString& customerName);
    Offer setDate(QDate date);
    Offer addPhotos(const QList<Attachment>& photos);
    Offer removePhoto(const QString& attachmentId);
    // Drops positions without a title (after trimming), trims the others'
    // titles and stores the quote; the stored quote becomes the state. A
    // quote loaded from the store is written as an edit of it
    // (OffersRepository::saveEdited). A failure passes to the caller and
    // leaves the state as it was.
    QCoro::Task<Offer> save();
    // Drops the edits: `stored` becomes the state and the quote loaded.
    Offer reload(const Offer& stored);

    const OfferEditorKey& key() const { return key_; }
    // The stored quote the working copy started from (after a save: the
    // saved one); none for a new quote.
    const std::optional<Offer>& loaded() const { return loaded_; }

private:
    Offer apply(Offer next);
    OfferEditorKey key_;
    std::optional<Offer> loaded_;
};

extern const state::NotifierFamily<OfferEditor, OfferEditorKey, state::NotifierElement> offerEditorProvider;
