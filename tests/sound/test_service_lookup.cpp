// The static entries of the sound and haptics services: a missing one costs one search of the loaded scenes, not
// one per call, until another scene loads.
#include "SoundTestSupport.h"

#include <fstream>

#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "sound/HapticsController.h"
#include "sound/SoundComponents.h"

namespace {

struct Service {
    const char* type;
    unsigned (*searches)();
    void (*call)(); // what gameplay calls many times a second
    bool (*found)();
};
const Service kServices[] = {
    {"SoundsController", SoundsController::lookupSearches, [] { SoundsController::PlaySound(SoundType::BikeLand); },
     [] { return SoundsController::_soundController() != nullptr; }},
    {"HapticsController", HapticsController::lookupSearches, HapticsController::LowHapticImpact,
     [] { return HapticsController::_hapticController() != nullptr; }},
};

void PrintTo(const Service& s, std::ostream* os) { *os << s.type; }

class Lookup : public SoundTest, public ::testing::WithParamInterface<Service> {
protected:
    // A scene file loaded beside what is there, as a level is.
    void LoadScene(const std::string& name, const std::string& objects) {
        const auto path = dataDir / (name + ".json");
        std::ofstream(path) << R"({"name": ")" << name << R"(", "objects": [)" << objects << "]}";
        ASSERT_TRUE(engine::SceneFile::Load(path.string(), engine::LoadSceneMode::Additive));
    }
};

TEST_P(Lookup, AMissingServiceIsSearchedForOnceUntilAnotherSceneLoads) {
    const Service& s = GetParam();
    RegisterSoundComponents(engine::ComponentRegistry::Instance());
    const unsigned before = s.searches();
    for (int i = 0; i < 100; ++i) {
        s.call();
        world.Frame(kFrame);
    }
    EXPECT_FALSE(s.found());
    EXPECT_EQ(s.searches() - before, 1u);

    LoadScene("Empty", "");
    for (int i = 0; i < 10; ++i)
        s.call();
    EXPECT_EQ(s.searches() - before, 2u) << "a loaded scene may bring the service";

    LoadScene("Services", std::string(R"({"id": "s", "components": [{"type": ")") + s.type + R"("}]})");
    EXPECT_TRUE(s.found());
}

INSTANTIATE_TEST_SUITE_P(Services, Lookup, ::testing::ValuesIn(kServices),
                         [](const auto& info) { return std::string(info.param.type); });

} // namespace
