// Device memory: the kernel's figures in whole megabytes, an override standing in for them, and
// an unreadable source said as such.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Application.h"

using namespace engine;

namespace {

class DeviceMemory : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time from
        // overwriting each other's file.
        file = std::filesystem::temp_directory_path() / ("spokes-meminfo-" + std::to_string(::getpid()));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed over. Both figures checked lie 1 kB short of a whole megabyte, to
        // expose rounding up.
        std::ofstream(file) << "MemTotal:        4194303 kB\nMemFree:          100000 kB\n"
                               "MemAvailable:    2099199 kB\nBuffers:           12345 kB\n";
        Application::SetMemInfoPath(file.string());
    }
    void TearDown() override {
        Application::SetMemInfoPath("");
        Application::OverrideMemoryMB(-1, -1);
        std::filesystem::remove(file);
    }
    std::filesystem::path file;
};

TEST_F(DeviceMemory, KernelFiguresAreWholeMegabytesRoundedDown) {
    // 4194303 / 1024 is just under 4096, so rounding down gives 4095; likewise 2099199 kB gives
    // 2049, not 2050.
    EXPECT_EQ(Application::SystemMemoryMB(), 4095);
    int available = 0;
    ASSERT_TRUE(Application::ReadAvailableMemoryMB(available));
    EXPECT_EQ(available, 2049);
}

TEST_F(DeviceMemory, AnOverrideStandsInUntilPutBack) {
    Application::OverrideMemoryMB(1024, 300);
    EXPECT_EQ(Application::SystemMemoryMB(), 1024);
    EXPECT_EQ(Application::AvailableMemoryMB(), 300);
    // A value of -1 lifts the override, and the figure comes from the file again.
    Application::OverrideMemoryMB(-1, -1);
    EXPECT_EQ(Application::SystemMemoryMB(), 4095);
}

TEST_F(DeviceMemory, AMissingFigureIsReportedUnreadable) {
    // Opening the stream truncates the file, so MemAvailable is now gone while MemTotal remains.
    std::ofstream(file) << "MemTotal:        4194303 kB\n";
    int available = 7;
    EXPECT_FALSE(Application::ReadAvailableMemoryMB(available));
    Application::SetMemInfoPath((file.string() + ".gone"));
    EXPECT_FALSE(Application::ReadAvailableMemoryMB(available));
    // This call has no separate way to report failure, so an unreadable source shows as 0.
    EXPECT_EQ(Application::SystemMemoryMB(), 0);
}

TEST_F(DeviceMemory, LowMemoryNoticesReachTheirListeners) {
    int heard = 0;
    const int id = Application::OnLowMemory([&] { ++heard; });
    Application::NotifyLowMemory();
    Application::RemoveListener(id);
    // The second notice comes after removal, so the count must stay at 1.
    Application::NotifyLowMemory();
    EXPECT_EQ(heard, 1);
}

} // namespace
