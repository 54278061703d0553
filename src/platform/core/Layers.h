// Layers: the named layer table (32 slots) shared by physics queries, cameras and scene data.
#pragma once
#include <string>
#include <vector>

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;
    // Replaces the table; unnamed slots stay empty. Slot 0 is always "Default". Names past the
    // 32nd are ignored with a logged error.
    static void SetNames(const std::vector<std::string>& names);
    // -1 when no layer has that name.
    static int NameToLayer(const std::string& name);
    static std::string LayerToName(int layer);
    // Bit mask of the named layers; unknown names are skipped.
    static int GetMask(std::initializer_list<const char*> names);
};

} // namespace engine
