// RamInfo: the device's memory in megabytes, as the advertising checks need it.
#pragma once

class RamInfo {
public:
    static inline float RamSize = -1;      // gigabytes, once Ram() has computed it
    static inline float AvailableRam = -1; // megabytes, the last measurement

    // Measured anew at each call: the kernel's MemAvailable (kB / 1024, rounded down); when that
    // can't be read, "Could not get Memory Info" is logged and the total memory stands in.
    static float GetAvailableRam();
    // Total memory in megabytes as the platform reports it.
    static float TotalRam();
    // Total memory in gigabytes rounded up to one decimal; computed once.
    static float Ram();
    static void ReportRamEvent() {}
};
