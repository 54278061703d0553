// Layers: the named layer table.
#include "platform/core/Layers.h"

#include <array>

#include "platform/core/Log.h"

namespace engine {

namespace {
// Maps layer names to slot numbers and bit masks through one shared table, built with the default
// names on first use. SetNames overwrites every slot, and the lookups read whatever it left. An
// unnamed slot holds an empty string.
std::array<std::string, Layers::kCount>& Table() {
    static std::array<std::string, Layers::kCount> table = [] {
        std::array<std::string, Layers::kCount> t{};
        t[0] = "Default";
        t[1] = "TransparentFX";
        t[2] = "Ignore Raycast";
        t[4] = "Water";
        t[5] = "UI";
        return t;
    }();
    return table;
}
} // namespace

void Layers::SetNames(const std::vector<std::string>& names) {
    auto& t = Table();
    // Given three names, slots 0 to 2 take them and slots 3 to 31 become empty, so no earlier name
    // survives.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = i < names.size() ? names[i] : std::string();
    // Must follow the loop, which has just written names[0] or an empty string here.
    t[0] = "Default";
    if (names.size() > t.size())
        Log::Error("core", std::to_string(names.size()) + " layer names given but there are only " +
                               std::to_string(t.size()) + " layers; \"" + names[t.size()] +
                               "\" and later ones are ignored");
}

int Layers::NameToLayer(const std::string& name) {
    auto& t = Table();
    // Without this, an empty name would match the first unnamed slot, which is 3 in the default
    // table.
    if (name.empty()) return -1;
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == name) return static_cast<int>(i);
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return Table()[static_cast<size_t>(layer)];
}

int Layers::GetMask(std::initializer_list<const char*> names) {
    int mask = 0;
    for (const char* n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
    return mask;
}

} // namespace engine
