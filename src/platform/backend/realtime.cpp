/*
 * Keeps one web socket for all channels and carries joins, heartbeats and database changes over it
 * as JSON frames. subscribe() marks a channel as wanted and either joins it or opens the socket,
 * whose onConnected() joins every wanted channel. onText() sorts incoming frames by topic and
 * moves channels between closed, joining and joined. Lost sockets and refused or ended joins are
 * retried with growing, jittered delays; the wanted mark survives a loss and decides what is
 * joined again.
 */
#include "backend/realtime.h"

#include "log/developer_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QWebSocket>

#include <algorithm>

namespace backend {

using namespace std::chrono_literals;

namespace {
// The waits by try: 1, 2, 5 and 10 seconds, then 10 for every further one. Socket reconnects and
// channel rejoins share them but count their tries separately.
constexpr std::chrono::milliseconds reconnectDelays[] = {1000ms, 2000ms, 5000ms, 10000ms};
const QString phoenixTopic = QStringLiteral("phoenix");
}  // namespace

// The list is sent with the join, so a binding added later has no effect until the next join.
RealtimeChannel& RealtimeChannel::onPostgresChanges(const QString& event, const QString& schema,
                                                    const QString& table, ChangeCallback callback) {
    bindings_.append(Binding{event, schema, table, std::move(callback)});
    return *this;
}

// Holds one callback; a second call replaces the first. It is not called for the first join.
RealtimeChannel& RealtimeChannel::onRejoined(std::function<void()> callback) {
    onRejoined_ = std::move(callback);
    return *this;
}

void RealtimeChannel::subscribe() {
    if (wanted_) return;
    // Must be set before the request: if the socket has yet to open, onConnected() finds the
    // channel by this mark.
    wanted_ = true;
    client_.requestJoin(*this);
}

RealtimeClient::RealtimeClient(QUrl socketUrl, async::Clock& clock)
    : url_(std::move(socketUrl)),
      clock_(clock),
      heartbeatTimer_(clock.createTimer()),
      reconnectTimer_(clock.createTimer()),
      connectTimer_(clock.createTimer()),
      jitter_([] { return QRandomGenerator::system()->generateDouble(); }) {}

// The timer callbacks hold this object, so they are cancelled first. The signals are cut before
// abort(), which would otherwise call onLost() during destruction and plan a reconnect.
RealtimeClient::~RealtimeClient() {
    heartbeatTimer_->cancel();
    reconnectTimer_->cancel();
    connectTimer_->cancel();
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

// The client shares ownership, so the channel stays in use until removeChannel(), even if the
// caller drops its pointer.
std::shared_ptr<RealtimeChannel> RealtimeClient::channel(const QString& name) {
    std::shared_ptr<RealtimeChannel> c(new RealtimeChannel(*this, name, clock_.createTimer()));
    channels_.append(c);
    return c;
}

QCoro::Task<void> RealtimeClient::removeChannel(std::shared_ptr<RealtimeChannel> channel) {
    if (!channel) co_return;
    // The leave has to go out while the socket is open and the join reference is known; the last
    // removal closes the socket below.
    if (channel->state_ != RealtimeChannel::State::closed && open_)
        sendFrame(channel->topic(), QStringLiteral("phx_leave"), {}, nextRef(), channel->joinRef_);
    channel->wanted_ = false;
    channel->state_ = RealtimeChannel::State::closed;
    channel->rejoinTimer_->cancel();
    channels_.removeAll(channel);
    if (channels_.isEmpty()) closeSocket();
    co_return;
}

void RealtimeClient::setAuth(const QString& accessToken) {
    if (accessToken == accessToken_) return;
    // Worked out before the old token is overwritten. Only going from some token to none counts as
    // signing out.
    const bool signedOut = accessToken.isEmpty() && !accessToken_.isEmpty();
    accessToken_ = accessToken;
    // Nothing to send yet: the stored token goes out with the joins once the socket opens.
    if (!open_) return;
    for (const auto& c : channels_) {
        if (c->state_ == RealtimeChannel::State::closed) continue;
        if (signedOut) {
            // The server keeps the rights a channel joined with: leave, and
            // join again without a token.
            sendFrame(c->topic(), QStringLiteral("phx_leave"), {}, nextRef(), c->joinRef_);
            // The new join gets a new reference, by which onText() recognises and skips the
            // closing frame of the old one.
            join(*c);
        } else if (!accessToken.isEmpty() && c->state_ == RealtimeChannel::State::joined) {
            sendFrame(c->topic(), QStringLiteral("access_token"), {{"access_token", accessToken}}, nextRef(),
                      c->joinRef_);
        }
    }
}

bool RealtimeClient::isConnected() const { return open_; }

// While a connection is being made, connectSocket() returns at once and the join waits for
// onConnected().
void RealtimeClient::requestJoin(RealtimeChannel& channel) {
    if (open_)
        join(channel);
    else
        connectSocket();
}

void RealtimeClient::connectSocket() {
    // Allows one socket at a time, and a new subscription does not cut short a reconnect delay
    // that is already running.
    if (socket_ || reconnectTimer_->isActive()) return;
    socket_ = std::make_unique<QWebSocket>();
    connect(socket_.get(), &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(socket_.get(), &QWebSocket::disconnected, this, &RealtimeClient::onDisconnected);
    connect(socket_.get(), &QWebSocket::textMessageReceived, this, &RealtimeClient::onText);
    // A connection that never opened ends with an error only.
    connect(socket_.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] {
        // An error on an open connection is left to the disconnected signal.
        if (!open_) onLost();
    });
    socket_->open(url_);
    // A server that takes the connection but never answers the upgrade.
    connectTimer_->start(connectTimeout, [this] {
        if (open_ || !socket_) return;
        devlog::write(QStringLiteral("realtime connection timed out"), QStringLiteral("realtime"));
        onLost();
    });
}

void RealtimeClient::onConnected() {
    connectTimer_->cancel();
    // Set before the joins, because sendFrame() drops frames while this is false.
    open_ = true;
    // The next loss starts again with the shortest delay.
    reconnectTries_ = 0;
    pendingHeartbeat_.clear();
    heartbeatTimer_->start(heartbeatInterval, [this] { heartbeat(); });
    for (const auto& c : channels_)
        if (c->wanted_) join(*c);
}

void RealtimeClient::onDisconnected() { onLost(); }

void RealtimeClient::onLost() {
    // Error, disconnect and timeout can all report the same loss; the first one clears the socket
    // and later ones end here.
    if (!socket_) return;
    open_ = false;
    heartbeatTimer_->cancel();
    connectTimer_->cancel();
    pendingHeartbeat_.clear();
    if (socket_) {
        // Without this, abort() would emit disconnected and enter this method again.
        socket_->disconnect(this);
        socket_->abort();
        // This may run inside a signal of the socket, so it is deleted later, from the event loop.
        // Releasing it now lets connectSocket() make a new one.
        socket_.release()->deleteLater();
    }
    for (const auto& c : channels_) {
        c->state_ = RealtimeChannel::State::closed;
        c->rejoinTimer_->cancel();  // the reconnect joins every channel
    }
    bool wanted = false;
    for (const auto& c : channels_) wanted = wanted || c->wanted_;
    // With no subscribed channel the client stays offline until the next subscribe().
    if (wanted) scheduleReconnect();
}

void RealtimeClient::scheduleReconnect() {
    // The first try takes index 0, and from the fourth on it stays at 3.
    const int i = std::min<int>(reconnectTries_, std::size(reconnectDelays) - 1);
    ++reconnectTries_;
    reconnectTimer_->start(withJitter(reconnectDelays[i]), [this] { connectSocket(); });
}

// Clients that lost the server together do not all come back at once.
std::chrono::milliseconds RealtimeClient::withJitter(std::chrono::milliseconds delay) const {
    // Adds up to a quarter of the delay: 2000 ms with a fraction of 0.5 becomes 2250 ms. A missing
    // source adds nothing, and the clamp keeps a replaced one within that range.
    const double fraction = std::clamp(jitter_ ? jitter_() : 0.0, 0.0, 1.0);
    return delay + std::chrono::milliseconds(qint64(fraction * double(delay.count()) / 4.0));
}

// A wanted end, not a loss: the pending reconnect is cancelled and the signals are cut before
// close(), so onLost() does not run.
void RealtimeClient::closeSocket() {
    reconnectTimer_->cancel();
    connectTimer_->cancel();
    heartbeatTimer_->cancel();
    pendingHeartbeat_.clear();
    open_ = false;
    if (!socket_) return;
    socket_->disconnect(this);
    socket_->close();
    socket_.release()->deleteLater();
}

void RealtimeClient::heartbeat() {
    if (!open_) return;
    if (!pendingHeartbeat_.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead.
        devlog::write(QStringLiteral("realtime heartbeat timed out, reconnecting"), QStringLiteral("realtime"));
        if (socket_) socket_->abort();  // emits disconnected, which reconnects
        return;
    }
    // The reference stays set until the matching reply clears it, which gives the server one
    // interval to answer.
    pendingHeartbeat_ = nextRef();
    sendFrame(phoenixTopic, QStringLiteral("heartbeat"), {}, pendingHeartbeat_);
    heartbeatTimer_->start(heartbeatInterval, [this] { heartbeat(); });
}

void RealtimeClient::join(RealtimeChannel& channel) {
    QJsonArray changes;
    // The order must follow the bindings, as the reply lists the server's ids by position.
    for (const auto& b : channel.bindings_)
        changes.append(QJsonObject{{"event", b.event}, {"schema", b.schema}, {"table", b.table}});
    const QJsonObject config{
        {"broadcast", QJsonObject{{"ack", false}, {"self", false}}},
        {"presence", QJsonObject{{"key", ""}, {"enabled", false}}},
        {"postgres_changes", changes},
        {"private", false},
    };
    QJsonObject payload{{"config", config}};
    if (!accessToken_.isEmpty()) payload.insert("access_token", accessToken_);
    // Used as both the frame's own reference and the join reference, so the reply and later frames
    // can be tied to this very join.
    channel.joinRef_ = nextRef();
    channel.state_ = RealtimeChannel::State::joining;
    sendFrame(channel.topic(), QStringLiteral("phx_join"), payload, channel.joinRef_, channel.joinRef_);
}

void RealtimeClient::sendFrame(const QString& topic, const QString& event, const QJsonObject& payload,
                               const QString& ref, const QString& joinRef) {
    // Frames are dropped, not queued. Nothing is lost for a wanted channel, since it is joined
    // afresh on connecting.
    if (!socket_ || !open_) return;
    QJsonObject frame{{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}};
    // Heartbeats belong to no join and carry null here.
    frame.insert("join_ref", joinRef.isEmpty() ? QJsonValue() : QJsonValue(joinRef));
    socket_->sendTextMessage(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void RealtimeClient::onText(const QString& text) {
    // Text that is not a JSON object gives empty fields, which match none of the events below.
    const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString topic = frame.value("topic").toString();
    const QString event = frame.value("event").toString();
    const QJsonObject payload = frame.value("payload").toObject();
    const QString ref = frame.value("ref").toString();

    if (topic == phoenixTopic) {
        // A late answer to an earlier heartbeat does not count for the current one.
        if (event == QLatin1String("phx_reply") && ref == pendingHeartbeat_) pendingHeartbeat_.clear();
        return;
    }
    // Work on a copy: a callback may remove channels.
    const auto channels = channels_;
    // The copied pointers also keep a channel alive while its own callback removes it.
    for (const auto& c : channels) {
        if (c->topic() != topic) continue;
        // Replies to leaves, token updates and earlier joins fail these checks and are ignored.
        if (event == QLatin1String("phx_reply") && ref == c->joinRef_ && c->state_ == RealtimeChannel::State::joining) {
            if (payload.value("status").toString() != QLatin1String("ok")) {
                devlog::write(QStringLiteral("realtime join refused"), QStringLiteral("realtime"));
                scheduleRejoin(c);
                continue;
            }
            c->rejoinTries_ = 0;
            const QJsonArray ids = payload.value("response").toObject().value("postgres_changes").toArray();
            // With the ids 7 and 9 in the reply, the first binding gets 7 and the second 9; a
            // change listing only 9 then calls just the second. A binding without an id gets -1
            // and does not fire.
            for (int i = 0; i < c->bindings_.size(); ++i)
                c->bindings_[i].serverId = i < ids.size() ? ids[i].toObject().value("id").toInt(-1) : -1;
            c->state_ = RealtimeChannel::State::joined;
            const bool again = c->joinedOnce_;
            c->joinedOnce_ = true;
            if (again && c->onRejoined_) {
                // Caught here so that a failing callback neither stops the other channels nor
                // escapes into Qt's signal handling.
                try {
                    c->onRejoined_();
                } catch (...) {
                    devlog::write(QStringLiteral("realtime callback failed"), QStringLiteral("realtime"),
                                  std::current_exception());
                }
            }
        } else if (event == QLatin1String("postgres_changes")) {
            const QJsonArray ids = payload.value("ids").toArray();
            const QJsonObject data = payload.value("data").toObject();
            for (const auto& b : c->bindings_) {
                bool fires = false;
                // The differing defaults, -1 and -2, keep an unknown binding from matching an
                // unreadable id.
                for (const auto& id : ids) fires = fires || (b.serverId >= 0 && id.toInt(-2) == b.serverId);
                if (!fires || !b.callback) continue;
                try {
                    b.callback(data);
                } catch (...) {
                    devlog::write(QStringLiteral("realtime callback failed"), QStringLiteral("realtime"),
                                  std::current_exception());
                }
            }
        } else if (event == QLatin1String("phx_error") || event == QLatin1String("phx_close")) {
            if (c->state_ == RealtimeChannel::State::closed) continue;  // already waiting
            // The end of an earlier join of this channel (one it left).
            const QJsonValue joinRef = frame.value("join_ref");
            // A frame without a textual join reference is taken to mean the current join.
            if (joinRef.isString() && joinRef.toString() != c->joinRef_) continue;
            scheduleRejoin(c);
        }
    }
}

// Retries one channel while the socket stays open; a channel nobody wants just stays closed.
void RealtimeClient::scheduleRejoin(const std::shared_ptr<RealtimeChannel>& channel) {
    channel->state_ = RealtimeChannel::State::closed;
    if (!channel->wanted_) return;
    const int i = std::min<int>(channel->rejoinTries_, std::size(reconnectDelays) - 1);
    ++channel->rejoinTries_;
    // The channel owns the timer, so a shared pointer in its callback could keep the channel alive
    // through itself.
    std::weak_ptr<RealtimeChannel> weak = channel;
    channel->rejoinTimer_->start(withJitter(reconnectDelays[i]), [this, weak] {
        auto c = weak.lock();
        // Things may have changed during the wait. If the socket was lost, onConnected() does the
        // join instead.
        if (c && c->wanted_ && open_ && c->state_ == RealtimeChannel::State::closed) join(*c);
    });
}

// One counter serves all channels and heartbeats and is not reset on reconnecting, so an old
// reference does not come back.
QString RealtimeClient::nextRef() { return QString::number(++ref_); }

}  // namespace backend
