#pragma once

#include "core/l10n/app_l10n.h"

#include <QString>

#include <functional>
#include <optional>

// The checks of form fields, with their messages in the language of the
// AppL10n they were made with. Each takes the field's text (or none) and
// returns the error text, or none when the text passes.
class Validators {
public:
    using Check = std::function<std::optional<QString>(const std::optional<QString>&)>;

    explicit Validators(AppL10n l10n) : l10n_(std::move(l10n)) {}

    // Fails when none, or blank after trimming.
    std::optional<QString> required(const std::optional<QString>& value) const;
    // Trimmed; fails when blank, or when it is not one "@" between parts
    // without white space, with a "." in the part after the "@".
    std::optional<QString> email(const std::optional<QString>& value) const;
    // Not trimmed; fails when none or empty, or shorter than 6 characters.
    std::optional<QString> password(const std::optional<QString>& value) const;

    // The same checks as function values, for form fields.
    Check requiredCheck() const;
    Check emailCheck() const;
    Check passwordCheck() const;

private:
    QString requiredText() const;

    AppL10n l10n_;
};
