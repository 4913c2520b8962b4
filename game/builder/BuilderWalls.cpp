/*
 * Moves the three walls of a builder level and lets a player push or pull them.
 * BuilderPushWall_Start puts the player into the push action and stores the wall's index and
 * direction in the action block; BuilderPushWall_Step reads them back on each later frame, works
 * out the new position and hands it to BuilderWall_Move. That function keeps everything tied to a
 * wall in agreement: its segments, the builder grid, the terrain's ground and editable range, and
 * the build area. The push functions work on the shared gBuilderWalls, while moving and segment
 * updates take the set as an argument.
 */
#include "game/builder/BuilderWalls.h"

#include "game/sound/GameSfx.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderSupport.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"
#include "game/actions/WallContact.h"
#include "physics/Entity.h"

#include <cmath>
#include <cstdlib>

BuilderWallSet gBuilderWalls;

namespace {

constexpr int32_t kSegments = 18;

// The piece keeps its own copy of the position, and the special, if there is one, is moved with
// it; the two must stay equal because the push code reads the copy.
void Place(BuilderWallPiece* piece, const float* p)
{
    if (!piece)
        return;
    for (int i = 0; i < 3; ++i)
        piece->position[i] = p[i];
    if (piece->special)
        piece->special->SetPosition(p);
}
void Show(BuilderWallPiece* piece, bool on)
{
    if (!piece)
        return;
    piece->visible = on ? 1 : 0;
    if (piece->special)
        piece->special->SetVisible(on ? 1 : 0);
}
void Cell(const float* p, int32_t* x, int32_t* z) { Builder_StudCellAt(p, x, z); }
BuilderTerrain* Terrain() { return BuilderTerrain_Of(gCurrentWorld); }
// The piece must not be null here, unlike in Place and Show; the caller has checked it.
void WakeBody(BuilderWallPiece* piece)
{
    RigidBody* body = piece->special ? piece->special->Body() : nullptr;
    if (body)
        body->Wake();
}
// Division rounded down, also below zero: -1 and -16 give -1, -17 gives -2. Plain division would
// turn -1 into 0 and hide segment 0 in the span test of BuilderWalls_UpdateSegments.
int32_t FloorDiv16(int32_t v) { return v >= 0 ? v / 16 : -((-v + 15) / 16); }
// Clears the push timer along with the action, so a new push starts counting from zero.
void EndPush(CharacterInstance* c)
{
    Character_SetAction(&c->typeBlock.action, -1);
    c->typeBlock.pushTimer = 0.0f;
}

} // namespace

// Looks at player-controlled characters only. BuilderPushWall_Start uses it to keep the walls to
// one pusher at a time.
int32_t Builder_AnyPlayerPushingWall()
{
    for (const CharacterInstance* p : PlayerSlots) {
        if (p && (p->stateFlags & kCharPlayerControlled) &&
            FixedAction_Is(p->typeBlock.action.id, gFixedActions.builderPushWall))
            return 1;
    }
    return 0;
}

void BuilderWalls_UpdateSegments(BuilderWallSet* set)
{
    // The visible span depends on all three walls, so with one missing the segments keep the
    // visibility they had.
    if (!set || !set->walls[0] || !set->walls[1] || !set->walls[2])
        return;
    float a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = set->walls[0]->position[i];
        b[i] = set->walls[1]->position[i];
    }
    a[0] -= 10.0f * kBuilderUnit;
    b[0] += 10.0f * kBuilderUnit;
    int32_t ax, az, bx, bz, cx, cz;
    Cell(set->walls[2]->position, &cx, &cz);
    Cell(a, &ax, &az);
    Cell(b, &bx, &bz);
    // Side segments are shown up to the back wall: cell 50 gives 50 / 16 = 3, so segments 0 to 2
    // are visible.
    const int32_t n = cz / 16; // rounds towards zero
    // Both ends are left out of the span. With cells 20 and 100, f0 is -1 and f1 is 68 / 16 = 4,
    // so segments 0 to 3 are shown.
    const int32_t f0 = FloorDiv16(ax - 32), f1 = FloorDiv16(bx - 32);
    for (int32_t i = 0; i < kSegments; ++i) {
        Show(set->rows[0][i], i < n);
        Show(set->rows[1][i], i < n);
        Show(set->rows[2][i], f0 < i && i < f1);
        Show(set->rows[3][i], f0 < i && i < f1);
    }
}

// oldP must not point into the wall itself: the wall's position is overwritten first, and the old
// and new cells are compared afterwards. A zero updateGrid still moves the wall and its limits but
// leaves grid lines and ground as they are.
void BuilderWall_Move(BuilderWallSet* set, const float* oldP, const float* newP, int32_t index, int32_t updateGrid)
{
    if (!set || !oldP || !newP || index < 0 || index > 2 || !set->walls[index])
        return;
    Place(set->walls[index], newP);
    WakeBody(set->walls[index]);
    // Every segment of the row gets the wall's own position; which of them are seen is decided by
    // visibility alone.
    for (BuilderWallPiece* segment : set->rows[index])
        Place(segment, newP);
    BuilderWalls_UpdateSegments(set);
    if (updateGrid) {
        int32_t ox, oz, nx, nz;
        Cell(oldP, &ox, &oz);
        Cell(newP, &nx, &nz);
        if (theBuilderEditor) {
            // A line is cleared only when the wall enters another cell, so the small moves within
            // one cell cost nothing.
            if (nx != ox)
                Builder_ClearWallLine(theBuilderEditor, gCurrentWorld, 0, nx);
            if (nz != oz)
                Builder_ClearWallLine(theBuilderEditor, gCurrentWorld, 1, nz);
        }
    }
    BuilderTerrain* terrain = Terrain();
    if (terrain) {
        const int32_t count = terrain->gridSize;
        int32_t ox = -1, oz = -1, nx = -1, nz = -1;
        BuilderTerrain_WorldToCell(terrain, oldP, &ox, &oz);
        BuilderTerrain_WorldToCell(terrain, newP, &nx, &nz);
        const bool newValid = nx >= 0 && nz >= 0, oldValid = ox >= 0 && oz >= 0;
        // New ground is level 6, unforced.
        auto fill = [&](int32_t x, int32_t z, int32_t w, int32_t d) { BuilderTerrain_SetArea(terrain, x, z, w, d, 6, 0, 0); };
        if (updateGrid && newValid) {
            // The wall comes in from off the grid: only the coordinate that had no cell before
            // gets fresh ground.
            if (!oldValid) {
                if (ox == -1)
                    fill(nx, 0, 1, count);
                if (oz == -1)
                    fill(0, nz, count, 1);
            } else {
                if (nx != ox)
                    fill(nx, 0, 1, count);
                // Along z only a growing index counts: going from cell 50 to 51 refills row 51,
                // going back from 51 to 50 refills nothing.
                if (nz > oz)
                    fill(0, nz, count, 1);
            }
        }
        // A wall off the grid opens its side fully: 0 for left and back, the grid size for right.
        // On the grid, a left wall in cell 10 gives 11, while a right wall in cell 60 gives 60.
        if (index == 0)
            terrain->activeRange[0] = nx == -1 ? 0 : nx + 1;
        else if (index == 1)
            terrain->activeRange[1] = nx == -1 ? count : nx;
        else
            terrain->activeRange[2] = nz == -1 ? 0 : nz + 1;
    }
    if (BuildAreaRecord* area = set->area) {
        if (index == 0)
            area->lowX = newP[0];
        else if (index == 1)
            area->highX = newP[0];
        else
            area->farZ = newP[2];
        area->flags |= 0x10000u;
        area->centreX = (area->lowX + area->highX) / 2.0f;
        // The near edge comes from the terrain, so without one centreZ keeps its earlier value.
        if (terrain)
            area->centreZ = (BuilderTerrain_GetMinZ(terrain) + area->farZ) / 2.0f;
    }
    if (theBuilderEditor)
        theBuilderEditor->changed = 1;
}

void BuilderPushWall_Start(CharacterInstance* c, uint16_t yaw)
{
    BuilderWallSet* set = &gBuilderWalls;
    if (!c || gFixedActions.builderPushWall == -1)
        return;
    // Refused while the character's special timer runs, a player is busy or a wall is being pushed
    // already. The push timer restarts, so the push has to build up anew.
    if (c->specialTimer > 0.0f || Builder_IsPlayerBusy(theBuilderEditor, -1) || Builder_AnyPlayerPushingWall()) {
        c->typeBlock.pushTimer = 0.0f;
        return;
    }
    if (!theBuilderEditor || theBuilderEditor->GetPlayerState(c->playerIndex) != kBuilderRoaming)
        return;
    int32_t index = -1;
    uint16_t pushYaw = 0;
    // The yaw must lie within 181 units, about one degree, of the wall's direction. The three
    // windows do not overlap, so their order does not matter; a missing wall leaves index at -1.
    if (set->walls[2] && std::abs(Angle_Diff16(yaw, 0)) <= 181) {
        index = 2;
        pushYaw = 0;
    } else if (set->walls[0] && std::abs(Angle_Diff16(yaw, 0xC000)) <= 181) {
        index = 0;
        pushYaw = 0xC000;
    } else if (set->walls[1] && std::abs(Angle_Diff16(yaw, 0x4000)) <= 181) {
        index = 1;
        pushYaw = 0x4000;
    }
    if (index < 0)
        return;
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, gFixedActions.builderPushWall);
    // The builder keeps no wall-push byte: it reads the push from the players' actions.
    a.animation = kAnimSuperPushPush;
    a.object = set->walls[index];
    a.angles[1] = pushYaw;
    // BuilderPushWall_Step finds the wall again through this index and takes its direction from
    // the velocity fields below.
    a.mode = static_cast<uint8_t>(index);
    // (0, 0, 1) turned about y by the push yaw.
    a.velocityX = Angle_Sin16(pushYaw);
    a.targetY = 0.0f;
    a.velocityZ = Angle_Cos16(pushYaw);
    if (!c->facingLock)
        c->facingYaw = pushYaw;
}

void BuilderPushWall_Step(CharacterInstance* c)
{
    BuilderWallSet* set = &gBuilderWalls;
    if (!c || !FixedAction_Is(c->typeBlock.action.id, gFixedActions.builderPushWall))
        return;
    CharActionBlock& a = c->typeBlock.action;
    const GamePadState* pad = c->typeBlock.control;
    if (pad && (pad->requested & 0x10u)) {
        EndPush(c);
        GameSfx_Play(70, c->centre, 0);
        return;
    }
    const int32_t index = a.mode;
    // mode is unsigned, so the upper bound is the only one to test.
    BuilderWallPiece* wall = index <= 2 ? set->walls[index] : nullptr;
    if (!wall) {
        EndPush(c);
        return;
    }
    const float tx = a.velocityX, tz = a.velocityZ;
    // The player's distance to the wall, measured along the push direction only; sliding sideways
    // does not change it.
    const float along = (wall->position[0] - c->position[0]) * tx + (wall->position[2] - c->position[2]) * tz;
    // Contact is lost outside 0.9 to 1.1 radii: with a radius of 0.5 the distance must stay
    // between 0.45 and 0.55.
    if (along > 1.1f * c->scaledRadius || along < 0.9f * c->scaledRadius) {
        EndPush(c);
        return;
    }
    const float dt = Game_FrameTime;
    a.timer += dt;
    a.animation = kAnimSuperPushIdle;
    // Without stick input the push lasts another 0.6 seconds. value is set back to zero at the end
    // of each frame with the stick tilted, so only an unbroken pause counts.
    if (!(pad && pad->stickMagnitude > 0.0f)) {
        a.value += dt;
        if (a.value >= 0.6f)
            EndPush(c);
        return;
    }
    const float width = kBuilderWallGap;
    // Limits for a level without terrain; otherwise the terrain's bounds replace them.
    float lo[3] = {-4.0f * width, 0.0f, -4.0f * width}, hi[3] = {4.0f * width, 0.0f, 4.0f * width};
    if (const BuilderTerrain* terrain = Terrain())
        BuilderTerrain_GetBounds(terrain, lo, hi);
    const uint16_t stick = c->controlYaw;
    const int32_t d = std::abs(Angle_Diff16(stick, a.angles[1]));
    float p[3] = {wall->position[0], wall->position[1], wall->position[2]};
    bool pulling = false;
    // Within about 70 degrees of the push direction the wall moves out, beyond about 110 it moves
    // in, and between the two the stick asks for no movement. The speed is 0.8 units a second.
    if (d < 12743) {
        a.animation = kAnimSuperPushPush;
        p[0] += tx * 0.8f * dt;
        p[2] += tz * 0.8f * dt;
    } else if (d > 20024) {
        a.animation = kAnimSuperPushPull;
        p[0] -= tx * 0.8f * dt;
        p[2] -= tz * 0.8f * dt;
        pulling = true;
    }
    if (index == 0) {
        if (p[0] < lo[0])
            p[0] = lo[0] - 0.001f;
        // Tested after the outer bound, so the minimum gap to the opposite wall has the last word.
        if (set->walls[1] && p[0] > set->walls[1]->position[0] - width)
            p[0] = set->walls[1]->position[0] - width;
    } else if (index == 1) {
        if (p[0] > hi[0])
            p[0] = hi[0];
        if (set->walls[0] && p[0] < set->walls[0]->position[0] + width)
            p[0] = set->walls[0]->position[0] + width;
    } else {
        if (p[2] > hi[2])
            p[2] = hi[2];
        else if (p[2] < lo[2] + width)
            p[2] = lo[2] + width;
    }
    bool blocked = false;
    if (pulling) {
        // The wall may not pass what has been built.
        auto limit = [&](const float* mn, const float* mx) {
            if (index == 0 && p[0] >= mn[0] - 0.001f) {
                p[0] = mn[0] - 0.001f;
                blocked = true;
            } else if (index == 1 && p[0] <= mx[0] + 0.001f) {
                p[0] = mx[0] + 0.001f;
                blocked = true;
            } else if (index == 2 && p[2] <= mx[2] + 0.001f) {
                p[2] = mx[2] + 0.001f;
                blocked = true;
            }
        };
        float mn[3], mx[3];
        // With the button down, raised ground does not stop the wall. The move then counts as
        // unblocked, and the cells it enters are set back to plain ground.
        const bool special = pad && (pad->words[1] & gJumpTuning.specialButton);
        const BuilderTerrain* terrain = Terrain();
        if (terrain && !special && BuilderTerrain_GetRaisedBounds(terrain, mn, mx))
            limit(mn, mx);
        const bool specialNew = pad && (pad->requested & gJumpTuning.specialButton);
        if (theBuilderEditor && !specialNew && Builder_GetPiecesBounds(theBuilderEditor, mn, mx))
            limit(mn, mx);
        // No builder icon object is loaded: a blocked wall shows no icon over the player.
    }
    if (p[0] != wall->position[0] || p[2] != wall->position[2]) {
        // Copies are needed because BuilderWall_Move overwrites the wall's position before it
        // compares the cells; with the wall's own array as the old position, no cell would seem to
        // change.
        const float old[3] = {wall->position[0], wall->position[1], wall->position[2]};
        const float moved[3] = {p[0], old[1], p[2]};
        // A wall stopped by something built moves up to it without the grid update, so that the
        // cells it touches are not cleared.
        BuilderWall_Move(set, old, moved, index, blocked ? 0 : 1);
    }
    a.value = 0.0f;
}
