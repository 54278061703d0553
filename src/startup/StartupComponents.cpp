// StartupComponents: the splash and loading components by their scene-file names.
#include "startup/StartupComponents.h"

#include "platform/serial/ComponentRegistry.h"
#include "platform/ui/UiEvent.h"
#include "startup/LoadingTimeout.h"
#include "startup/LoadingViewController.h"
#include "startup/SplashController.h"

void RegisterStartupComponents(engine::ComponentRegistry& registry) {
    registry.Register<SplashController>();
    registry.Register<LoadingViewController>();
    registry.Register<LoadingTimeout>();
    // The loading scene's memory-test button.
    engine::UiActions::Register(
        LoadingViewController::kTypeName, "SetRAM",
        [](engine::Component& c, const std::string&) { static_cast<LoadingViewController&>(c).SetRAM(); });
}
