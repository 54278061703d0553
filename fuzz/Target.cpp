// One libFuzzer target: SPOKES_FEEDER names the feeder this binary drives.
#include "Feeders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    spokesfuzz::SPOKES_FEEDER(data, size);
    return 0;
}
