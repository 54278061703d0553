// BikeOffer: the choice of the offered bicycle and the current provider.
#include "screens/BikeOffer.h"

namespace {
BikeOffer* g_bikeOffer = nullptr;
}

int BikeOffer::OfferedBike() const {
    const int n = BikeCount();
    for (int i = 0; i < n; ++i)
        if (!IsBikeUnlocked(i)) return i;
    return n - 1;
}

BikeOffer* BikeOffer::Current() { return g_bikeOffer; }
void BikeOffer::SetCurrent(BikeOffer* offer) { g_bikeOffer = offer; }
