/*
 * Rewrites the text and cursor in place and answers Acceptable every time, so unwanted characters
 * vanish instead of the whole input being refused. The cursor moves left by one for each character
 * dropped before it.
 */
#include "core/widgets/decimal_filter.h"

#include <QRegularExpression>

#include <algorithm>

QValidator::State DecimalFilter::validate(QString& input, int& position) const {
    QString kept;
    int cursor = position;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',') kept += c;
        else if (i < position) --cursor;
    }
    if (oneSeparator_) {
        const auto separator = [](QChar c) { return c == u'.' || c == u','; };
        const qsizetype count = std::count_if(kept.cbegin(), kept.cend(), separator);
        if (count > 1) {
            // One separator typed beside another one: the new one goes.
            // Otherwise (pasted) the last one is the decimal mark.
            const bool typed = count == 2 && cursor > 0 && cursor <= kept.size() && separator(kept[cursor - 1]);
            // Typing "." at the end of "1,2" leaves the cursor just behind the new mark, so that
            // one is dropped and "1,2" stays with the cursor at 3; keep plays no part then.
            const qsizetype keep = typed ? -1 : kept.lastIndexOf(QRegularExpression(QStringLiteral("[.,]")));
            QString single;
            int at = cursor;
            for (qsizetype i = 0; i < kept.size(); ++i) {
                const bool drop = separator(kept[i]) && (typed ? i == cursor - 1 : i != keep);
                if (!drop) single += kept[i];
                else if (i < cursor) --at;
            }
            kept = single;
            cursor = at;
        }
    }
    input = kept;
    position = std::clamp(cursor, 0, int(kept.size()));
    return Acceptable;
}
