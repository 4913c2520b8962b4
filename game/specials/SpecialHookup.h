#pragma once

// Connects the specials to the gizmo framework's and gizmo types' service
// tables, over the level's special system.

#include <cstdint>

struct WorldInfo;
struct SpecialSystem;
struct RyHSpecial;
class KuboSpecial;
class SceneObject;
class ControllerObject;

// Multi-part objects are the rigid objects of a controller rig: the rig's
// controller object in a part's slot (null for no part), its part count and
// parts, a copy of the rig in its slot through the framework's controller
// class (creation data {kind, ...}), and a rig let go through that class.
ControllerObject* Specials_PartController(SceneObject* part);
int32_t Specials_PartCount(ControllerObject* controller);
SceneObject* Specials_PartObject(ControllerObject* controller, int32_t index);
ControllerObject* Specials_CopyController(ControllerObject* from, const uintptr_t* creation);
void Specials_DestroyController(ControllerObject* controller);
// The class numbers of the scene, rigid and water objects, whose created
// objects become specials; once the framework's classes are registered.
void Specials_BindClasses();
// The level's special system; null without a level or one.
SpecialSystem* Specials_OfLevel(WorldInfo* level);
// The special system of the level (the one loading, or the current one)
// whose container holds the scene slot; null for any other slot.
SpecialSystem* Specials_OfSceneSlot(int32_t slot);
// A new instance (owner 0) of the level special that shows the scene model;
// null when the level has none.
KuboSpecial* Specials_InstanceOfModel(WorldInfo* level, const RyHSpecial* model);
// Sets the special's matrix; a body it moves is woken, so that what stands on
// it is carried.
void Specials_MoveCarrier(KuboSpecial* special, const float* matrix);
