// RaceComponents: the race module's components, by the names scene files use.
#include "race/RaceComponents.h"

#include "platform/serial/ComponentRegistry.h"
#include "race/Boss.h"
#include "race/CompetitiveNPC.h"
#include "race/FileReader.h"
#include "race/LinqDebugger.h"
#include "race/NPC.h"
#include "race/NameAssigner.h"
#include "race/NpcEnabler.h"
#include "race/NpcGenerator.h"
#include "race/NpcHitSetter.h"
#include "race/NpcHitUI.h"
#include "race/PositionSetter.h"
#include "race/ProgressBar.h"
#include "race/Randomizer.h"
#include "race/RankManager.h"
#include "race/TrackPoint.h"
#include "race/WaypointsManager.h"

// Hands the race module's component types to the given registry, with one Register call per type.
// The list is kept by hand, so a new component here needs both its include and its own line. Types
// that work together at run time are still registered one by one: TrackPoint reports to
// RankManager and reads WaypointsManager, yet each of the three has its own call.
void RegisterRaceComponents(engine::ComponentRegistry& registry) {
    registry.Register<NPC>();
    registry.Register<CompetitiveNPC>();
    registry.Register<Boss>();
    registry.Register<NpcEnabler>();
    registry.Register<NpcHitSetter>();
    registry.Register<NpcHitUI>();
    registry.Register<NameAssigner>();
    registry.Register<Randomizer>();
    registry.Register<NpcGenerator>();
    registry.Register<FileReader>();
    registry.Register<LinqDebugger>();
    registry.Register<WaypointsManager>();
    registry.Register<TrackPoint>();
    registry.Register<RankManager>();
    registry.Register<PositionSetter>();
    registry.Register<ProgressBar>();
}
