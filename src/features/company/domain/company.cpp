/*
 * Holds the logic of the firm's profile value: reading it from a database row, deriving the
 * printed address and the blind-copy address, and producing a changed copy. fromRow() fills
 * everything but the logo bytes, and copyWith() returns a new object and leaves the original
 * untouched. Nothing here shares state between calls.
 */
#include "features/company/domain/company.h"

#include <QJsonValue>

#include <stdexcept>

QStringList Company::addressLines() const {
    QStringList lines;
    // Trimming after the join drops the blank left by a missing half: an empty postal code with
    // the city "Graz" gives "Graz", and with both empty the line disappears.
    const QString candidates[] = {street.trimmed(), (postalCode + u' ' + city).trimmed(), country.trimmed()};
    for (const QString& line : candidates)
        if (!line.isEmpty()) lines.append(line);
    return lines;
}

QString Company::copyAddress() const {
    for (const QString* candidate : {&documentCopyEmail, &notificationEmail, &email}) {
        // A candidate without an "@" is passed over, so a copy address of "office" falls through
        // to the notification address.
        const QString trimmed = candidate->trimmed();
        if (trimmed.contains(u'@')) return trimmed;
    }
    return {};
}

Company Company::copyWith(const Patch& p) const {
    Company c = *this;
    // The test is on presence, not content: a present empty string clears a text, and a present
    // false switches a flag off.
    auto set = [](auto& field, const auto& value) {
        if (value) field = *value;
    };
    set(c.name, p.name);
    set(c.street, p.street);
    set(c.postalCode, p.postalCode);
    set(c.city, p.city);
    set(c.country, p.country);
    set(c.email, p.email);
    set(c.phone, p.phone);
    set(c.website, p.website);
    set(c.vatId, p.vatId);
    set(c.taxNumber, p.taxNumber);
    set(c.iban, p.iban);
    set(c.bic, p.bic);
    set(c.bankName, p.bankName);
    set(c.invoiceFooter, p.invoiceFooter);
    set(c.invoicePrefix, p.invoicePrefix);
    set(c.isSmallBusiness, p.isSmallBusiness);
    set(c.setupDone, p.setupDone);
    set(c.sendDocumentCopy, p.sendDocumentCopy);
    set(c.documentCopyEmail, p.documentCopyEmail);
    set(c.industry, p.industry);
    set(c.teamSize, p.teamSize);
    set(c.accentColor, p.accentColor);
    set(c.notificationEmail, p.notificationEmail);
    set(c.notificationsEnabled, p.notificationsEnabled);
    if (p.clearLogo) {
        c.logo.reset();
        c.logoPath.reset();
    } else if (p.logo) {
        // Replaces the bytes alone; logoPath keeps its earlier value.
        c.logo = p.logo;
    }
    return c;
}

namespace {

QString text(const QJsonObject& row, QStringView column) { return row.value(column).toString(); }

// A missing column, a null and a non-boolean value all give whenNull; fromRow() passes the
// defaults a blank Company has.
bool flag(const QJsonObject& row, QStringView column, bool whenNull) {
    const QJsonValue v = row.value(column);
    return v.isBool() ? v.toBool() : whenNull;
}

}  // namespace

Company Company::fromRow(const QJsonObject& row) {
    // An empty string passes as a name; a missing or null one does not.
    const QJsonValue name = row.value(u"name");
    if (!name.isString()) throw std::invalid_argument("companies row without a name");
    Company c;
    c.name = name.toString();
    c.street = text(row, u"street");
    c.postalCode = text(row, u"postal_code");
    c.city = text(row, u"city");
    c.country = text(row, u"country");
    c.email = text(row, u"email");
    c.phone = text(row, u"phone");
    c.website = text(row, u"website");
    c.vatId = text(row, u"vat_id");
    c.taxNumber = text(row, u"tax_number");
    c.iban = text(row, u"iban");
    c.bic = text(row, u"bic");
    c.bankName = text(row, u"bank_name");
    c.invoiceFooter = text(row, u"invoice_footer");
    c.invoicePrefix = text(row, u"invoice_prefix");
    c.isSmallBusiness = flag(row, u"is_small_business", false);
    c.setupDone = flag(row, u"setup_done", false);
    c.sendDocumentCopy = flag(row, u"send_document_copy", true);
    c.documentCopyEmail = text(row, u"document_copy_email");
    c.industry = text(row, u"industry");
    c.teamSize = text(row, u"team_size");
    c.accentColor = text(row, u"accent_color");
    const QJsonValue path = row.value(u"logo_path");
    // Stays unset for a null or missing column, where text() would give an empty string.
    if (path.isString()) c.logoPath = path.toString();
    c.notificationEmail = text(row, u"notification_email");
    c.notificationsEnabled = flag(row, u"notifications_enabled", true);
    return c;
}
