#pragma once

#include <QValidator>

// Lets only the digits 0 to 9, "." and "," into a number field; every other
// character, typed or pasted, is dropped and the cursor keeps its place
// among the characters kept.
class DecimalFilter : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};
