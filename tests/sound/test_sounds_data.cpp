// The "Sounds" table: every sound the game may play has a real clip; lookups; tables that are refused.
#include "SoundTestSupport.h"

#include <fstream>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"
#include "sound/SoundsData.h"

namespace {

// Walks every value from 0 up to kSoundTypeCount, so a sound added to the enum without a table row
// and a clip fails here. Empty is the one type that must have no clip.
TEST_F(SoundTest, EverySoundButEmptyHasAnAudibleClipOfTheBakedFormat) {
    auto data = engine::Resources::Load<SoundsData>("Sounds");
    ASSERT_TRUE(data);
    for (int i = 0; i < kSoundTypeCount; ++i) {
        const auto type = static_cast<SoundType>(i);
        const auto clip = data->Clip(type);
        if (type == SoundType::Empty) {
            EXPECT_FALSE(clip);
            continue;
        }
        // Stops the test on a missing clip, since the checks that follow read through the pointer.
        ASSERT_TRUE(clip) << SoundTypeName(type);
        EXPECT_EQ(clip->channels(), 1) << clip->name();
        EXPECT_EQ(clip->frequency(), 22050) << clip->name();
        EXPECT_GT(clip->length(), 0.05) << clip->name();
        // The largest swing in either direction. Taking the absolute value lets a clip whose
        // strongest sample is negative pass as well.
        float peak = 0;
        for (float s : clip->data())
            peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.5f) << clip->name();
        EXPECT_GT(data->Volume(type), 0.0f);
    }
    const auto music = data->Clip(SoundType::BG_Music);
    ASSERT_TRUE(music);
    EXPECT_GE(music->length(), 20.0);
    for (const auto& row : data->m_MultiSoundEffectArray) {
        EXPECT_GE(row.clip.size(), 2u) << SoundTypeName(row.type);
        // Variants are played at the volume of the plain row, so a type without one would drop to
        // the default of 1.
        EXPECT_TRUE(data->Clip(row.type)) << "variants of " << SoundTypeName(row.type) << " without a plain row";
    }
}

TEST(SoundsData, LookupsTakeTheFirstClipTheLastVolumeAndDefaultToOne) {
    SoundsData d;
    auto a = engine::Synth::ToClip("lookup_a", engine::Synth::Silence(0.1));
    auto b = engine::Synth::ToClip("lookup_b", engine::Synth::Silence(0.1));
    auto c = engine::Synth::ToClip("lookup_c", engine::Synth::Silence(0.1));
    d.m_SoundEffectArray = {SoundEffect{SoundType::BikeBell, a, 0.2f, 0.9f},
                            SoundEffect{SoundType::BikeBell, b, 0.7f, 1.1f}};
    d.m_MultiSoundEffectArray = {MultiSoundEffect{SoundType::Grunt, {a, b, c}}};
    EXPECT_EQ(d.Clip(SoundType::BikeBell), a);
    EXPECT_FLOAT_EQ(d.Volume(SoundType::BikeBell), 0.7f);
    EXPECT_FLOAT_EQ(d.Pitch(SoundType::BikeBell), 1.1f);
    // Plain and variant rows are separate lookups. Grunt has only variants, so its plain clip is
    // null and its volume and pitch are 1, while BikeBell has no variant clip.
    EXPECT_EQ(d.Clip(SoundType::Grunt), nullptr);
    EXPECT_FLOAT_EQ(d.Volume(SoundType::Grunt), 1.0f);
    EXPECT_FLOAT_EQ(d.Pitch(SoundType::Grunt), 1.0f);
    EXPECT_EQ(d.VariantClip(SoundType::BikeBell), nullptr);
    int seen[3] = {};
    for (int i = 0; i < 3000; ++i) {
        auto v = d.VariantClip(SoundType::Grunt);
        seen[v == a ? 0 : v == b ? 1 : 2]++;
    }
    // 3000 draws over three clips expect 1000 each with a standard deviation of about 26, so a
    // margin of 120 is more than four deviations and chance will hardly ever break it.
    for (int n : seen) // every variant equally likely, the last one included
        EXPECT_NEAR(n, 1000, 120);
}

class BadTable : public SoundTest {
protected:
    // Writes resources/<name>.json in a scratch assets folder that also has the game's clips.
    std::shared_ptr<SoundsData> Load(const std::string& name, const std::string& json) {
        const auto assets = dataDir / "assets";
        std::filesystem::create_directories(assets / "resources");
        // Links the real clips so that rows can name them. From the second call in a test the link
        // is already there, and the error this gives goes into ignored instead of being thrown.
        std::filesystem::create_directory_symlink(std::string(SPOKES_SOURCE_DIR) + "/assets/audio", assets / "audio",
                                                  ignored);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before Load reads it.
        std::ofstream(assets / "resources" / (name + ".json")) << json;
        engine::Application::SetAssetsDir(assets.string());
        return engine::Resources::Load<SoundsData>(name);
    }
    std::error_code ignored;
};

// Each label is also the file name, so the last log line can be checked for both the file and the
// faulty field or value.
TEST_F(BadTable, IsRefusedWithTheFileAndFieldNamed) {
    struct Case {
        const char* label;
        const char* json;
        const char* expect;
    } cases[] = {
        {"UnknownSound", R"({"m_SoundEffectArray": [{"type": "Horn", "clip": "bike_bell"}]})",
         "unknown sound \"Horn\""},
        {"MissingClip", R"({"m_SoundEffectArray": [{"type": "BikeBell", "clip": "no_such_clip"}]})", "no_such_clip"},
        {"LoudVolume", R"({"m_SoundEffectArray": [{"type": "BikeBell", "clip": "bike_bell", "volume": 1.5}]})",
         "volume"},
        {"ZeroPitch", R"({"m_SoundEffectArray": [{"type": "BikeBell", "clip": "bike_bell", "pitch": 0}]})", "pitch"},
        {"TwoRows",
         R"({"m_SoundEffectArray": [{"type": "BikeBell", "clip": "bike_bell"}, {"type": "BikeBell", "clip": "ui_click"}]})",
         "two rows for BikeBell"},
        {"NoVariants", R"({"m_MultiSoundEffectArray": [{"type": "Grunt", "clip": []}]})", "at least one clip"},
        {"Unknown", R"({"m_SoundEffects": []})", "m_SoundEffects"},
    };
    for (const auto& k : cases) {
        // Cleared for each case, so the message checked below cannot be one left by the case
        // before.
        logLines.clear();
        EXPECT_FALSE(Load(k.label, k.json)) << k.label;
        ASSERT_FALSE(logLines.empty()) << k.label;
        EXPECT_NE(logLines.back().find(std::string(k.label) + ".json"), std::string::npos) << logLines.back();
        EXPECT_NE(logLines.back().find(k.expect), std::string::npos) << logLines.back();
    }
    // A good table from the same folder loads, so the refusals above come from their contents and
    // not from the setup. It also shows that a type may be given as a number.
    EXPECT_TRUE(Load("Fine", R"({"m_SoundEffectArray": [{"type": 4, "clip": "bike_bell", "volume": 0.3}]})"));
}

} // namespace
