// FlowComponents: the level flow and time-scale components by their scene-file names.
#include "flow/FlowComponents.h"

#include "flow/BonusLevelController.h"
#include "flow/BonusLevelOffer.h"
#include "flow/BossScene.h"
#include "flow/JoystickInput.h"
#include "flow/Level.h"
#include "flow/LevelChecker.h"
#include "flow/LevelController.h"
#include "flow/SpawnPointHandler.h"
#include "flow/Testing.h"
#include "flow/TimeScaleController.h"
#include "platform/serial/ComponentRegistry.h"

// Gives the registry the ten component types of the flow module, one Register call each, so that
// scenes can refer to them by name; a new component type needs its include and its own line here,
// and registration has to precede loading a scene that uses it.
void RegisterFlowComponents(engine::ComponentRegistry& registry) {
    registry.Register<LevelController>();
    registry.Register<Level>();
    registry.Register<SpawnPointHandler>();
    registry.Register<BonusLevelController>();
    registry.Register<BonusLevelOffer>();
    registry.Register<BossScene>();
    registry.Register<LevelChecker>();
    registry.Register<TimeScaleController>();
    registry.Register<JoystickInput>();
    registry.Register<Testing>();
}
