#pragma once

#include "async/clock.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

class QWebSocket;

namespace backend {

class RealtimeClient;

// One channel of the realtime feed: a topic with postgres-changes bindings.
// Register bindings, then subscribe(); the channel joins as soon as the
// socket is open and joins again with the same bindings after every
// reconnect. A binding fires with the change's data object.
class RealtimeChannel {
public:
    enum class State { closed, joining, joined };
    using ChangeCallback = std::function<void(const QJsonObject& data)>;

    const QString& name() const { return name_; }
    QString topic() const { return QStringLiteral("realtime:") + name_; }
    State state() const { return state_; }

    // event: "*", "INSERT", "UPDATE" or "DELETE"; no row filter.
    RealtimeChannel& onPostgresChanges(const QString& event, const QString& schema, const QString& table,
                                       ChangeCallback callback);
    // Called each time the channel has joined again after a reconnect: the
    // feed keeps no changes that happened while it was gone.
    RealtimeChannel& onRejoined(std::function<void()> callback);
    void subscribe();

private:
    friend class RealtimeClient;
    RealtimeChannel(RealtimeClient& client, QString name, std::unique_ptr<async::Timer> rejoinTimer)
        : client_(client), name_(std::move(name)), rejoinTimer_(std::move(rejoinTimer)) {}

    struct Binding {
        QString event;
        QString schema;
        QString table;
        ChangeCallback callback;
        int serverId = -1;  // from the join reply
    };
    RealtimeClient& client_;
    QString name_;
    QList<Binding> bindings_;
    std::function<void()> onRejoined_;
    State state_ = State::closed;
    bool joinedOnce_ = false;
    bool wanted_ = false;  // subscribe() called and not removed
    QString joinRef_;
    std::unique_ptr<async::Timer> rejoinTimer_;  // after the server dropped or refused the channel
    int rejoinTries_ = 0;
};

// The websocket under the channels (/realtime/v1/websocket, protocol
// 1.0.0). The socket opens with the first subscribed channel and closes
// when the last one is removed. A heartbeat goes out every 25 s; when the
// previous one is still unanswered, or the socket drops, it reconnects
// after 1, 2, 5, then every 10 s. A channel that the server refuses or
// drops while the socket stays open joins again after the same delays.
class RealtimeClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds heartbeatInterval{25000};
    // A socket that has not opened by then is given up and tried again.
    static constexpr std::chrono::milliseconds connectTimeout{10000};

    RealtimeClient(QUrl socketUrl, async::Clock& clock);
    ~RealtimeClient() override;

    std::shared_ptr<RealtimeChannel> channel(const QString& name);
    QCoro::Task<void> removeChannel(std::shared_ptr<RealtimeChannel> channel);
    QList<std::shared_ptr<RealtimeChannel>> channels() const { return channels_; }

    // The access token sent when joining; a new one is pushed to every
    // joined channel. Signed out (an empty token), the channels leave and
    // join again without one, so no change reaches them under the old
    // account's rights.
    void setAuth(const QString& accessToken);
    bool isConnected() const;
    // How far each reconnect and rejoin delay is stretched at random, as a
    // fraction of up to a quarter of the delay: a source of numbers in
    // [0, 1). Default: the system's random numbers. Tests fix it.
    void setJitter(std::function<double()> source) { jitter_ = std::move(source); }

private:
    friend class RealtimeChannel;
    void requestJoin(RealtimeChannel& channel);
    void connectSocket();
    void onConnected();
    void onDisconnected();
    void onLost();
    void onText(const QString& text);
    void sendFrame(const QString& topic, const QString& event, const QJsonObject& payload,
                   const QString& ref, const QString& joinRef = {});
    void join(RealtimeChannel& channel);
    void scheduleRejoin(const std::shared_ptr<RealtimeChannel>& channel);
    void heartbeat();
    void scheduleReconnect();
    void closeSocket();
    std::chrono::milliseconds withJitter(std::chrono::milliseconds delay) const;
    QString nextRef();

    QUrl url_;
    async::Clock& clock_;
    std::unique_ptr<QWebSocket> socket_;
    QList<std::shared_ptr<RealtimeChannel>> channels_;
    QString accessToken_;
    std::unique_ptr<async::Timer> heartbeatTimer_;
    std::unique_ptr<async::Timer> reconnectTimer_;
    std::unique_ptr<async::Timer> connectTimer_;
    std::function<double()> jitter_;
    QString pendingHeartbeat_;
    int reconnectTries_ = 0;
    quint64 ref_ = 0;
    bool open_ = false;
};

}  // namespace backend
