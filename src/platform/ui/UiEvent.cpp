// UiEvent: the registry of methods that scene data can wire to controls.
#include "platform/ui/UiEvent.h"

#include <map>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/serial/FieldVisitor.h"

namespace engine {

// Keeps a table from type and method name to a callable, and runs scene-wired calls through it.
// Invoke resolves the method, then the target, then the component, logging a warning and returning
// false at the first that is missing.
void UiAction::Visit(FieldVisitor& v) {
    v("target", target)("component", component)("method", method)("argument", argument);
}

namespace {
std::map<std::pair<std::string, std::string>, UiActions::Method>& Table() {
    // Made on first use, so Register also works from static initialisers of other files.
    static std::map<std::pair<std::string, std::string>, UiActions::Method> t;
    return t;
}
} // namespace

void UiActions::Register(const std::string& type, const std::string& method, Method fn) {
    // Registering the same pair again replaces the earlier callable.
    Table()[{type, method}] = std::move(fn);
}

bool UiActions::Has(const std::string& type, const std::string& method) { return Table().count({type, method}) != 0; }

bool UiActions::Invoke(const UiAction& a) {
    auto it = Table().find({a.component, a.method});
    if (it == Table().end()) {
        Log::Warning("ui", "no action " + a.component + "." + a.method);
        return false;
    }
    GameObject* target = a.target.Get();
    if (!target) {
        Log::Warning("ui", "action " + a.component + "." + a.method + " has no target");
        return false;
    }
    for (auto& c : target->components())
        if (c && c->IsAlive() && a.component == c->TypeName()) {
            // Just the first live component of that type is called, even if the target has
            // several.
            it->second(*c, a.argument);
            return true;
        }
    Log::Warning("ui", target->Path() + " has no " + a.component + " for action " + a.method);
    return false;
}

} // namespace engine
