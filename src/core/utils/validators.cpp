/*
 * Each check returns nullopt for text that passes and otherwise a message picked from three
 * languages. Missing input shares one message across the checks. The function-value forms call
 * these same members, so a form gets the same answers as a direct call.
 */
#include "core/utils/validators.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

QString Validators::requiredText() const { return l10n_.pick(u"Pflichtfeld"_s, u"Required"_s, u"E detyrueshme"_s); }

std::optional<QString> Validators::required(const std::optional<QString>& value) const {
    if (!value || value->trimmed().isEmpty()) return requiredText();
    return std::nullopt;
}

std::optional<QString> Validators::email(const std::optional<QString>& value) const {
    // White space in the Unicode sense, as trimming removes it.
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s,
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QString text = value ? value->trimmed() : QString();
    if (text.isEmpty()) return requiredText();
    if (!pattern.match(text).hasMatch())
        return l10n_.pick(u"Gültige E-Mail eingeben"_s, u"Enter a valid email"_s, u"Shkruani një email të vlefshëm"_s);
    return std::nullopt;
}

std::optional<QString> Validators::password(const std::optional<QString>& value) const {
    if (!value || value->isEmpty()) return requiredText();
    // Counts UTF-16 units, blanks included: five letters fail, six pass.
    if (value->size() < 6)
        return l10n_.pick(u"Mindestens 6 Zeichen"_s, u"At least 6 characters"_s, u"Të paktën 6 karaktere"_s);
    return std::nullopt;
}

Validators::Check Validators::requiredCheck() const {
    // Captures a copy of the object, not its address, so the function can outlive it.
    return [self = *this](const std::optional<QString>& v) { return self.required(v); };
}

Validators::Check Validators::emailCheck() const {
    return [self = *this](const std::optional<QString>& v) { return self.email(v); };
}

Validators::Check Validators::passwordCheck() const {
    return [self = *this](const std::optional<QString>& v) { return self.password(v); };
}
