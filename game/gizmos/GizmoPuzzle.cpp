/*
 * Runs a grid puzzle that a player character stands at and works with a cursor. In the sequence
 * kinds the puzzle lights four cells in turn and the player repeats them; in the third kind tiles
 * slide into order. GizmoPuzzle_UpdateCharacter offers the nearest puzzle to a character, starts
 * the action and then passes input to GizmoPuzzle_Use, which advances the state bits and one
 * shared timer. The manager's Draw changes none of that state: light and cursor size are worked
 * out from the bits and the timer. The cell, glow and target specials are found in BeginLoad,
 * which has to run before NewGizmo or Draw can size the grid. Stand and face points are rebuilt
 * from stored offsets at each PostUpdate, so a change to a point lasts only if the offsets are
 * taken again.
 */
#include "game/gizmos/GizmoPuzzle.h"
#include "game/characters/CharacterPredicates.h"
#include "game/app/GameDrawing.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterPuzzle.h"
#include "game/characters/Players.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/ItemSlots.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoGround.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/hud/Hints.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/PickupHooks.h"
#include "game/specials/KuboSpecial.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "game/characters/GroundProbe.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

// Stays -1 until GizPuzzle_Register stores the type index; OfferNearest then has no manager to ask
// and offers nothing.
int32_t gGizmoPuzzleType = -1;

namespace {
constexpr int32_t kSoundShow = 169, kSoundRight = 170, kSoundWrong = 171, kSoundDone = 172, kSoundCursor = 173;
// Length of one step of the show. GizmoPuzzle_CellLight divides by it too, so the light's curve
// always fills the step.
constexpr float kStepTime = 0.9f;

// The special's local box; false without an engine special.
bool SpecialBox(KuboSpecial* s, float* lo, float* hi)
{
    // On false, lo and hi are left unwritten, so callers must test the result before they read
    // them.
    if (!s->object || !s->object->HasValidSpecial())
        return false;
    RySpecialGetExtents(&s->object->drawn.special, lo, hi);
    return true;
}

// The engine draws a special at one brightness: a cell's light shows through its glow.
void DrawCell(KuboSpecial* s, const float* m)
{
    if (s->object)
        s->object->Draw(m, 0);
}

void DrawOverlay(KuboSpecial* s, const float* m, float opacity)
{
    // Fully faded overlays are skipped, so callers may pass 0 for "not lit".
    if (!s->object || opacity <= 0.0f)
        return;
    // The same glow special is drawn for many cells and puzzles, so its own opacity is put back
    // after the draw; otherwise one cell's fade would carry over to later draws.
    const uint8_t kept = s->object->drawn.opacity;
    // Rounds to the nearest byte after capping at 1: 0.75 gives 191.75, stored as 191, and
    // anything above 1 gives 255.
    s->object->drawn.opacity = static_cast<uint8_t>(std::min(opacity, 1.0f) * 255.0f + 0.5f);
    s->object->Draw(m, 0);
    s->object->drawn.opacity = kept;
}

void Play(GizmoPuzzle* p, int32_t sound)
{
    GameSfx_Play(sound, p->position, 0xFFFFFFFFu);
}

template <typename Visit>
void ForEachPuzzle(GizmoManager* m, Visit visit)
{
    // A null manager gives an empty walk. The order is that of the gizmo list, which SaveProgress
    // and LoadProgress both rely on for their bit numbers.
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* p = dynamic_cast<GizmoPuzzle*>(g))
            visit(p);
}

// Starts the show from the beginning with the same sequence. Step -1 is a dark lead-in lasting the
// given time; the first cell lights when that runs out.
void Restart(GizmoPuzzle* p, float timer)
{
    p->state = (p->state & ~kPuzzleWrongEntry) | kPuzzleShowing;
    p->timer = timer;
    p->correctCells = p->litCells = 0;
    p->step = -1;
    p->soundStep = -1;
}

// Opposite directions cancel; one move a frame, left, right, up, down.
void MoveCursor(GizmoPuzzle* p, const PuzzleInput& in)
{
    const bool horizontal = in.left != in.right, vertical = in.up != in.down;
    // A horizontal press wins over a vertical one, so a diagonal moves along the row only.
    int8_t column = p->cursorColumn, row = p->cursorRow;
    if (horizontal)
        column = static_cast<int8_t>(column + (in.left ? -1 : 1));
    else if (vertical)
        row = static_cast<int8_t>(row + (in.up ? -1 : 1));
    else
        return;
    // The grid is square, so one limit serves both axes. With three columns, right from column 2
    // gives 3, is clamped back to 2 and so makes no move and no sound.
    const int8_t last = static_cast<int8_t>(p->Columns() - 1);
    column = std::clamp<int8_t>(column, 0, last);
    row = std::clamp<int8_t>(row, 0, last);
    if (column == p->cursorColumn && row == p->cursorRow)
        return;
    p->cursorColumn = column;
    p->cursorRow = row;
    Play(p, kSoundCursor);
}

void StepShow(GizmoPuzzle* p, float dt)
{
    // A show entered with no time left ends at once and goes straight to the player's turn at the
    // first step.
    if (p->timer <= 0.0f) {
        p->step = 0;
        p->state &= ~kPuzzleShowing;
        return;
    }
    p->timer = std::max(0.0f, p->timer - dt);
    // The sound comes halfway through a step (0.45 of 0.9 seconds). soundStep remembers the last
    // step heard so that it plays once, and the lead-in at step -1 stays silent.
    if (p->step >= 0 && p->timer <= 0.45f && p->soundStep != p->step) {
        p->soundStep = p->step;
        Play(p, kSoundShow);
    }
    if (p->timer > 0.0f)
        return;
    if (p->step + 1 < p->Length()) {
        ++p->step;
        p->timer = kStepTime;
        return;
    }
    // The show is over: step now counts the player's entries instead of the shown cells. The
    // half-second pause gives the cursor time to grow in, and it starts at column 1, row 1.
    p->step = 0;
    p->state = (p->state & ~kPuzzleShowing) | kPuzzlePaused;
    p->timer = 0.5f;
    p->cursorColumn = p->cursorRow = 1;
}

void StepTimers(GizmoPuzzle* p, float dt)
{
    if (p->state & kPuzzleShowing) {
        StepShow(p, dt);
        return;
    }
    if (p->timer <= 0.0f)
        return;
    // Clamping to exactly 0 matters, because GizmoPuzzle_Use accepts a pick only when the timer
    // equals 0.
    p->timer = std::max(0.0f, p->timer - dt);
    if (p->timer > 0.0f)
        return;
    // Reached once, on the frame the timer runs out; the state bits say what was being waited for.
    // A right last pick passes here twice: after 0.2 seconds entry-complete becomes complete, and
    // after 1 more second complete becomes solved and the puzzle goes inactive.
    p->state &= ~kPuzzlePaused;
    if (p->state & kPuzzleComplete) {
        p->state = (p->state & ~kPuzzleComplete) | kPuzzleSolved;
        p->SetActive(0);
    } else if (p->state & kPuzzleWrongEntry) {
        Restart(p, 1.0f);
    } else if (p->state & kPuzzleEntryComplete) {
        p->state = (p->state & ~kPuzzleEntryComplete) | kPuzzleComplete;
        // The last cell is moved to the lit set here because this branch skips the general merge
        // below.
        p->litCells |= static_cast<uint16_t>(1u << p->sequence[p->Length() - 1]);
        p->timer = 1.0f;
    } else {
        p->litCells |= p->correctCells; // the right pick's light has faded in
    }
}
// The offsets of the stand and face points, in the puzzle's unturned frame.
void TakeOffsets(GizmoPuzzle* p)
{
    // Turning by the negative angle undoes the puzzle's own turn, so PointsFromOffsets can apply
    // any later angle to the same offsets.
    const int32_t back = -static_cast<int32_t>(p->angleY);
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = p->standPoint[i] - p->position[i];
    RyVecRotateY(p->standOffset, d, back);
    for (int i = 0; i < 3; ++i)
        d[i] = p->facePoint[i] - p->position[i];
    RyVecRotateY(p->faceOffset, d, back);
}

void PointsFromOffsets(GizmoPuzzle* p)
{
    // Turn first, then add the position; the offsets are relative to the puzzle, so the other
    // order would swing its position around the world's origin.
    RyVecRotateY(p->standPoint, p->standOffset, p->angleY);
    RyVecRotateY(p->facePoint, p->faceOffset, p->angleY);
    for (int i = 0; i < 3; ++i) {
        p->standPoint[i] += p->position[i];
        p->facePoint[i] += p->position[i];
    }
}

// Sliding tiles: a direction slides the empty cell's neighbour on that side into it; once the
// tile lands, every tile in its own cell solves the puzzle.
void StepTiles(GizmoPuzzle* p, const PuzzleInput& in, float dt)
{
    // While a tile slides, step is the cell it goes to and moveSource the cell it left. The cells
    // array is changed only on landing, and input is ignored until then.
    if (p->movingTile != kPuzzleNoTile) {
        p->timer = std::max(0.0f, p->timer - dt);
        if (p->timer > 0.0f)
            return;
        if (p->step >= 0 && p->step < 9 && p->moveSource >= 0 && p->moveSource < 9) {
            p->cells[p->step] = p->movingTile;
            p->cells[p->moveSource] = kPuzzleNoTile;
            p->emptyCell = p->moveSource;
        }
        p->movingTile = kPuzzleNoTile;
        p->step = p->moveSource = -1;
        bool solved = true;
        // The empty cell is passed over, wherever it is; all other cells must hold the tile with
        // their own number.
        for (int32_t i = 0; i < 9; ++i)
            solved = solved && (i == p->emptyCell || p->cells[i] == i);
        if (solved) {
            p->state |= kPuzzleSolved;
            p->timer = 0.2f;
        }
        return;
    }
    // The solved board is held for 0.2 seconds before the puzzle goes inactive.
    if (p->state & kPuzzleSolved) {
        if (p->timer > 0.0f) {
            p->timer = std::max(0.0f, p->timer - dt);
            if (p->timer <= 0.0f)
                p->SetActive(0);
        }
        return;
    }
    if (p->timer > 0.0f || p->emptyCell < 0 || p->emptyCell >= 9)
        return;
    const bool horizontal = in.left != in.right, vertical = in.up != in.down;
    // Starts from the empty cell and steps towards the pressed side. With cell 4 empty (column 1,
    // row 1), left gives column 0, so the tile in cell 3 slides into cell 4. A step off the grid
    // is dropped further down.
    int32_t column = p->emptyCell % 3, row = p->emptyCell / 3;
    if (horizontal)
        column += in.left ? -1 : 1;
    else if (vertical)
        row += in.up ? -1 : 1;
    else
        return;
    if (column < 0 || column > 2 || row < 0 || row > 2)
        return;
    p->cursorColumn = static_cast<int8_t>(column);
    p->cursorRow = static_cast<int8_t>(row);
    p->moveSource = static_cast<int8_t>(row * 3 + column);
    p->step = p->emptyCell;
    p->movingTile = p->cells[p->moveSource];
    p->timer = 0.2f;
}
} // namespace

void GizmoPuzzle_PlaceStandPoint(WorldInfo* level, GizmoPuzzle* p)
{
    if (!p)
        return;
    // The probe starts from the puzzle's own height, so an earlier result in the stand point has
    // no effect on a new try.
    p->standPoint[1] = p->position[1];
    // Vehicle areas search ten times as far for ground.
    const float probe = level && GizmoPuzzle_VehicleArea(level) ? 50.0f : 5.0f;
    float normal[3] = {0.0f, 1.0f, 0.0f};
    // No ground leaves the probe's no-ground height, which the manager's update tries again.
    const float ground = Gizmo_GroundBelow(p->standPoint, probe, normal);
    p->standPoint[1] = ground;
    if (ground != kPuzzleNoGround)
        Gizmo_NormalAngles(normal, &p->groundYaw, &p->groundPitch);
    // Lifts the point just clear of the ground. The offsets are taken after this, since PostUpdate
    // rebuilds the point from them and would otherwise bring back the old height.
    p->standPoint[1] += 0.005f;
    TakeOffsets(p);
}

void GizmoPuzzle::OnPlacementChanged() { PointsFromOffsets(this); }

// Puts the puzzle back to unsolved and, for the sequence kinds, draws a fresh sequence and starts
// its show. The active and visible flags are not touched; LoadProgress sets them after this call.
void GizmoPuzzle::Reset(WorldInfo* level)
{
    GizmoPuzzle_PlaceStandPoint(level, this);
    state &= ~(kPuzzleSolved | kPuzzleComplete | kPuzzleShowing | kPuzzlePaused);
    if (Kind() != kPuzzleSequence3 && Kind() != kPuzzleSequence2)
        return;
    cursorColumn = cursorRow = 1;
    // Writes 4 into bits 4 to 7 of the state and keeps the other bits; the loop below fills four
    // sequence entries to match.
    state = (state & ~0xF0u) | (4u << 4);
    state &= ~(kPuzzleWrongEntry | kPuzzleEntryComplete);
    for (uint8_t i = 0; i < 9; ++i)
        cells[i] = i;
    Restart(this, kStepTime);
    // Four distinct cells, each drawn from those left.
    int8_t left[9];
    int32_t remaining = Kind() == kPuzzleSequence2 ? 4 : 9;
    for (int8_t i = 0; i < remaining; ++i)
        left[i] = i;
    for (int i = 0; i < 4; ++i) {
        const uint32_t r = Game_Random() & 0xFFFFu;
        // Scales 16 random bits to an index below remaining. The added 1 keeps the top value in
        // range: with 9 left the divisor is 7282, and 65535 / 7282 gives 8; with 1 left it is
        // 65536, which always gives 0.
        const auto pick = static_cast<int32_t>(r / (65535u / static_cast<uint32_t>(remaining) + 1u));
        sequence[i] = left[pick];
        // Closes the gap left by the drawn cell, so no cell can come up twice in one sequence.
        std::memmove(left + pick, left + pick + 1, static_cast<size_t>(remaining - pick - 1));
        --remaining;
    }
}

// Must read the fields in the order SaveData writes them. The two points read here are overwritten
// by PointsFromOffsets unless the offsets are taken from them first, which Reset does through
// GizmoPuzzle_PlaceStandPoint.
bool GizmoPuzzle::LoadData(WorldInfo*, int32_t v)
{
    flags |= kGizmoActive | kGizmoVisible;
    // Data below version 5 is refused before anything is read; the puzzle is already marked active
    // and visible by then.
    if (v < 5)
        return false;
    spare = GizmoFile_ReadFloat();
    SetKind(GizmoFile_ReadU8());
    angleX = GizmoFile_ReadU16();
    angleY = GizmoFile_ReadU16();
    GizmoFile_ReadVec3(facePoint);
    GizmoFile_ReadVec3(standPoint);
    return true;
}

bool GizmoPuzzle::SaveData(WorldInfo*)
{
    GizmoFile_WriteFloat(spare);
    GizmoFile_WriteU8(Kind());
    GizmoFile_WriteU16(angleX);
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteVec3(facePoint);
    GizmoFile_WriteVec3(standPoint);
    return true;
}

// Advances the puzzle by one frame of a character's input. True means the character goes on using
// it; false, on cancel or once it is solved and inactive, tells GizmoPuzzle_UpdateCharacter to end
// the action.
bool GizmoPuzzle_Use(GizmoPuzzle* p, const PuzzleInput& in, float dt)
{
    if (!p)
        return false;
    if (in.cancel || ((p->state & kPuzzleSolved) && !(p->flags & kGizmoActive))) {
        GizmoPuzzle_EndUse(p);
        return false;
    }
    if (p->Kind() == kPuzzleSlidingTiles) {
        if (in.select)
            p->state ^= kPuzzleShowing;
        else
            StepTiles(p, in, dt);
        return true;
    }
    if (p->Kind() != kPuzzleSequence3 && p->Kind() != kPuzzleSequence2)
        return true;
    // Frames without a select move the cursor and run the timers; a frame with one only judges the
    // pick. The cursor is locked during the show and the pause after it.
    if (!in.select) {
        if (!(p->state & (kPuzzleShowing | kPuzzlePaused)))
            MoveCursor(p, in);
        StepTimers(p, dt);
        return true;
    }
    // Picks count only when nothing is being timed, which shuts out the show, the pause, the fade
    // of the previous pick and the second after a mistake.
    if (p->timer != 0.0f || p->step < 0 || p->step >= p->Length())
        return true;
    const int32_t cell = p->CursorCell();
    if (cell != p->sequence[p->step]) {
        // A mistake keeps step where it is; when the second runs out, StepTimers clears the
        // entries and replays the whole show.
        p->state |= kPuzzleWrongEntry;
        Play(p, kSoundWrong);
        p->timer = 1.0f;
        return true;
    }
    p->correctCells |= static_cast<uint16_t>(1u << cell);
    p->timer = 0.2f;
    // The step is not advanced on the last pick, so it stays a valid index into the sequence.
    if (p->step == p->Length() - 1) {
        p->state |= kPuzzleEntryComplete;
        Play(p, kSoundDone);
    } else {
        Play(p, kSoundRight);
        ++p->step;
    }
    return true;
}

void GizmoPuzzle_EndUse(GizmoPuzzle* p)
{
    if (!p)
        return;
    // Leaves the puzzle ready to replay its show for the next user after a 0.2 second lead-in. The
    // sequence is kept, so leaving and coming back does not change the answer.
    p->state &= ~(kPuzzleWrongEntry | kPuzzlePaused);
    p->correctCells = p->litCells = 0;
    p->step = -1;
    p->soundStep = -1;
    p->timer = 0.2f;
    p->state |= kPuzzleShowing;
}

GizmoProgress* GizmoPuzzleManager::CreateProgress(WorldInfo*)
{
    // Two bit arrays with one bit per gizmo: the first holds the active flag, the second the
    // visible flag.
    return GizmoProgress_CreateBitArrays(static_cast<int32_t>(gizmos.count), 2);
}

void GizmoPuzzle_ResetProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 2)
        return;
    // With no saved state, puzzles count as active and visible.
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(1);
}

void GizmoPuzzleManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!progress || progress->count < 2)
        return;
    GizmoPuzzle_ResetProgress(level, progress);
    int32_t i = 0;
    ForEachPuzzle(this, [&](GizmoPuzzle* p) {
        // The bit number is the puzzle's place in the list, so the list must have the same order
        // when the progress is loaded again.
        progress->items[0]->SetBit(i, (p->flags & kGizmoActive) ? 1 : 0);
        progress->items[1]->SetBit(i++, (p->flags & kGizmoVisible) ? 1 : 0);
    });
}

void GizmoPuzzleManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    int32_t i = 0;
    ForEachPuzzle(this, [&](GizmoPuzzle* p) {
        // Puzzles are reset even without progress data; in that case their flags stay as they
        // were. The bits come after the reset and have the last word.
        p->Reset(level);
        if (progress && progress->count >= 2) {
            p->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            p->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
        }
        ++i;
    });
}

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kLit = 0.75f;
constexpr float kOverlayScale = 6.56168f;

// Runs from 0.75 at t = 0 down to 0 at t = 0.5 and back to 0.75 at t = 1.
float Pulse(float t) { return kLit * (1.0f - std::fabs(std::sin(t * kPi))); }

// The grid's frame: tilted by the X angle, turned by the Y angle, at the position.
void GridFrame(const GizmoPuzzle* p, float* m)
{
    RyMtxSetIdentity(m);
    RyMtxRotateX(m, p->angleX);
    RyMtxRotateY(m, p->angleY);
    // The position is written after both turns, so the turns do not move it.
    for (int i = 0; i < 3; ++i)
        m[12 + i] = p->position[i];
}

// The frame moved to a point of the grid's plane (x right, y up).
void At(const float* frame, float x, float y, float z, float* out)
{
    std::memcpy(out, frame, 16 * sizeof(float));
    for (int i = 0; i < 3; ++i)
        out[12 + i] = frame[12 + i] + x * frame[i] + y * frame[4 + i] + z * frame[8 + i];
}

// The middle of a 3 x 3 grid is the origin and rows run downwards: cell 0 is at (-w, h), cell 4 at
// (0, 0) and cell 8 at (w, -h).
void CellPoint(int32_t cell, int32_t columns, float w, float h, float* x, float* y)
{
    *x = static_cast<float>(cell % columns - 1) * w;
    *y = static_cast<float>(1 - cell / columns) * h;
}
} // namespace

float GizmoPuzzle_CellLight(const GizmoPuzzle* p, int32_t cell)
{
    if (!p || cell < 0 || cell >= 9)
        return 0.0f;
    if (p->state & kPuzzleShowing) {
        // Only the current step's cell is lit during the show; at step -1, the lead-in, none is.
        if (p->step < 0 || p->step >= 4 || p->sequence[p->step] != cell)
            return 0.0f;
        return Pulse(std::clamp((kStepTime - p->timer) / kStepTime, 0.0f, 1.0f));
    }
    // Tested before the cell's own bit, so after a mistake the whole grid pulses, not just the
    // cells entered.
    if (p->state & kPuzzleWrongEntry)
        return Pulse(std::clamp(1.0f - p->timer, 0.0f, 1.0f));
    const uint16_t bit = static_cast<uint16_t>(1u << cell);
    if (!(p->correctCells & bit) && !(p->litCells & bit))
        return 0.0f;
    if (p->state & kPuzzleComplete)
        return Pulse(std::clamp(1.0f - p->timer, 0.0f, 1.0f));
    if (p->litCells & bit)
        return kLit;
    // The newest right pick fades in while its 0.2 seconds run down: with 0.1 left it is at half,
    // 0.375. StepTimers then moves it to the lit set, which holds it at 0.75.
    return kLit * std::clamp(1.0f - p->timer / 0.2f, 0.0f, 1.0f);
}

float GizmoPuzzle_TargetScale(const GizmoPuzzle* p)
{
    if (!p || (p->state & kPuzzleShowing))
        return 0.0f;
    if (p->state & kPuzzlePaused)
        return std::clamp(1.0f - p->timer / 0.5f, 0.0f, 1.0f);
    // One full swing in the second after a mistake: twice the size with 0.75 seconds left, normal
    // at 0.5, and down to nothing at 0.25.
    if (p->state & kPuzzleWrongEntry)
        return 1.0f + std::sin(2.0f * kPi * (1.0f - p->timer));
    if (p->state & kPuzzleComplete)
        return std::clamp(p->timer, 0.0f, 1.0f);
    return 1.0f;
}

void GizmoPuzzleManager::Draw(WorldInfo*, float)
{
    float lo[3], hi[3];
    // The first cell's box sets the spacing for the whole grid. Without it only the stand point
    // markers are drawn.
    const bool sized = cellSpecials[0] && SpecialBox(cellSpecials[0], lo, hi);
    const float w = sized ? hi[0] - lo[0] : 0.0f, hgt = sized ? hi[1] - lo[1] : 0.0f;
    ForEachPuzzle(this, [&](GizmoPuzzle* p) {
        if (!(p->flags & kGizmoVisible))
            return;
        if ((p->flags & kGizmoActive) && !(p->state & kPuzzleSolved))
            TargetMarkers_Draw(nullptr, p->standPoint, p->groundYaw, p->groundPitch, 1.0f, 1.0f, -1, -1);
        if (!sized)
            return;
        float frame[16], m[16];
        GridFrame(p, frame);
        if (p->Kind() == kPuzzleSlidingTiles) {
            for (int32_t cell = 0; cell < 9; ++cell) {
                const uint8_t tile = p->cells[cell];
                // The tile in flight is still listed in its old cell, so that cell is skipped here
                // and the tile is drawn on its way below.
                if (tile >= 9 || cell == p->moveSource || !cellSpecials[tile])
                    continue;
                float x, y;
                CellPoint(cell, 3, w, hgt, &x, &y);
                At(frame, x, y, 0.0f, m);
                DrawCell(cellSpecials[tile], m);
            }
            if (p->movingTile < 9 && p->moveSource >= 0 && p->step >= 0 && cellSpecials[p->movingTile]) {
                const float f = std::clamp(1.0f - p->timer / 0.2f, 0.0f, 1.0f);
                // Eases in and out of the slide: a quarter of the time covers about 0.16 of the
                // way, half covers half.
                const float ease = f * f * (3.0f - 2.0f * f);
                float x0, y0, x1, y1;
                CellPoint(p->moveSource, 3, w, hgt, &x0, &y0);
                CellPoint(p->step, 3, w, hgt, &x1, &y1);
                At(frame, x0 + (x1 - x0) * ease, y0 + (y1 - y0) * ease, 0.0f, m);
                DrawCell(cellSpecials[p->movingTile], m);
            }
            return;
        }
        const int32_t columns = p->Columns();
        for (int32_t cell = 0; cell < columns * columns; ++cell) {
            float x, y;
            // A 2 x 2 grid takes the upper-left four places of the 3 x 3 layout.
            CellPoint(cell % columns + 3 * (cell / columns), 3, w, hgt, &x, &y);
            const float light = GizmoPuzzle_CellLight(p, cell);
            At(frame, x, y, 0.0f, m);
            if (p->Kind() == kPuzzleSequence3 && cellSpecials[cell])
                DrawCell(cellSpecials[cell], m);
            if (light > 0.0f && glowSpecial) {
                // The glow and the target are moved slightly along the grid's z axis so that they
                // do not share a plane with the cell.
                At(frame, x, y, -0.0005f, m);
                RyMtxScaleUniform(m, kOverlayScale * w);
                DrawOverlay(glowSpecial, m, light);
            }
        }
        const float factor = GizmoPuzzle_TargetScale(p);
        if ((p->flags & kGizmoActive) && targetSpecial && factor > 0.0f) {
            float x, y;
            // The same 3 x 3 numbering as the cells, so the cursor lands on the right place in
            // both grid sizes.
            CellPoint(p->cursorColumn + 3 * p->cursorRow, 3, w, hgt, &x, &y);
            At(frame, x, y, -0.0005f, m);
            RyMtxScaleUniform(m, kOverlayScale * w * factor);
            DrawOverlay(targetSpecial, m, 1.0f);
        }
    });
}

void GizmoPuzzleManager::PostUpdate(WorldInfo* level, float)
{
    // The level's ground can be probed once its collision world is there.
    const bool ready = Collision_GetWorld() != nullptr;
    ForEachPuzzle(this, [&](GizmoPuzzle* p) {
        if (!(p->flags & kGizmoVisible))
            return;
        if (ready && p->standPoint[1] == kPuzzleNoGround)
            GizmoPuzzle_PlaceStandPoint(level, p);
        // A puzzle on a moving object takes the object's placement.
        if (p->objectLink && (p->objectLink->linkFlags & kObjectLinkInUse) && GizmoBase::UpdateObjectPosition(p)) {
            float m[16]; // the puzzle's own frame is the object's
            RyMtxSetIdentity(m);
            GizmoBase::GetObjectMatrix(p, m, nullptr, false);
            // Only the position is taken from the object; the puzzle's own angles stay and still
            // turn the offsets.
            p->position[0] = m[12];
            p->position[1] = m[13];
            p->position[2] = m[14];
        }
        PointsFromOffsets(p);
    });
}

void GizmoPuzzleManager::BeginLoad(WorldInfo* level)
{
    auto find = [&](const char* name) {
        KuboSpecial* s = GizmoWorld_FindLevelSpecial(level, name);
        // The level's own copies are hidden because Draw places these specials itself, once for
        // each cell. A name that is not found leaves null, which the drawing code checks.
        if (s)
            s->SetVisible(0);
        return s;
    };
    for (int32_t i = 0; i < 9; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Ac_%d", static_cast<int>(i + 1));
        cellSpecials[i] = find(name);
    }
    targetSpecial = find("Ac_Target");
    glowSpecial = find("Ac_Glow");
}

void GizmoPuzzleManager::PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t)
{
    if (!level)
        return;
    for (const char* name : {"Bkcase_Glow", "Bkcase_Select", "Bkcase_Negative", "Bkcase_Complete", "Bkcase_Cursor"})
        LevelSfxList_Add(&level->levelSfx, nullptr, name, -1);
}

void GizmoPuzzleManager::EndLoad(WorldInfo*)
{
    ForEachPuzzle(this, [](GizmoPuzzle* p) {
        // After loading only the two sequence kinds remain: any other kind, sliding tiles
        // included, becomes the 3 x 3 sequence.
        if (p->Kind() != kPuzzleSequence2)
            p->SetKind(kPuzzleSequence3);
    });
}

GizmoBase* GizmoPuzzleManager::NewGizmo(WorldInfo*, const float* position, uint16_t)
{
    auto* p = new (std::nothrow) GizmoPuzzle();
    if (p && position) {
        std::memcpy(p->position, position, sizeof p->standPoint);
        std::memcpy(p->standPoint, position, sizeof p->standPoint);
        std::memcpy(p->facePoint, position, sizeof p->facePoint);
    }
    if (!p)
        return nullptr;
    p->flags |= kGizmoActive | kGizmoVisible;
    float lo[3], hi[3];
    if (cellSpecials[0] && SpecialBox(cellSpecials[0], lo, hi)) {
        for (int i = 0; i < 3; ++i) {
            // The grid is three cells wide and high but one deep: a cell from -0.5 to 0.5 gives
            // -1.5 to 1.5 in x and y, while z is unchanged.
            const float spread = i < 2 ? 3.0f : 1.0f;
            p->gridMin[i] = lo[i] * spread;
            p->gridMax[i] = hi[i] * spread;
        }
    }
    if (gizmoSys)
        GizmoSys_MakeUniqueName(gizmoSys, "", "puzzle", p->name, sizeof p->name);
    return p;
}

GizmoBase* GizmoPuzzleManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                          uint16_t angleY, uint16_t, int32_t)
{
    auto* source = dynamic_cast<GizmoPuzzle*>(from);
    if (!level || !source)
        return nullptr;
    auto* p = dynamic_cast<GizmoPuzzle*>(CreateGizmo(this, level, position, angleY, 0));
    if (!p)
        return nullptr;
    char name[sizeof p->name];
    std::memcpy(name, p->name, sizeof name);
    const float at[3] = {p->position[0], p->position[1], p->position[2]};
    const uint32_t flags = p->flags;
    // Every puzzle field of the template; the gizmo's own name, placement and flags stay.
    std::memcpy(p->gridMin, source->gridMin, sizeof p->gridMin);
    std::memcpy(p->gridMax, source->gridMax, sizeof p->gridMax);
    p->spare = source->spare;
    p->timer = source->timer;
    p->state = source->state;
    p->correctCells = source->correctCells;
    p->litCells = source->litCells;
    p->groundYaw = source->groundYaw;
    p->groundPitch = source->groundPitch;
    std::memcpy(p->cells, source->cells, sizeof p->cells);
    std::memcpy(p->sequence, source->sequence, sizeof p->sequence);
    p->emptyCell = source->emptyCell;
    p->step = source->step;
    p->cursorColumn = source->cursorColumn;
    p->cursorRow = source->cursorRow;
    p->moveSource = source->moveSource;
    p->movingTile = source->movingTile;
    p->soundStep = source->soundStep;
    p->angleX = source->angleX;
    p->angleY = angleY;
    std::memcpy(p->name, name, sizeof name);
    std::memcpy(p->position, at, sizeof at);
    p->flags = flags;
    // The template's angle, not the copy's, has to be undone here. PointsFromOffsets then turns
    // the offsets by the new angle, so the copy's points keep their places relative to its own
    // front.
    const int32_t back = -static_cast<int32_t>(source->angleY);
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = source->standPoint[i] - source->position[i];
    RyVecRotateY(p->standOffset, d, back);
    for (int i = 0; i < 3; ++i)
        d[i] = source->facePoint[i] - source->position[i];
    RyVecRotateY(p->faceOffset, d, back);
    PointsFromOffsets(p);
    return p;
}

GizmoManager* GizmoPuzzleManager_Create(WorldInfo*) { return new (std::nothrow) GizmoPuzzleManager(); }

void GizPuzzle_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizPuzzle", "", GizmoPuzzleManager_Create);
    descriptor->hooks.resetProgress = GizmoPuzzle_ResetProgress;
    descriptor->hooks.flags = 0x6180;
    gGizmoPuzzleType = static_cast<int32_t>(typeIndex);
}

namespace {
CharacterInstance* Of(PuzzleUser* c) { return c ? static_cast<CharacterInstance*>(c->character) : nullptr; }
} // namespace

bool PuzzleUser_ActionAllowsUse(PuzzleUser* c) { return Of(c) && Character_ActionAllowsUse(Of(c)) != 0; }

void PuzzleUser_PutAwayItem(PuzzleUser* c)
{
    if (Of(c))
        Character_PutAwayItems(Of(c), 1, 0, 1);
}

bool PuzzleUser_NotUsingGizmo(PuzzleUser* c) { return Of(c) && Character_NotUsingGizmo(Of(c)) != 0; }

void PuzzleUser_CheckUseReach(PuzzleUser* c, GizmoPuzzle* p)
{
    // Only sets a target, and leaves the old one when the check fails; GizmoPuzzle_UpdateCharacter
    // drops a target that can no longer be offered.
    if (Of(c) && Character_CheckUseReach(Of(c), GLOW_GIZPUZZLE, Gizmo_Handle(p), 0, -1))
        c->useTarget = p;
}

// The best "book" item taken out (mode 0 at once, 2 with its animation), made current.
bool PuzzleUser_SelectBook(PuzzleUser* c, int32_t mode)
{
    return Of(c) && Character_SelectBestItem(Of(c), 1u << 11, 0, 0, 0, mode, 1) != nullptr;
}

// The player characters as the hint condition reads them, refreshed at each call.
PuzzleUser* PuzzleUser_Player(int32_t slot)
{
    // One view for each slot, shared by all callers: the next call for the same slot overwrites
    // what an earlier pointer shows.
    static PuzzleUser views[kMaxPlayers];
    if (slot < 0 || slot >= kMaxPlayers || !PlayerSlots[slot])
        return nullptr;
    Character_FillPuzzleUser(PlayerSlots[slot], &views[slot]);
    return &views[slot];
}

PuzzleUserHooks gPuzzleUser;

namespace {
// Another player character is using this puzzle.
bool UsedByOtherPlayer(PuzzleUser* c, GizmoPuzzle* p)
{
    for (CharacterInstance* other : PlayerSlots)
        if (other && other != c->character && Character_IsPlayerControlled(other) &&
            other->typeBlock.action.id == gPuzzleUser.puzzleAction && other->actionGizmo == Gizmo_Handle(p))
            return true;
    return false;
}

// Starting and ending a puzzle eases the first player's camera onto its new view.
void CameraBlend(float seconds)
{
    if (GameCamera* camera = GameCam_Get(0))
        GameCam_StartBlend(camera, seconds, 0.0f, 0);
}

bool Offerable(const GizmoPuzzle* p) { return p && (p->flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible) && !(p->state & kPuzzleSolved); }

void EndPuzzleAction(PuzzleUser* c)
{
    c->actionId = -1;
    c->puzzle = nullptr;
    CameraBlend(1.0f);
}

void OfferNearest(WorldInfo* level, PuzzleUser* c)
{
    GizmoManager* m = gGizmoPuzzleType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoPuzzleType) : nullptr;
    GizmoPuzzle* best = nullptr;
    float bestD = 0.0f;
    // Reach grows with the character: a size of 0.4 reaches 1 unit across the ground. The height
    // is tested apart, with a fixed limit of 0.6.
    const float reach = 2.5f * c->size;
    ForEachPuzzle(m, [&](GizmoPuzzle* p) {
        if (!Offerable(p) || std::fabs(p->standPoint[1] - c->feet[1]) > 0.6f)
            return;
        const float dx = p->standPoint[0] - c->feet[0], dz = p->standPoint[2] - c->feet[2];
        const float d = dx * dx + dz * dz;
        // Squared distances are compared, which saves the roots; on a tie the earlier puzzle in
        // the list stays.
        if (d < reach * reach && (!best || d < bestD)) {
            best = p;
            bestD = d;
        }
    });
    if (best)
        PuzzleUser_CheckUseReach(c, best);
}
} // namespace

// Runs one character's frame at puzzles, either carrying on the puzzle action or looking for a
// puzzle to start. A negative puzzleAction switches it all off.
void GizmoPuzzle_UpdateCharacter(WorldInfo* level, PuzzleUser* c, float dt)
{
    const PuzzleUserHooks& u = gPuzzleUser;
    if (!c || !level || u.puzzleAction < 0)
        return;
    if (c->actionId >= 0 &&
        (c->actionId == u.shrugAction || c->actionId == u.lightUpAction || c->actionId == u.waitingAction))
        return;
    // Keeps last frame's answer before it is cleared, so that the book is selected only on
    // arriving at a puzzle and not on every frame there.
    const bool wasAt = c->atPuzzle;
    c->atPuzzle = false;
    c->usePrompt = false;
    if (c->actionId == u.puzzleAction) {
        // The book must stay in use for the whole action; losing it ends the action before the
        // puzzle sees any input.
        if (!c->carriesBook || !PuzzleUser_SelectBook(c, 0)) {
            EndPuzzleAction(c);
            return;
        }
        // The puzzle waits for the character to reach its puzzle animation.
        if (c->animPending)
            return;
        c->actionTimer += dt;
        if (!c->puzzle) {
            c->actionId = -1;
            return;
        }
        if (!GizmoPuzzle_Use(c->puzzle, c->input, dt))
            EndPuzzleAction(c);
        return;
    }
    // Nothing is offered while the level is being built.
    if (gBuilderMode == 1)
        return;
    if (PuzzleUser_NotUsingGizmo(c))
        OfferNearest(level, c);
    if (c->useTarget && !Offerable(c->useTarget))
        c->useTarget = nullptr;
    GizmoPuzzle* target = c->useTarget;
    // A networked start waits in "NetWait"; the wait runs out on the action timer.
    if (c->netWaitForPuzzle) {
        c->actionTimer -= dt;
        if (c->actionTimer <= 0.0f) {
            c->actionId = -1;
            c->netWaitForPuzzle = false;
        }
    }
    if (!target) {
        if (!c->netWaitForPuzzle && c->heldCannotBeTakenOut)
            PuzzleUser_PutAwayItem(c);
        return;
    }
    c->atPuzzle = true;
    if (!wasAt)
        PuzzleUser_SelectBook(c, 0);
    const bool mayUse = c->usePressed && c->active && PuzzleUser_ActionAllowsUse(c);
    // A networked start has no need of the use button; any other start only shows the prompt until
    // it is pressed and allowed.
    if (!c->netWaitForPuzzle && !mayUse) {
        c->usePrompt = true;
        return;
    }
    // Taking the book out is a step of its own: this frame only begins it, and the action can
    // start on a later frame once the book is held.
    if (!c->holdsBook) {
        PuzzleUser_SelectBook(c, 2);
        return;
    }
    if (UsedByOtherPlayer(c, target))
        return;
    c->actionId = u.puzzleAction;
    c->netWaitForPuzzle = false;
    c->puzzle = target;
    c->actionTimer = 0.0f;
    if (!c->lockFacing) {
        const float dx = target->position[0] - c->feet[0], dz = target->position[2] - c->feet[2];
        // A full turn is 65536: a puzzle straight along +x gives 16384, and one along -x gives
        // -16384, which wraps to 49152. The cast goes through a signed integer because converting
        // a negative float straight to unsigned is undefined.
        c->facing = dx == 0.0f ? static_cast<uint16_t>(dz >= 0.0f ? 0 : 32768)
                               : static_cast<uint16_t>(static_cast<int32_t>(std::atan2(dx, dz) * 32768.0f / 3.14159265f));
    }
    // Starting a puzzle shows that the player has understood, so both hints are marked as seen.
    for (const char* hint : {"BOOKCASE_NEG", "BOOKCASE_POS"})
        if (HintRecord* record = Hint_FindByName(hint, 0))
            Hint_MarkRecordSeen(record);
    CameraBlend(1.0f);
}

int32_t GizmoPuzzle_ApproachStep(PuzzleUser* c)
{
    if (!c || !c->puzzle)
        return 0;
    // Speed is proportional to the distance left: 0.2 units away gives 1 unit a second, so the
    // character slows as it nears the stand point. The vertical velocity is not touched.
    c->velocity[0] = 5.0f * (c->puzzle->standPoint[0] - c->feet[0]);
    c->velocity[2] = 5.0f * (c->puzzle->standPoint[2] - c->feet[2]);
    return 1;
}

int32_t GizmoPuzzle_HintApplies(HintRecord* record)
{
    if (!record || record->state == kHintOff || !record->id || !record->name)
        return 0;
    const bool positive = RyStrICmp(record->name, "BOOKCASE_POS") == 0;
    if (!positive && RyStrICmp(record->name, "BOOKCASE_NEG") != 0)
        return 0;
    // Slots beyond kMaxPlayers come back as null and are passed over.
    for (int32_t slot = 0; slot < 8; ++slot) {
        const PuzzleUser* c = PuzzleUser_Player(slot);
        // The positive hint is for a prompted player who carries the book, the negative one for a
        // prompted player without it; a player already at work on a puzzle triggers neither.
        if (c && c->actionId != gPuzzleUser.puzzleAction && c->usePrompt && c->carriesBook == positive)
            return 1;
    }
    return 0;
}

bool GizmoPuzzle_VehicleArea(WorldInfo* level)
{
    return Pickups_VehicleArea(level);
}
