#pragma once

#include "async/event_loop.h"
#include "async/subscription.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace async {

// The event of a stream that carries no value (a signal).
using Signal = std::monostate;

template <typename T>
class Stream;

template <typename T>
struct Listener {
    std::function<void(const T&)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
};

// A source of events that somebody may listen to. A Stream is a cheap,
// copyable handle; what it delivers and whether it accepts several
// listeners is decided by whoever made it (usually a StreamController).
template <typename T>
class Stream {
public:
    using ListenFn = std::function<Subscription(Listener<T>)>;

    Stream() = default;
    Stream(ListenFn listen, bool broadcast) : listen_(std::move(listen)), broadcast_(broadcast) {}

    bool isValid() const { return static_cast<bool>(listen_); }
    bool isBroadcast() const { return broadcast_; }

    // Starts listening. A single-listener stream throws std::logic_error on
    // a second listen. Callbacks run in later turns of the event loop.
    Subscription listen(std::function<void(const T&)> onData,
                        std::function<void(std::exception_ptr)> onError = {},
                        std::function<void()> onDone = {}) const {
        if (!listen_) throw std::logic_error("listen on an empty stream");
        return listen_(Listener<T>{std::move(onData), std::move(onError), std::move(onDone)});
    }

    // A stream of f(event). An exception thrown by f becomes an error event.
    // Listening to the result listens to this stream; nothing is buffered.
    template <typename F, typename U = std::decay_t<std::invoke_result_t<F, const T&>>>
    Stream<U> map(F f) const {
        auto source = listen_;
        auto fn = std::make_shared<F>(std::move(f));
        return Stream<U>(
            [source, fn](Listener<U> out) {
                auto shared = std::make_shared<Listener<U>>(std::move(out));
                return source(Listener<T>{
                    [shared, fn](const T& v) {
                        std::exception_ptr failure;
                        try {
                            U mapped = (*fn)(v);
                            if (shared->onData) shared->onData(mapped);
                            return;
                        } catch (...) {
                            failure = std::current_exception();
                        }
                        if (shared->onError) shared->onError(failure);
                    },
                    [shared](std::exception_ptr e) {
                        if (shared->onError) shared->onError(e);
                    },
                    [shared] {
                        if (shared->onDone) shared->onDone();
                    }});
            },
            broadcast_);
    }

private:
    ListenFn listen_;
    bool broadcast_ = false;
};

struct StreamOptions {
    bool broadcast = false;
    std::function<void()> onListen;  // the first (single: only) listener arrived
    std::function<void()> onCancel;  // the last listener left (not called on close)
};

// GCC 12 at -O2 takes the empty event of a Stream<Signal> (std::monostate
// beside the exception in the event variant) for an uninitialised one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace detail {

template <typename T>
struct StreamHub : std::enable_shared_from_this<StreamHub<T>> {
    struct Slot {
        Listener<T> listener;
        bool active = true;
    };
    using Event = std::variant<T, std::exception_ptr, Signal>;  // Signal = done

    StreamOptions options;
    std::vector<std::shared_ptr<Slot>> slots;
    std::deque<Event> pending;  // single-listener stream: events before the listener
    bool closed = false;
    bool listenedOnce = false;

    static void deliver(const std::shared_ptr<Slot>& slot, const Event& event) {
        post([slot, event] {
            if (!slot->active) return;
            if (event.index() == 0) {
                if (slot->listener.onData) slot->listener.onData(std::get<0>(event));
            } else if (event.index() == 1) {
                if (slot->listener.onError) slot->listener.onError(std::get<1>(event));
            } else {
                slot->active = false;
                if (slot->listener.onDone) slot->listener.onDone();
            }
        });
    }

    void dispatch(Event event) {
        if (!options.broadcast && !listenedOnce) {
            pending.push_back(std::move(event));
            return;
        }
        for (const auto& slot : slots) deliver(slot, event);
        if (event.index() == 2) slots.clear();
    }

    Subscription listen(Listener<T> listener) {
        if (!options.broadcast && listenedOnce)
            throw std::logic_error("Stream has already been listened to");
        listenedOnce = true;
        auto slot = std::make_shared<Slot>(Slot{std::move(listener), true});
        const bool first = slots.empty();
        if (closed && options.broadcast) {
            deliver(slot, Event(std::in_place_index<2>, Signal{}));
        } else {
            slots.push_back(slot);
            for (auto& event : pending) deliver(slot, event);
            const bool doneQueued = !pending.empty() && pending.back().index() == 2;
            pending.clear();
            if (doneQueued) slots.clear();
        }
        if (first && !closed && options.onListen) options.onListen();
        std::weak_ptr<StreamHub> weak = this->shared_from_this();
        return Subscription([weak, slot] {
            if (!slot->active) return;
            slot->active = false;
            auto hub = weak.lock();
            if (!hub) return;
            auto& s = hub->slots;
            s.erase(std::remove(s.begin(), s.end(), slot), s.end());
            if (s.empty() && !hub->closed && hub->options.onCancel) hub->options.onCancel();
        });
    }
};

}  // namespace detail

// The writing end of a stream. Copies share one source. Events are delivered
// to listeners in later turns of the event loop, in the order they were added.
template <typename T>
class StreamController {
public:
    explicit StreamController(StreamOptions options = {}) : hub_(std::make_shared<detail::StreamHub<T>>()) {
        hub_->options = std::move(options);
    }

    Stream<T> stream() const {
        std::shared_ptr<detail::StreamHub<T>> hub = hub_;
        return Stream<T>([hub](Listener<T> l) { return hub->listen(std::move(l)); }, hub_->options.broadcast);
    }

    void add(T value) {
        ensureOpen();
        hub_->dispatch(typename detail::StreamHub<T>::Event(std::in_place_index<0>, std::move(value)));
    }
    void addError(std::exception_ptr error) {
        ensureOpen();
        hub_->dispatch(typename detail::StreamHub<T>::Event(std::in_place_index<1>, error));
    }
    // Ends the stream: listeners get onDone after the events already added.
    // Closing twice does nothing.
    void close() {
        if (hub_->closed) return;
        hub_->closed = true;
        hub_->dispatch(typename detail::StreamHub<T>::Event(std::in_place_index<2>, Signal{}));
    }

    bool isClosed() const { return hub_->closed; }
    bool hasListener() const { return !hub_->slots.empty(); }

private:
    void ensureOpen() const {
        if (hub_->closed) throw std::logic_error("Cannot add event after closing");
    }
    std::shared_ptr<detail::StreamHub<T>> hub_;
};

}  // namespace async

#pragma GCC diagnostic pop
