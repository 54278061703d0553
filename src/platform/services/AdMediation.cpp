// AdMediation: ad units and their loads, the one full-screen slot, banner and MREC views, and the
// timed queue that delivers every notification on the main thread.
#include "platform/services/AdMediation.h"

#include <cctype>
#include <cmath>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/Settings.h"
#include "platform/services/AdCreatives.h"

namespace engine {

namespace {

// Simulates an ad mediation service driven by settings and a seeded random generator. A load moves
// a unit from Idle to Loading, and a queued FinishLoad then makes it Ready or returns it to Idle
// with an error. Full-screen ads pass on through Showing and back to Idle when closed, sharing one
// slot between both formats, while banner and MREC views reload on a timer. InitializeSdk must
// finish successfully before loads can work. Events are raised from the timed queue that Pump
// runs, not inside the caller's own load or show call.
constexpr const char* kTag = "ads";

// These strings are path segments under "ads.simulation", so they must match the keys in the
// settings file; AdFormatLabel gives the separate names used in logs and AdInfo.
const char* FormatKey(AdFormat format) {
    switch (format) {
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded";
    case AdFormat::Banner:
        return "banner";
    case AdFormat::MRec:
        return "mrec";
    }
    return "?";
}

// "ads.simulation.<format>.<key>", else "ads.simulation.<key>".
const nlohmann::json* Scripted(AdFormat format, const std::string& key, bool formatOnly = false) {
    // A format's own entry wins over the shared one. With formatOnly set, a shared key is ignored,
    // so that it cannot change all formats at once.
    if (auto* own = Settings::Find(std::string("ads.simulation.") + FormatKey(format) + "." + key)) return own;
    return formatOnly ? nullptr : Settings::Find("ads.simulation." + key);
}

double Number(const nlohmann::json* j, double fallback) { return j && j->is_number() ? j->get<double>() : fallback; }

// [low, high] from a two-number array or a single number; bad values keep the fallbacks.
void Range(const nlohmann::json* j, double& low, double& high) {
    if (!j) return;
    if (j->is_number()) {
        low = high = j->get<double>();
    } else if (j->is_array() && j->size() == 2 && (*j)[0].is_number() && (*j)[1].is_number()) {
        low = (*j)[0].get<double>();
        high = (*j)[1].get<double>();
    }
    // Written as a negated comparison so that NaN is caught too. A pair of [5, 2] ends as 5 to 5
    // and [-1, 3] as 0 to 3, which keeps low <= high for the random draws.
    if (!(low >= 0)) low = 0;
    if (!(high >= low)) high = low;
}

// isxdigit needs a value in the unsigned char range, hence the cast for characters that are
// negative as plain char.
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

} // namespace

const char* AdFormatLabel(AdFormat format) {
    switch (format) {
    case AdFormat::Interstitial:
        return "INTER";
    case AdFormat::Rewarded:
        return "REWARDED";
    case AdFormat::Banner:
        return "BANNER";
    case AdFormat::MRec:
        return "MREC";
    }
    return "?";
}

AdMediation& AdMediation::Instance() {
    static AdMediation mediation;
    return mediation;
}

// Checks the shape alone: exactly 86 characters, each a letter, digit, underscore or hyphen.
bool AdMediation::IsWellFormedSdkKey(const std::string& key) {
    if (key.size() != 86) return false;
    return std::all_of(key.begin(), key.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-'; });
}

// Accepts exactly 16 hexadecimal digits in either case.
bool AdMediation::IsWellFormedAdUnitId(const std::string& id) {
    return id.size() == 16 && std::all_of(id.begin(), id.end(), IsHexDigit);
}

// Assigns a fresh object over the singleton, so units and queued notifications go while references
// from Instance() stay valid.
void AdMediation::Reset() { *this = AdMediation(); }

// Fills one Script per format: built-in values first, then whatever the settings override, clamped
// to usable ranges. InitializeSdk calls it, so settings changed after that have no effect on a
// running simulation.
void AdMediation::ReadSettings() {
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::Banner, AdFormat::MRec}) {
        Script s;
        // Defaults for each format are set before the settings are read, because the lines below
        // pass them on as fallbacks.
        if (f == AdFormat::Rewarded) s.seconds = 15, s.closeAfter = 15, s.ecpmMin = 8, s.ecpmMax = 30;
        if (f == AdFormat::Interstitial) s.ecpmMin = 4, s.ecpmMax = 16;
        if (f == AdFormat::Banner) s.ecpmMin = 0.1, s.ecpmMax = 0.8;
        if (f == AdFormat::MRec) s.ecpmMin = 0.5, s.ecpmMax = 3;
        s.fillRate = std::clamp(Number(Scripted(f, "fill_rate"), 0.9), 0.0, 1.0);
        Range(Scripted(f, "latency_seconds"), s.latencyMin, s.latencyMax);
        // A countdown for the whole format, not for one ad unit: with 2, the next two loads that
        // reach the check in FinishLoad fail, whichever units they belong to.
        s.failLoads = std::max(0, static_cast<int>(Number(Scripted(f, "fail_loads", true), 0)));
        s.failDisplays = std::max(0, static_cast<int>(Number(Scripted(f, "fail_displays", true), 0)));
        if (auto* j = Scripted(f, "drop_hidden", true); j && j->is_boolean()) s.dropHidden = j->get<bool>();
        // At least half a second, even when the settings ask for zero or less.
        s.seconds = std::max(0.5, Number(Scripted(f, "seconds", true), s.seconds));
        s.closeAfter = std::clamp(Number(Scripted(f, "close_after_seconds", true), s.closeAfter), 0.0, 600.0);
        Range(Scripted(f, "ecpm_usd", true), s.ecpmMin, s.ecpmMax);
        s.refreshSeconds = std::max(1.0, Number(Scripted(f, "refresh_seconds", true), s.refreshSeconds));
        ScriptFor(f) = s;
    }
    networks_.clear();
    if (auto* list = Settings::Find("ads.simulation.networks"); list && list->is_array())
        for (auto& n : *list)
            if (n.is_string() && !n.get<std::string>().empty()) networks_.push_back(n.get<std::string>());
    // FinishLoad picks an index from 0 to size - 1, so the list must not stay empty.
    if (networks_.empty()) networks_ = {"Bluefin Exchange", "Kestrel Ads", "Harbour Media"};
    // A fixed seed, 1 unless set, makes the same sequence of calls draw the same latencies, fills
    // and prices.
    rng_.seed(static_cast<uint64_t>(Number(Settings::Find("ads.simulation.seed"), 1)));
}

// Without a current world the time of the last pump stands in, so due times stay on the clock that
// Pump compares them with.
double AdMediation::Now() const {
    if (World* w = World::CurrentOrNull()) return w->time().unscaledTime;
    return lastPump_;
}

void AdMediation::EnsurePump() const {
    if (World* w = World::CurrentOrNull()) w->GetSystem<AdMediationPump>();
}

// Queues fire to run from a later Pump. A delay of zero still goes through the queue, so the
// caller returns before its handlers run; negative delays count as zero.
void AdMediation::After(double seconds, std::function<void()> fire) {
    EnsurePump();
    due_.Add(Now() + std::max(0.0, seconds), std::move(fire));
}

double AdMediation::Latency(AdFormat format) {
    const Script& s = ScriptFor(format);
    // The distribution leaves out its upper bound, so nextafter moves it one step up: the maximum
    // itself can be drawn, and equal ends still form a valid range.
    return std::uniform_real_distribution<double>(s.latencyMin, std::nextafter(s.latencyMax, 1e9))(rng_);
}

void AdMediation::Pump(double now) {
    // Set before anything else because Now() may fall back on it during this pump.
    lastPump_ = now;
    // Views whose next load is due.
    for (auto& [key, unit] : units_) {
        // A negative nextLoadAt means no load is scheduled. Units that were not created as views
        // are skipped, so full-screen ads are not reloaded here.
        if (!unit.created || unit.phase == Unit::Phase::Loading || unit.nextLoadAt < 0 || now < unit.nextLoadAt)
            continue;
        // The due time stays in the past, so the first pump after the view is shown starts the
        // refresh. A view left Idle by a failed load is retried even while hidden.
        if (unit.phase == Unit::Phase::Ready && !unit.visible) continue; // refresh waits until it is seen
        // Cleared before the load so that the next pumps do not start it again; FinishLoad sets
        // the next time.
        unit.nextLoadAt = -1;
        StartLoad(key.first, unit.format);
    }
    due_.RunDue(now);
}

// Passes the same unscaled clock that Now() reads, so queued due times and the pump time can be
// compared.
void AdMediationPump::OnInput() { AdMediation::Instance().Pump(World::Current().time().unscaledTime); }

// ---- initialisation ------------------------------------------------------------------------

void AdMediation::SetSdkKey(const std::string& key) { sdkKey_ = key; }

void AdMediation::InitializeSdk() {
    // Just the first call counts. A second call does nothing, even after a failed initialisation.
    if (initStarted_) return;
    initStarted_ = true;
    ReadSettings();
    // The key is judged here, so one set afterwards does not change the outcome. A bad key still
    // goes through the normal delay and is reported by the event.
    const bool keyOk = IsWellFormedSdkKey(sdkKey_);
    if (!keyOk) Log::Error(kTag, "mediation: the SDK key is missing or not a well-formed key; initialisation fails");
    bool scriptedFail = false;
    if (auto* j = Settings::Find("ads.simulation.init_fails"); j && j->is_boolean()) scriptedFail = j->get<bool>();
    const double seconds = std::max(0.0, Number(Settings::Find("ads.simulation.init_seconds"), 1.0));
    SdkConfiguration config;
    config.isSuccessfullyInitialized = keyOk && !scriptedFail;
    config.countryCode = Settings::GetString("ads.simulation.country", "GB");
    Log::Info(kTag, "mediation: initialising");
    // config is captured by value because this function has returned by the time the notice fires.
    After(seconds, [this, config] {
        // Set before the event, so a handler can start loading ads straight away.
        initialized_ = config.isSuccessfullyInitialized;
        Log::Info(kTag, std::string("mediation: initialised, ") + (initialized_ ? "ready" : "failed"));
        OnSdkInitialized.Raise(config);
    });
}

void AdMediation::ShowMediationDebugger() {
    std::ostringstream out;
    out << "mediation debugger: initialised " << (initialized_ ? "yes" : "no") << ", SDK key "
        << (sdkKey_.empty()               ? "not set"
            : IsWellFormedSdkKey(sdkKey_) ? "set"
                                          : "malformed")
        << ", " << units_.size() << " ad unit(s)";
    Log::Info(kTag, out.str());
    // Indexed by the numeric value of Unit::Phase, so the order must follow the enum.
    static const char* phases[] = {"idle", "loading", "ready", "showing"};
    for (auto& [key, unit] : units_) {
        Log::Info(kTag, std::string("  ") + AdFormatLabel(unit.format) + " " + key.first + ": " +
                            phases[static_cast<int>(unit.phase)] + (unit.visible ? ", on screen" : ""));
    }
}

// ---- loading -------------------------------------------------------------------------------

AdMediation::Unit& AdMediation::UnitFor(const std::string& adUnitId, AdFormat format) {
    // Creates the entry if it is missing. The format is part of the key, so one identifier used
    // for two formats gives two independent units.
    Unit& u = units_[{adUnitId, static_cast<int>(format)}];
    u.format = format;
    return u;
}

// Looks up without creating, so asking whether an ad is ready leaves no empty unit behind.
const AdMediation::Unit* AdMediation::FindUnit(const std::string& adUnitId, AdFormat format) const {
    auto it = units_.find({adUnitId, static_cast<int>(format)});
    return it == units_.end() ? nullptr : &it->second;
}

void AdMediation::ReportLoadFailed(const std::string& adUnitId, AdFormat format, const AdErrorInfo& error) {
    // Copies the identifier and error into the closure, since the caller's references may be gone
    // when it runs.
    After(0, [this, adUnitId, format, error] {
        if (format == AdFormat::Banner || format == AdFormat::MRec)
            View(format).OnAdLoadFailed.Raise(adUnitId, error);
        else
            FullScreen(format).OnAdLoadFailed.Raise(adUnitId, error);
    });
}

// Checks initialisation and identifier before touching units_, so a rejected request creates no
// entry. Each accepted load gets a ticket and finishes after a random latency.
void AdMediation::StartLoad(const std::string& adUnitId, AdFormat format) {
    if (!initialized_) {
        ReportLoadFailed(adUnitId, format, {kNotInitialized, "The SDK is not initialised"});
        return;
    }
    if (!IsWellFormedAdUnitId(adUnitId)) {
        // Cut to 32 characters to keep a wrong, very long string from flooding the log.
        Log::Warning(kTag, std::string("mediation: '") + adUnitId.substr(0, 32) + "' is not an ad unit identifier");
        ReportLoadFailed(adUnitId, format, {kInvalidAdUnit, "Invalid ad unit identifier"});
        return;
    }
    Unit& unit = UnitFor(adUnitId, format);
    // A load already under way, or an ad waiting to be shown, is left alone.
    if (unit.phase != Unit::Phase::Idle && !(unit.created && unit.phase == Unit::Phase::Ready)) return;
    if (unit.phase == Unit::Phase::Ready) unit.phase = Unit::Phase::Idle; // a view's refresh replaces its ad
    unit.phase = Unit::Phase::Loading;
    // FinishLoad compares this number with the unit's current one and ignores a completion that
    // belongs to an earlier load.
    unit.ticket = nextTicket_++;
    After(Latency(format), [this, adUnitId, format, ticket = unit.ticket] { FinishLoad(adUnitId, format, ticket); });
}

void AdMediation::FinishLoad(const std::string& adUnitId, AdFormat format, uint64_t ticket) {
    Unit& unit = UnitFor(adUnitId, format);
    if (unit.ticket != ticket || unit.phase != Unit::Phase::Loading) return;
    Script& s = ScriptFor(format);
    AdErrorInfo error;
    // Checked first, so a load without a connection does not use up a scripted failure.
    if (Application::InternetReachability() == NetworkReachability::NotReachable) {
        error = {kNoNetwork, "No internet connection"};
    } else if (s.failLoads > 0) {
        --s.failLoads;
        error = {kScriptedFailure, "Load failed (scripted)"};
    } else if (std::uniform_real_distribution<double>(0, 1)(rng_) >= s.fillRate) {
        error = {kNoFill, "No fill"};
    }
    const bool view = format == AdFormat::Banner || format == AdFormat::MRec;
    if (error.code != 0) {
        // Back to Idle before the event, so a handler may request another load at once.
        unit.phase = Unit::Phase::Idle;
        // Views retry by themselves after the refresh time; full-screen units wait for a new load
        // call.
        if (view) unit.nextLoadAt = Now() + s.refreshSeconds;
        if (view)
            View(format).OnAdLoadFailed.Raise(adUnitId, error);
        else
            FullScreen(format).OnAdLoadFailed.Raise(adUnitId, error);
        return;
    }
    const auto& creatives = AdCreatives();
    unit.creative = &creatives[std::uniform_int_distribution<size_t>(0, creatives.size() - 1)(rng_)];
    AdInfo& ad = unit.ad;
    ad = AdInfo();
    ad.adUnitIdentifier = adUnitId;
    ad.adFormat = AdFormatLabel(format);
    ad.networkName = networks_[std::uniform_int_distribution<size_t>(0, networks_.size() - 1)(rng_)];
    ad.creativeIdentifier = unit.creative->id;
    const double ecpm = std::uniform_real_distribution<double>(s.ecpmMin, std::nextafter(s.ecpmMax, 1e9))(rng_);
    // An eCPM is the price of a thousand impressions. 12.3456789 becomes 0.0123456789 per ad,
    // which rounds to 0.01234568.
    ad.revenue = std::round(ecpm / 1000.0 * 1e8) / 1e8; // whole hundred-millionths of a dollar
    // Set before OnAdLoaded, so a handler can show a full-screen ad immediately.
    unit.phase = Unit::Phase::Ready;
    if (view) {
        // The new creative has not been seen yet, so it can earn its own impression.
        unit.impressionSent = false;
        unit.nextLoadAt = Now() + s.refreshSeconds;
        View(format).OnAdLoaded.Raise(adUnitId, ad);
        // Runs after the loaded event, so listeners hear of the ad before any revenue from it, and
        // puts the new creative up if the view is visible.
        RefreshView(adUnitId, unit);
    } else {
        FullScreen(format).OnAdLoaded.Raise(adUnitId, ad);
    }
}

void AdMediation::LoadInterstitial(const std::string& adUnitId) { StartLoad(adUnitId, AdFormat::Interstitial); }
void AdMediation::LoadRewardedAd(const std::string& adUnitId) { StartLoad(adUnitId, AdFormat::Rewarded); }

bool AdMediation::IsInterstitialReady(const std::string& adUnitId) const {
    const Unit* u = FindUnit(adUnitId, AdFormat::Interstitial);
    return u && u->phase == Unit::Phase::Ready;
}
bool AdMediation::IsRewardedAdReady(const std::string& adUnitId) const {
    const Unit* u = FindUnit(adUnitId, AdFormat::Rewarded);
    return u && u->phase == Unit::Phase::Ready;
}

// ---- full-screen ads -----------------------------------------------------------------------

void AdMediation::FailDisplay(const std::string& adUnitId, AdFormat format, const AdErrorInfo& error,
                              const AdInfo& info) {
    After(0,
          [this, adUnitId, format, error, info] { FullScreen(format).OnAdDisplayFailed.Raise(adUnitId, error, info); });
}

void AdMediation::ShowInterstitial(const std::string& adUnitId, const std::string& placement, const std::string&) {
    ShowFullScreen(adUnitId, AdFormat::Interstitial, placement);
}
void AdMediation::ShowRewardedAd(const std::string& adUnitId, const std::string& placement, const std::string&) {
    ShowFullScreen(adUnitId, AdFormat::Rewarded, placement);
}

// Refuses in a fixed order: slot taken, ad not ready, scripted failure, nothing to show on. Each
// refusal is reported through OnAdDisplayFailed. Only when the presenter accepts the ad is the
// slot taken.
void AdMediation::ShowFullScreen(const std::string& adUnitId, AdFormat format, const std::string& placement) {
    AdInfo info;
    info.adUnitIdentifier = adUnitId;
    info.adFormat = AdFormatLabel(format);
    info.placement = placement;
    const Unit* found = FindUnit(adUnitId, format);
    // Asks the presenter as well, because it may be showing a full-screen ad that was not started
    // here.
    if (fullScreenShowing_ || (presenter_ && presenter_->FullScreenShowing())) {
        FailDisplay(adUnitId, format, {kFullscreenAdAlreadyShowing, "Another full-screen ad is showing"}, info);
        return;
    }
    if (!found || found->phase != Unit::Phase::Ready) {
        FailDisplay(adUnitId, format, {kAdNotReady, "The ad is not ready"}, info);
        return;
    }
    Unit& unit = UnitFor(adUnitId, format);
    // Stored on the unit so that the closing notice, which copies unit.ad, carries the same
    // placement as the display notice.
    unit.ad.placement = placement;
    info = unit.ad;
    Script& s = ScriptFor(format);
    if (s.failDisplays > 0) {
        --s.failDisplays;
        unit.phase = Unit::Phase::Idle; // a failed show uses the ad up
        FailDisplay(adUnitId, format, {kScriptedFailure, "Display failed (scripted)"}, info);
        return;
    }
    FullScreenAd ad;
    ad.format = format;
    ad.adUnitId = adUnitId;
    ad.placement = placement;
    ad.creative = unit.creative;
    // An interstitial is stretched to its close delay: 5 seconds with closing after 8 lasts 8. A
    // rewarded ad keeps its length, and the next line lowers the delay instead: 10 seconds with
    // closing after 15 can be closed at 10.
    ad.lengthSeconds = format == AdFormat::Rewarded ? s.seconds : std::max(s.seconds, s.closeAfter);
    ad.closeAfterSeconds = std::min(s.closeAfter, ad.lengthSeconds);
    AdPresenter::FullScreenEvents events;
    if (format == AdFormat::Rewarded) {
        // Just rewarded ads get this callback, so the reward depends on the presenter reporting a
        // full watch, not on the ad being closed.
        events.watchedToEnd = [this, adUnitId, info] {
            After(0, [this, adUnitId, info] { Rewarded.OnAdReceivedReward.Raise(adUnitId, AdReward(), info); });
        };
    }
    events.closed = [this, adUnitId, format](bool watched) { OnFullScreenClosed(adUnitId, format, watched); };
    // The unit is still Ready on this path, so unlike a scripted failure the ad is not used up and
    // can be shown again.
    if (!presenter_ || !presenter_->ShowFullScreen(ad, std::move(events))) {
        FailDisplay(adUnitId, format, {kNoView, "Nothing to show the ad on"}, info);
        return;
    }
    unit.phase = Unit::Phase::Showing;
    fullScreenShowing_ = true;
    // One closure raises both events, which keeps revenue directly after display.
    After(0, [this, format, adUnitId, info] {
        FullScreen(format).OnAdDisplayed.Raise(adUnitId, info);
        FullScreen(format).OnAdRevenuePaid.Raise(adUnitId, info);
    });
}

void AdMediation::OnFullScreenClosed(const std::string& adUnitId, AdFormat format, bool) {
    Unit& unit = UnitFor(adUnitId, format);
    // Copied before the queue runs, because a new load could overwrite unit.ad in the meantime.
    const AdInfo info = unit.ad;
    unit.phase = Unit::Phase::Idle; // the next one has to be loaded
    // The slot is freed before the scripted drop below, so losing the hidden notice does not block
    // later ads.
    fullScreenShowing_ = false;
    if (ScriptFor(format).dropHidden) {
        Log::Info(kTag, "mediation: the hidden notice is dropped (scripted)");
        return;
    }
    After(0, [this, adUnitId, format, info] { FullScreen(format).OnAdHidden.Raise(adUnitId, info); });
}

// ---- banner and MREC -----------------------------------------------------------------------

void AdMediation::RefreshView(const std::string& adUnitId, Unit& unit) {
    if (!presenter_) return;
    if (!unit.visible) {
        presenter_->HideAdView(unit.format);
        return;
    }
    AdViewContent content;
    content.adUnitId = adUnitId;
    content.creative = unit.creative; // a refresh under way keeps the last creative up
    content.background = unit.background;
    content.position = unit.position;
    presenter_->ShowAdView(unit.format, content);
    // With no creative nothing counts as seen. An ad loaded while hidden earns its impression when
    // the view is first shown, and repeated calls for the same creative add none.
    if (content.creative && !unit.impressionSent) {
        unit.impressionSent = true; // one impression per creative that is seen
        // The ad info is copied so that a refresh before delivery cannot change what is reported.
        After(0, [this, adUnitId, format = unit.format, info = unit.ad] {
            View(format).OnAdRevenuePaid.Raise(adUnitId, info);
        });
    }
}

void AdMediation::CreateBanner(const std::string& adUnitId, AdViewPosition position) {
    Unit& unit = UnitFor(adUnitId, AdFormat::Banner);
    // A repeated call keeps the first position and starts no second load.
    if (unit.created) return;
    unit.created = true;
    unit.position = position;
    StartLoad(adUnitId, AdFormat::Banner);
}

void AdMediation::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
    // May come before CreateBanner: the entry is made here and the colour is kept, since creating
    // sets just the flag and position.
    Unit& unit = UnitFor(adUnitId, AdFormat::Banner);
    unit.background = color;
    if (unit.visible) RefreshView(adUnitId, unit);
}

void AdMediation::ShowBanner(const std::string& adUnitId) {
    Unit& unit = UnitFor(adUnitId, AdFormat::Banner);
    if (!unit.created) return; // shows nothing until created
    unit.visible = true;
    RefreshView(adUnitId, unit);
}

void AdMediation::HideBanner(const std::string& adUnitId) {
    Unit& unit = UnitFor(adUnitId, AdFormat::Banner);
    // Nothing to do for a view that is already hidden, so the presenter is not called again.
    if (!unit.created || !unit.visible) return;
    unit.visible = false;
    RefreshView(adUnitId, unit);
}

// Unlike a banner, this starts no load; LoadMRec has to be called. Calling it again updates the
// stored position, which reaches the screen at the next RefreshView.
void AdMediation::CreateMRec(const std::string& adUnitId, AdViewPosition position) {
    Unit& unit = UnitFor(adUnitId, AdFormat::MRec);
    unit.created = true;
    unit.position = position;
}

void AdMediation::LoadMRec(const std::string& adUnitId) {
    // FindUnit is used so that a request for a view that was never created does not add an entry.
    if (const Unit* u = FindUnit(adUnitId, AdFormat::MRec); u && u->created)
        StartLoad(adUnitId, AdFormat::MRec);
    else
        ReportLoadFailed(adUnitId, AdFormat::MRec, {kInvalidAdUnit, "The MREC view was not created"});
}

void AdMediation::ShowMRec(const std::string& adUnitId) {
    Unit& unit = UnitFor(adUnitId, AdFormat::MRec);
    // A call before CreateMRec is ignored and not remembered, so it must be repeated after
    // creation.
    if (!unit.created) return;
    unit.visible = true;
    RefreshView(adUnitId, unit);
}

void AdMediation::HideMRec(const std::string& adUnitId) {
    Unit& unit = UnitFor(adUnitId, AdFormat::MRec);
    if (!unit.created || !unit.visible) return;
    // The loaded ad stays with the unit, so showing it again needs no new load, and the timed
    // refresh waits while it is hidden.
    unit.visible = false;
    RefreshView(adUnitId, unit);
}

} // namespace engine
