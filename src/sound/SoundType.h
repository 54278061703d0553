// SoundType: the game's named sounds, stored by name in scene data and in the "Sounds" table.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/serial/FieldVisitor.h"

enum class SoundType : int32_t {
    Empty = 0,
    ButtonClick = 1,
    BikeGround = 2,
    BikeAir = 3,
    BikeBell = 4,
    BikeHit = 5,
    Grunt = 6,
    BG_Music = 7,
    BikeLand = 8,
    CupSlam = 9,
    CardWhoosh = 10,
    CupJump = 11,
    CoinBurst = 12,
    CoinLoop = 13,
    LevelComplete = 14,
    NpcHit1 = 15,
    NpcHit2 = 16,
    NpcHit3 = 17,
    ForestAmbiance = 18,
    LevelFail = 19,
};

inline constexpr int kSoundTypeCount = 20;

// "ButtonClick" for SoundType::ButtonClick; "?" for a value outside the list.
const char* SoundTypeName(SoundType type);
std::optional<SoundType> SoundTypeFromName(const std::string& name);

// Files hold the name ("BikeBell"); a plain number in range is accepted too.
template <> struct engine::FieldCodec<SoundType> {
    static bool Read(const Json& j, SoundType& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const SoundType& v, SerialContext&);
};
