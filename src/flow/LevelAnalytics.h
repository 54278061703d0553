// LevelAnalytics: where the level flow reports completed levels; the analytics module installs its facade here.
#pragma once

class LevelAnalytics {
public:
    virtual ~LevelAnalytics() = default;
    virtual void LogLevelCompletedEvent(int level) = 0;
    virtual void LogBossLevelCompletedEvent(int level) = 0;
    virtual void LogBonusLevelCompletedEvent(int level) = 0;

    // nullptr removes it; with none installed the reports are dropped.
    static void Install(LevelAnalytics* analytics) { installed_ = analytics; }
    static LevelAnalytics* Installed() { return installed_; }

private:
    static inline LevelAnalytics* installed_ = nullptr;
};
