#pragma once

// The level container's hint manager, as far as the core makes it.

class BaseThing;
class GizmoHintManager;
class LevelContainer;

// A hint manager owned by the container; null until hint gizmos exist.
GizmoHintManager* GizmoHintManager_Create(LevelContainer* container);
BaseThing* GizmoHintManager_AsThing(GizmoHintManager* manager);
