/*
 * Loads the kit scenes of a level, finds their parts by name and draws them, and runs the pop-up
 * and the counting when a kit piece is collected. Loading fills a table indexed by character-list
 * row, and drawing reaches a kit only through that table, so the release must run while the level
 * buffer behind it is intact. A collected piece is counted at once; the finished count rises
 * later, from the pop-up's end callback. Both counts choose between the bonus counter and the
 * level's own records by the current level's flags. gZorezir holds the table, the secondary arena,
 * the icon slot and the finish hook.
 */
#include "game/levels/Zorezir.h"

#include "game/camera/GameCamera.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/hud/GameTimers.h"
#include "game/chartypes/CharText.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/CollectedKits.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupCollect.h"
#include "game/pickups/PickupHooks.h"
#include "game/levels/EffectSlots.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/basics/GameAngles.h"
#include "game/app/GameDrawing.h"
#include "game/basics/GameMaths.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/levels/ResourceRefAccessors.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>

const char* const kZorezirAxisNames[kZorezirAxes] = {"NegX", "PosX", "NegY", "PosY", "NegZ", "PosZ"};

ZorezirState gZorezir;

namespace {

constexpr float kCounterStart[2] = {-1.275f, -1.3f};
constexpr float kCounterEnd[2] = {-0.725f, -0.67f};
constexpr float kIconScale = 0.25f;
constexpr float kIconRaise = 0.03f;
constexpr float kTextSize = 0.5f;
constexpr float kTextDrop = -0.1f;
constexpr int32_t kSoundFinished = 59;

uint8_t* Align4(uint8_t* p) { return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 3) & ~uintptr_t(3)); }

// Rounds the cursor up to T's alignment and moves it only when n objects fit, so a failed take
// uses nothing. With an alignment of 8, a cursor at 0x1003 gives an object at 0x1008. The memory
// is not initialised: callers assign or clear it before use.
template <typename T> T* Take(uint8_t** cursor, uint8_t* end, int32_t n = 1)
{
    if (!cursor || !*cursor || n <= 0)
        return nullptr;
    uint8_t* at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(*cursor) + alignof(T) - 1) & ~(alignof(T) - 1));
    if (at > end || static_cast<size_t>(end - at) < sizeof(T) * n)
        return nullptr;
    *cursor = at + sizeof(T) * n;
    return reinterpret_cast<T*>(at);
}

const float* SpecialMatrix(const RyHSpecial* h) { return RySpecialGetMatrix(h); }
// The rings turn with the free-running game clock.
float Clock() { return gGameTimers.free.time; }

void ScenePath(char* out, size_t size, const char* name)
{
    std::snprintf(out, size, "chars\\doravavu\\%s\\%s.gsc", name, name);
}

constexpr uint32_t kLevelBonus = 0x2;          // second flag word
constexpr uint32_t kLevelComplete = 1u << 27;  // second flag word

const LevelRecord* CurrentLevel() { return gCurrentWorld ? gCurrentWorld->level : nullptr; }

// The current kit's icon: the kit pickups' model while the level's area has a kit.
const WorldTextObject* CurrentKitIcon()
{
    // Callers get a pointer to this one object, so the next successful call overwrites what an
    // earlier one returned.
    static WorldTextObject icon;
    const WorldInfo* w = gCurrentWorld;
    if (!w || !w->area || w->area->zorezirChar < 0 || gZorezir.iconSlot < 0)
        return nullptr;
    return Pickups_ModelObject(gZorezir.iconSlot, &icon) ? &icon : nullptr;
}

void SoundAt(int32_t id, const float* position) { GameSfx_Play(id, position, 0); }
void RumbleAll(float strength) { GamePad_RumbleAllPlayers(strength, 0.0f, 0); }

// The pick-up's flash: the "Zorezir" row of the effect slot table.
constexpr int32_t kZorezirEffectSlot = 128;
void SpawnFlash(const float* position) { Effect_SpawnRef(gEffectSlots[kZorezirEffectSlot], position, 1); }

// Without a default camera the yaw counts as 0, and a pop-up then starts at the pickup's own
// angle.
uint16_t DefaultCameraYaw() { return gGameCamDefault ? static_cast<uint16_t>(gGameCamDefault->yaw) : 0; }
void JoltDefault(float amplitude)
{
    if (gGameCamDefault)
        GameCam_Jolt(gGameCamDefault, amplitude, 0, nullptr);
}

} // namespace

// The bonus test comes first, so a bonus level counts the piece even with its complete flag set,
// unlike Zorezir_CountFinished. No name is listed there. A plain level lists the name under its
// index until it has kLevelKitPieces pieces or is complete.
void Zorezir_CountPiece(const char* kitName)
{
    const LevelRecord* level = CurrentLevel();
    if (!level)
        return;
    if (level->flags2 & kLevelBonus) {
        ++gBonusKits.collected;
        return;
    }
    if (gCollectedKits.levelPieces < kLevelKitPieces && !(level->flags2 & kLevelComplete))
        CollectedKits_Add(kitName, level->index);
}

void Zorezir_CountFinished()
{
    const LevelRecord* level = CurrentLevel();
    if (!level || (level->flags2 & kLevelComplete))
        return;
    // The game gives no event for the last bonus kit or for every kit of a level: the counters only count.
    if (level->flags2 & kLevelBonus) {
        BonusKitCounter& b = gBonusKits;
        if (b.count < b.limit)
            ++b.count;
        return;
    }
    // Only kit pickups raise these pop-ups.
    LevelKitCount& k = gLevelKits;
    if (k.count < k.total)
        ++k.count;
}

// Tries one number on all six axes before going to the next, so NegX_0, PosZ_0 and NegX_2 are
// stored in that order and missing names leave no gap. The parts are taken one by one from the
// cursor but later indexed as an array from the first, so nothing else may be taken from the
// cursor inside this loop.
void Zorezir_FindParts(ZorezirModel* m, const char* name, int32_t perAxis, uint8_t** cursor, uint8_t* end)
{
    if (!m)
        return;
    m->parts = nullptr;
    m->count = 0;
    if (!m->scene || !name) {
        m->state = -1;
        return;
    }
    if (cursor && *cursor)
        *cursor = Align4(*cursor);
    uint8_t perAxisCount[kZorezirAxes] = {};
    ZorezirPart* first = nullptr;
    for (int32_t i = 0; i < perAxis; ++i)
        for (int32_t a = 0; a < kZorezirAxes; ++a) {
            char part[96];
            std::snprintf(part, sizeof part, "%s_%s_%i", name, kZorezirAxisNames[a], i);
            RyHSpecial handle = {};
            // The count is a single byte; stopping at 255 keeps it from wrapping to 0.
            if (!RySpecialFind(m->scene, &handle, part) || m->count == 255)
                continue;
            ZorezirPart* p = Take<ZorezirPart>(cursor, end);
            if (!p)
                continue; // no room: the part stays out
            if (!first)
                first = p;
            *p = ZorezirPart{};
            p->handle = handle;
            const float* rest = SpecialMatrix(&handle);
            // A part without a matrix gets the identity and so draws right at the kit's own
            // matrix.
            std::memcpy(p->rest, rest ? rest : RyMtxIdentity, sizeof p->rest);
            p->axis = static_cast<uint8_t>(a);
            // The order counts the parts found, not the number in the name: NegX_0 and NegX_2 get
            // 0 and 1.
            p->order = perAxisCount[a]++;
            ++m->count;
        }
    char shadow[96];
    std::snprintf(shadow, sizeof shadow, "%s_shadow", name);
    m->shadow = RyHSpecial{};
    RySpecialFind(m->scene, &m->shadow, shadow);
    m->parts = m->count ? first : nullptr;
    if (!m->count)
        m->state = -1;
}

// Loads the scene alone. The parts stay null until Zorezir_FindParts runs on the model. The model
// is overwritten without releasing a scene it held, so the caller must keep that pointer if the
// scene still has to be released.
void Zorezir_LoadModel(ZorezirModel* m, int32_t characterId, const char* name, uint8_t** cursor, uint8_t* end)
{
    if (!m)
        return;
    *m = ZorezirModel{};
    m->state = -1;
    m->characterId = static_cast<int16_t>(characterId);
    if (characterId < 0 || !name)
        return;
    char path[160];
    ScenePath(path, sizeof path, name);
    // The value returned here goes back in after the load, whether or not a scene came of it, so
    // later loads keep their mode.
    const uint32_t mode = RySetLoadMode(1);
    m->scene = RySceneLoad(cursor, end, path);
    RySetLoadMode(mode);
}

// Takes the row table from the cursor first, then a record, a scene and the parts for each kit it
// accepts. A kit that is turned down or has no scene leaves its row null and the loop goes on;
// only a lack of room for a record ends it.
void Doravavu_LoadLevelModels(const LevelKit* kits, int32_t kitCount, int32_t rows, uint8_t** cursor, uint8_t* end)
{
    ZorezirState& z = gZorezir;
    // Noted before any early return, so that the release can wind the secondary arena back to this
    // point.
    z.savedSecondary = z.secondary.cursor;
    z.models = nullptr;
    z.modelCount = 0;
    if (!cursor || !*cursor || rows <= 0)
        return;
    *cursor = Align4(*cursor);
    z.models = Take<ZorezirModel*>(cursor, end, rows);
    if (!z.models)
        return;
    // Rows without a kit must read null, because Zorezir_Model hands out the entry as it is.
    std::memset(z.models, 0, sizeof(ZorezirModel*) * rows);
    z.modelCount = rows;
    // The place in the list picks the arena, not the number loaded so far: entry 18 goes to the
    // secondary arena even when entries 3 and 7 were skipped.
    for (int32_t k = 0; kits && k < kitCount; ++k) {
        const LevelKit& kit = kits[k];
        if (kit.characterId < 0 || kit.characterId >= rows || !kit.name || kit.noSceneWhenPlayable ||
            !CharTable_FindRecord(nullptr, nullptr, kit.characterId))
            continue; // a kit's scene loads only for a character whose record is loaded
        // Taken before the alignment, so giving a record back also returns its padding.
        uint8_t* before = *cursor;
        ZorezirModel* m = Take<ZorezirModel>(cursor, end);
        if (!m)
            break;
        *m = ZorezirModel{};
        m->characterId = kit.characterId;
        char path[160];
        ScenePath(path, sizeof path, kit.name);
        // The first kits go into the level's bump region, later ones into the secondary arena.
        m->scene = k < kZorezirBumpKits ? RySceneLoad(cursor, end, path)
                   : z.secondary.cursor ? RySceneLoad(&z.secondary.cursor, z.secondary.end, path)
                                        : nullptr;
        if (!m->scene) {
            // The record can go back only if the failed load left the cursor right behind it.
            // Otherwise something was taken after it, and winding back would hand that memory out
            // again.
            if (*cursor == reinterpret_cast<uint8_t*>(m + 1))
                *cursor = before; // the record goes back to the cursor
            continue;
        }
        // The parts come from the level's cursor even when the scene lies in the secondary arena.
        Zorezir_FindParts(m, kit.name, kZorezirPartsPerAxis, cursor, end);
        z.models[kit.characterId] = m;
    }
}

// Releases the scenes and nulls the rows, but leaves the table pointer and its length to the
// caller. The records lie in the level buffer and are not freed one by one.
void Doravavu_ReleaseLevelModels()
{
    ZorezirState& z = gZorezir;
    if (z.extraScene)
        SceneData_Release(z.extraScene);
    z.extraScene = nullptr;
    for (int32_t i = 0; z.models && i < z.modelCount; ++i) {
        if (z.models[i] && z.models[i]->scene)
            SceneData_Release(z.models[i]->scene);
        z.models[i] = nullptr;
    }
    // Wound back only after the scenes in the arena have been released, since the next load may
    // write over them.
    if (z.savedSecondary)
        z.secondary.cursor = z.savedSecondary;
}

ZorezirModel* Zorezir_Model(int32_t id)
{
    return gZorezir.models && id >= 0 && id < gZorezir.modelCount ? gZorezir.models[id] : nullptr;
}

// Combines each part's rest matrix with the kit's matrix. A mirrored copy follows only for a
// non-zero axis and a real coordinate, and it is made from the finished world matrix, so each part
// is reflected where it stands.
void Zorezir_Draw(int32_t id, const float* matrix, int32_t axis, float coordinate, float alternative)
{
    const ZorezirModel* m = Zorezir_Model(id);
    if (!m || !m->parts || !matrix)
        return;
    for (int32_t i = 0; i < m->count; ++i) {
        const ZorezirPart& p = m->parts[i];
        if (!RySpecialIsValid(&p.handle))
            continue;
        float world[16];
        RyMtxMul(world, p.rest, matrix);
        RySpecialDraw(&p.handle, world, nullptr);
        float mirrored[16];
        if (axis && coordinate != kNoCoordinate && Matrix_MirrorAxis(world, axis, coordinate, alternative, mirrored))
            RySpecialDraw(&p.handle, mirrored, nullptr);
    }
}

void Zorezir_CounterText(int32_t n, int32_t total, char* out, int32_t size)
{
    if (!out || size <= 0)
        return;
    // With a total of one, n = 1 picks the first mark and any other n the second. A total of 0 is
    // not a single kit and prints as "0/0".
    if (total == 1)
        std::snprintf(out, static_cast<size_t>(size), "%s", n == 1 ? "~2$" : "~1X");
    else
        std::snprintf(out, static_cast<size_t>(size), "%i/%i", n, total);
}

namespace {
// One of the kit-icon slots' objects fixed on the screen at depth 1.
void DrawSlot(int32_t slot, float x, float y, float scale, int32_t pitch, int32_t yaw, int32_t roll)
{
    WorldTextObject o;
    // A slot that gives no model is passed over, so the icon can still draw without its rings.
    if (!Pickups_ModelObject(slot, &o))
        return;
    const RyHSpecial special{static_cast<RyGScene*>(o.scene), static_cast<RySpecial*>(o.object)};
    Game_DrawScreenObject(x, y, 1.0f, scale, scale, scale, pitch, yaw, roll, &special, 2);
}
// The kit icon at its angles, then its two rings turned about z by the ring
// angle, one each way.
void DrawKitIcons(float x, float y, float scale, int32_t pitch, int32_t yaw, int32_t roll, int32_t rings)
{
    // The icon slot is the first of three in a row; the two after it hold the rings.
    DrawSlot(gZorezir.iconSlot, x, y, scale, pitch, yaw, roll);
    DrawSlot(gZorezir.iconSlot + 1, x, y, scale, 0, 0, -rings);
    DrawSlot(gZorezir.iconSlot + 2, x, y, scale, 0, 0, rings);
}
} // namespace

void Zorezir_DrawCounter(float t, int32_t n, int32_t total)
{
    // Written as a negated test so that a NaN slide also draws nothing.
    if (!(t > 0.0f) || gZorezir.iconSlot == -1)
        return;
    // A quarter sine slows the slide towards its end: t = 0.5 gives f = 0.707 and x = -1.275 +
    // 0.55 * 0.707 = -0.886, while t = 1 stops at -0.725.
    const float f = std::sin(t * 1.5707964f);
    const float x = kCounterStart[0] + (kCounterEnd[0] - kCounterStart[0]) * f;
    const float y = kCounterStart[1] + (kCounterEnd[1] - kCounterStart[1]) * f;
    const float now = Clock();
    // The kit icon spins once in 4 s with its tilt following the spin; the
    // rings turn once in 15 s, the two ways.
    const float spin = std::fmod(now, 4.0f) * 0.25f;
    // A full turn is 65536 units, so one second into the 4 s cycle the yaw is 16384, a quarter
    // turn.
    const int32_t yaw = static_cast<int32_t>(spin * 65536.0f);
    // The tilt swings twice in each spin, by at most 1820 units or about 10 degrees: an eighth of
    // a spin gives the sine of a quarter turn, its peak.
    const int32_t tilt = static_cast<int32_t>(std::sin(2.0f * spin * 6.2831855f) * 1820.0f);
    const int32_t rings = static_cast<int32_t>(std::fmod(now, 15.0f) / 15.0f * 65536.0f);
    DrawKitIcons(x, y + kIconRaise, kIconScale, tilt, yaw, 0, rings);
    char text[32];
    Zorezir_CounterText(n, total, text, sizeof text);
    const float size = total == 1 ? kTextSize * 1.25f : kTextSize;
    GUIText_Print(text, x, y + kTextDrop, 0.0f, size, size, 1.0f, 0, 255, 255, 255);
}

// The default end callback of a pop-up. It never reads the record, so null is accepted.
void Zorezir_PopUpFinished(WorldTextEntry*)
{
    gZorezir.popUpTimeFactor = 2.0f;
    ++gZorezir.popUpsFinished;
    GameSound_Play(kSoundFinished);
    RumbleAll(0.6f);
    JoltDefault(-0.2f);
    Zorezir_CountFinished();
}

namespace {

// The spin the pop-ups start from: a quarter turn a second of the game clock.
uint32_t ClockSpin() { return static_cast<uint32_t>(std::fmod(Clock(), 4.0f) * 0.25f * 65536.0f); }

} // namespace

// The flash, the sound and the counting happen with or without a pop-up, so a null return does not
// mean that the piece was missed.
WorldTextEntry* Zorezir_ShowCollected(const float* position, const char* kitName, uint16_t yaw)
{
    ++gZorezir.collected;
    SpawnFlash(position);
    SoundAt(58, position);
    WorldTextEntry* entry = nullptr;
    const WorldTextObject* icon = CurrentKitIcon();
    if (icon) {
        const bool hooked = gZorezir.finishHook != nullptr;
        // With a hook the icon flies to the screen's middle at size 0.75. Otherwise it ends on the
        // counter's icon, at -0.725 and -0.64, at size 0.25.
        const float end[3] = {hooked ? 0.0f : kCounterEnd[0], hooked ? 0.0f : kCounterEnd[1] + kIconRaise, 1.0f};
        WorldTextRequest r;
        r.position = position;
        r.endPosition = end;
        r.size = r.endSize = kIconScale * (hooked ? 3.0f : 1.0f);
        r.object = icon;
        r.update = Zorezir_SpinPopUp;
        r.draw = Zorezir_DrawPopUpIcon;
        // A hook replaces Zorezir_PopUpFinished entirely, so the sound, the rumble and the
        // finished count do not follow by themselves.
        r.end = hooked ? gZorezir.finishHook : Zorezir_PopUpFinished;
        r.flags = kZorezirPopUpFlags;
        entry = WorldText_Add(&r);
        if (entry) {
            entry->category = kZorezirPopUpKind;
            const uint16_t camera = DefaultCameraYaw();
            // The icon is drawn on the screen, so the pickup's angle is taken relative to the
            // camera: camera 0 and pickup 0x4000 give 0x4000.
            entry->yaw = static_cast<uint16_t>(Angle_Diff16(camera, yaw));
            // The extra turn brings the icon into step with the counter's icon by the end of its
            // life. Starting at 16384 with the clock's spin at 0 gives -16384; over a 2 s life the
            // yaw gains 32768 - 16384 and ends at 32768, where the clock's spin then is.
            entry->extraSpin = static_cast<int16_t>(Angle_Diff16(entry->yaw, ClockSpin()));
        }
    }
    gZorezir.popUpTimeFactor = 2.0f;
    // Names of up to 32 characters pass. A longer or null one is handed on as an empty name, not
    // dropped.
    Zorezir_CountPiece(kitName && std::strlen(kitName) < 33 ? kitName : "");
    return entry;
}

void Zorezir_SpinPopUp(WorldTextEntry* r)
{
    if (!r)
        return;
    const float dt = Game_FrameTime;
    // A duration of zero or less counts as one second, which keeps the division below defined.
    const float life = r->duration > 0.0f ? r->duration : 1.0f;
    r->yaw = static_cast<uint16_t>(r->yaw + static_cast<int32_t>(dt * 16384.0f + dt * (r->extraSpin / life)));
    // The same tilt as the counter's icon, here from the yaw itself. The sine may be negative, and
    // the step through a signed integer makes it wrap to a 16-bit angle in a defined way.
    r->pitch = static_cast<uint16_t>(static_cast<int32_t>(std::sin(2.0f * r->yaw / 65536.0f * 6.2831855f) * 1820.0f));
}

void Zorezir_DrawPopUpIcon(void*, WorldTextEntry* r, const float* position, float size)
{
    if (!r || !position || gZorezir.iconSlot < 0)
        return;
    // The same clock formula as in Zorezir_DrawCounter, so these rings and the counter's stand at
    // the same angle.
    const int32_t rings = static_cast<int32_t>(std::fmod(Clock(), 15.0f) / 15.0f * 65536.0f);
    DrawKitIcons(position[0], position[1], size * 3.0f, r->pitch, r->yaw, r->roll, rings);
}

void Doravavu_RespinPopUps()
{
    for (int32_t i = 0; gWorldTextPool && i < kWorldTextEntries; ++i) {
        WorldTextEntry& e = gWorldTextPool[i];
        if (!e.inUse || e.category != kZorezirPopUpKind)
            continue;
        // Sets the pop-ups straight to the clock's spin. With no extra turn left they keep in step
        // with the counter's icon from here on.
        e.yaw = static_cast<uint16_t>(ClockSpin());
        e.extraSpin = 0;
    }
}

void Zorezir_LevelLoad(WorldInfo* world)
{
    if (!world)
        return;
    const LevelRecord* level = world->level;
    // The counts start for any level, with or without a kit. A world without a level record enters
    // as -1.
    CollectedKits_EnterLevel(level ? level->index : -1, kLevelKitPieces);
    const int16_t id = world->area ? world->area->zorezirChar : -1;
    LevelKit kit;
    // An id outside the character list leaves the kit at -1, and the load below then takes the row
    // table only. The name points into the list and is used only during that call.
    if (id >= 0 && gCharList && id < gCharListCount) {
        kit.characterId = id;
        kit.name = gCharList[id].name;
        kit.noSceneWhenPlayable = CharText_HasFlag(&gCharList[id], "zorezir_noscenewhenplayable");
    }
    Doravavu_LoadLevelModels(&kit, kit.characterId >= 0 ? 1 : 0, gCharList ? gCharListCount : 0, &world->bufferCursor,
                             world->bufferEnd);
}

void Zorezir_LevelUnload(WorldInfo*)
{
    // The release walks the table, so the pointer may be cleared only afterwards.
    Doravavu_ReleaseLevelModels();
    gZorezir.models = nullptr;
    gZorezir.modelCount = 0;
}

void Zorezir_Collect(WorldInfo*, GizmoPickup* pickup, int32_t, CharacterInstance*, int32_t)
{
    if (pickup)
        Zorezir_ShowCollected(pickup->position, pickup->name, pickup->angleY);
}

