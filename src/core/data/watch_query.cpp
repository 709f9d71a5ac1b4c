/*
 * Names a watched query's realtime channel when it starts and hands the channel back when it
 * stops.
 */
#include "core/data/watch_query.h"

#include <algorithm>

namespace watch_detail {

QString channelName(const QStringList& tables, qint64 nowMicros) {
    static qint64 last = 0;
    // Calls at 100, 100 and 99 yield 100, 101 and 102, so even a clock set back repeats no name.
    last = std::max(nowMicros, last + 1);
    return QStringLiteral("watch:") + tables.join(QLatin1Char(',')) + QLatin1Char(':') + QString::number(last);
}

void releaseChannel(std::shared_ptr<backend::SupabaseClient> client,
                    std::shared_ptr<backend::RealtimeChannel> channel) {
    async::spawn(client->removeChannel(std::move(channel)), QStringLiteral("removing a channel failed"),
                 QStringLiteral("watchQuery"));
}

}  // namespace watch_detail
