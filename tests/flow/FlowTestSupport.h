// Shared fixtures of the flow tests: a fresh prefs store in a temp data dir per test.
#pragma once
#include "../support/TestDir.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "config/RemoteConfig.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Prefs.h"

class FreshStore : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = testsupport::FreshTestDir("spokes_flow_");
        ASSERT_TRUE(engine::Prefs::Open(PrefsPath()));
        RemoteConfig::ResetToInitialValues();
        EventManager::ClearAll();
    }
    void TearDown() override {
        EventManager::ClearAll();
        engine::Prefs::Close();
        std::filesystem::remove_all(dataDir);
    }
    std::string PrefsPath() const { return (dataDir / "prefs.sqlite").string(); }

    std::filesystem::path dataDir;
};
