#pragma once

#include "async/subscription.h"
#include "state/element.h"

#include <QList>
#include <QString>

#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

namespace state {

// A handle naming one provider, or one member of a family.
class ProviderBase {
public:
    ProviderBase(std::shared_ptr<const detail::DefBase> def, std::shared_ptr<const detail::ArgBase> arg)
        : def_(std::move(def)), arg_(std::move(arg)) {}
    const QString& name() const { return def_->name; }
    detail::Key key() const { return {def_.get(), arg_}; }

protected:
    std::shared_ptr<const detail::DefBase> def_;
    std::shared_ptr<const detail::ArgBase> arg_;
    friend class ProviderContainer;
};

// A provider whose watchers receive a V.
template <typename V>
class Listenable : public ProviderBase {
public:
    using ProviderBase::ProviderBase;
    using Value = V;
};

// Replaces what a provider (or a whole family) builds, for one container.
struct Override {
    const detail::DefBase* origin = nullptr;
    std::shared_ptr<const detail::ArgBase> arg;  // none: the provider, or every member of the family
    std::shared_ptr<const detail::DefBase> replacement;
};

// Told about providers whose build or asynchronous value failed.
class ProviderObserver {
public:
    virtual ~ProviderObserver() = default;
    virtual void providerDidFail(const QString& providerName, std::exception_ptr error,
                                 ProviderContainer& container) = 0;
};

struct ContainerOptions {
    QList<Override> overrides;
    QList<std::shared_ptr<ProviderObserver>> observers;
    QString name = QStringLiteral("state");
};

// Holds the elements of every provider in use. All access happens on the UI
// thread. Dependents of a changed provider rebuild in a later turn of the
// event loop (or at once, when read); auto-dispose providers without
// listeners or dependents are disposed at the end of the turn in which they
// lost the last one.
class ProviderContainer {
public:
    explicit ProviderContainer(ContainerOptions options = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    const QString& name() const { return name_; }

    template <typename V>
    V read(const Listenable<V>& provider) {
        auto& element = elementAs<V>(provider);
        scheduleDisposeCheck(&element);
        return element.current();
    }

    // The notifier of a notifier provider: container.read(p.notifier()).
    template <typename A>
        requires requires { typename A::NotifierType; }
    typename A::NotifierType& read(const A& access) {
        return A::resolve(*this, access);
    }

    // Calls `onChange` with every new value (with the current one at once
    // when fireImmediately). A provider that failed to build calls nothing.
    template <typename V, typename F>
    async::Subscription listen(const Listenable<V>& provider, F&& onChange, bool fireImmediately = false) {
        auto& element = elementAs<V>(provider);
        auto* raw = &element;
        auto callback = std::make_shared<std::function<void(const V&)>>(std::forward<F>(onChange));
        auto slot = addListener(element, [raw, callback] {
            if (raw->hasCurrent()) (*callback)(raw->current());
        });
        if (fireImmediately && element.hasCurrent()) (*callback)(element.current());
        return makeSubscription(element, slot);
    }

    // Drops the provider's value; it builds again when next read, or in a
    // later turn when somebody listens.
    void invalidate(const ProviderBase& provider);
    // Drops the value of every live member of a family.
    template <typename F>
    void invalidateFamily(const F& family) {
        invalidateMembers(family.definition());
    }

    template <typename V>
    V refresh(const Listenable<V>& provider) {
        invalidate(provider);
        return read(provider);
    }

    // Whether the provider currently has a live element (for tests).
    bool exists(const ProviderBase& provider) const;

    // For element kinds: the element of `provider`, created and built as needed.
    template <typename V>
    Element<V>& elementAs(const ProviderBase& provider) {
        auto& element = elementFor(provider);
        element.ensureFresh();
        return static_cast<Element<V>&>(element);
    }

    ElementBase& elementFor(const ProviderBase& provider);

private:
    friend class ElementBase;
    friend class Ref;

    std::shared_ptr<detail::ListenerSlot> addListener(ElementBase& element, std::function<void()> notify);
    async::Subscription makeSubscription(ElementBase& element, std::shared_ptr<detail::ListenerSlot> slot);
    void invalidateElement(ElementBase* element);
    void invalidateMembers(const detail::DefBase* family);
    void markDirty(ElementBase* element);
    void scheduleFlush();
    void flush();
    void scheduleDisposeCheck(ElementBase* element);
    void runDisposeChecks();
    void dispose(ElementBase* element);
    void reportFailure(const QString& name, std::exception_ptr error);
    const Override* overrideFor(const detail::Key& key) const;

    QString name_;
    QList<Override> overrides_;
    QList<std::shared_ptr<ProviderObserver>> observers_;
    std::unordered_map<detail::Key, std::unique_ptr<ElementBase>, detail::KeyHash> elements_;
    std::vector<ElementBase*> creationOrder_;
    std::vector<ElementBase*> buildStack_;
    std::vector<ElementBase*> dirty_;
    std::set<ElementBase*> disposeCandidates_;
    bool flushPosted_ = false;
    bool disposePosted_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What a provider's build function uses to reach other providers. Only valid
// while the provider is alive; every call after disposal throws.
class Ref {
public:
    explicit Ref(ElementBase* element) : element_(element) {}

    template <typename V>
    V watch(const Listenable<V>& provider) {
        auto& self = live();
        auto& dependency = self.container().elementFor(provider);
        self.addDependency(&dependency);
        dependency.ensureFresh();
        return static_cast<Element<V>&>(dependency).current();
    }

    template <typename V>
    V read(const Listenable<V>& provider) {
        return live().container().read(provider);
    }

    template <typename A>
        requires requires { typename A::NotifierType; }
    typename A::NotifierType& read(const A& access) {
        return live().container().read(access);
    }

    // Listens for as long as the current build lasts.
    template <typename V, typename F>
    void listen(const Listenable<V>& provider, F&& onChange, bool fireImmediately = false) {
        auto sub = std::make_shared<async::Subscription>(
            live().container().listen(provider, std::forward<F>(onChange), fireImmediately));
        onDispose([sub] { sub->cancel(); });
    }

    // Runs when the provider rebuilds or is disposed.
    void onDispose(std::function<void()> callback);
    void invalidate(const ProviderBase& provider) { live().container().invalidate(provider); }
    void invalidateSelf();
    // During the build of a stream or future provider: start from loading
    // without the value and error of the previous build, for a reload whose
    // old value must not stand in for the new one. Other kinds ignore it.
    void dropPreviousValue();
    bool mounted() const { return element_ != nullptr; }
    ProviderContainer& container() { return live().container(); }

private:
    friend class ElementBase;
    friend class ProviderContainer;
    ElementBase& live() const;
    ElementBase* element_;
};

// Binds provider subscriptions to the life of a widget (or any owner).
class Watcher {
public:
    explicit Watcher(ProviderContainer& container) : container_(container) {}

    // Calls onValue now (when the provider has a value) and on every change.
    template <typename V, typename F>
    void watch(const Listenable<V>& provider, F&& onValue) {
        subscriptions_.push_back(container_.listen(provider, std::forward<F>(onValue), true));
    }
    template <typename V>
    V read(const Listenable<V>& provider) {
        return container_.read(provider);
    }
    ProviderContainer& container() const { return container_; }
    void clear() { subscriptions_.clear(); }

private:
    ProviderContainer& container_;
    std::vector<async::Subscription> subscriptions_;
};

}  // namespace state
