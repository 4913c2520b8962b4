#pragma once

// Every neighbour step the permanent load runs.

#include "game/actions/ActionSteps.h"
#include "game/aiscript/AIScriptSteps.h"
#include "game/builder/BuilderSteps.h"
#include "game/camera/CameraSteps.h"
#include "game/characters/CharacterSteps.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/cutscenes/CutsceneSteps.h"
#include "game/displays/DisplaySteps.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/gizmos/GizmoSteps.h"
#include "game/hud/HudSteps.h"
#include "game/levels/LevelSteps.h"
#include "game/pickups/PickupSteps.h"
#include "game/app/EngineSteps.h"
#include "game/app/NeighbourSteps.h"
#include "game/vehicles/VehicleSteps.h"
