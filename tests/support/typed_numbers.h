#pragma once

#include "core/utils/money_format.h"
#include "core/widgets/number_input.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QTest>

#include <functional>
#include <optional>

namespace testing_support {

// One row of the typed-number rule: the text typed and what it reads as
// (none: the field is marked and the model keeps its last good value).
struct TypedNumberCase {
    QString text;
    std::optional<double> value;
    TypedNumber::Problem problem = TypedNumber::Problem::none;
};

// The one table every amount, quantity, percentage and length field is
// checked against.
inline const QList<TypedNumberCase>& typedNumberCases() {
    using P = TypedNumber::Problem;
    static const QList<TypedNumberCase> cases{
        {QStringLiteral("1.234,50"), 1234.5},
        {QStringLiteral("1,234.50"), 1234.5},
        {QStringLiteral("1234,5"), 1234.5},
        {QStringLiteral("1234.5"), 1234.5},
        {QStringLiteral("12,5"), 12.5},
        {QStringLiteral(".5"), 0.5},
        {QStringLiteral("7"), 7},
        {QStringLiteral("1 234,5"), 1234.5},
        {QStringLiteral("1.234.567,5"), 1234567.5},
        {QStringLiteral("1000000000"), 1e9},
        {QStringLiteral("1.2.3"), std::nullopt, P::notANumber},
        {QStringLiteral("1,5,"), std::nullopt, P::notANumber},
        {QStringLiteral(","), std::nullopt, P::notANumber},
        {QStringLiteral("12 %"), std::nullopt, P::notANumber},
        {QStringLiteral("abc"), std::nullopt, P::notANumber},
        {QStringLiteral("1e999"), std::nullopt, P::notANumber},
        {QString(400, u'9'), std::nullopt, P::tooLarge},
        {QStringLiteral("1000000000,01"), std::nullopt, P::tooLarge},
        {QStringLiteral("2000000000"), std::nullopt, P::tooLarge},
    };
    return cases;
}

// Replaces the field's text in one edit, as a paste does, so that the model
// sees only the whole text (typed key by key, "1.2.3" passes through 1.2, a
// good number the model would keep).
inline void pasteInto(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    edit->insert(text);
}

// Puts every row of the table into `input` (replacing its text) and checks
// the field and the model: a row that reads as a number reaches the model
// (`modelValue`) and leaves the field unmarked; one that does not marks the
// field with its message and leaves the model at its last good value. A
// field whose filter keeps some characters out is checked against what it
// kept, read by the same rule. `what` names the field in failures.
inline void checkTypedNumbers(NumberInput* input, const std::function<double()>& modelValue, const char* what) {
    ASSERT_TRUE(input) << what;
    QLineEdit* edit = input->edit();
    edit->setFocus();
    for (const TypedNumberCase& row : typedNumberCases()) {
        // A good value first, so that a refused text visibly keeps it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("3"));
        ASSERT_EQ(modelValue(), 3.0) << what;
        pasteInto(edit, row.text);
        const QString shown = edit->text();
        const TypedNumber expected = shown == row.text
                                         ? TypedNumber{.value = row.value.value_or(0), .problem = row.problem}
                                         : readTypedNumber(shown);
        const std::string label = std::string(what) + ": \"" + row.text.left(20).toStdString() + "\" shown as \"" +
                                  shown.left(20).toStdString() + "\"";
        if (expected.ok()) {
            EXPECT_TRUE(input->isValid()) << label;
            EXPECT_TRUE(input->message().isEmpty()) << label;
            EXPECT_EQ(modelValue(), expected.value) << label;
        } else {
            EXPECT_FALSE(input->isValid()) << label;
            EXPECT_EQ(input->reading().problem, expected.problem) << label;
            EXPECT_FALSE(input->message().isEmpty()) << label << ": a message under the field";
            EXPECT_TRUE(edit->property("error").toBool()) << label << ": the field is marked";
            EXPECT_EQ(modelValue(), 3.0) << label << ": never read as 0 or a fallback";
        }
    }
}

}  // namespace testing_support
