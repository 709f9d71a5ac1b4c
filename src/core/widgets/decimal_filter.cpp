#include "core/widgets/decimal_filter.h"

#include <algorithm>

QValidator::State DecimalFilter::validate(QString& input, int& position) const {
    QString kept;
    int cursor = position;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u',') kept += c;
        else if (i < position) --cursor;
    }
    input = kept;
    position = std::clamp(cursor, 0, int(kept.size()));
    return Acceptable;
}
