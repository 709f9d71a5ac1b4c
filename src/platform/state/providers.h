/*
 * Turns build functions and notifier classes into elements that a ProviderContainer can create,
 * build and rebuild. A maker wraps the function in a definition; the handle or family it returns
 * carries that definition plus an optional argument, and createElement() makes the element whose
 * runBuild() computes the value. Builds write value_ directly, while later results go through
 * setValue(), which notifies. Asynchronous kinds hold a subscription or a token for the current
 * build, and releaseBuild() drops it so that a superseded build cannot overwrite a newer one.
 */
#pragma once

#include "async/stream.h"
#include "state/async_value.h"
#include "state/container.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// Provider kinds. Each kind is made by a function that takes the provider's
// name, its build function and its lifetime. A header declares the provider
// with its handle type; one .cpp defines it, so only that unit instantiates
// the build function:
//
//   // providers.h
//   extern const state::Provider<int> countProvider;
//   extern const state::StreamProviderFamily<std::optional<Site>, QString> siteStreamProvider;
//
//   // providers.cpp
//   const state::Provider<int> countProvider = state::provider<int>("countProvider",
//       [](state::Ref& ref) { return ref.watch(otherProvider) + 1; });
//   const state::StreamProviderFamily<std::optional<Site>, QString> siteStreamProvider =
//       state::streamProviderFamily<std::optional<Site>, QString>("siteStreamProvider",
//           [](state::Ref& ref, const QString& id) { return repo(ref)->watchSite(id); });
//
// Definitions are initialised before main in no fixed order between units:
// never read another provider's handle during static initialisation.
//
// Plain providers hold a T; stream and future providers an AsyncValue<T>;
// notifier providers the state of their Notifier / AsyncNotifier.

namespace state {

namespace detail {

// The common shape of build functions. The argument is null for a provider outside a family; for a
// member it is the ArgOf that argValue() unpacks.
template <typename T>
using CreateFn = std::function<T(Ref&, const ArgBase*)>;

// ------------------------------------------------------------------ plain

template <typename T>
class PlainElement final : public Element<T> {
public:
    explicit PlainElement(CreateFn<T> create) : create_(std::move(create)) {}

protected:
    // Stores the outcome straight into value_ and error_, not through setValue(), since the
    // rebuild notifies once it is done. Exactly one of the two is set afterwards: a failed build
    // clears the old value, so current() rethrows instead of returning a stale result.
    void runBuild() override {
        try {
            this->value_ = create_(this->ref(), this->arg());
            this->error_ = nullptr;
        } catch (...) {
            this->value_.reset();
            this->error_ = std::current_exception();
            this->reportFailure(this->error_);
        }
    }

private:
    CreateFn<T> create_;
};

template <typename T>
struct PlainDef final : DefBase {
    PlainDef(QString n, Lifetime l, CreateFn<T> c) : DefBase(std::move(n), l), create(std::move(c)) {}
    std::unique_ptr<ElementBase> createElement() const override { return std::make_unique<PlainElement<T>>(create); }
    CreateFn<T> create;
};

// ------------------------------------------------------------------ stream

template <typename T>
class StreamElement final : public Element<AsyncValue<T>> {
public:
    explicit StreamElement(CreateFn<async::Stream<T>> create) : create_(std::move(create)) {}

protected:
    // Keeps the last result at hand while the new stream is silent. After data(5) the value
    // becomes loading() built over data(5); an event of 7 replaces it with data(7), while an error
    // is built over the value of that moment. Errors live inside the AsyncValue and leave error_
    // null, so current() returns them instead of throwing.
    void runBuild() override {
        const AsyncValue<T> previous = this->value_.value_or(AsyncValue<T>::loading());
        // Set before create_ runs, because the error handler and the catch block dereference
        // value_, even if an event arrives during listen().
        this->value_ = AsyncValue<T>::loading().copyWithPrevious(previous);
        try {
            async::Stream<T> stream = create_(this->ref(), this->arg());
            subscription_ = stream.listen(
                [this](const T& v) { this->setValue(AsyncValue<T>::data(v)); },
                [this](std::exception_ptr e) {
                    const AsyncValue<T> prev = *this->value_;
                    this->setValue(AsyncValue<T>::error(e).copyWithPrevious(prev));
                    this->reportFailure(e);
                });
        } catch (...) {
            auto e = std::current_exception();
            // Built over the value as it is now, not over previous: if create_ had the previous
            // value dropped through the Ref, it must not come back with the error.
            this->value_ = AsyncValue<T>::error(e).copyWithPrevious(*this->value_);
            this->reportFailure(e);
        }
    }
    // The event handlers hold a raw this, so the subscription has to end before a rebuild or
    // dispose; otherwise the old stream would write into the new build's value.
    void releaseBuild() override { subscription_.cancel(); }
    void dropPreviousValue() override { this->value_ = AsyncValue<T>::loading(); }

private:
    CreateFn<async::Stream<T>> create_;
    async::Subscription subscription_;
};

template <typename T>
struct StreamDef final : DefBase {
    StreamDef(QString n, Lifetime l, CreateFn<async::Stream<T>> c) : DefBase(std::move(n), l), create(std::move(c)) {}
    std::unique_ptr<ElementBase> createElement() const override { return std::make_unique<StreamElement<T>>(create); }
    CreateFn<async::Stream<T>> create;
};

// ------------------------------------------------------------------ future

// Awaits a task and hands its outcome to `deliver` unless `token` expired
// meanwhile (the element rebuilt or was disposed). `keep` holds whatever must
// outlive the task (the Ref it may still use, a notifier).
template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::weak_ptr<char> token, std::shared_ptr<void> keep,
                         std::function<void(AsyncValue<T>, std::exception_ptr)> deliver) {
    // Holds the outcome until the try block is left, so an exception thrown by deliver is not
    // taken for a failure of the task. The optional spares T a default constructor.
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    // deliver captures a raw pointer to the element, so it may run only while the token lives. The
    // element holds the one strong reference: resetting or replacing it, or destroying the
    // element, expires the token. No co_await stands between this check and the call, so the
    // element cannot be torn down in between on the same thread.
    if (token.expired()) co_return;
    if (error)
        deliver(AsyncValue<T>::error(error), error);
    else
        deliver(AsyncValue<T>::data(std::move(*value)), nullptr);
    (void)keep;
}

template <typename T>
class FutureElement final : public Element<AsyncValue<T>> {
public:
    explicit FutureElement(CreateFn<QCoro::Task<T>> create) : create_(std::move(create)) {}

protected:
    void runBuild() override {
        const AsyncValue<T> previous = this->value_.value_or(AsyncValue<T>::loading());
        this->value_ = AsyncValue<T>::loading().copyWithPrevious(previous);
        // A new token for each build, made before settle() takes its weak reference. A task from
        // build 1 that ends during build 2 finds its own token expired, and its result is dropped.
        token_ = std::make_shared<char>();
        try {
            // The task returned by settle() is not kept: a QCoro coroutine starts at once and
            // carries on without its Task object. If the awaited task is already complete, the
            // handler runs within this call, which is why value_ and the token are set first.
            // refHandle() keeps the Ref alive for code after a co_await.
            settle<T>(create_(this->ref(), this->arg()), token_, this->refHandle(),
                      [this](AsyncValue<T> v, std::exception_ptr e) {
                          const AsyncValue<T> prev = *this->value_;
                          this->setValue(e ? v.copyWithPrevious(prev) : std::move(v));
                          if (e) this->reportFailure(e);
                      });
        } catch (...) {
            auto e = std::current_exception();
            this->value_ = AsyncValue<T>::error(e).copyWithPrevious(*this->value_);
            this->reportFailure(e);
        }
    }
    // Does not stop the running task, only makes settle() discard its outcome.
    void releaseBuild() override { token_.reset(); }
    void dropPreviousValue() override { this->value_ = AsyncValue<T>::loading(); }

private:
    CreateFn<QCoro::Task<T>> create_;
    std::shared_ptr<char> token_;
};

template <typename T>
struct FutureDef final : DefBase {
    FutureDef(QString n, Lifetime l, CreateFn<QCoro::Task<T>> c) : DefBase(std::move(n), l), create(std::move(c)) {}
    std::unique_ptr<ElementBase> createElement() const override { return std::make_unique<FutureElement<T>>(create); }
    CreateFn<QCoro::Task<T>> create;
};

}  // namespace detail

// --------------------------------------------------------------- notifiers

// Common part of Notifier and AsyncNotifier: the Ref, whether the notifier
// is still in use, and a way to keep it alive across co_await.
class NotifierBase : public std::enable_shared_from_this<NotifierBase> {
public:
    virtual ~NotifierBase() = default;

    // False once the provider was disposed: results must no longer be stored.
    bool mounted() const { return mounted_ && *mounted_; }

protected:
    Ref& ref() { return *ref_; }
    // Keeps this notifier alive for the rest of an asynchronous method:
    //   auto self = retain(); co_await ...; if (!mounted()) co_return ...;
    std::shared_ptr<NotifierBase> retain() { return shared_from_this(); }

private:
    template <typename N>
    friend class NotifierElement;
    template <typename N>
    friend class AsyncNotifierElement;
    std::shared_ptr<Ref> ref_;
    // The flag is shared with the element so that it can still be read after the element is gone.
    // It is null until the first build wires it, which makes mounted() false in the constructor.
    std::shared_ptr<bool> mounted_;
    ElementBase* element_ = nullptr;
};

// Base for notifiers with a synchronous state. The state lives in the element: state_ points at
// its value_ and set_ writes it through setValue(), so the notifier keeps no copy. Both are wired
// after construction, so a constructor must not use state() or ref(), and setState() there does
// nothing.
template <typename T>
class Notifier : public NotifierBase {
public:
    using State = T;
    // Called on the same object for the first build and each rebuild, so the notifier's own fields
    // survive. The returned value becomes the state and overwrites a setState() made during the
    // call.
    virtual T build() = 0;
    // Needs a value in the element: during the first build(), or after a build that threw, the
    // optional is empty until a state is set. The pointer leads into the element, so check
    // mounted() first in asynchronous code. The reference follows later changes; copy it to keep
    // the old state.
    const T& state() const { return **state_; }
    void setState(T value);

private:
    template <typename N>
    friend class NotifierElement;
    std::function<void(T)> set_;
    const std::optional<T>* state_ = nullptr;
};

// The asynchronous counterpart of Notifier. The element sets the state to loading before it calls
// build(), so state() can be read from the first build on.
template <typename T>
class AsyncNotifier : public NotifierBase {
public:
    using Value = T;
    using State = AsyncValue<T>;
    virtual QCoro::Task<T> build() = 0;
    const AsyncValue<T>& state() const { return **state_; }
    void setState(AsyncValue<T> value);

private:
    template <typename N>
    friend class AsyncNotifierElement;
    std::function<void(AsyncValue<T>)> set_;
    const std::optional<AsyncValue<T>>* state_ = nullptr;
};

// Drops the value once the provider is disposed. set_ holds a raw pointer to the element, so the
// mounted() test has to come first.
template <typename T>
void Notifier<T>::setState(T value) {
    if (mounted() && set_) set_(std::move(value));
}
template <typename T>
void AsyncNotifier<T>::setState(AsyncValue<T> value) {
    if (mounted() && set_) set_(std::move(value));
}

template <typename N>
using NotifierFactory = std::function<std::shared_ptr<N>(const detail::ArgBase*)>;

template <typename N>
class NotifierElement final : public Element<typename N::State> {
public:
    using T = typename N::State;
    explicit NotifierElement(NotifierFactory<N> factory) : factory_(std::move(factory)) {}
    N& notifier() { return *notifier_; }

protected:
    void runBuild() override {
        // Runs once per element; rebuilds reuse the notifier. The wiring precedes build(), which
        // may already use ref() and setState().
        if (!notifier_) {
            notifier_ = factory_(this->arg());
            auto& base = static_cast<NotifierBase&>(*notifier_);
            base.ref_ = this->refHandle();
            base.mounted_ = mounted_;
            base.element_ = this;
            auto& typed = static_cast<Notifier<T>&>(*notifier_);
            typed.state_ = &this->value_;
            typed.set_ = [this](T v) { this->setValue(std::move(v)); };
        }
        try {
            this->value_ = notifier_->build();
            this->error_ = nullptr;
        } catch (...) {
            this->value_.reset();
            this->error_ = std::current_exception();
            this->reportFailure(this->error_);
        }
    }
    // The flag is cleared before the notifier is released, so a method kept alive by retain() sees
    // mounted() as false and its setState() has no effect. The last holder destroys the notifier.
    void onDisposed() override {
        *mounted_ = false;
        notifier_.reset();
    }

private:
    NotifierFactory<N> factory_;
    std::shared_ptr<N> notifier_;
    std::shared_ptr<bool> mounted_ = std::make_shared<bool>(true);
};

template <typename N>
class AsyncNotifierElement final : public Element<typename N::State> {
public:
    using V = typename N::Value;
    explicit AsyncNotifierElement(NotifierFactory<N> factory) : factory_(std::move(factory)) {}
    N& notifier() { return *notifier_; }

protected:
    void runBuild() override {
        if (!notifier_) {
            notifier_ = factory_(this->arg());
            auto& base = static_cast<NotifierBase&>(*notifier_);
            base.ref_ = this->refHandle();
            base.mounted_ = mounted_;
            base.element_ = this;
            auto& typed = static_cast<AsyncNotifier<V>&>(*notifier_);
            typed.state_ = &this->value_;
            // Example: a build is awaiting, setState(data(3)) is called, then the build ends with
            // 4. The token has expired, so settle() drops the 4 and the state stays 3. The same
            // holds for a setState() inside build() before its first co_await, as the weak
            // reference is then expired or empty.
            typed.set_ = [this](AsyncValue<V> v) {
                token_.reset();  // an explicit state wins over a build still running
                this->setValue(std::move(v));
            };
        }
        const AsyncValue<V> previous = this->value_.value_or(AsyncValue<V>::loading());
        this->value_ = AsyncValue<V>::loading().copyWithPrevious(previous);
        token_ = std::make_shared<char>();
        try {
            // The notifier is passed as keep because build() is its member coroutine and may
            // resume after dispose. The notifier in turn holds the Ref.
            detail::settle<V>(notifier_->build(), token_, notifier_,
                              [this](AsyncValue<V> v, std::exception_ptr e) {
                                  const AsyncValue<V> prev = *this->value_;
                                  this->setValue(e ? v.copyWithPrevious(prev) : std::move(v));
                                  if (e) this->reportFailure(e);
                              });
        } catch (...) {
            auto e = std::current_exception();
            this->value_ = AsyncValue<V>::error(e).copyWithPrevious(previous);
            this->reportFailure(e);
        }
    }
    void releaseBuild() override { token_.reset(); }
    void onDisposed() override {
        *mounted_ = false;
        notifier_.reset();
    }

private:
    NotifierFactory<N> factory_;
    std::shared_ptr<N> notifier_;
    std::shared_ptr<char> token_;
    std::shared_ptr<bool> mounted_ = std::make_shared<bool>(true);
};

namespace detail {

// One definition for both notifier kinds; E picks the element class. NotifierAccess casts the
// element to E<N>, so a replacement definition must use the same N and E, as overrideWith() does.
template <typename N, template <typename> class E>
struct NotifierDef final : DefBase {
    NotifierDef(QString n, Lifetime l, NotifierFactory<N> f) : DefBase(std::move(n), l), factory(std::move(f)) {}
    std::unique_ptr<ElementBase> createElement() const override { return std::make_unique<E<N>>(factory); }
    NotifierFactory<N> factory;
};

}  // namespace detail

// ------------------------------------------------------------------ handles

template <typename T>
class Provider : public Listenable<T> {
public:
    using Listenable<T>::Listenable;
    Override overrideWithValue(T value) const {
        return overrideWith([value](Ref&) { return value; });
    }
    // The override names its target by the definition's address and arg_. On a family member, such
    // as family(7), arg_ is set, so it stands for that member alone. Name and lifetime carry over.
    Override overrideWith(std::function<T(Ref&)> create) const {
        return {this->def_.get(), this->arg_,
                std::make_shared<detail::PlainDef<T>>(this->name(), this->def_->lifetime,
                                                      [create](Ref& r, const detail::ArgBase*) { return create(r); })};
    }
};

template <typename T>
class StreamProvider : public Listenable<AsyncValue<T>> {
public:
    using Listenable<AsyncValue<T>>::Listenable;
    Override overrideWith(std::function<async::Stream<T>(Ref&)> create) const {
        return {this->def_.get(), this->arg_,
                std::make_shared<detail::StreamDef<T>>(this->name(), this->def_->lifetime,
                                                       [create](Ref& r, const detail::ArgBase*) { return create(r); })};
    }
};

template <typename T>
class FutureProvider : public Listenable<AsyncValue<T>> {
public:
    using Listenable<AsyncValue<T>>::Listenable;
    // create runs again on each rebuild and must return a new task each time, since settle() moves
    // from the one it awaits.
    Override overrideWith(std::function<QCoro::Task<T>(Ref&)> create) const {
        return {this->def_.get(), this->arg_,
                std::make_shared<detail::FutureDef<T>>(this->name(), this->def_->lifetime,
                                                       [create](Ref& r, const detail::ArgBase*) { return create(r); })};
    }
};

// Read through ref.read / container.read to reach the notifier's methods.
template <typename N, template <typename> class E>
class NotifierAccess : public ProviderBase {
public:
    using ProviderBase::ProviderBase;
    using NotifierType = N;
    // Finds the element, then has it built, because notifier_ is null until runBuild() has run.
    // The reference does not keep the notifier alive, so do not store it beyond the element's
    // life.
    static N& resolve(ProviderContainer& container, const NotifierAccess& access) {
        auto& element = static_cast<E<N>&>(container.elementFor(access));
        container.elementAs<typename N::State>(access);  // builds it when needed
        return element.notifier();
    }
};

template <typename N, template <typename> class E>
class NotifierProviderBase : public Listenable<typename N::State> {
public:
    using Listenable<typename N::State>::Listenable;
    NotifierAccess<N, E> notifier() const { return NotifierAccess<N, E>(this->def_, this->arg_); }
    // Replaces the notifier, e.g. with a test double derived from N.
    Override overrideWith(std::function<std::shared_ptr<N>()> make) const {
        // The factory runs once per element. make has to return a new object each time, since the
        // element writes its own pointers into it.
        return {this->def_.get(), this->arg_,
                std::make_shared<detail::NotifierDef<N, E>>(this->name(), this->def_->lifetime,
                                                            [make](const detail::ArgBase*) { return make(); })};
    }
};

template <typename N>
using NotifierProvider = NotifierProviderBase<N, NotifierElement>;
template <typename N>
using AsyncNotifierProvider = NotifierProviderBase<N, AsyncNotifierElement>;

// ------------------------------------------------------------------ families

template <typename A, typename H, typename Def, typename Fn>
class Family {
public:
    Family(std::shared_ptr<const detail::DefBase> def) : def_(std::move(def)) {}
    // Each call allocates a new ArgOf, yet equal arguments mean the same member: family("a")
    // called twice gives two argument objects with one origin, and Key compares them by value. A
    // therefore needs == and a qHash that agrees with it.
    H operator()(A arg) const { return H(def_, std::make_shared<detail::ArgOf<A>>(std::move(arg))); }
    const QString& name() const { return def_->name; }
    const detail::DefBase* definition() const { return def_.get(); }
    // Replaces every member of the family.
    Override overrideWith(Fn create) const {
        // A null argument stands for the whole family. The replacement still receives each
        // member's own argument when it builds.
        return {def_.get(), nullptr,
                std::make_shared<Def>(def_->name, def_->lifetime, [create](Ref& r, const detail::ArgBase* a) {
                    return create(r, detail::argValue<A>(a));
                })};
    }

private:
    std::shared_ptr<const detail::DefBase> def_;
};

// ------------------------------------------------------------------ makers

template <typename T, typename F>
Provider<T> provider(QString name, F create, Lifetime lifetime = autoDispose) {
    // T is named by the caller and F deduced. The lambda's -> T converts the result, so a build
    // function returning int can serve a Provider<double>. The null argument marks a provider
    // outside a family; such a key equals only another without an argument.
    return Provider<T>(std::make_shared<detail::PlainDef<T>>(
                           std::move(name), lifetime,
                           [create](Ref& r, const detail::ArgBase*) -> T { return create(r); }),
                       nullptr);
}

template <typename T, typename F>
StreamProvider<T> streamProvider(QString name, F create, Lifetime lifetime = autoDispose) {
    return StreamProvider<T>(std::make_shared<detail::StreamDef<T>>(
                                 std::move(name), lifetime,
                                 [create](Ref& r, const detail::ArgBase*) -> async::Stream<T> { return create(r); }),
                             nullptr);
}

template <typename T, typename F>
FutureProvider<T> futureProvider(QString name, F create, Lifetime lifetime = autoDispose) {
    return FutureProvider<T>(std::make_shared<detail::FutureDef<T>>(
                                 std::move(name), lifetime,
                                 [create](Ref& r, const detail::ArgBase*) -> QCoro::Task<T> { return create(r); }),
                             nullptr);
}

// N needs a default constructor and must derive from Notifier of its State, because
// NotifierElement casts it to that base.
template <typename N>
NotifierProvider<N> notifierProvider(QString name, Lifetime lifetime = autoDispose) {
    return NotifierProvider<N>(std::make_shared<detail::NotifierDef<N, NotifierElement>>(
                                   std::move(name), lifetime,
                                   [](const detail::ArgBase*) { return std::make_shared<N>(); }),
                               nullptr);
}

template <typename N>
AsyncNotifierProvider<N> asyncNotifierProvider(QString name, Lifetime lifetime = autoDispose) {
    return AsyncNotifierProvider<N>(std::make_shared<detail::NotifierDef<N, AsyncNotifierElement>>(
                                        std::move(name), lifetime,
                                        [](const detail::ArgBase*) { return std::make_shared<N>(); }),
                                    nullptr);
}

template <typename T, typename A>
using ProviderFamily = Family<A, Provider<T>, detail::PlainDef<T>, std::function<T(Ref&, const A&)>>;
template <typename T, typename A>
using StreamProviderFamily =
    Family<A, StreamProvider<T>, detail::StreamDef<T>, std::function<async::Stream<T>(Ref&, const A&)>>;
template <typename T, typename A>
using FutureProviderFamily =
    Family<A, FutureProvider<T>, detail::FutureDef<T>, std::function<QCoro::Task<T>(Ref&, const A&)>>;

template <typename T, typename A, typename F>
ProviderFamily<T, A> providerFamily(QString name, F create, Lifetime lifetime = autoDispose) {
    // argValue<A>() casts without a check, so this A has to be the one with which the family
    // builds its ArgOf.
    return ProviderFamily<T, A>(std::make_shared<detail::PlainDef<T>>(
        std::move(name), lifetime,
        [create](Ref& r, const detail::ArgBase* a) -> T { return create(r, detail::argValue<A>(a)); }));
}

template <typename T, typename A, typename F>
StreamProviderFamily<T, A> streamProviderFamily(QString name, F create, Lifetime lifetime = autoDispose) {
    return StreamProviderFamily<T, A>(std::make_shared<detail::StreamDef<T>>(
        std::move(name), lifetime,
        [create](Ref& r, const detail::ArgBase* a) -> async::Stream<T> { return create(r, detail::argValue<A>(a)); }));
}

template <typename T, typename A, typename F>
FutureProviderFamily<T, A> futureProviderFamily(QString name, F create, Lifetime lifetime = autoDispose) {
    return FutureProviderFamily<T, A>(std::make_shared<detail::FutureDef<T>>(
        std::move(name), lifetime,
        [create](Ref& r, const detail::ArgBase* a) -> QCoro::Task<T> { return create(r, detail::argValue<A>(a)); }));
}

// A family of notifiers: each member's notifier is made as N(arg).
template <typename N, typename A, template <typename> class E = NotifierElement>
class NotifierFamily {
public:
    // N needs a constructor that accepts an A. The argument is handed over once, so N must store
    // it if build() needs it.
    explicit NotifierFamily(QString name, Lifetime lifetime)
        : def_(std::make_shared<detail::NotifierDef<N, E>>(
              std::move(name), lifetime,
              [](const detail::ArgBase* a) { return std::make_shared<N>(detail::argValue<A>(a)); })) {}
    NotifierProviderBase<N, E> operator()(A arg) const {
        return NotifierProviderBase<N, E>(def_, std::make_shared<detail::ArgOf<A>>(std::move(arg)));
    }
    Override overrideWith(std::function<std::shared_ptr<N>(const A&)> make) const {
        return {def_.get(), nullptr,
                std::make_shared<detail::NotifierDef<N, E>>(
                    def_->name, def_->lifetime,
                    [make](const detail::ArgBase* a) { return make(detail::argValue<A>(a)); })};
    }

private:
    std::shared_ptr<const detail::DefBase> def_;
};

template <typename N, typename A>
NotifierFamily<N, A, NotifierElement> notifierProviderFamily(QString name, Lifetime lifetime = autoDispose) {
    return NotifierFamily<N, A, NotifierElement>(std::move(name), lifetime);
}
// Differs from notifierProviderFamily() in the element class: build() is awaited and the state is
// an AsyncValue.
template <typename N, typename A>
NotifierFamily<N, A, AsyncNotifierElement> asyncNotifierProviderFamily(QString name, Lifetime lifetime = autoDispose) {
    return NotifierFamily<N, A, AsyncNotifierElement>(std::move(name), lifetime);
}

}  // namespace state
