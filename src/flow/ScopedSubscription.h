// ScopedSubscription: a hub subscription that ends when its holder goes away.
#pragma once
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "flow/EventChannel.h"

// Subscribes on construction and unsubscribes on Reset, on destruction or when assigned over. A
// channel holds its handlers' targets by raw pointer, so a component that keeps its subscriptions
// in one of these cannot leave a handler behind to be called after it is freed.
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    template <class Signature>
    ScopedSubscription(EventChannel<Signature>& channel, const std::type_identity_t<EventHandler<Signature>>& handler)
        : unsubscribe_([&channel, handler] { channel.Unsubscribe(handler); }) {
        channel.Subscribe(handler);
    }
    template <class Signature>
    ScopedSubscription(PlainEventChannel<Signature>& channel,
                       const std::type_identity_t<EventHandler<Signature>>& handler)
        : unsubscribe_([&channel, handler] { channel -= handler; }) {
        channel += handler;
    }
    ~ScopedSubscription() { Reset(); }

    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;
    ScopedSubscription(ScopedSubscription&& other) noexcept : unsubscribe_(std::exchange(other.unsubscribe_, {})) {}
    ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            unsubscribe_ = std::exchange(other.unsubscribe_, {});
        }
        return *this;
    }

    // Unsubscribes now; a second call, or one on an empty holder, does nothing.
    void Reset() {
        if (auto unsubscribe = std::exchange(unsubscribe_, {})) unsubscribe();
    }
    bool active() const { return static_cast<bool>(unsubscribe_); }

private:
    std::function<void()> unsubscribe_;
};

// A component's subscriptions together: Add them in OnEnable, Clear them in OnDisable; whatever is
// left goes with the component.
class ScopedSubscriptions {
public:
    template <class Signature>
    void Add(EventChannel<Signature>& channel, const std::type_identity_t<EventHandler<Signature>>& handler) {
        list_.emplace_back(channel, handler);
    }
    template <class Signature>
    void Add(PlainEventChannel<Signature>& channel, const std::type_identity_t<EventHandler<Signature>>& handler) {
        list_.emplace_back(channel, handler);
    }
    void Clear() { list_.clear(); }
    size_t size() const { return list_.size(); }

private:
    std::vector<ScopedSubscription> list_;
};
