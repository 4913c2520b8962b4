#pragma once

// Obstacles with the level's real animation sets: each one given a set over an
// animated level object of its own, its play state and speed read back from
// the set itself. Made after the level record is ready and let go after the
// gizmos, like the level's animation sets it stands on.

#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/LevelAnimSetsTestSupport_test.h"
#include "game/specials/KuboSpecial.h"

#include <string>

namespace gizmo_test {

class ObstacleSets {
public:
    explicit ObstacleSets(WorldInfo& level) : level_(level), anims(level) {}
    // The sets the obstacles did not let go go before the level objects they play.
    ~ObstacleSets()
    {
        while (anims.animSys.allSets.head)
            GameAnimSet_Destroy(anims.animSys.allSets.head->set);
    }
    ObstacleSets(const ObstacleSets&) = delete;
    ObstacleSets& operator=(const ObstacleSets&) = delete;

    // A set of the level over one animated object of the frames, as the
    // obstacle's own (in place of the empty one it was made with), resting at its start.
    GameAnimSet* Give(GizmoObstacle* o, int32_t frames = kFrames)
    {
        const std::string name = "obstacle" + std::to_string(made_++);
        anims.Add(name.c_str(), frames);
        if (o->animSetPtr)
            GameAnimSet_Destroy(o->animSetPtr);
        GameAnimSet* set = GameAnimSet_Create(&level_, 0);
        GameAnimObj_CreateByName(set, name.c_str(), 1.0f, 1.0e9f, 1, 1);
        GameAnimSet_JumpToStart(set);
        o->animSetPtr = set;
        return set;
    }

    // The speed the set's objects play at (0 when stopped).
    static float Speed(const GizmoObstacle* o) { return GameAnimSet_GetSpeed(o->animSetPtr); }
    static bool Playing(const GizmoObstacle* o) { return o->animSetPtr->updatingNode != nullptr; }

    // Whether the set was stopped since the level's last animation frame.
    static bool Stopped(const GizmoObstacle* o) { return (o->animSetPtr->flags & kGameAnimSetStopped) != 0; }

    // Puts the set at rest (speed 0, no stop pending) at its start, its end or
    // between them, or playing forwards or backwards at speed 1 between them.
    static void PutAt(GizmoObstacle* o, int32_t state)
    {
        GameAnimSet* set = o->animSetPtr;
        GameAnimSet_StopAll(set);
        GameAnimSet_StopUpdating(set);
        if (state == kGameAnimAtEnd)
            GameAnimSet_JumpToEnd(set);
        else
            GameAnimSet_JumpToStart(set);
        for (GameAnimObj* obj = set->objects; obj; obj = obj->next) {
            if (state != kGameAnimAtStart && state != kGameAnimAtEnd) {
                const float mid = 0.5f * (obj->startFrame + obj->endFrame);
                obj->special->SetAnimTime(mid);
                obj->special->GotoAnimTime(mid);
            }
            obj->special->SetAnimSpeed(0.0f);
        }
        GameAnimSet_UpdateState(set);
        // A frame of the level's animations lets the stop go.
        GameAnimSys_Update(set->system);
        if (state == kGameAnimForwards || state == kGameAnimBackwards) {
            GameAnimSet_Play(set, state == kGameAnimForwards ? 1.0f : -1.0f, 0, 0);
            GameAnimSys_Update(set->system); // the frame that reports it playing
        }
    }

    // Puts the set at rest at the frame of its objects' animation (their played
    // frames: 1 is the start, kFrames the end).
    static void PutAtFrame(GizmoObstacle* o, float frame)
    {
        GameAnimSet* set = o->animSetPtr;
        GameAnimSet_StopAll(set);
        GameAnimSet_StopUpdating(set);
        for (GameAnimObj* obj = set->objects; obj; obj = obj->next) {
            obj->special->SetAnimTime(frame);
            obj->special->GotoAnimTime(frame);
            obj->special->SetAnimSpeed(0.0f);
        }
        GameAnimSet_UpdateState(set);
        GameAnimSys_Update(set->system);
    }

    // The set playing forwards at speed 1 from the frame, as the level's frame reports it.
    static void PlayFrom(GizmoObstacle* o, float frame)
    {
        PutAtFrame(o, frame);
        GameAnimSet_Play(o->animSetPtr, 1.0f, 0, 0);
        GameAnimSys_Update(o->animSetPtr->system);
    }

    // The frame a set resting at its start or end leaves it toward the other: it
    // plays, its state still that end until the level's next animation frame.
    static void PlayAway(GizmoObstacle* o)
    {
        GameAnimSet_Play(o->animSetPtr, o->animSetPtr->state == kGameAnimAtEnd ? -1.0f : 1.0f, 0, 0);
    }

    // The frame the set has just come to rest at its start or end: its stop is not let go yet.
    static void Arrive(GizmoObstacle* o, int32_t end)
    {
        PutAt(o, end);
        GameAnimSet_Finish(o->animSetPtr);
    }

    // Moves the objects to the frame behind the set's back: its play state is not refreshed.
    static void MoveObjectsTo(GizmoObstacle* o, float frame)
    {
        for (GameAnimObj* obj = o->animSetPtr->objects; obj; obj = obj->next) {
            obj->special->SetAnimTime(frame);
            obj->special->GotoAnimTime(frame);
        }
    }

    // Whether the set's (first) object is shown.
    static bool Shown(const GizmoObstacle* o) { return o->animSetPtr->objects->special->object->IsVisible() != 0; }

    // The level's animation frame that reports how the sets play; their objects do not move.
    void Report() { GameAnimSys_Update(&anims.animSys); }

    static constexpr int32_t kFrames = 10;

private:
    WorldInfo& level_;
    int32_t made_ = 0;

public:
    LevelAnimSets anims;
};

} // namespace gizmo_test
