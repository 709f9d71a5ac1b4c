#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The firm's profile. The blank company (a default-constructed one) stands
// for "no firm": every text empty, not a small business, set-up not done,
// document copies and notifications on, no logo.
// How much of one footer text (the invoice footer, an address line) a
// document prints in its footer band; the rest is cut with "…", so no text
// is too long for a page.
inline constexpr int footerPrintedChars = 300;

struct Company {
    QString name;
    QString street;
    QString postalCode;
    QString city;
    QString country;
    QString email;
    QString phone;
    QString website;
    QString vatId;
    QString taxNumber;
    QString iban;
    QString bic;
    QString bankName;
    QString invoiceFooter;  // printed up to footerPrintedChars, then cut with "…"
    QString invoicePrefix;
    bool isSmallBusiness = false;
    bool setupDone = false;
    bool sendDocumentCopy = true;
    QString documentCopyEmail;
    QString industry;
    QString teamSize;
    QString accentColor;
    std::optional<QByteArray> logo;
    std::optional<QString> logoPath;
    QString notificationEmail;
    bool notificationsEnabled = true;

    bool operator==(const Company&) const = default;

    // Up to three trimmed, non-empty lines: street; postal code and city;
    // country.
    QStringList addressLines() const;
    // Where the firm's mailed documents are blind-copied: the first of the
    // document copy, notification and firm e-mail (trimmed) that holds an "@";
    // empty when none does.
    QString copyAddress() const;
    bool hasLogo() const { return logo && !logo->isEmpty(); }

    // Every field but logoPath; an absent one keeps the current value.
    // clearLogo drops the logo and its path, whatever `logo` says.
    struct Patch {
        std::optional<QString> name;
        std::optional<QString> street;
        std::optional<QString> postalCode;
        std::optional<QString> city;
        std::optional<QString> country;
        std::optional<QString> email;
        std::optional<QString> phone;
        std::optional<QString> website;
        std::optional<QString> vatId;
        std::optional<QString> taxNumber;
        std::optional<QString> iban;
        std::optional<QString> bic;
        std::optional<QString> bankName;
        std::optional<QString> invoiceFooter;
        std::optional<QString> invoicePrefix;
        std::optional<bool> isSmallBusiness;
        std::optional<bool> setupDone;
        std::optional<bool> sendDocumentCopy;
        std::optional<QString> documentCopyEmail;
        std::optional<QString> industry;
        std::optional<QString> teamSize;
        std::optional<QString> accentColor;
        std::optional<QByteArray> logo;
        std::optional<QString> notificationEmail;
        std::optional<bool> notificationsEnabled;
        bool clearLogo = false;
    };
    Company copyWith(const Patch& patch) const;

    // A `companies` row (the logo itself is not part of it). `name` is
    // required (throws std::invalid_argument otherwise).
    static Company fromRow(const QJsonObject& row);
};
