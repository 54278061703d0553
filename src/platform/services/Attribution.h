// Attribution: our stand-in for the attribution service: ad-revenue records and token events.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace engine {

// One advertising impression's revenue, as the attribution service takes it.
struct AttributionAdRevenue {
    explicit AttributionAdRevenue(std::string source_) : source(std::move(source_)) {}
    void SetRevenue(double amount, std::string currencyCode) {
        revenue = amount;
        currency = std::move(currencyCode);
    }
    std::string source; // the service's name for the mediation SDK
    double revenue = 0;
    std::string currency;
    std::string adRevenueNetwork, adRevenueUnit, adRevenuePlacement;
};

// An event known to the service by its token (6 letters or digits).
struct AttributionEvent {
    explicit AttributionEvent(std::string token_) : token(std::move(token_)) {}
    void AddCallbackParameter(std::string key, std::string value) {
        callbackParameters.emplace_back(std::move(key), std::move(value));
    }
    std::string token;
    std::vector<std::pair<std::string, std::string>> callbackParameters;
};

class Attribution {
public:
    static constexpr const char* kService = "attribution";
    // Type "ad_revenue", named by the source. A record without a source or currency is refused.
    static bool TrackAdRevenue(const AttributionAdRevenue& record);
    // Type "event", named by the token. A malformed token is refused (logged without the token).
    static bool TrackEvent(const AttributionEvent& event);
    static bool IsValidToken(const std::string& token);
};

} // namespace engine
