#include "base/change_notifier.h"

#include <algorithm>

namespace ferlo {

struct Subscription::Registry {
    struct Entry {
        std::uint64_t id;
        std::shared_ptr<ChangeNotifier::Listener> listener;
    };
    std::vector<Entry> entries;
    std::uint64_t nextId = 1;

    void remove(std::uint64_t id) {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; }),
                      entries.end());
    }
    bool contains(std::uint64_t id) const {
        return std::any_of(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; });
    }
};

Subscription::Subscription(Subscription&& other) noexcept
    : registry_(std::move(other.registry_)), id_(other.id_) {
    other.id_ = 0;
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        registry_ = std::move(other.registry_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void Subscription::reset() {
    if (auto registry = registry_.lock()) registry->remove(id_);
    registry_.reset();
    id_ = 0;
}

bool Subscription::isActive() const {
    auto registry = registry_.lock();
    return registry && registry->contains(id_);
}

// Most model objects (a tree's nodes above all) are never listened to: the
// registry is made on the first subscription.
ChangeNotifier::ChangeNotifier() = default;

Subscription ChangeNotifier::subscribe(Listener listener) {
    if (!registry_) registry_ = std::make_shared<Subscription::Registry>();
    const auto id = registry_->nextId++;
    registry_->entries.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return Subscription(registry_, id);
}

void ChangeNotifier::notifyListeners() {
    // Walk a snapshot of the ids; each one is checked again just before its
    // call, because an earlier listener may have removed it. The registry is
    // held alive in case a listener destroys this notifier.
    auto registry = registry_;
    if (!registry || registry->entries.empty()) return;
    std::vector<std::uint64_t> ids;
    ids.reserve(registry->entries.size());
    for (const auto& entry : registry->entries) ids.push_back(entry.id);
    for (auto id : ids) {
        std::shared_ptr<Listener> listener;
        for (const auto& entry : registry->entries) {
            if (entry.id == id) {
                listener = entry.listener;
                break;
            }
        }
        if (listener) (*listener)();
    }
}

std::size_t ChangeNotifier::listenerCount() const { return registry_ ? registry_->entries.size() : 0; }

}  // namespace ferlo
