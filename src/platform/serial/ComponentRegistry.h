// ComponentRegistry: component type names to factories, so scene files can create them.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    static ComponentRegistry& Instance();

    template <class T> void Register() {
        Register(T::kTypeName, [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    }
    void Register(const std::string& name, Factory factory);
    bool Has(const std::string& name) const;
    // nullptr for an unknown name.
    std::unique_ptr<Component> Create(const std::string& name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Factory> factories_;
};

// The engine's own components (Transform is built in and never listed).
void RegisterSerialComponents(ComponentRegistry& registry);

} // namespace engine
