#pragma once

#include <QValidator>

// Lets only the digits 0 to 9, "." and "," into a number field; every other
// character, typed or pasted, is dropped and the cursor keeps its place
// among the characters kept. With oneSeparator at most one "." or "," stays:
// a second one typed is dropped, and of a pasted "1.234,5" only the last
// (the decimal mark, as typed numbers are read) is kept: "1234,5".
class DecimalFilter : public QValidator {
public:
    explicit DecimalFilter(QObject* parent = nullptr, bool oneSeparator = false)
        : QValidator(parent), oneSeparator_(oneSeparator) {}
    State validate(QString& input, int& position) const override;

private:
    bool oneSeparator_;
};
