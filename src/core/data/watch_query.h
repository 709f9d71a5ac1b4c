#pragma once

#include "async/stream.h"
#include "async/task.h"
#include "backend/supabase_client.h"
#include "core/data/local_writes.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// A live list over the hosted backend.
//
//   auto stream = watchQuery<QList<Site>>(client, [client]() -> QCoro::Task<QList<Site>> {
//       co_return readSites(co_await client->from("sites").select().order("name").rows());
//   }, {"sites"});
//
// When listened to, the query fetches at once, and again 150 ms after the
// last of a burst of: a realtime change of one of `tables` (schema
// "public"), a local write, an event of `refresh`, or a rejoin of its
// realtime channel after a reconnect. A failed fetch is an error event;
// the stream stays open. Fetches may overlap: a result (or error) older
// than the last one delivered is dropped. The stream takes one listener;
// when it cancels, the query releases its channel, timer and subscriptions,
// and nothing more is delivered.

struct WatchQueryOptions {
    std::optional<async::Stream<async::Signal>> refresh;
};

namespace watch_detail {

constexpr std::chrono::milliseconds debounce{150};

// "watch:" + tables joined by "," + ":" + microseconds since the epoch; the
// suffix is raised past the last one handed out so that two queries made in
// the same microsecond get distinct names.
QString channelName(const QStringList& tables, qint64 nowMicros);

// Removes a channel from the client without waiting (errors are logged).
void releaseChannel(std::shared_ptr<backend::SupabaseClient> client,
                    std::shared_ptr<backend::RealtimeChannel> channel);

template <typename T>
class WatchedQuery : public std::enable_shared_from_this<WatchedQuery<T>> {
public:
    WatchedQuery(std::shared_ptr<backend::SupabaseClient> client, std::function<QCoro::Task<T>()> fetch,
                 QStringList tables, WatchQueryOptions options)
        : client_(std::move(client)),
          fetch_(std::move(fetch)),
          tables_(std::move(tables)),
          refresh_(std::move(options.refresh)),
          timer_(client_->clock().createTimer()) {}

    async::Stream<T> stream() { return output_.stream(); }

    void start() {
        std::weak_ptr<WatchedQuery> weak = this->shared_from_this();
        auto schedule = [weak] {
            if (auto self = weak.lock()) self->schedule();
        };
        emit();
        if (refresh_) refreshSub_ = refresh_->listen([schedule](const async::Signal&) { schedule(); });
        writeSub_ = localWrites().listen([schedule](const async::Signal&) { schedule(); });
        channel_ = client_->channel(channelName(tables_, client_->clock().nowMicros()));
        for (const auto& table : tables_)
            channel_->onPostgresChanges(QStringLiteral("*"), QStringLiteral("public"), table,
                                        [schedule](const QJsonObject&) { schedule(); });
        channel_->onRejoined(schedule);
        channel_->subscribe();
    }

    void stop() {
        closed_ = true;
        timer_->cancel();
        refreshSub_.cancel();
        writeSub_.cancel();
        if (auto channel = std::exchange(channel_, nullptr)) releaseChannel(client_, std::move(channel));
    }

private:
    void schedule() {
        if (closed_) return;
        std::weak_ptr<WatchedQuery> weak = this->shared_from_this();
        timer_->start(debounce, [weak] {
            if (auto self = weak.lock()) self->emit();
        });
    }

    void emit() {
        if (closed_) return;
        async::spawn(run(this->shared_from_this(), ++started_), QStringLiteral("watched query failed"),
                     QStringLiteral("watchQuery"));
    }

    static QCoro::Task<void> run(std::shared_ptr<WatchedQuery> self, quint64 number) {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await self->fetch_());
        } catch (...) {
            error = std::current_exception();
        }
        if (self->closed_ || number < self->delivered_) co_return;
        self->delivered_ = number;
        if (error)
            self->output_.addError(error);
        else
            self->output_.add(std::move(*value));
    }

    std::shared_ptr<backend::SupabaseClient> client_;
    std::function<QCoro::Task<T>()> fetch_;
    QStringList tables_;
    std::optional<async::Stream<async::Signal>> refresh_;
    async::StreamController<T> output_;
    std::unique_ptr<async::Timer> timer_;
    async::Subscription refreshSub_;
    async::Subscription writeSub_;
    std::shared_ptr<backend::RealtimeChannel> channel_;
    quint64 started_ = 0;
    quint64 delivered_ = 0;
    bool closed_ = false;
};

}  // namespace watch_detail

template <typename T>
async::Stream<T> watchQuery(std::shared_ptr<backend::SupabaseClient> client, std::function<QCoro::Task<T>()> fetch,
                            QStringList tables, WatchQueryOptions options = {}) {
    auto query = std::make_shared<watch_detail::WatchedQuery<T>>(std::move(client), std::move(fetch),
                                                                  std::move(tables), std::move(options));
    return async::Stream<T>(
        [query](async::Listener<T> listener) {
            // Throws on a second listener, before anything starts.
            auto inner = std::make_shared<async::Subscription>(query->stream().listen(
                std::move(listener.onData), std::move(listener.onError), std::move(listener.onDone)));
            query->start();
            return async::Subscription([query, inner] {
                inner->cancel();
                query->stop();
            });
        },
        false);
}
