/*
 * Puts the path value and then the query value through one parse step that yields nothing for bad
 * input, so a bad path value falls through: month 13 in the path and 5 in the query give 5.
 */
#include "routing/route_params.h"

#include <QRegularExpression>

namespace {

std::optional<int> parse(const QString& name, const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    // Also turns away the empty text of a missing parameter.
    if (!whole.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    // Digits alone can still be too large for an int: 3000000000 passes the pattern and fails
    // here.
    if (!ok) return std::nullopt;
    if (name == QLatin1String("month") && (value < 1 || value > 12)) return std::nullopt;
    if (name == QLatin1String("year") && (value < 1 || value > 9999)) return std::nullopt;
    return value;
}

}  // namespace

int intParam(const router::RouteMatch& match, const QString& name, int fallback) {
    if (auto v = parse(name, match.pathParams.value(name))) return *v;
    if (auto v = parse(name, match.queryParams.value(name))) return *v;
    return fallback;
}
