// CoinsBar: the balance in the same notation as every other amount, without the icon tag.
#include "screens/CoinsBar.h"

#include "flow/GlobalPrefs.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"
#include "screens/CurrencyConverter.h"

std::string CoinsBar::ConvertToMetricPrefixNotation(float d) {
    char buf[64];
    return std::string(buf, CurrencyConverter::Format(d, CurrencyConverter::Icon::None, buf, sizeof buf));
}

std::string CoinsBar::Coins() {
    return ConvertToMetricPrefixNotation(static_cast<float>(Keldrin::Tools::GlobalPrefs::TotalCash()));
}

void CoinsBar::Visit(engine::FieldVisitor& v) { v("cashTxt", cashTxt); }

void CoinsBar::OnEnable() {
    if (engine::Text* t = cashTxt.Get()) t->SetText(Coins());
}
