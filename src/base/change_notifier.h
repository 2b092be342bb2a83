#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ferlo {

class ChangeNotifier;

// Keeps a listener registered for as long as it lives. Safe to destroy after
// the notifier is gone, and from inside a notification.
class Subscription {
public:
    Subscription() = default;
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void reset();
    bool isActive() const;

private:
    friend class ChangeNotifier;
    struct Registry;
    Subscription(std::weak_ptr<Registry> registry, std::uint64_t id) : registry_(std::move(registry)), id_(id) {}

    std::weak_ptr<Registry> registry_;
    std::uint64_t id_ = 0;
};

// Observable model object: listeners are called synchronously, in the order
// they subscribed. A listener may subscribe or unsubscribe anyone (itself
// included) while a notification runs; a removed listener is not called again,
// one added during a notification is first called by the next one.
class ChangeNotifier {
public:
    using Listener = std::function<void()>;

    ChangeNotifier();
    virtual ~ChangeNotifier() = default;
    ChangeNotifier(const ChangeNotifier&) = delete;
    ChangeNotifier& operator=(const ChangeNotifier&) = delete;

    [[nodiscard]] Subscription subscribe(Listener listener);
    void notifyListeners();
    std::size_t listenerCount() const;

private:
    std::shared_ptr<Subscription::Registry> registry_;
};

}  // namespace ferlo
