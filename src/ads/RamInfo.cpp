// RamInfo: memory figures from the platform's device facts.
#include "ads/RamInfo.h"

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

using engine::Application;

// Reads the device's memory from the platform and keeps the results in shared statics: the
// available figure is overwritten at each call, the gigabyte figure is computed once and reused.
float RamInfo::TotalRam() { return static_cast<float>(Application::SystemMemoryMB()); }

float RamInfo::GetAvailableRam() {
    int mb = 0;
    if (Application::ReadAvailableMemoryMB(mb)) {
        AvailableRam = static_cast<float>(mb);
    } else {
        engine::Log::Info("ads", "Could not get Memory Info");
        AvailableRam = TotalRam();
    }
    return AvailableRam;
}

float RamInfo::Ram() {
    // Negative means not computed yet. Dividing by 102.4 gives tenths of a gigabyte, which ceil
    // rounds up: 3900 MB is about 38.09, becomes 39 and yields 3.9.
    if (RamSize < 0) RamSize = std::ceil(TotalRam() / 102.4f) / 10.0f;
    return RamSize;
}
