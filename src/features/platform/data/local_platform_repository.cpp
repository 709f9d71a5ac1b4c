/*
 * Answers the platform calls from memory, with firms kept in a list, accounts built anew on each
 * call and fixed figures. Only two things ever change: a firm's active flag and the name of the
 * firm in view, and both last no longer than this object. The remaining write calls accept their
 * arguments and alter nothing. No method waits for anything.
 */
#include "features/platform/data/local_platform_repository.h"

#include "features/auth/data/demo_accounts.h"

using namespace Qt::StringLiterals;

// Constants that agree with the firms built in the constructor: 5 + 3 + 1 people, 12 + 4 + 0
// entries, two of three active. A change to one side needs the other changed too.
const PlatformOverview LocalPlatformRepository::demoOverview{
    .companies = 3, .activeCompanies = 2, .people = 9, .pendingPeople = 1, .entries = 16, .invoiced = 6348.0};

namespace {

// Shared by the firm and its owner's account below, so the two rows can't drift apart.
const QString tarvikOwnerEmail = QString::fromLatin1(demo_accounts::adminEmail);
const QString quarnetOwnerEmail = u"telo.quarnet@bau-quarnet.demo"_s;

// Local time rather than UTC, so the calendar day stays the same when shown in the user's zone.
QDateTime localMidnight(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

}  // namespace

LocalPlatformRepository::LocalPlatformRepository()
    : companies_{
          {.id = u"company-1"_s, .name = u"Tarvik Malerei"_s, .isActive = true, .createdAt = localMidnight(2026, 6, 1),
           .industry = u"Malerei"_s, .city = u"Wien"_s, .ownerFullName = u"Admin Tarvik"_s,
           .ownerEmailAddress = tarvikOwnerEmail, .people = 5, .sites = 2, .entries = 12, .invoices = 1},
          {.id = u"company-2"_s, .name = u"Bau Quarnet"_s, .isActive = true, .createdAt = localMidnight(2026, 8, 20),
           .industry = u"Bau"_s, .city = u"Graz"_s, .ownerFullName = u"Telo Quarnet"_s,
           .ownerEmailAddress = quarnetOwnerEmail, .people = 3, .sites = 1, .entries = 4, .invoices = 0},
          {.id = u"company-3"_s, .name = u"Elektro Kordel"_s, .isActive = false, .createdAt = localMidnight(2026, 5, 4),
           .industry = u"Elektro"_s, .city = u"Linz"_s, .ownerFullName = u"Tamsi Kordel"_s,
           .ownerEmailAddress = u"tamsi@elektro-kordel.demo"_s, .people = 1, .sites = 0, .entries = 0, .invoices = 0},
      } {}

QCoro::Task<PlatformOverview> LocalPlatformRepository::overview() { co_return demoOverview; }

QCoro::Task<QList<PlatformCompany>> LocalPlatformRepository::companies() {
    // The caller gets its own list; switching a flag later doesn't alter one already handed out.
    const QList<PlatformCompany> list = companies_;
    co_return list;
}

QCoro::Task<QList<PlatformPerson>> LocalPlatformRepository::people() {
    QList<PlatformPerson> people{
        {.id = u"person-1"_s, .fullName = u"Admin Tarvik"_s, .email = tarvikOwnerEmail, .role = u"admin"_s,
         .status = u"active"_s, .firmName = u"Tarvik Malerei"_s},
        {.id = u"person-2"_s, .fullName = u"Telo Quarnet"_s, .email = quarnetOwnerEmail, .role = u"foreman"_s,
         .status = u"active"_s, .firmName = u"Bau Quarnet"_s},
        {.id = u"person-3"_s, .fullName = u"Orvena Kelmadi"_s, .email = u"orvena@bau-quarnet.demo"_s,
         .role = u"worker"_s, .status = u"pending"_s, .firmName = u"Bau Quarnet"_s},
    };
    co_return people;
}

// Empty for every id, known ones included, so callers need a path for a firm without detail.
QCoro::Task<std::optional<PlatformCompanyDetail>> LocalPlatformRepository::companyDetail(QString) {
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> LocalPlatformRepository::viewingCompany() {
    const std::optional<QString> name = viewedName_;
    co_return name;
}

// The demo has one firm's data: opening another only remembers its name, so
// the shell shows which firm is in view and the way back.
QCoro::Task<void> LocalPlatformRepository::openCompany(QString id) {
    // An unknown id leaves the firm in view as it was.
    for (const PlatformCompany& c : companies_)
        if (c.id == id) viewedName_ = c.name.trimmed();
    co_return;
}

// After this viewingCompany gives no name again, the same as before any firm was opened.
QCoro::Task<void> LocalPlatformRepository::closeCompany() {
    viewedName_.reset();
    co_return;
}

QCoro::Task<void> LocalPlatformRepository::setCompanyActive(QString id, bool active) {
    // Iterates by non-const reference so the stored firm itself changes. The next companies() call
    // shows the new flag, while the active count in overview() stays at 2.
    for (PlatformCompany& c : companies_)
        if (c.id == id) c.isActive = active;
    co_return;
}

QCoro::Task<void> LocalPlatformRepository::setPersonStatus(QString, QString) { co_return; }

QCoro::Task<void> LocalPlatformRepository::deleteCompany(QString) { co_return; }

QCoro::Task<BroadcastResult> LocalPlatformRepository::broadcast(Audience audience, QString, NoticeChannel, QString,
                                                                bool test) {
    // The groups fit the overview: 3 owners and 6 workers make the 9 people, one of them pending.
    qint64 recipients = 0;
    switch (audience) {
    case Audience::everyone: recipients = 9; break;
    case Audience::owners: recipients = 3; break;
    case Audience::workers: recipients = 6; break;
    case Audience::pending: recipients = 1; break;
    }
    // A test run still tells how many would be reached: for workers it gives 0 sent of 6, a real
    // one 6 of 6.
    co_return BroadcastResult{.sent = test ? 0 : recipients, .recipients = recipients};
}
