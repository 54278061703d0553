// InputField: a single-line text entry (standard, integer or decimal) that takes typed text while focused.
#pragma once
#include <string>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class Text;

class InputField : public Selectable, public PointerClickHandler {
    SPOKES_COMPONENT(InputField)
public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber };
    Ref<Text> textComponent;
    Ref<GameObject> placeholder; // shown while the text is empty and the field is not focused
    ContentType contentType = ContentType::Standard;
    int characterLimit = 0; // 0: no limit (counted in code points)
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    void Visit(FieldVisitor& v) override;
    void OnEnable() override { Refresh(); }
    void OnDisable() override;
    void Update() override { Refresh(); }
    void OnPointerClick(PointerEventData& e) override;

    const std::string& text() const { return text_; }
    // Sets the text through the same filter as typing.
    void SetText(const std::string& text);
    bool isFocused() const;
    void Focus();
    // Ends editing and raises onEndEdit.
    void Submit();

    // Typing while focused (the ui system feeds the frame's text and keys).
    void Type(const std::string& utf8);
    void Backspace();

private:
    bool Accepts(uint32_t codepoint, size_t position) const;
    void AppendFiltered(const std::string& utf8);
    void Refresh();
    std::string text_;
};

} // namespace engine
