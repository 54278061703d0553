// EventChannel: a multicast channel with handler identity, replaced whole on every change.
#pragma once
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

template <class Signature> class EventHandler;

// A handler is (target, member operation), a free operation, or an inline lambda owned by a target;
// two handlers are equal when both parts are equal.
template <class R, class... A> class EventHandler<R(A...)> {
public:
    // A member operation of target; any member callable with the channel's arguments will do.
    template <class T, class M> EventHandler(T* target, M T::*method) : target_(target), kind_(&KindTag<T, M>::tag) {
        static_assert(sizeof(method) <= sizeof(method_), "member pointer larger than expected");
        std::memcpy(method_.data(), &method, sizeof(method));
        call_ = [target, method](A... args) -> R {
            if constexpr (std::is_void_v<R>)
                std::invoke(method, target, std::forward<A>(args)...); // drops a result
            else
                return std::invoke(method, target, std::forward<A>(args)...);
        };
    }
    // A free operation.
    EventHandler(R (*fn)(A...)) : kind_(&KindTag<void, R (*)(A...)>::tag) {
        std::memcpy(method_.data(), &fn, sizeof(fn));
        call_ = fn;
    }
    // An inline handler: the same lambda expression on the same owner is the same handler.
    template <class F> static EventHandler Inline(const void* owner, F fn) {
        EventHandler h;
        h.target_ = owner;
        h.kind_ = &KindTag<void, F>::tag;
        h.call_ = std::move(fn);
        return h;
    }

    bool operator==(const EventHandler& o) const {
        return target_ == o.target_ && kind_ == o.kind_ && method_ == o.method_;
    }
    R operator()(A... args) const { return call_(std::forward<A>(args)...); }

private:
    EventHandler() = default;
    // One address per (class, member type) or per lambda type.
    template <class T, class M> struct KindTag { static constexpr char tag = 0; };
    const void* target_ = nullptr;
    const void* kind_ = nullptr;
    // The member or function pointer's bytes; its representation has no padding, so bytes compare as values.
    std::array<unsigned char, 2 * sizeof(void*)> method_{};
    std::function<R(A...)> call_;
};

template <class Signature> class EventChannel;
template <class Signature> class PlainEventChannel;

// The list a raise works on; null when the channel has no subscribers.
template <class Signature> using EventHandlerList = std::shared_ptr<const std::vector<EventHandler<Signature>>>;

namespace event_detail {
template <class Signature>
EventHandlerList<Signature> Appended(const EventHandlerList<Signature>& list, const EventHandler<Signature>& h) {
    auto next = list ? std::make_shared<std::vector<EventHandler<Signature>>>(*list)
                     : std::make_shared<std::vector<EventHandler<Signature>>>();
    next->push_back(h);
    return next;
}
// The same list when the handler is absent; null when the last one goes.
template <class Signature>
EventHandlerList<Signature> Removed(const EventHandlerList<Signature>& list, const EventHandler<Signature>& h) {
    if (!list) return list;
    for (size_t i = list->size(); i-- > 0;) {
        if (!((*list)[i] == h)) continue;
        if (list->size() == 1) return nullptr;
        auto next = std::make_shared<std::vector<EventHandler<Signature>>>(*list);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        return next;
    }
    return list;
}
} // namespace event_detail

// An event: subscribe and unsubscribe are safe from any thread (compare-and-swap on the whole list).
template <class R, class... A> class EventChannel<R(A...)> {
public:
    using Handler = EventHandler<R(A...)>;
    using List = EventHandlerList<R(A...)>;

    void Subscribe(const Handler& handler) {
        List seen = list_.load();
        while (!list_.compare_exchange_weak(seen, event_detail::Appended(seen, handler))) {
        }
    }
    // Removes the last equal handler; an absent one leaves the list as it was.
    void Unsubscribe(const Handler& handler) {
        List seen = list_.load();
        while (true) {
            List next = event_detail::Removed(seen, handler);
            if (next == seen || list_.compare_exchange_weak(seen, next)) return;
        }
    }
    List Snapshot() const { return list_.load(); }
    bool HasSubscribers() const { return list_.load() != nullptr; }
    void Clear() { list_.store(nullptr); }

private:
    std::atomic<List> list_;
};

// A plain channel field: += and -= read, rebuild and write back without any exchange,
// so only one thread may change it.
template <class R, class... A> class PlainEventChannel<R(A...)> {
public:
    using Handler = EventHandler<R(A...)>;
    using List = EventHandlerList<R(A...)>;

    PlainEventChannel& operator+=(const Handler& handler) {
        list_ = event_detail::Appended(list_, handler);
        return *this;
    }
    PlainEventChannel& operator-=(const Handler& handler) {
        list_ = event_detail::Removed(list_, handler);
        return *this;
    }
    List Snapshot() const { return list_; }
    bool HasSubscribers() const { return list_ != nullptr; }
    void Clear() { list_ = nullptr; }

private:
    List list_;
};

// Calls every handler of the list read once at the start, in order; a throw stops the raise.
template <class List, class... Args> void RaiseEvent(const List& list, Args&&... args) {
    if (!list) return;
    for (const auto& handler : *list)
        handler(args...);
}
