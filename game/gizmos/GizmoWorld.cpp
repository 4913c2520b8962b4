#include "game/gizmos/GizmoWorld.h"

GizmoWorldHooks gGizmoWorld = {};
