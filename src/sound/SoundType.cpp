// SoundType: names of the sounds, both ways, and their scene-data codec.
#include "sound/SoundType.h"

#include <array>

namespace {

// The position in this array is the enum value, so the names must stay in enum order: kNames[4] is
// "BikeBell" because BikeBell is 4. A new sound needs its enum entry, its name here and a higher
// kSoundTypeCount; with too few names the last entries would be null pointers, which
// SoundTypeFromName must not compare.
constexpr std::array<const char*, kSoundTypeCount> kNames = {
    "Empty",         "ButtonClick", "BikeGround", "BikeAir",    "BikeBell",       "BikeHit",   "Grunt",
    "BG_Music",      "BikeLand",    "CupSlam",    "CardWhoosh", "CupJump",        "CoinBurst", "CoinLoop",
    "LevelComplete", "NpcHit1",     "NpcHit2",    "NpcHit3",    "ForestAmbiance", "LevelFail"};

} // namespace

const char* SoundTypeName(SoundType type) {
    const int i = static_cast<int>(type);
    return i >= 0 && i < kSoundTypeCount ? kNames[static_cast<size_t>(i)] : "?";
}

// Needs the exact spelling, including case.
std::optional<SoundType> SoundTypeFromName(const std::string& name) {
    for (int i = 0; i < kSoundTypeCount; ++i)
        if (name == kNames[static_cast<size_t>(i)]) return static_cast<SoundType>(i);
    return std::nullopt;
}

bool engine::FieldCodec<SoundType>::Read(const Json& j, SoundType& v, std::string& err, SerialContext&,
                                         const std::string&) {
    if (j.is_string()) {
        if (auto t = SoundTypeFromName(j.get<std::string>())) {
            // The field is written only on success, so a failed read leaves its earlier value.
            v = *t;
            return true;
        }
        err = "unknown sound \"" + j.get<std::string>() + "\"";
        return false;
    }
    if (j.is_number_integer()) {
        // Taken as 64 bits so that the range check comes before narrowing: 4294967297 is refused
        // here, where a 32-bit read could wrap it to 1.
        const auto i = j.get<int64_t>();
        if (i >= 0 && i < kSoundTypeCount) {
            v = static_cast<SoundType>(i);
            return true;
        }
        err = "sound number " + std::to_string(i) + " out of range 0.." + std::to_string(kSoundTypeCount - 1);
        return false;
    }
    err = "expected a sound name";
    return false;
}

engine::Json engine::FieldCodec<SoundType>::Write(const SoundType& v, SerialContext&) {
    const int i = static_cast<int>(v);
    if (i >= 0 && i < kSoundTypeCount) return SoundTypeName(v);
    // A value outside the list is written as its number, since "?" would hide which one it was.
    return i;
}
