/*
 * Keeps the graph of provider elements: creates them on demand, rebuilds them when something they
 * depend on changes, and disposes them when nobody uses them. A change calls listeners at once but
 * only marks dependents dirty; a posted flush rebuilds those in use, and a read rebuilds a dirty
 * one sooner. Disposal checks are posted as well, so an element may lose its last user and gain
 * another within a turn. Posted work and subscriptions test alive_ before touching the container,
 * because they can outlive it.
 */
#include "state/container.h"

#include "async/event_loop.h"
#include "log/developer_log.h"

#include <algorithm>
#include <stdexcept>

namespace state {

namespace {

// Removes the first match only and does nothing when the item is absent.
template <typename T>
void eraseOne(std::vector<T>& v, const T& item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);
}

}  // namespace

// ---------------------------------------------------------------- ElementBase

ElementBase::~ElementBase() = default;

// Records the edge in both directions. Watching the same provider twice adds one edge, so cleanUp
// has a single entry to remove on each side.
void ElementBase::addDependency(ElementBase* dependency) {
    if (std::find(dependencies_.begin(), dependencies_.end(), dependency) != dependencies_.end()) return;
    dependencies_.push_back(dependency);
    dependency->dependents_.push_back(this);
}

void ElementBase::ensureFresh() {
    if (disposed_) throw std::logic_error("provider used after dispose: " + name_.toStdString());
    if (!built_ || dirty_) rebuild();
}

void ElementBase::cleanUp() {
    // Lets invalidateElement clean up at once and the later rebuild call this again without
    // running the callbacks twice.
    if (!needsCleanUp_) return;
    needsCleanUp_ = false;
    releaseBuild();
    auto disposers = std::exchange(disposers_, {});
    for (auto& d : disposers) {
        try {
            d();
        } catch (...) {
            devlog::write(name_ + QStringLiteral(" dispose callback failed"), container_->name(),
                          std::current_exception());
        }
    }
    // The disposal check is posted rather than run here, so a rebuild that follows at once and
    // watches the same dependency again keeps it alive.
    for (ElementBase* dependency : std::exchange(dependencies_, {})) {
        eraseOne(dependency->dependents_, this);
        container_->scheduleDisposeCheck(dependency);
    }
}

void ElementBase::rebuild() {
    auto& stack = container_->buildStack_;
    // On a first build where A watches B and B watches A, the stack is [A, B] when A comes up
    // again. Throwing before cleanUp leaves the outer build of A untouched.
    if (std::find(stack.begin(), stack.end(), this) != stack.end())
        throw std::logic_error("circular dependency on provider " + name_.toStdString());
    const bool wasBuilt = built_;
    cleanUp();
    dirty_ = false;
    building_ = true;
    // Set before the build runs, so dependencies and callbacks registered by a build that then
    // throws are still released next time.
    needsCleanUp_ = true;
    stack.push_back(this);
    try {
        runBuild();
    } catch (...) {
        stack.pop_back();
        building_ = false;
        // A failed build counts as built: ensureFresh does not retry it until the element is
        // marked dirty again.
        built_ = true;
        throw;
    }
    stack.pop_back();
    building_ = false;
    built_ = true;
    if (wasBuilt) notifyChanged();
}

void ElementBase::notifyChanged() {
    // Changes made during a build are not announced one by one; rebuild notifies once at its end,
    // if there was an earlier build.
    if (building_ || disposed_) return;
    // Walks a copy, since a listener may add or cancel listeners. The active flag skips those
    // cancelled earlier in the same walk.
    auto listeners = listeners_;
    for (const auto& slot : listeners) {
        if (!slot->active) continue;
        try {
            slot->notify();
        } catch (...) {
            devlog::write(name_ + QStringLiteral(" listener failed"), container_->name(), std::current_exception());
        }
    }
    // Only direct dependents are marked. With C watching B and B watching A, a change in A marks
    // B, and C follows when B has rebuilt and notifies in turn.
    for (ElementBase* dependent : std::vector<ElementBase*>(dependents_)) container_->markDirty(dependent);
}

void ElementBase::reportFailure(std::exception_ptr error) { container_->reportFailure(name_, error); }

// ------------------------------------------------------------------------ Ref

ElementBase& Ref::live() const {
    if (!element_) throw std::logic_error("Ref used after its provider was disposed");
    return *element_;
}

void Ref::onDispose(std::function<void()> callback) { live().disposers_.push_back(std::move(callback)); }

void Ref::dropPreviousValue() { live().dropPreviousValue(); }

void Ref::invalidateSelf() {
    auto& self = live();
    // Has no effect during the provider's own build, because invalidateElement ignores an element
    // that is building.
    self.container().invalidateElement(&self);
}

// ---------------------------------------------------------- ProviderContainer

ProviderContainer::ProviderContainer(ContainerOptions options)
    : name_(std::move(options.name)),
      overrides_(std::move(options.overrides)),
      observers_(std::move(options.observers)) {}

// Clearing alive_ first turns posted work and subscriptions cancelled by the dispose callbacks
// into no-ops.
ProviderContainer::~ProviderContainer() {
    *alive_ = false;
    for (auto it = creationOrder_.rbegin(); it != creationOrder_.rend(); ++it) {
        ElementBase* e = *it;
        e->cleanUp();
        e->disposed_ = true;
        e->onDisposed();
        if (e->ref_) e->ref_->element_ = nullptr;
    }
    // Freed only after the whole walk: cleaning up one element still edits the dependents_ of
    // others, including some already disposed.
    elements_.clear();
}

// An override for the exact argument beats a family-wide one, wherever it stands in the list. With
// a family-wide override and one for argument 1, argument 1 gets its own and argument 2 the
// family-wide one.
const Override* ProviderContainer::overrideFor(const detail::Key& key) const {
    const Override* familyWide = nullptr;
    for (const auto& o : overrides_) {
        if (o.origin != key.origin) continue;
        if (!o.arg) {
            familyWide = &o;
        } else if (key.arg && o.arg->equals(*key.arg)) {
            return &o;
        }
    }
    return familyWide;
}

ElementBase& ProviderContainer::elementFor(const ProviderBase& provider) {
    detail::Key key = provider.key();
    if (auto it = elements_.find(key); it != elements_.end()) return *it->second;

    const detail::DefBase* def = provider.def_.get();
    // Only the definition that builds is replaced. Key, name and lifetime stay those of the
    // original, so lookup and disposal work the same with an override.
    if (const Override* o = overrideFor(key)) def = o->replacement.get();
    std::unique_ptr<ElementBase> element = def->createElement();
    element->container_ = this;
    element->name_ = provider.def_->name;
    element->lifetime_ = provider.def_->lifetime;
    element->key_ = key;
    element->ref_ = std::make_shared<Ref>(element.get());
    ElementBase* raw = element.get();
    elements_.emplace(key, std::move(element));
    creationOrder_.push_back(raw);
    // Covers an element that is created but never gains a listener or dependent; no later loss of
    // a user would trigger its check.
    scheduleDisposeCheck(raw);
    return *raw;
}

bool ProviderContainer::exists(const ProviderBase& provider) const { return elements_.count(provider.key()) > 0; }

std::shared_ptr<detail::ListenerSlot> ProviderContainer::addListener(ElementBase& element,
                                                                     std::function<void()> notify) {
    auto slot = std::make_shared<detail::ListenerSlot>();
    slot->notify = std::move(notify);
    element.listeners_.push_back(slot);
    return slot;
}

async::Subscription ProviderContainer::makeSubscription(ElementBase& element,
                                                        std::shared_ptr<detail::ListenerSlot> slot) {
    std::weak_ptr<bool> alive = alive_;
    ElementBase* raw = &element;
    return async::Subscription([this, alive, raw, slot] {
        // Done before the container is tested, so a notification walk in progress skips this slot
        // even though its copy still holds it.
        slot->active = false;
        if (alive.expired() || !*alive.lock()) return;
        eraseOne(raw->listeners_, slot);
        scheduleDisposeCheck(raw);
    });
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
    auto it = elements_.find(provider.key());
    if (it != elements_.end()) invalidateElement(it->second.get());
}

void ProviderContainer::invalidateMembers(const detail::DefBase* family) {
    // Collected first: invalidating never adds or removes elements, but keep
    // the walk independent of what it touches.
    std::vector<ElementBase*> members;
    for (auto& [key, element] : elements_)
        if (key.origin == family && key.arg) members.push_back(element.get());
    for (ElementBase* e : members) invalidateElement(e);
}

void ProviderContainer::invalidateElement(ElementBase* e) {
    if (e->building_ || e->disposed_) return;
    // Dispose callbacks run now, while the new build waits for a read or the flush.
    e->cleanUp();
    markDirty(e);
}

void ProviderContainer::markDirty(ElementBase* element) {
    if (element->building_ || element->disposed_) return;
    // An element rebuilt by a read before the flush stays in the list with its flag cleared, and
    // flush skips it by that flag.
    if (!element->dirty_) {
        element->dirty_ = true;
        dirty_.push_back(element);
    }
    scheduleFlush();
}

void ProviderContainer::scheduleFlush() {
    if (flushPosted_) return;
    flushPosted_ = true;
    std::weak_ptr<bool> alive = alive_;
    async::post([this, alive] {
        if (auto a = alive.lock(); a && *a) flush();
    });
}

void ProviderContainer::flush() {
    flushPosted_ = false;
    // Rebuilding can dirty further elements; keep going until none in use is dirty.
    while (!dirty_.empty()) {
        // Rebuilds append to dirty_, so the walk needs its own list. If B and C watch A and C also
        // watches B, the batch may be [C, B]: C rebuilds B on the way, and B is then skipped as no
        // longer dirty.
        auto batch = std::exchange(dirty_, {});
        for (ElementBase* e : batch) {
            if (!e->dirty_ || e->disposed_) continue;
            if (!e->inUse()) {
                // Stays dirty; rebuilt when read again.
                continue;
            }
            try {
                e->ensureFresh();
            } catch (...) {
                devlog::write(e->name_ + QStringLiteral(" rebuild failed"), name_, std::current_exception());
            }
        }
    }
}

void ProviderContainer::scheduleDisposeCheck(ElementBase* element) {
    if (element->lifetime_ == Lifetime::keepAlive || element->disposed_) return;
    disposeCandidates_.insert(element);
    if (disposePosted_) return;
    disposePosted_ = true;
    std::weak_ptr<bool> alive = alive_;
    async::post([this, alive] {
        if (auto a = alive.lock(); a && *a) runDisposeChecks();
    });
}

void ProviderContainer::runDisposeChecks() {
    disposePosted_ = false;
    while (!disposeCandidates_.empty()) {
        // Takes one at a time because dispose changes the set. If A was the only user of B and B
        // of C, disposing A queues B and then C, and all three go in this loop.
        ElementBase* e = *disposeCandidates_.begin();
        disposeCandidates_.erase(disposeCandidates_.begin());
        if (e->inUse() || e->building_ || e->disposed_) continue;
        dispose(e);
    }
}

void ProviderContainer::dispose(ElementBase* element) {
    // Runs while the element still counts as alive, so its dispose callbacks can use their Ref;
    // afterwards the Ref is detached and throws.
    element->cleanUp();  // may add its dependencies as candidates
    element->disposed_ = true;
    element->onDisposed();
    if (element->ref_) element->ref_->element_ = nullptr;
    // The queues hold plain pointers, so the element must leave them before elements_ frees it.
    eraseOne(dirty_, element);
    disposeCandidates_.erase(element);
    eraseOne(creationOrder_, element);
    // Copied because the erase destroys the element that holds the original key.
    const detail::Key key = element->key_;
    elements_.erase(key);
}

void ProviderContainer::reportFailure(const QString& name, std::exception_ptr error) {
    for (const auto& observer : observers_) {
        try {
            observer->providerDidFail(name, error, *this);
        } catch (...) {
            devlog::write(QStringLiteral("observer failed"), name_, std::current_exception());
        }
    }
}

}  // namespace state
