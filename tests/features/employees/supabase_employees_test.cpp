/*
 * Runs the employees repository and the account linker against a fake service and checks both the
 * requests they send and what they make of the replies. A test sets its replies by method and
 * path, runs one call to its end with run() and then reads the recorded requests. Setting a reply
 * again for the same method and path replaces the earlier one, which is how a test moves on to its
 * next case, so replies must be set before the call. Reads and writes of employees go to the
 * table's path, invitations and new accounts to server functions. The linker tests combine both
 * and add a lookup of profiles.
 */
#include "core/data/deletes.h"
#include "features/auth/auth_failure_of.h"
#include "features/auth/data/supabase_auth_repository.h"
#include "features/employees/data/account_linking.h"
#include "features/employees/data/supabase_employees_repository.h"
#include "features/hosted_fixture.h"

namespace {

class SupabaseEmployeesTest : public HostedTest {
protected:
    // Shared, because the linker tests hand this same repository to an AccountLinker.
    std::shared_ptr<SupabaseEmployeesRepository> repo = std::make_shared<SupabaseEmployeesRepository>(client);
};

}  // namespace

// Also fixes how nulls are read: a null e-mail becomes an empty text, a null is_active counts as
// active, and a user_id means the employee has an account. The id in the order settles the place
// of equal names.
TEST_F(SupabaseEmployeesTest, ListIsReadByNameDescending) {
    service.on("GET", "/rest/v1/employees",
               FakeReply::json(QJsonArray{QJsonObject{{"id", "e1"}, {"full_name", "Zora"}, {"email", QJsonValue::Null},
                                                      {"is_active", QJsonValue::Null}, {"user_id", "u1"}}}));
    QList<Employee> list;
    auto sub = repo->watchEmployees().listen([&](const QList<Employee>& l) { list = l; });
    ASSERT_TRUE(settle([&] { return !list.isEmpty(); }));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].email, "");
    EXPECT_TRUE(list[0].isActive);
    EXPECT_TRUE(list[0].hasAccount);
    EXPECT_EQ(service.requests("GET", "/rest/v1/employees").last().param("order"), "full_name.desc.nullslast,id.asc");
}

TEST_F(SupabaseEmployeesTest, SaveAndRemove) {
    service.on("POST", "/rest/v1/employees", FakeReply::empty(201));
    service.on("DELETE", "/rest/v1/employees", FakeReply::json(QJsonArray{QJsonObject{{"id", "e1"}}}));
    // Name and e-mail are sent trimmed. hasAccount is true here, yet the body compared below has
    // no user_id: a merge leaves columns that are not sent as they are, so saving an employee
    // cannot undo the link to an account.
    run(repo->save(Employee{.id = "e1", .name = " Ana ", .email = " a@b.c ", .isActive = false, .hasAccount = true}));
    const auto upsert = service.requests("POST", "/rest/v1/employees").last();
    EXPECT_EQ(upsert.json().toObject(),
              (QJsonObject{{"id", "e1"}, {"full_name", "Ana"}, {"email", "a@b.c"}, {"is_active", false}}));
    // Turns the insert into an update when the id is already stored, so one call serves new and
    // changed employees.
    EXPECT_TRUE(upsert.header("prefer").contains("resolution=merge-duplicates"));
    // A delete that matches no row is still answered with success, so the returned row is the only
    // sign that something was deleted. One row came back here, so the call ends without an error.
    run(repo->remove("e1"));
    const auto removal = service.requests("DELETE", "/rest/v1/employees").last();
    EXPECT_EQ(removal.param("id"), "eq.e1");
    EXPECT_TRUE(removal.header("prefer").contains("return=representation")) << "the deleted row is asked back";

    // No row back: gone already, or not this account's to delete.
    service.on("DELETE", "/rest/v1/employees", FakeReply::json(QJsonArray{}));
    EXPECT_THROW(run(repo->remove("e1")), NotDeletedError);
}

// ensureNames trims the names, drops blank ones, asks for those already stored and inserts the
// rest in one request.
TEST_F(SupabaseEmployeesTest, EnsureNamesInsertsOnlyNamesNotStoredExactly) {
    run(repo->ensureNames({"  ", ""}));
    EXPECT_TRUE(service.requests().isEmpty()) << "no names, no request";

    service.on("GET", "/rest/v1/employees",
               FakeReply::json(QJsonArray{QJsonObject{{"full_name", "Orvena Kelmadi"}}}));
    service.on("POST", "/rest/v1/employees", FakeReply::empty(201));
    // Trimming leaves Orvena Kelmadi twice, once more in lower case, and Mara twice. The stored
    // row settles the first three, as returned rows are compared without regard to case, and the
    // two Maras become one row to insert.
    run(repo->ensureNames({" Orvena Kelmadi", "orvena kelmadi", "Mara", "Mara ", "Orvena Kelmadi"}));
    const auto read = service.requests("GET", "/rest/v1/employees").last();
    EXPECT_EQ(read.param("select"), "full_name");
    EXPECT_TRUE(read.param("full_name").startsWith("in.("));
    const auto insert = service.requests("POST", "/rest/v1/employees").last();
    // If another client adds the same row between the read and this insert, the stored one stays
    // untouched and the call does not fail.
    EXPECT_TRUE(insert.header("prefer").contains("resolution=ignore-duplicates"));
    const QJsonArray rows = insert.json().toArray();
    ASSERT_EQ(rows.size(), 1) << "the lower-cased name matches the row that another name found exactly";
    EXPECT_EQ(rows[0].toObject()["full_name"], "Mara");
    // The id is made on the client: 36 characters are a UUID with hyphens and without braces.
    EXPECT_EQ(rows[0].toObject()["id"].toString().size(), 36);
    EXPECT_EQ(rows[0].toObject().size(), 2);

    // The filter in the request compares exactly, so a name stored with capitals does not come
    // back for a lower-case one. The empty list plays that answer.
    service.on("GET", "/rest/v1/employees", FakeReply::json(QJsonArray{}));
    run(repo->ensureNames({"orvena kelmadi"}));
    EXPECT_EQ(service.requests("POST", "/rest/v1/employees").last().json().toArray()[0].toObject()["full_name"],
              "orvena kelmadi") << "only letter case differs from a stored name: a new row";
}

// The e-mail decides which row gets the account: it is trimmed and lower-cased, looked up, and the
// id found is used again so that the write changes that row. Without a given user id the signed-in
// user is linked.
TEST_F(SupabaseEmployeesTest, EnsureAccountEmployeeLinksTheRowOfTheEmail) {
    signInAs("auth-user");
    service.on("GET", "/rest/v1/employees", FakeReply::json(QJsonArray{QJsonObject{{"id", "e7"}}}));
    // Answers with the row it was sent plus is_active, as the database would, so the returned
    // employee reflects what was really written.
    service.on("POST", "/rest/v1/employees", [](const testing_support::RecordedRequest& r) {
        QJsonObject row = r.json().toObject();
        row.insert("is_active", true);
        return FakeReply::json(QJsonArray{row}, 201);
    });
    const Employee linked = run(repo->ensureAccountEmployee(" Ana@Firm.CH ", " Ana Berg "));
    EXPECT_EQ(linked.id, "e7");
    EXPECT_TRUE(linked.hasAccount);
    const auto read = service.requests("GET", "/rest/v1/employees").last();
    EXPECT_EQ(read.param("email"), "eq.ana@firm.ch");
    EXPECT_EQ(read.param("limit"), "1");
    // is_active is not sent, so linking an account does not change whether the employee is active.
    EXPECT_EQ(service.requests("POST", "/rest/v1/employees").last().json().toObject(),
              (QJsonObject{{"id", "e7"}, {"full_name", "Ana Berg"}, {"email", "ana@firm.ch"}, {"user_id", "auth-user"}}));

    service.on("GET", "/rest/v1/employees", FakeReply::json(QJsonArray{}));
    // No row has this address, so a new id is made, and the third argument wins over the signed-in
    // user. The echoing reply set above still answers the write.
    run(repo->ensureAccountEmployee("new@firm.ch", "New", QString("given-user")));
    const auto body = service.requests("POST", "/rest/v1/employees").last().json().toObject();
    EXPECT_EQ(body["user_id"], "given-user");
    EXPECT_EQ(body["id"].toString().size(), 36);

    // Status 201 alone is not enough: without a row there is no employee to return.
    service.on("POST", "/rest/v1/employees", FakeReply::json(QJsonArray{}, 201));
    EXPECT_THROW(run(repo->ensureAccountEmployee("x@firm.ch", "X")), backend::ServiceError) << "no row came back";
}

TEST_F(SupabaseEmployeesTest, InvitationsGoThroughTheServerFunction) {
    service.on("POST", "/functions/v1/send-invite", FakeReply::json(QJsonObject{{"ok", true}}));
    EXPECT_TRUE(run(repo->sendInvitation(" a@b.c ", " Ana ", "sq")));
    EXPECT_EQ(service.requests("POST", "/functions/v1/send-invite").last().json().toObject(),
              (QJsonObject{{"email", "a@b.c"}, {"name", "Ana"}, {"language", "sq"}}));
    // A refusal by the function comes out as an exception and not as false, so callers have to
    // catch it.
    service.on("POST", "/functions/v1/send-invite", FakeReply::json(QJsonObject{{"error", "x"}}, 500));
    EXPECT_THROW(run(repo->sendInvitation("a@b.c", "Ana", "de")), backend::FunctionsError);
}

namespace {

// A profile row of the firm's account of that e-mail.
QJsonObject profileRow(const QString& id, const QString& email) {
    return {{"id", id}, {"email", email}, {"full_name", "Lina Berg"}, {"role", "worker"}, {"status", "active"},
            {"is_active", true}};
}

}  // namespace

// The path under test: creating the account is refused as registered, the firm's active profile
// with that address is found, no employee holds its user id, so an employee is written with that
// id.
TEST_F(SupabaseEmployeesTest, ARegisteredAddressOfTheFirmsUnlinkedAccountIsLinkedOnTheNextTry) {
    // The account was made in an earlier run, whose link to an employee failed.
    const AccountLinker linker{std::make_shared<SupabaseAuthRepository>(client), repo};
    const QJsonObject refusal{{"error", "A user with this email address has already been registered"}};
    service.on("POST", "/functions/v1/admin-users", FakeReply::json(refusal, 422));
    service.on("GET", "/rest/v1/profiles", FakeReply::json(QJsonArray{profileRow("u-7", "Lina@Firma.ch")}));
    // This one empty reply serves both questions, whether an employee has the account and whether
    // one has the address, so a new row results.
    service.on("GET", "/rest/v1/employees", FakeReply::json(QJsonArray{}));
    service.on("POST", "/rest/v1/employees", [](const testing_support::RecordedRequest& r) {
        return FakeReply::json(QJsonArray{r.json()}, 201);
    });

    const Employee linked = run(linker.createLinked(" LINA@firma.ch", "Lina Berg", "", UserRole::worker));

    EXPECT_TRUE(linked.hasAccount);
    EXPECT_EQ(linked.email, "lina@firma.ch");
    const auto lookup = service.requests("GET", "/rest/v1/profiles").value(0);
    EXPECT_EQ(lookup.param("email"), "ilike.lina@firma.ch");
    EXPECT_EQ(lookup.param("is_active"), "eq.true");
    EXPECT_EQ(service.requests("GET", "/rest/v1/employees").value(0).param("user_id"), "eq.u-7")
        << "whether an employee has the account already";
    EXPECT_EQ(service.requests("POST", "/rest/v1/employees").last().json()["user_id"], "u-7");
}

// The refusal differs from the test above in wording and status, 400 instead of 422, and must
// still be understood as an address in use.
TEST_F(SupabaseEmployeesTest, ARegisteredAddressStaysRefusedWhenNotTheFirmsOrLinkedAlready) {
    const AccountLinker linker{std::make_shared<SupabaseAuthRepository>(client), repo};
    const QJsonObject refusal{{"error", "email already in use"}};
    service.on("POST", "/functions/v1/admin-users", FakeReply::json(refusal, 400));
    service.on("POST", "/rest/v1/employees", FakeReply::json(QJsonArray{}, 201));
    struct Case {
        const char* what;
        QJsonArray profiles;
        QJsonArray linkedEmployees;
    };
    // The second case returns firma_ch for a search for firma.ch, so the linker has to compare the
    // address of the row itself and not rely on the filter. In the third the profile fits, but
    // employee e9 already has the account.
    const Case cases[] = {
        {"an account of another firm (none of ours has the address)", {}, {}},
        {"a row the pattern let through that is another address", {profileRow("u-8", "lina@firma_ch")}, {}},
        {"the firm's account, with an employee already", {profileRow("u-7", "lina@firma.ch")},
         {QJsonObject{{"id", "e9"}}}},
    };
    for (const Case& c : cases) {
        // Drops the requests of the case before, so the check for writes sees only those of this
        // one.
        service.clearRequests();
        service.on("GET", "/rest/v1/profiles", FakeReply::json(c.profiles));
        service.on("GET", "/rest/v1/employees", FakeReply::json(c.linkedEmployees));
        EXPECT_EQ(testing_support::failureOf(linker.createLinked("lina@firma.ch", "Lina", "", UserRole::worker)),
                  AuthFailure::emailAlreadyUsed)
            << c.what;
        EXPECT_TRUE(service.requests("POST", "/rest/v1/employees").isEmpty()) << c.what << ": no employee touched";
    }
}
