#pragma once

// A magic target's set as its file makes one: a set of the level's animation
// system over level objects of its own, each animated from frame 0 to its
// frame count. Tests move it by the set's own routines (play, jump to an end).

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/LevelAnimSetsTestSupport_test.h"

#include <cstring>
#include <string>
#include <vector>

namespace gizmo_test {

struct MagicSetObject {
    std::string name;
    int32_t frames = 10; // 0: a still object
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Adds the level object of the name, played from frame 0 to the end frame, as the file's block would.
inline void AddMagicSetObject(GameAnimSet* set, const std::string& name, float endFrame)
{
    GizmoObjectRef ref;
    std::strncpy(ref.name, name.c_str(), sizeof ref.name - 1);
    ref.b = endFrame;
    GizmoMagic_AddSetObject(set, ref);
}

// The set holds the objects in the order given; its owner destroys it.
inline GameAnimSet* MakeMagicSet(WorldInfo& level, LevelAnimSets& anims, const std::vector<MagicSetObject>& objects)
{
    GameAnimSet* set = GizmoMagic_CreateSet(&level);
    for (const MagicSetObject& o : objects) {
        anims.Add(o.name.c_str(), o.frames, o.x, o.y, o.z);
        AddMagicSetObject(set, o.name, static_cast<float>(o.frames));
    }
    return set;
}

// The target plays the set in place of the empty one its type made it.
inline void GiveMagicSet(GizmoMagic* target, GameAnimSet* set)
{
    if (target->animSet)
        GizmoMagic_DestroySet(target->animSet);
    target->animSet = set;
}

// One frame of the level with the set playing toward its end: between its poses.
inline void PlayPartway(LevelAnimSets& anims, GameAnimSet* set)
{
    GameAnimSet_Play(set, 1.0f, 0, 0);
    anims.Frame();
}

} // namespace gizmo_test
