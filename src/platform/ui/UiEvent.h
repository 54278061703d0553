// UiEvent: a control's event: listeners added and removed at run time, plus calls wired in scene data.
#pragma once
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace engine {

class Component;
class FieldVisitor;

// A call wired in scene data: a method of a component type on a target object, with an optional argument.
struct UiAction {
    Ref<GameObject> target;
    std::string component; // type name
    std::string method;
    std::string argument;
    void Visit(FieldVisitor& v);
};

// Methods scene data may call; each module registers what its buttons can do.
class UiActions {
public:
    using Method = std::function<void(Component&, const std::string& argument)>;
    static void Register(const std::string& type, const std::string& method, Method fn);
    static bool Has(const std::string& type, const std::string& method);
    // Runs the call; false (logged) when the target, component or method is missing.
    static bool Invoke(const UiAction& action);
};

template <class... Args> class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener fn) { return AddListener(nullptr, std::move(fn)); }
    // An owner lets a component drop all of its listeners at once when it is disabled.
    int AddListener(const void* owner, Listener fn) {
        listeners_.push_back({next_, owner, std::move(fn)});
        return next_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](auto& l) { return l.id == id; });
    }
    void RemoveListenersOf(const void* owner) {
        std::erase_if(listeners_, [owner](auto& l) { return l.owner == owner; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Scene-data calls first, then run-time listeners in the order they were added. A listener
    // removed by an earlier one during the call is skipped.
    void Invoke(Args... args) {
        for (auto& a : persistentCalls)
            UiActions::Invoke(a);
        auto snapshot = listeners_;
        for (auto& l : snapshot) {
            bool still = std::any_of(listeners_.begin(), listeners_.end(), [&](auto& x) { return x.id == l.id; });
            if (still) l.fn(args...);
        }
    }

    std::vector<UiAction> persistentCalls;

private:
    struct Entry {
        int id;
        const void* owner;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int next_ = 1;
};

} // namespace engine
