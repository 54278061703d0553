// InputField: filtering of typed characters, focus and the shown text with its caret.
#include "platform/ui/InputField.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Font.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace engine {

// Holds one line of text and decides what may enter it. Type and SetText both pass through
// AppendFiltered, which puts each code point to Accepts; they then raise onValueChanged if the
// text differs and call Refresh. Focus is not stored here: the ui system holds it and isFocused
// asks, while Refresh turns text and focus into the placeholder and caret.
void InputField::Visit(FieldVisitor& v) {
    VisitSelectable(v);
    v("textComponent", textComponent)("placeholder", placeholder)("characterLimit", characterLimit)("text", text_);
    v.Enum("contentType", contentType,
           {{ContentType::Standard, "Standard"},
            {ContentType::IntegerNumber, "IntegerNumber"},
            {ContentType::DecimalNumber, "DecimalNumber"}});
    v("onValueChanged", onValueChanged.persistentCalls)("onEndEdit", onEndEdit.persistentCalls);
}

bool InputField::isFocused() const {
    auto* ui = World::Current().FindSystem<UiSystem>();
    // With no ui system the field counts as unfocused, so OnDisable and Submit do not go on to
    // GetSystem.
    return ui && ui->focused() == this;
}

void InputField::Focus() {
    if (IsInteractable()) World::Current().GetSystem<UiSystem>().SetFocus(this);
}

void InputField::OnPointerClick(PointerEventData&) { Focus(); }

void InputField::OnDisable() {
    Selectable::OnDisable();
    // Otherwise the ui system would still hold a disabled field as the focused one.
    if (isFocused()) World::Current().GetSystem<UiSystem>().SetFocus(nullptr);
}

void InputField::Submit() {
    if (isFocused()) World::Current().GetSystem<UiSystem>().SetFocus(nullptr); // raises onEndEdit
}

bool InputField::Accepts(uint32_t cp, size_t pos) const {
    if (cp == '\n' || cp == '\r' || cp < 32) return false; // single line
    switch (contentType) {
    case ContentType::Standard:
        return true;
    case ContentType::IntegerNumber:
        // A minus is taken only as the first character: "5-3" becomes "53".
        return (cp >= '0' && cp <= '9') || (cp == '-' && pos == 0);
    case ContentType::DecimalNumber:
        // text_ already holds what this same call has appended, so "1.2.3" becomes "1.23".
        if (cp == '.') return text_.find('.') == std::string::npos;
        return (cp >= '0' && cp <= '9') || (cp == '-' && pos == 0);
    }
    return false;
}

void InputField::AppendFiltered(const std::string& utf8) {
    // Counts code points and not bytes, so "é" uses one place of the limit.
    size_t count = 0;
    for (size_t i = 0; i < text_.size();)
        Font::DecodeUtf8(text_, i), ++count;
    for (size_t i = 0; i < utf8.size();) {
        size_t start = i;
        uint32_t cp = Font::DecodeUtf8(utf8, i);
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
        // A rejected character uses no place: with a limit of 3, "1a23" in an integer field gives
        // "123".
        if (!Accepts(cp, text_.size())) continue;
        text_.append(utf8, start, i - start);
        ++count;
    }
}

void InputField::Type(const std::string& utf8) {
    std::string before = text_;
    AppendFiltered(utf8);
    if (text_ != before) onValueChanged.Invoke(text_);
    Refresh();
}

void InputField::Backspace() {
    if (text_.empty()) return;
    size_t i = text_.size() - 1;
    // Steps back over UTF-8 continuation bytes (top bits 10) to the lead byte, so a multi-byte
    // character goes whole.
    while (i > 0 && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80)
        --i;
    text_.erase(i);
    onValueChanged.Invoke(text_);
    Refresh();
}

void InputField::SetText(const std::string& text) {
    std::string before = text_;
    // The caller may pass text() itself.
    std::string incoming = text; // NOLINT(performance-unnecessary-copy-initialization)
    // Emptied first so the limit, leading minus and single dot are judged for the new text alone.
    text_.clear();
    AppendFiltered(incoming);
    if (text_ != before) onValueChanged.Invoke(text_);
    Refresh();
}

void InputField::Refresh() {
    bool focused = isFocused();
    if (auto* ph = placeholder.Get()) {
        bool show = text_.empty() && !focused;
        // Refresh runs on every Update, so the object is touched only when its state changes.
        if (ph->activeSelf() != show) ph->SetActive(show);
    }
    if (auto* t = textComponent.Get()) {
        // A blinking caret while focused; rich tags in typed text stay literal.
        bool caret = focused && std::fmod(Time::unscaledTime(), 1.0) < 0.5;
        t->richText = false;
        // The caret goes only into the shown string; text_ and the events do not carry it.
        t->SetText(text_ + (caret ? "|" : ""));
    }
}

} // namespace engine
