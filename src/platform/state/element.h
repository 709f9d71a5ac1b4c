#pragma once

#include "async/subscription.h"

#include <QHash>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace state {

enum class Lifetime { autoDispose, keepAlive };
inline constexpr Lifetime autoDispose = Lifetime::autoDispose;
inline constexpr Lifetime keepAlive = Lifetime::keepAlive;

class ProviderContainer;
class Ref;
class ElementBase;

namespace detail {

// The argument of a family member, compared with == and hashed with qHash.
struct ArgBase {
    virtual ~ArgBase() = default;
    virtual bool equals(const ArgBase& other) const = 0;
    virtual size_t hash() const = 0;
};

template <typename A>
struct ArgOf final : ArgBase {
    explicit ArgOf(A v) : value(std::move(v)) {}
    bool equals(const ArgBase& other) const override {
        auto* o = dynamic_cast<const ArgOf<A>*>(&other);
        return o && o->value == value;
    }
    size_t hash() const override { return static_cast<size_t>(qHash(value)); }
    A value;
};

template <typename A>
const A& argValue(const ArgBase* arg) {
    return static_cast<const ArgOf<A>*>(arg)->value;
}

// What a provider is: its name, lifetime and how to make its element.
struct DefBase {
    DefBase(QString n, Lifetime l) : name(std::move(n)), lifetime(l) {}
    virtual ~DefBase() = default;
    virtual std::unique_ptr<ElementBase> createElement() const = 0;
    QString name;
    Lifetime lifetime;
};

struct Key {
    const DefBase* origin = nullptr;
    std::shared_ptr<const ArgBase> arg;
    bool operator==(const Key& o) const {
        if (origin != o.origin) return false;
        if (!arg || !o.arg) return !arg && !o.arg;
        return arg->equals(*o.arg);
    }
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        size_t h = std::hash<const void*>()(k.origin);
        return k.arg ? h ^ (k.arg->hash() + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)) : h;
    }
};

struct ListenerSlot {
    std::function<void()> notify;
    bool active = true;
};

}  // namespace detail

// One live provider inside a container: its value, its dependencies and
// dependents, its listeners and its dispose callbacks.
class ElementBase {
public:
    virtual ~ElementBase();

    const QString& name() const { return name_; }
    bool isDisposed() const { return disposed_; }

protected:
    ElementBase() = default;

    // Builds the value (first build and every rebuild). Called with the
    // element marked as building; dependencies are collected through ref().
    virtual void runBuild() = 0;
    // Releases what the last build started (stream subscriptions, pending
    // futures). Called before a rebuild and on dispose.
    virtual void releaseBuild() {}
    // Called once, when the element is disposed for good.
    virtual void onDisposed() {}
    // Forgets the value and error carried over from before the current
    // build (asynchronous kinds only); see Ref::dropPreviousValue.
    virtual void dropPreviousValue() {}

    // Notifies listeners and marks dependents for a rebuild; during a build
    // nothing is notified (the rebuild notifies once it is done).
    void notifyChanged();
    void reportFailure(std::exception_ptr error);

    Ref& ref() { return *ref_; }
    const std::shared_ptr<Ref>& refHandle() const { return ref_; }
    const detail::ArgBase* arg() const { return key_.arg.get(); }
    bool isBuilding() const { return building_; }
    ProviderContainer& container() const { return *container_; }

private:
    friend class ProviderContainer;
    friend class Ref;

    void ensureFresh();
    void rebuild();
    void cleanUp();  // releaseBuild + dispose callbacks + dependency edges
    bool inUse() const { return !listeners_.empty() || !dependents_.empty(); }
    void addDependency(ElementBase* dependency);

    ProviderContainer* container_ = nullptr;
    QString name_;
    Lifetime lifetime_ = Lifetime::autoDispose;
    detail::Key key_;
    std::shared_ptr<Ref> ref_;

    std::vector<ElementBase*> dependencies_;
    std::vector<ElementBase*> dependents_;
    std::vector<std::shared_ptr<detail::ListenerSlot>> listeners_;
    std::vector<std::function<void()>> disposers_;

    bool built_ = false;
    bool dirty_ = false;
    bool building_ = false;
    bool needsCleanUp_ = false;
    bool disposed_ = false;
};

// An element whose readers get a V.
template <typename V>
class Element : public ElementBase {
public:
    // The current value; rethrows the error of a build that failed.
    const V& current() {
        if (error_) std::rethrow_exception(error_);
        return *value_;
    }
    bool hasCurrent() const { return value_.has_value() && !error_; }

protected:
    void setValue(V v) {
        value_ = std::move(v);
        error_ = nullptr;
        notifyChanged();
    }
    void setFailure(std::exception_ptr e) {
        value_.reset();
        error_ = e;
        notifyChanged();
    }

    std::optional<V> value_;
    std::exception_ptr error_;

    friend class ProviderContainer;
};

}  // namespace state
