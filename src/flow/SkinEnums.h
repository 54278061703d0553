// SkinEnums: the kinds of cosmetic item and the shop's stat bars, which hub channels carry.
#pragma once

// SkinsData::ItemType and ShopItem::SliderType are these (the skin module aliases them).
enum class SkinItemType : int { Cycle = 0, Glove = 1, Helmet = 2, SpeedMeter = 3 };
enum class ShopSliderType : int { Speed = 0, Handling = 1, Coins = 2, Merge = 3 };
