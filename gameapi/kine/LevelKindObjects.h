#pragma once

// Mechanism level objects made by kind for gizmos (spinners, levers, and the
// kinds of cauldrons and signals), known to their owners by a small id so
// that gizmo records hold no pointer into the physics glue.

#include <cstdint>

class RigidObject;

// Resets the matrix to identity and makes the kind's mechanism object at it
// (kinds 0, 1 and 9: "Spinner_default_Base", "Spinner_default_Arm",
// "lever_base"); the object's id, or -1 when it cannot be made.
int32_t LevelObjects_CreateKindObject(float* matrix, int32_t kind);
// Destroys the object of the id; -1, an unknown id or one whose object its
// level already destroyed are ignored.
void LevelObject_Release(int32_t id);
// The object of the id while its level still holds it, else null.
RigidObject* LevelObject_Find(int32_t id);
