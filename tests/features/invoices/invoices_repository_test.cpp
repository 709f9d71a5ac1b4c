/*
 * Checks invoice and material storage from two sides: an in-memory repository and one that talks
 * to a REST service, plus the provider that proposes the next invoice number. The in-memory tests
 * save through the repository and then watch the streams it emits. The Supabase tests script
 * replies on a fake service, run one repository call and compare the recorded requests, so their
 * order and filters count as much as the results. The number tests feed company profiles and
 * invoices into a provider container and wait for the listened value to settle. Both repositories
 * are held to the same rules: unusable amounts are refused, an editor's save overwrites only its
 * own changes, and remembering a material does not fail the caller.
 */
#include "features/invoices/data/providers.h"

#include "platform/backend/client_fixture.h"
#include "support/log_capture.h"
#include "support/stream_recorder.h"
#include "features/invoices/data/local_invoices_repository.h"
#include "features/invoices/data/supabase_invoices_repository.h"

#include <QJsonArray>

#include <limits>

using namespace Qt::Literals::StringLiterals;
using testing_support::await;
using testing_support::FakeReply;
using testing_support::LogCapture;
using testing_support::RecordedRequest;
using testing_support::StreamRecorder;

namespace {

// Fixed so that the seeded dates can be written out: the demo invoice is dated 11 days earlier, on
// 6 December.
const QDate today(2026, 12, 17);

// Keeps the list order, so comparing the result checks sorting as well as content.
QStringList ids(const QList<Invoice>& invoices) {
    QStringList out;
    for (const Invoice& i : invoices) out.append(i.id);
    return out;
}

QStringList names(const QList<MaterialItem>& materials) {
    QStringList out;
    for (const MaterialItem& m : materials) out.append(m.name);
    return out;
}

Invoice invoiceOn(const QString& id, QDate date, const QString& number = {}) {
    return Invoice{.id = id, .number = number, .date = date};
}

// Without amounts a line is 1 x 10. Tests that need an unusable quantity pass it here and leave
// the price alone.
InvoicePosition position(const QString& id, double quantity = 1, double unitPrice = 10) {
    return InvoicePosition{.id = id, .description = u"Zeile "_s + id, .quantity = quantity, .unitPrice = unitPrice};
}

}  // namespace

// Pins the demo data exactly, since other tests build on it: the ids invoice-1, ipos-1 and ipos-2
// and the three material names recur below.
TEST(LocalInvoicesRepositoryTest, SeedsOneSentInvoiceAndThreeMaterials) {
    LocalInvoicesRepository repo(today);
    StreamRecorder<QList<Invoice>> all(repo.watchAll());
    StreamRecorder<QList<MaterialItem>> materials(repo.watchMaterials());
    ASSERT_TRUE(all.waitFor(1));
    ASSERT_TRUE(materials.waitFor(1));

    ASSERT_EQ(all.last().size(), 1);
    const Invoice& seed = all.last()[0];
    EXPECT_EQ(seed.id, u"invoice-1"_s);
    EXPECT_EQ(seed.number, u"2026-0001"_s);
    EXPECT_EQ(seed.customerId, u"customer-1"_s);
    EXPECT_EQ(seed.customerName, u"Hausverwaltung Venmoor GmbH"_s);
    EXPECT_EQ(seed.status, InvoiceStatus::sent);
    EXPECT_EQ(seed.date, QDate(2026, 12, 6));
    // Derived from the payment term: 6 December plus 14 days is 20 December.
    EXPECT_EQ(seed.effectiveDueDate(), QDate(2026, 12, 20));
    EXPECT_EQ(seed.headerText, u"Für die Arbeiten im August danken wir Ihnen."_s);
    EXPECT_EQ(seed.footerText, u"Zahlbar innerhalb von 14 Tagen ohne Abzug."_s);
    EXPECT_EQ(seed.authorName, u"Admin"_s);
    EXPECT_EQ(seed.paymentDays, 14);
    EXPECT_EQ(seed.design, DocumentDesign::defaults());
    ASSERT_EQ(seed.positions.size(), 2);
    EXPECT_EQ(seed.positions[0], (InvoicePosition{.id = u"ipos-1"_s, .description = u"Fassade streichen, zwei Anstriche"_s,
                                                  .quantity = 240, .unit = u"m²"_s, .unitPrice = 18.5}));
    EXPECT_EQ(seed.positions[1].unit, u"pauschal"_s);
    // EXPECT_EQ allows no tolerance on the amount, so a change in how sums are rounded shows up
    // here.
    EXPECT_EQ(seed.gross(), 6348.00);

    EXPECT_EQ(names(materials.last()),
              QStringList({u"Dispersionsfarbe weiß"_s, u"Fassade streichen"_s, u"Gerüst auf- und abbauen"_s}));
    EXPECT_EQ(materials.last()[0], (MaterialItem{.id = u"mat-1"_s, .name = u"Dispersionsfarbe weiß"_s,
                                                 .unit = u"l"_s, .unitPrice = 4.2}));
}

// An unknown id goes to the end of the list and a known id keeps its place. The amount check runs
// on save and fails the call with invalid_argument.
TEST(LocalInvoicesRepositoryTest, SaveAppendsOrReplacesInPlaceAndRefusesUnusableAmounts) {
    LocalInvoicesRepository repo(today);
    StreamRecorder<QList<Invoice>> all(repo.watchAll());
    Invoice fresh = invoiceOn(u"new"_s, QDate(2026, 12, 1), u" RE-2026-002 "_s);
    // The result carries the number as the caller gave it, blanks included.
    EXPECT_EQ(await(repo.save(fresh)).number, u" RE-2026-002 "_s);
    // Built from the same date as the repository, so it has the seeded id invoice-1 and must
    // replace that entry instead of adding a third.
    Invoice replaced = LocalInvoicesRepository::demoInvoices(today).first().copyWith({.status = InvoiceStatus::paid});
    await(repo.save(replaced));
    // Three lists are expected: the seeded one, the one after the append and the one after the
    // replacement.
    ASSERT_TRUE(all.waitFor(3));
    EXPECT_EQ(ids(all.last()), QStringList({u"invoice-1"_s, u"new"_s}));
    EXPECT_EQ(all.last()[0].status, InvoiceStatus::paid);

    Invoice bad = fresh.copyWith({.positions = QList{position(u"p"_s, std::numeric_limits<double>::quiet_NaN())}});
    EXPECT_THROW(await(repo.save(bad)), std::invalid_argument);
    // A finite number is refused as well when it is far too large, so the check is more than a
    // test for NaN.
    EXPECT_THROW(await(repo.save(fresh.copyWith({.discountPercent = 2e9}))), std::invalid_argument);
}

// Plays two parties who start from the same loaded invoice. The merge needs that loaded state as
// its base: only the difference between base and edit is applied to what is stored now.
TEST(LocalInvoicesRepositoryTest, AnEditorsSaveKeepsWhatOthersChangedMeanwhile) {
    LocalInvoicesRepository repo(today);
    StreamRecorder<QList<Invoice>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    // A copy, not a reference: later saves make the recorder's last list a different one, while
    // this must stay the state the editor started from.
    const Invoice loaded = all.last()[0];  // sent, positions ipos-1 and ipos-2

    // Meanwhile elsewhere: marked paid, and a position added.
    Invoice elsewhere = loaded;
    elsewhere.positions.append(position(u"other"_s));
    await(repo.save(elsewhere.copyWith({.paidAt = QDate(2026, 12, 18), .status = InvoiceStatus::paid})));

    // The editor removed ipos-1 and changed the reference.
    Invoice edited = loaded.copyWith({.reference = u"PO 9"_s});
    edited.positions.removeFirst();
    // The base holds ipos-1 and ipos-2, the edit only ipos-2, so ipos-1 counts as removed. The
    // stored line "other" is in neither, so it survives and the result is ipos-2, other.
    await(repo.saveEdited(edited, loaded));
    // Waits for the content and not for a number of emissions, so the test does not depend on how
    // many lists the saves produce.
    ASSERT_TRUE(testing_support::waitUntil([&] { return all.last()[0].reference == u"PO 9"_s; }));
    const Invoice stored = all.last()[0];
    EXPECT_EQ(stored.status, InvoiceStatus::paid);
    EXPECT_EQ(stored.paidAt, QDate(2026, 12, 18));
    QStringList positionIds;
    for (const InvoicePosition& p : stored.positions) positionIds.append(p.id);
    EXPECT_EQ(positionIds, QStringList({u"ipos-2"_s, u"other"_s}));

    // A status change touches nothing else; the paid date stays.
    await(repo.saveStatus(loaded.id, InvoiceStatus::sent, std::nullopt));
    ASSERT_TRUE(testing_support::waitUntil([&] { return all.last()[0].status == InvoiceStatus::sent; }));
    EXPECT_EQ(all.last()[0].paidAt, QDate(2026, 12, 18));
    EXPECT_EQ(all.last()[0].reference, u"PO 9"_s);
    EXPECT_EQ(all.last()[0].positions.size(), 2);

    // A status change for an unknown id fails and does not create an invoice.
    EXPECT_THROW(await(repo.saveStatus(u"missing"_s, InvoiceStatus::sent, std::nullopt)), std::runtime_error);
}

// Of the four calls only the first adds anything. The others are a known name in other case, a
// blank name and an infinite price, and none of them may throw.
TEST(LocalInvoicesRepositoryTest, RemembersNewNamesOnlyTrimmedAndIgnoringCase) {
    LogCapture log;
    LocalInvoicesRepository repo(today);
    StreamRecorder<QList<MaterialItem>> materials(repo.watchMaterials());
    await(repo.rememberMaterial(u"  Abdeckfolie "_s, u" m² "_s, 1.5));
    await(repo.rememberMaterial(u"FASSADE STREICHEN"_s, u"m²"_s, 1));
    await(repo.rememberMaterial(u"   "_s, u"Stk"_s, 1));
    await(repo.rememberMaterial(u"Zement"_s, u"Sack"_s, std::numeric_limits<double>::infinity()));
    ASSERT_TRUE(materials.waitFor(2));
    // Lets a surplus emission arrive before the count is checked. Without it a third list could
    // come too late to be noticed.
    testing_support::drainEvents();
    EXPECT_EQ(materials.values.size(), 2);
    // The new name comes first because the list is sorted by name, not by time of adding.
    EXPECT_EQ(names(materials.last()), QStringList({u"Abdeckfolie"_s, u"Dispersionsfarbe weiß"_s,
                                                    u"Fassade streichen"_s, u"Gerüst auf- und abbauen"_s}));
    const MaterialItem& added = materials.last()[0];
    EXPECT_TRUE(added.id.startsWith(u"mat-"_s));
    // Only the name is trimmed; the unit is stored as given.
    EXPECT_EQ(added.unit, u" m² "_s);
    EXPECT_EQ(added.unitPrice, 1.5);
    // The three calls that add nothing leave a single log entry between them, so not every skipped
    // material is reported.
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0].message, u"material not remembered"_s);
}

// Runs the provider on an unmodified container. The expected year therefore comes from the real
// clock and not from the fixed date above.
TEST(InvoiceProvidersTest, NextNumberOfTheDemoDataIsTheSecondOfTheYear) {
    state::ProviderContainer c;
    const int year = QDate::currentDate().year();
    QString next;
    auto sub = c.listen(nextInvoiceNumberProvider(year), [&](const QString& v) { next = v; }, true);
    // The seeded number has four digits and no prefix, as in 2026-0001, yet it counts as sequence
    // 1. The proposal is 2, padded to three digits.
    const QString expected = u"RE-%1-002"_s.arg(year);
    ASSERT_TRUE(testing_support::waitUntil([&] { return next == expected; })) << next.toStdString();
}

// Drives the number provider with a company stream under the test's control, while invoices go
// through the container's own repository. A test calls open() first, because save() reads from the
// container created there.
class InvoiceNumberTest : public ::testing::Test {
protected:
    // Declared before the container, and so destroyed after it, because the stream override keeps
    // a bare pointer to this controller.
    async::StreamController<Company> companies;
    std::unique_ptr<state::ProviderContainer> container;
    QString next;
    async::Subscription sub;

    void open(int year) {
        auto* co = &companies;
        container = std::make_unique<state::ProviderContainer>(state::ContainerOptions{
            .overrides = {companyStreamProvider.overrideWith([co](state::Ref&) { return co->stream(); })}});
        sub = container->listen(nextInvoiceNumberProvider(year), [this](const QString& v) { next = v; }, true);
    }
    // The number follows from streams and settles only after events have run, so this waits for
    // the value and tolerates others on the way.
    bool becomes(const QString& expected) {
        return testing_support::waitUntil([&] { return next == expected; });
    }
    // Each invoice gets the same date in 2025, whatever its number says. That lets a test show
    // that the year is read from the number and not from the date.
    void save(const QString& id, const QString& number) {
        auto repo = container->read(invoicesRepositoryProvider);
        await(repo->save(invoiceOn(id, QDate(2025, 6, 1), number)));
    }
    // Ends the subscription before the container it came from, and both while the company
    // controller and the captured string still exist.
    void TearDown() override {
        sub = {};
        container.reset();
    }
};

TEST_F(InvoiceNumberTest, PrefixComesFromTheFirmAndTheSequenceFromAllNumbersOfTheYear) {
    open(2025);
    // No profile yet, no invoice of 2025: the default prefix and the first number.
    ASSERT_TRUE(becomes(u"RE-2025-001"_s)) << next.toStdString();
    // The prefix is trimmed and set directly before the year, with no separator added: "AR/" gives
    // AR/2025-001.
    companies.add(Company{.invoicePrefix = u"  AR/ "_s});
    ASSERT_TRUE(becomes(u"AR/2025-001"_s)) << next.toStdString();
    // A blank prefix counts as none, so the default returns.
    companies.add(Company{.invoicePrefix = u"   "_s});
    ASSERT_TRUE(becomes(u"RE-2025-001"_s)) << next.toStdString();

    save(u"a"_s, u"RE-2024-017"_s);
    save(u"b"_s, u"X-2025-009"_s);
    save(u"c"_s, u"2025-12 "_s);
    // The highest sequence of 2025 counts, whatever the prefix: X-2025-009 gives 9 and "2025-12 "
    // gives 12, so the next is 13. RE-2024-017 belongs to another year; had it counted, the result
    // would be 018.
    ASSERT_TRUE(becomes(u"RE-2025-013"_s)) << next.toStdString();
    // Three digits are a minimum width and not a limit, so 999 is followed by 1000.
    save(u"d"_s, u"RE-2025-999"_s);
    ASSERT_TRUE(becomes(u"RE-2025-1000"_s)) << next.toStdString();
}

// Adds to the client fixture what the write tests share: a short record of the requests and
// standard answers for successful writes.
class SupabaseInvoicesTest : public ClientTest {
protected:
    // Lists method and path in the order the service received them. Query parameters are left out,
    // so filters need a check of their own on the recorded request.
    QStringList trace() const {
        QStringList out;
        for (const auto& r : service.requests()) out.append(QString::fromLatin1(r.method) + " " + r.path);
        return out;
    }
    // Accepts inserts and deletes on the three tables. A test that needs a failure registers its
    // own reply afterwards, which replaces the one set here. Reads are not covered.
    void answerWrites() {
        for (const char* table : {"invoices", "invoice_positions", "materials"}) {
            service.on("POST", u"/rest/v1/"_s + QString::fromLatin1(table), FakeReply::empty(201));
            service.on("DELETE", u"/rest/v1/"_s + QString::fromLatin1(table), FakeReply::empty(204));
        }
    }
};

// The reply gives the lines in the wrong order and leaves most fields out, so this covers both
// sorting and the defaults for absent columns.
TEST_F(SupabaseInvoicesTest, ListReadsInvoicesWithCustomerAndOrderedPositions) {
    service.on("GET", "/rest/v1/invoices",
               FakeReply::json(QJsonArray{
                   QJsonObject{{u"id"_s, u"i1"_s}, {u"number"_s, u"RE-2026-003"_s}, {u"invoice_date"_s, u"2026-03-05"_s},
                               {u"status"_s, u"sent"_s}, {u"payment_days"_s, 30},
                               {u"design"_s, QJsonObject{{u"layout"_s, u"band"_s}}},
                               {u"customers"_s, QJsonObject{{u"display_name"_s, u"Bau Berg"_s}}},
                               {u"invoice_positions"_s,
                                QJsonArray{QJsonObject{{u"id"_s, u"p2"_s}, {u"position"_s, 1}, {u"unit_price"_s, 5}},
                                           QJsonObject{{u"id"_s, u"p1"_s}, {u"position"_s, 0}, {u"unit_price"_s, 7}}}}},
                   QJsonObject{{u"id"_s, u"i2"_s}, {u"invoice_date"_s, u"2026-01-10"_s}},
               }));
    SupabaseInvoicesRepository repo(client);
    StreamRecorder<QList<Invoice>> all(repo.watchAll());
    ASSERT_TRUE(all.waitFor(1));
    ASSERT_EQ(ids(all.last()), QStringList({u"i1"_s, u"i2"_s}));
    const Invoice& first = all.last()[0];
    EXPECT_EQ(first.customerName, u"Bau Berg"_s);
    EXPECT_EQ(first.status, InvoiceStatus::sent);
    EXPECT_EQ(first.paymentDays, 30);
    EXPECT_EQ(first.design.layout, u"band"_s);
    ASSERT_EQ(first.positions.size(), 2);
    // p1 has position 0 and p2 has position 1, so p1 comes first although the reply lists it
    // second.
    EXPECT_EQ(first.positions[0].id, u"p1"_s);
    // 7 + 5 = 12: the rows carry no quantity, and each line then counts once.
    EXPECT_EQ(first.subtotal(), 12);
    EXPECT_EQ(all.last()[1].customerName, u""_s);

    const RecordedRequest read = service.requests("GET", "/rest/v1/invoices").first();
    // Customer and lines are embedded in the one select, so a list needs no further request per
    // invoice. A column the model starts to read must be added to this list too.
    EXPECT_EQ(read.param(u"select"_s),
              u"id,number,customer_id,status,invoice_date,due_date,is_small_business,header_text,footer_text,note,"
              u"created_by_name,reference,service_from,service_to,payment_days,discount_percent,paid_at,design,"
              u"customers(display_name),"
              u"invoice_positions(id,position,description,quantity,unit,unit_price,vat_rate,discount_percent)"_s);
    // Newest first, undated invoices at the end. The id breaks ties, so invoices of the same day
    // keep a stable order.
    EXPECT_EQ(read.param(u"order"_s), u"invoice_date.desc.nullslast,id.asc"_s);
}

// The payment term arrives as the text "30" where a number is expected. One such row turns the
// whole list into an error, with no partial list, and the stream does not end.
TEST_F(SupabaseInvoicesTest, AMalformedRowFailsTheListWhichStaysOpen) {
    service.on("GET", "/rest/v1/invoices",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"i1"_s}, {u"invoice_date"_s, u"2026-03-05"_s},
                                                      {u"payment_days"_s, u"30"_s}}}));
    SupabaseInvoicesRepository repo(client);
    StreamRecorder<QList<Invoice>> all(repo.watchAll());
    ASSERT_TRUE(testing_support::waitUntil([&] { return !all.errors.isEmpty(); }));
    EXPECT_TRUE(all.values.isEmpty());
    EXPECT_FALSE(all.done);
}

// The order protects the lines: the invoice row must exist before lines refer to it, and old lines
// go only once the new ones are stored.
TEST_F(SupabaseInvoicesTest, SaveWritesTheRowThenTheNewPositionsThenDropsTheOldOnes) {
    answerWrites();
    SupabaseInvoicesRepository repo(client);
    Invoice invoice = invoiceOn(u"i1"_s, QDate(2026, 3, 5), u" RE-2026-004 "_s);
    invoice.reference = u" PO 7 "_s;
    invoice.customerId = u"c1"_s;
    invoice.customerName = u"Bau Berg"_s;
    // Reordered: p2 now comes first.
    invoice.positions = {position(u"p2"_s, 2, 5), position(u"p1"_s, 1, 7)};
    const Invoice saved = run(repo.save(invoice));

    EXPECT_EQ(trace(), QStringList({u"POST /rest/v1/invoices"_s, u"POST /rest/v1/invoice_positions"_s,
                                    u"DELETE /rest/v1/invoice_positions"_s}));
    const RecordedRequest upsert = service.requests("POST", "/rest/v1/invoices")[0];
    EXPECT_TRUE(upsert.header("Prefer").contains("resolution=merge-duplicates"));
    const QJsonObject row = upsert.json().toObject();
    // What is sent is trimmed by toRow(), while the invoice passed in stays as it was.
    EXPECT_EQ(row, invoice.toRow());
    EXPECT_EQ(row[u"number"_s], u"RE-2026-004"_s);
    EXPECT_EQ(row[u"reference"_s], u"PO 7"_s);
    EXPECT_EQ(row[u"customer_id"_s], u"c1"_s);
    // The customer's name is read through the embedded table. Only customer_id belongs to the
    // invoice row.
    EXPECT_FALSE(row.contains(u"customers"_s));

    const RecordedRequest positions = service.requests("POST", "/rest/v1/invoice_positions")[0];
    EXPECT_TRUE(positions.header("Prefer").contains("resolution=merge-duplicates"));
    const QJsonArray positionRows = positions.json().toArray();
    ASSERT_EQ(positionRows.size(), 2);
    // The position column is the index in the list, so reordering needs no other change: p2 gets 0
    // and p1 gets 1.
    EXPECT_EQ(positionRows[0].toObject(), invoice.positions[0].toRow(u"i1"_s, 0));
    EXPECT_EQ(positionRows[0][u"id"_s], u"p2"_s);
    EXPECT_EQ(positionRows[1][u"position"_s], 1);
    EXPECT_EQ(positionRows[1][u"invoice_id"_s], u"i1"_s);
    const RecordedRequest stale = service.requests("DELETE", "/rest/v1/invoice_positions")[0];
    EXPECT_EQ(stale.param(u"invoice_id"_s), u"eq.i1"_s);
    // A full save keeps exactly the lines just written and deletes all others of this invoice,
    // including any the caller never knew of. saveEdited() is there to avoid that.
    EXPECT_EQ(stale.param(u"id"_s), u"not.in.(p2,p1)"_s);

    // The value given comes back, untrimmed.
    EXPECT_EQ(saved.number, u" RE-2026-004 "_s);
    EXPECT_EQ(saved.customerName, u"Bau Berg"_s);
}

// The counterpart of the in-memory merge test. Here nothing is read back first: the request leaves
// out the columns that others may have changed.
TEST_F(SupabaseInvoicesTest, AnEditorsSaveKeepsStatusPaidDateAndPositionsAddedElsewhere) {
    answerWrites();
    SupabaseInvoicesRepository repo(client);
    Invoice loaded = invoiceOn(u"i1"_s, QDate(2026, 3, 5), u"RE-2026-004"_s);
    loaded.status = InvoiceStatus::sent;
    loaded.positions = {position(u"p1"_s), position(u"p2"_s)};
    Invoice edited = loaded.copyWith({.reference = u"PO 8"_s});
    edited.positions = {position(u"p2"_s, 3), position(u"p3"_s)};  // p1 removed here, p3 added
    run(repo.saveEdited(edited, loaded));

    EXPECT_EQ(trace(), QStringList({u"POST /rest/v1/invoices"_s, u"POST /rest/v1/invoice_positions"_s,
                                    u"DELETE /rest/v1/invoice_positions"_s}));
    const QJsonObject row = service.requests("POST", "/rest/v1/invoices")[0].json().toObject();
    // An upsert leaves columns that are absent from the body unchanged on an existing row, so a
    // payment recorded elsewhere survives.
    EXPECT_FALSE(row.contains(u"status"_s));
    EXPECT_FALSE(row.contains(u"paid_at"_s));
    EXPECT_EQ(row[u"reference"_s], u"PO 8"_s);
    EXPECT_EQ(row[u"number"_s], u"RE-2026-004"_s);
    const QJsonArray positionRows = service.requests("POST", "/rest/v1/invoice_positions")[0].json().toArray();
    // The lines sent are those of the edit, p2 and p3. p2 is written again with its new quantity.
    ASSERT_EQ(positionRows.size(), 2);
    EXPECT_EQ(positionRows[1][u"id"_s], u"p3"_s);
    // Only what was removed in this editor: a position another device added
    // meanwhile is no concern of this save.
    const RecordedRequest removed = service.requests("DELETE", "/rest/v1/invoice_positions")[0];
    EXPECT_EQ(removed.param(u"invoice_id"_s), u"eq.i1"_s);
    // Names the removed ids, base minus edit: {p1, p2} without {p2, p3} leaves p1. The full save
    // uses not.in instead.
    EXPECT_EQ(removed.param(u"id"_s), u"in.(p1)"_s);

    // Nothing removed: nothing deleted.
    service.clearRequests();
    // With the same invoice as edit and base the difference is empty. The row and its lines are
    // still written.
    run(repo.saveEdited(edited, edited));
    EXPECT_EQ(trace(), QStringList({u"POST /rest/v1/invoices"_s, u"POST /rest/v1/invoice_positions"_s}));
}

// Uses PATCH and not an upsert, so an unknown id cannot create a row. The reply is a single
// object, which is how a change that hit no row becomes an error.
TEST_F(SupabaseInvoicesTest, AStatusChangeWritesOnlyTheStatusAndFailsWhenNoRowChanged) {
    service.on("PATCH", "/rest/v1/invoices", FakeReply::json(QJsonObject{{u"id"_s, u"i1"_s}}));
    SupabaseInvoicesRepository repo(client);
    run(repo.saveStatus(u"i1"_s, InvoiceStatus::paid, QDate(2026, 3, 20)));
    run(repo.saveStatus(u"i1"_s, InvoiceStatus::sent, std::nullopt));
    const auto patches = service.requests("PATCH", "/rest/v1/invoices");
    ASSERT_EQ(patches.size(), 2);
    EXPECT_EQ(patches[0].param(u"id"_s), u"eq.i1"_s);
    EXPECT_EQ(patches[0].json().toObject(),
              (QJsonObject{{u"status"_s, u"paid"_s}, {u"paid_at"_s, u"2026-03-20"_s}}));
    // Without a date the paid_at key is missing, not null. A null would erase the stored date.
    EXPECT_EQ(patches[1].json().toObject(), (QJsonObject{{u"status"_s, u"sent"_s}}));
    EXPECT_EQ(service.count("POST", "/rest/v1/invoices"), 0);
    EXPECT_EQ(service.requests().size(), 2);  // no positions touched

    // Replaces the earlier reply. This is the answer PostgREST gives when a request for one object
    // matches no row.
    service.on("PATCH", "/rest/v1/invoices",
               FakeReply::error(406, u"PGRST116"_s, u"JSON object requested, multiple (or no) rows returned"_s));
    EXPECT_THROW(run(repo.saveStatus(u"gone"_s, InvoiceStatus::sent, std::nullopt)), backend::ServiceError);
}

// With no lines to write, the insert is skipped and the delete carries only the invoice filter,
// which matches each line of i1.
TEST_F(SupabaseInvoicesTest, SaveWithoutPositionsDeletesThemAll) {
    answerWrites();
    SupabaseInvoicesRepository repo(client);
    run(repo.save(invoiceOn(u"i1"_s, QDate(2026, 3, 5))));
    EXPECT_EQ(trace(), QStringList({u"POST /rest/v1/invoices"_s, u"DELETE /rest/v1/invoice_positions"_s}));
    const RecordedRequest stale = service.requests("DELETE", "/rest/v1/invoice_positions")[0];
    EXPECT_EQ(stale.param(u"invoice_id"_s), u"eq.i1"_s);
    EXPECT_TRUE(stale.param(u"id"_s).isEmpty());
}

// Fails the save at its second and then at its first step. In both cases the steps after the
// failure must not be sent.
TEST_F(SupabaseInvoicesTest, FailuresStopTheSaveAndNeverLeaveTheInvoiceWithoutLines) {
    answerWrites();
    service.on("POST", "/rest/v1/invoice_positions", FakeReply::error(500, u"XX000"_s, u"boom"_s));
    SupabaseInvoicesRepository repo(client);
    Invoice invoice = invoiceOn(u"i1"_s, QDate(2026, 3, 5));
    invoice.positions = {position(u"p1"_s)};
    EXPECT_THROW(run(repo.save(invoice)), backend::ServiceError);
    // The delete is the step that loses data. As it was not sent, the lines stored before are
    // still there.
    EXPECT_EQ(service.count("DELETE", "/rest/v1/invoice_positions"), 0);

    service.clearRequests();
    service.on("POST", "/rest/v1/invoices", FakeReply::error(403, u"42501"_s, u"denied"_s));
    EXPECT_THROW(run(repo.save(invoice)), backend::ServiceError);
    // The refused invoice row ends the save, so the failing reply still set for the lines is not
    // even reached.
    EXPECT_EQ(trace(), QStringList({u"POST /rest/v1/invoices"_s}));
}

// Covers a rate that is not a number, a finite but far too large quantity and an infinite VAT rate
// on a line. Qt's JSON writes NaN and infinity as null, so they have to be caught before the row
// is built.
TEST_F(SupabaseInvoicesTest, SaveRefusesUnusableAmountsBeforeAnyRequest) {
    SupabaseInvoicesRepository repo(client);
    const Invoice base = invoiceOn(u"i1"_s, QDate(2026, 3, 5));
    const QList<Invoice> bad{
        base.copyWith({.discountPercent = std::numeric_limits<double>::quiet_NaN()}),
        base.copyWith({.positions = QList{position(u"p"_s, 1e12)}}),
        base.copyWith({.positions = QList{position(u"p"_s).copyWith({.vatRate = std::numeric_limits<double>::infinity()})}}),
    };
    for (const Invoice& invoice : bad) {
        EXPECT_THROW(run(repo.save(invoice)), std::invalid_argument);
    }
    // Refusal has to come before the first request, or an invoice could be stored without its
    // lines.
    EXPECT_TRUE(service.requests().isEmpty());
}

// The repository passes on the order of the service, which sorts by name from Z to A. The
// in-memory repository emits its names ascending.
TEST_F(SupabaseInvoicesTest, MaterialsAreReadByNameDescending) {
    service.on("GET", "/rest/v1/materials",
               FakeReply::json(QJsonArray{
                   QJsonObject{{u"id"_s, u"m2"_s}, {u"name"_s, u"Zement"_s}, {u"unit"_s, u"Sack"_s}, {u"unit_price"_s, 9.9}},
                   QJsonObject{{u"id"_s, u"m1"_s}, {u"name"_s, u"Abdeckfolie"_s}, {u"company_id"_s, u"f1"_s}},
               }));
    SupabaseInvoicesRepository repo(client);
    StreamRecorder<QList<MaterialItem>> materials(repo.watchMaterials());
    ASSERT_TRUE(materials.waitFor(1));
    // A row without unit and price becomes "Stk" at 0, and the extra company_id column is ignored.
    EXPECT_EQ(materials.last(),
              (QList<MaterialItem>{{.id = u"m2"_s, .name = u"Zement"_s, .unit = u"Sack"_s, .unitPrice = 9.9},
                                   {.id = u"m1"_s, .name = u"Abdeckfolie"_s, .unit = u"Stk"_s, .unitPrice = 0}}));
    const RecordedRequest read = service.requests("GET", "/rest/v1/materials").first();
    EXPECT_EQ(read.param(u"select"_s), u"*"_s);
    EXPECT_EQ(read.param(u"order"_s), u"name.desc.nullslast,id.asc"_s);
}

// A name is looked up before it is inserted. The lookup is a case-insensitive pattern match, so
// characters with a meaning in patterns must be escaped.
TEST_F(SupabaseInvoicesTest, RememberLooksTheNameUpLiterallyThenInserts) {
    answerWrites();
    service.on("GET", "/rest/v1/materials", FakeReply::json(QJsonArray{}));
    SupabaseInvoicesRepository repo(client);
    run(repo.rememberMaterial(u"  Farbe 100% _weiß_ "_s, u" l "_s, 4.2));
    EXPECT_EQ(trace(), QStringList({u"GET /rest/v1/materials"_s, u"POST /rest/v1/materials"_s}));
    const RecordedRequest lookup = service.requests("GET", "/rest/v1/materials")[0];
    // The backslashes are doubled only for C++: the service receives \% and \_, so both match
    // themselves and not any text. The outer blanks are gone already.
    EXPECT_EQ(lookup.param(u"name"_s), u"ilike.Farbe 100\\% \\_weiß\\_"_s);
    EXPECT_EQ(lookup.param(u"select"_s), u"id,name"_s);
    // The insert takes the trimmed name without the escapes. The unit keeps its blanks.
    EXPECT_EQ(service.requests("POST", "/rest/v1/materials")[0].json(),
              QJsonValue(QJsonObject{{u"name"_s, u"Farbe 100% _weiß_"_s}, {u"unit"_s, u" l "_s}, {u"unit_price"_s, 4.2}}));
}

// A name stored in other case counts as the same material. Its unit and price are not updated
// either.
TEST_F(SupabaseInvoicesTest, RememberStopsAtAStoredNameInAnyCase) {
    answerWrites();
    service.on("GET", "/rest/v1/materials",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"m1"_s}, {u"name"_s, u"FARBE WEISS"_s}}}));
    SupabaseInvoicesRepository repo(client);
    run(repo.rememberMaterial(u"Farbe weiss"_s, u"l"_s, 4.2));
    EXPECT_EQ(trace(), QStringList({u"GET /rest/v1/materials"_s}));
}

// PostgREST reads * in a pattern as any text, so "Fliese 30*60" also finds "Fliese 30x60". The
// names found are therefore compared again before the insert is dropped.
TEST_F(SupabaseInvoicesTest, RememberInsertsWhenTheServiceFoundAnotherName) {
    answerWrites();
    // The pattern still matched something else: only an equal name counts.
    service.on("GET", "/rest/v1/materials",
               FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"m1"_s}, {u"name"_s, u"Fliese 30x60"_s}}}));
    SupabaseInvoicesRepository repo(client);
    run(repo.rememberMaterial(u"Fliese 30*60"_s, u"m²"_s, 30));
    EXPECT_EQ(trace(), QStringList({u"GET /rest/v1/materials"_s, u"POST /rest/v1/materials"_s}));
}

// Remembering a material is a side job that must not disturb the caller, so each failure ends as
// one log entry and not as an exception.
TEST_F(SupabaseInvoicesTest, RememberNeverFailsAndLogsWhatWentWrong) {
    answerWrites();
    SupabaseInvoicesRepository repo(client);
    {
        // Blank: no request at all.
        LogCapture log;
        // A blank name is not a failure, so unlike the cases below it leaves no log entry.
        run(repo.rememberMaterial(u"   "_s, u"Stk"_s, 1));
        EXPECT_TRUE(service.requests().isEmpty());
        EXPECT_TRUE(log.entries.isEmpty());
    }
    // Each case pairs a lookup reply and a price with the requests expected. None may reach the
    // insert, and the unusable price is caught even before the lookup, hence its empty list.
    const struct {
        const char* name;
        FakeReply lookup;
        double price;
        QStringList trace;
    } cases[] = {
        {"two stored matches",
         FakeReply::json(QJsonArray{QJsonObject{{u"id"_s, u"a"_s}, {u"name"_s, u"Farbe"_s}},
                                    QJsonObject{{u"id"_s, u"b"_s}, {u"name"_s, u"FARBE"_s}}}),
         1, {u"GET /rest/v1/materials"_s}},
        {"lookup refused", FakeReply::error(500, u"XX000"_s, u"boom"_s), 1, {u"GET /rest/v1/materials"_s}},
        {"price not a number", FakeReply::json(QJsonArray{}), std::numeric_limits<double>::quiet_NaN(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops only the recorded requests; the replies set by answerWrites() stay in force. An
        // unwanted insert would thus succeed and show up in the trace.
        service.clearRequests();
        service.on("GET", "/rest/v1/materials", c.lookup);
        // A new capture per case, so the count of one below refers to this case alone.
        LogCapture log;
        EXPECT_NO_THROW(run(repo.rememberMaterial(u"Farbe"_s, u"l"_s, c.price)));
        EXPECT_EQ(trace(), c.trace);
        ASSERT_EQ(log.entries.size(), 1);
        EXPECT_EQ(log.entries[0].message, u"material not remembered"_s);
        EXPECT_EQ(log.entries[0].name, u"invoices"_s);
    }

    // A failed insert is swallowed too.
    service.clearRequests();
    service.on("GET", "/rest/v1/materials", FakeReply::json(QJsonArray{}));
    // Replaces the standard 201. A duplicate can occur despite the empty lookup, when the same
    // name is stored between the two requests.
    service.on("POST", "/rest/v1/materials", FakeReply::error(409, u"23505"_s, u"duplicate"_s));
    LogCapture log;
    EXPECT_NO_THROW(run(repo.rememberMaterial(u"Farbe"_s, u"l"_s, 1)));
    ASSERT_EQ(log.entries.size(), 1);
    EXPECT_EQ(log.entries[0].message, u"material not remembered"_s);
}
