// The world's fixed sizes: systems have no cap; a layer number or name past the 32 that masks hold
// is refused out loud.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace {

using namespace engine;

// The orders of the systems that rendered, in the order they ran.
std::vector<int> g_rendered;

// Each N makes a distinct type. GetSystem is looked up by type, so 40 numbers give 40 separate
// systems without writing out 40 classes.
template <int N> struct NumberedSystem : EngineSystem {
    int Order() const override { return N; }
    void OnRender() override { g_rendered.push_back(N); }
};

// The comma fold calls GetSystem for each N from left to right, which is enough to add that system
// to the world.
template <int... N> void AddSystems(World& world, std::integer_sequence<int, N...>) {
    (world.GetSystem<NumberedSystem<N>>(), ...);
}

TEST(World, RunsEverySystemInOrderBeyondThirtyTwo) {
    g_rendered.clear();
    World world;
    AddSystems(world, std::make_integer_sequence<int, 40>());
    world.Frame(1.0 / 60);
    std::vector<int> want(40);
    for (int i = 0; i < 40; ++i)
        want[static_cast<size_t>(i)] = i;
    EXPECT_EQ(g_rendered, want);
}

// Error lines logged while it lives.
class Errors {
public:
    // As with any sink that captures this, the destructor has to remove it before lines goes away.
    Errors() {
        id_ = Log::AddSink([this](LogLevel level, std::string_view, std::string_view text) {
            if (level == LogLevel::Error) lines.emplace_back(text);
        });
    }
    ~Errors() { Log::RemoveSink(id_); }
    std::vector<std::string> lines;

private:
    int id_;
};

TEST(Layers, ANumberOutsideTheMaskIsRefusedAndNamesTheRange) {
    World world;
    GameObject& go = GameObject::Create("Rider");
    // A valid layer other than 0, so a refused call that reset the layer would be noticed.
    go.SetLayer(8);
    // One below the range, the first number past it, and one that would turn into layer 1 if taken
    // modulo 32.
    for (int bad : {-1, 32, 33}) {
        SCOPED_TRACE(bad);
        // Made anew for each number, so exactly one error must come from each refused call.
        Errors errors;
        go.SetLayer(bad);
        EXPECT_EQ(go.layer(), 8);
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_NE(errors.lines[0].find("Rider: layer " + std::to_string(bad) + " is outside 0..31"), std::string::npos)
            << errors.lines[0];
    }
}

TEST(Layers, NamesPastTheThirtySecondAreReported) {
    // Layer names are shared by the whole process, so they are saved here and put back before any
    // assertion can end the test early.
    std::vector<std::string> saved;
    for (int i = 0; i < Layers::kCount; ++i)
        saved.push_back(Layers::LayerToName(i));
    // 33 entries: the first 32 are empty and "Extra" sits at index 32, just past the last valid
    // layer.
    std::vector<std::string> names(Layers::kCount + 1);
    names.back() = "Extra";
    Errors errors;
    Layers::SetNames(names);
    Layers::SetNames(saved);
    EXPECT_EQ(Layers::NameToLayer("Extra"), -1);
    // Both SetNames calls are captured, so this also shows that restoring exactly 32 names raises
    // no error.
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("only 32 layers; \"Extra\""), std::string::npos) << errors.lines[0];
}

} // namespace
