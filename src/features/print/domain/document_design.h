#pragma once

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The look of a printed quote or invoice. Invoices store it as JSON in their
// `design` column; quotes always use the defaults.
struct DocumentDesign {
    static constexpr qint64 defaultAccent = 0xFF2454DA;
    static constexpr double minLogoSize = 28.0;
    static constexpr double maxLogoSize = 72.0;

    QString layout = QStringLiteral("classic");  // "classic", "band" or "minimal"
    qint64 accent = defaultAccent;               // ARGB as an integer
    double logoSize = 46.0;                      // the logo's maximum height in points
    bool showLogo = true;                        // the logo instead of the firm's name
    bool showSender = true;                      // the one-line sender above the recipient

    bool operator==(const DocumentDesign&) const = default;

    // The one shared default design.
    static const DocumentDesign& defaults();

    // Reads any JSON value; never fails. Not an object: the defaults. Each
    // entry that is missing or unusable keeps its default: the layout must be
    // exactly one of the three names; accent and logo size must be numbers
    // (the accent truncated to an integer, the logo size clamped to 28..72);
    // a switch is off only for the boolean false.
    static DocumentDesign fromJson(const QJsonValue& value);
    // {"layout", "accent", "logoSize", "showLogo", "showSender"}.
    QJsonObject toJson() const;

    struct Patch {
        std::optional<qint64> accent;
        std::optional<QString> layout;
        std::optional<double> logoSize;
        std::optional<bool> showLogo;
        std::optional<bool> showSender;
    };
    // No range checks: the editor offers only valid values.
    DocumentDesign copyWith(const Patch& patch) const;

    // The accent as a colour (its low 32 bits read as ARGB).
    QColor accentColor() const;
};
