// UiComponents: the interface toolkit's scene-file names.
#include "platform/ui/UiComponents.h"

#include "platform/serial/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScreenLabel.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace engine {

// Hands the toolkit's concrete component types to the given registry, one Register call per type.
// Shared bases such as Graphic and Selectable are not in the list, only the types that sit on
// objects themselves. No state is kept here: the registry passed in holds the result, and a new
// component needs its header and a line below.
void RegisterUiComponents(ComponentRegistry& r) {
    r.Register<RectTransform>();
    r.Register<Canvas>();
    r.Register<CanvasGroup>();
    r.Register<RectMask2D>();
    r.Register<ScreenLabel>();
    r.Register<Image>();
    r.Register<RawImage>();
    r.Register<Text>();
    r.Register<Button>();
    r.Register<Toggle>();
    r.Register<Slider>();
    r.Register<InputField>();
    r.Register<ScrollRect>();
    r.Register<HorizontalLayoutGroup>();
    r.Register<Joystick>();
}

} // namespace engine
