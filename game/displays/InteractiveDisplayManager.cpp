/*
 * Runs the flat in-world displays: the base class's material, texture, visibility and timing
 * steps, and the manager that creates, updates and draws them. Permanent displays come from a
 * definition file through InitializePerm; placed ones are made in LevelLoad from scene objects
 * whose names match a registered type, so types must be registered before either runs. Each
 * unpaused Update gathers pad input into the manager and then steps the displays, and
 * HandleDrawEvent draws the visible ones. EachDisplay walks both lists, while the camera and the
 * display lookups use the permanent list alone.
 */
#include "game/displays/InteractiveDisplayManager.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/displays/DisplaySteps.h"
#include "game/displays/DisplaySurface.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "game/levels/GameWorld.h"
#include "game/controls/GamePads.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

InteractiveDisplayManager theInteractiveDisplayManager;
const char* const kDisplayDefinitionPath = "stuff\\interactivedisplay\\interactivedisplay.txt";

namespace {

// A null text is copied as an empty string, so callers may pass a missing name.
void CopyCut(char* out, size_t size, const char* text)
{
    RyStrNCpy(out, text ? text : "", int32_t(size));
}

const char* WorldName(const WorldInfo* world) { return world ? world->levelPath : nullptr; }

// Without a framework the game counts as running, not paused.
bool Paused() { return gGameFramework && gGameFramework->frame.paused; }

// The pad masks of the menu input: directions, accept and the secondary face button.
uint32_t MaskUp() { return gPadMasks[8]; }
uint32_t MaskDown() { return gPadMasks[9]; }
uint32_t MaskLeft() { return gPadMasks[10]; }
uint32_t MaskRight() { return gPadMasks[11]; }
uint32_t MaskAccept() { return gPadMasks[19]; }
uint32_t MaskSecondary() { return gPadMasks[20]; }

// Maps a stick byte to -1 up to just under 1: 0 gives -1, 128 gives 0 and 255 gives about 0.992.
// Values inside the dead zone become exactly 0, which ReadInput relies on to tell an idle stick
// from input.
float StickAxis(uint8_t b)
{
    const float v = static_cast<float>(b) / 128.0f - 1.0f;
    return std::fabs(v) >= kDisplayDeadZone ? v : 0.0f;
}

// Splits name at '_' into its first three parts; false with fewer than three.
bool ThreeParts(const char* name, char parts[3][64])
{
    int32_t part = 0;
    size_t n = 0;
    // The third '_' ends the scan, so "Door_a_base_2" gives "Door", "a" and "base" and the rest is
    // ignored. "Door_a" reaches only the second part and fails.
    for (const char* c = name; *c && part < 3; ++c) {
        if (*c == '_') {
            parts[part][n] = '\0';
            ++part;
            n = 0;
            continue;
        }
        // Longer parts are cut at 63 characters, leaving room for the terminator.
        if (n < 63)
            parts[part][n++] = *c;
    }
    if (part < 3)
        parts[part][n] = '\0';
    return part >= 2;
}

// Calls fn on the permanent displays first, then on the placed ones, skipping null slots.
template <typename Fn>
void EachDisplay(const InteractiveDisplayManager& m, Fn fn)
{
    for (uint32_t i = 0; m.displays && i < m.count; ++i)
        if (m.displays[i])
            fn(m.displays[i]);
    // Placed displays live in their level's buffer, so they are visited only while that level is
    // the current one.
    if (m.levelWorld && m.levelWorld == gCurrentWorld)
        for (uint32_t i = 0; m.levelDisplays && i < m.levelCount; ++i)
            if (m.levelDisplays[i])
                fn(m.levelDisplays[i]);
}

} // namespace

// ---- the base display ------------------------------------------------------

bool InteractiveDisplay::OwnedBy(const WorldInfo* world) const
{
    // The comparison ignores case, and a null world owns nothing.
    return world && RyStrICmp(WorldName(world), ownerWorld) == 0;
}

namespace {

// A display material: the extra flag quick-font materials also carry, refreshed.
RYMTL* DisplayMaterial(const char* texture, const char* world, uint8_t kind)
{
    RYMTL* m = Display_GetCachedMaterial(texture, world, kind);
    if (m) {
        // The flag is set on the shared cached material, so RyMtlUpdate has to follow for the
        // change to be taken up.
        m->stateB |= 1u << 5;
        RyMtlUpdate(m);
    }
    return m;
}

// Does nothing for a null material, so LevelUnload can pass materials the display never obtained.
void BindTexture(RYMTL* m, int32_t id)
{
    if (!m)
        return;
    m->textureId = id;
    RyMtlUpdate(m);
}

} // namespace

// Fetches materials only; their textures are bound in LevelLoad, once the owner world is there.
// textureA, textureB and ownerWorld are read here, so a derived type has to fill them before
// calling this.
void InteractiveDisplay::Init(const char*, uint8_t**, uint8_t* const*)
{
    Display_EnsureFont();
    // Each from the shared cache; a full cache leaves the display drawing without.
    if (HasStaticNoise())
        noiseMaterial = DisplayMaterial(nullptr, nullptr, 4);
    if (HasInterlaceScroll())
        overlayMaterial = DisplayMaterial(nullptr, nullptr, 6);
    if (HasInterlacePattern())
        interlaceMaterial = DisplayMaterial(kDisplayInterlacePattern, ownerWorld, 5);
    if (HasScreenMaterial())
        screenMaterial = DisplayMaterial(textureA, ownerWorld, 1);
    if (HasSecondMaterial())
        secondMaterial = DisplayMaterial(textureB, ownerWorld, 7);
    interlaceScroll = 0.0f;
    facesCamera = 0;
    // The idle time of 1000 is far above the limit of 1 in InTransition, so a new display does not
    // begin in transition and claim the camera.
    stateTime = kDisplayIdleStateTime;
    lastEngaged = 0;
    zoom = 1.0f;
    noiseDensity = 1.0f;
}

void InteractiveDisplay::LevelLoad(WorldInfo* world)
{
    // The manager passes every loaded world to each permanent display, so those belonging to
    // another world must ignore the call.
    if (!OwnedBy(world))
        return;
    if (HasInterlacePattern() && interlaceMaterial)
        BindTexture(interlaceMaterial, Display_GetCachedTexture(kDisplayInterlacePattern, world));
    if (screenMaterial)
        BindTexture(screenMaterial, Display_GetCachedTexture(textureA, world));
    if (secondMaterial)
        BindTexture(secondMaterial, Display_GetCachedTexture(textureB, world));
    // Clearing this keeps IsVisible false until the facing has been worked out again for the new
    // level.
    facesCamera = 0;
    screenObject = world && world->specialSystem ? SpecialSystem_FindSpecial(world->specialSystem, screenObjectName, 1)
                                                 : nullptr;
    stateTime = kDisplayIdleStateTime;
    lastEngaged = 0;
    noiseDensity = 1.0f;
}

void InteractiveDisplay::LevelUnload(WorldInfo* world)
{
    if (!OwnedBy(world))
        return;
    if (HasInterlacePattern())
        BindTexture(interlaceMaterial, 0);
    // The manager has already released the world's textures by now, so the materials, which
    // outlive the level, must not keep the old ids.
    BindTexture(screenMaterial, 0);
    BindTexture(secondMaterial, 0);
    screenObject = nullptr;
}

bool InteractiveDisplay::ShouldUpdate() const
{
    // The query is true when no change is pending, hence the negation: updates stop as soon as a
    // level change is waiting.
    const bool pending = !Level_IsNoChangePending();
    return screenObject && !pending && OwnedBy(gCurrentWorld);
}

bool InteractiveDisplay::IsVisible() const
{
    if (!OwnedBy(gCurrentWorld) || !screenObject || !facesCamera)
        return false;
    // The two points bound the surface in device coordinates. It is rejected only when both lie
    // beyond the same side: x of -1.5 and -1.2 is hidden, while -1.5 and 1.5 spans the screen and
    // stays. Depth is tested the same way against 0 to 1.
    const float* a = projectedOrigin;
    const float* b = projectedCorner;
    for (int axis = 0; axis < 2; ++axis)
        if ((a[axis] < -1.0f && b[axis] < -1.0f) || (a[axis] > 1.0f && b[axis] > 1.0f))
            return false;
    return !(a[2] < 0.0f && b[2] < 0.0f) && !(a[2] > 1.0f && b[2] > 1.0f);
}

void InteractiveDisplay::Update(float dt)
{
    ComputeSurface();
    if (HasScreenMaterial())
        fillAlpha = 1.0f;
    if (HasStaticNoise())
        for (uint16_t& row : noiseRows)
            row = noiseDensity < 1.0f && RyRandFloat() > noiseDensity ? 0
                                                                      : static_cast<uint16_t>(64 + (RyRand() >> 26));
    if (HasInterlaceScroll()) {
        interlaceScroll += 0.2f * dt;
        if (interlaceScroll > 0.2f)
            interlaceScroll = 0.0f;
    }
    // A change of engagement restarts stateTime, which is what starts a transition. With dt at
    // 0.25, it reads 0 on the update that sees the change and reaches 1.0 four updates later,
    // where InTransition turns false.
    const uint32_t engaged = IsEngaged() ? 1 : 0;
    if (engaged == lastEngaged) {
        stateTime += dt;
    } else {
        stateTime = 0.0f;
        lastEngaged = engaged;
    }
}

// ---- the manager -----------------------------------------------------------

void InteractiveDisplayManager::RegisterType(const char* typeName, const char* shortName,
                                             InteractiveDisplayFactory factory)
{
    // Types beyond the capacity are dropped silently, and definitions naming them are then
    // skipped.
    if (typeCount >= kDisplayTypeCapacity || !typeName)
        return;
    DisplayTypeRecord& t = types[typeCount++];
    CopyCut(t.typeName, sizeof t.typeName, typeName);
    CopyCut(t.shortName, sizeof t.shortName, shortName);
    t.factory = factory;
}

// Matches the long or the short name without regard to case; the earliest registered type wins,
// and a null name finds none.
const DisplayTypeRecord* InteractiveDisplayManager::FindType(const char* name) const
{
    for (uint32_t i = 0; name && i < typeCount; ++i)
        if (RyStrICmp(types[i].typeName, name) == 0 || RyStrICmp(types[i].shortName, name) == 0)
            return &types[i];
    return nullptr;
}

// Reads one command per line and skips lines it does not know or cannot complete. MaxDisplays has
// to come before any AddDisplayOfType, because it allocates the list they fill.
void InteractiveDisplayManager::ReadDefinitions(RyParser* parser, uint8_t** cursor, uint8_t* const* end)
{
    char word[RY_PAR_BUFFER_BYTES];
    while (parser && RyParNextLine(parser) > 0) {
        if (!RyParReadWord(parser, word, sizeof word))
            continue;
        if (RyStrICmp(word, "MaxDisplays") == 0) {
            if (!RyParReadWord(parser, word, sizeof word))
                continue;
            const int32_t n = RyParParseInt(word);
            void* block = n > 0 && cursor && end ? Game_BumpAlloc(cursor, end, sizeof(InteractiveDisplay*) * n)
                                                 : nullptr;
            // Displays made before stay counted only while they still fit.
            displays = static_cast<InteractiveDisplay**>(block);
            // When the allocation fails the capacity is 0, so the AddDisplayOfType lines that
            // follow are skipped.
            capacity = block ? static_cast<uint32_t>(n) : 0;
            count = 0;
            if (block)
                std::memset(block, 0, sizeof(InteractiveDisplay*) * n);
        } else if (RyStrICmp(word, "AddDisplayOfType") == 0) {
            if (count >= capacity || !displays || !RyParReadWord(parser, word, sizeof word))
                continue;
            const DisplayTypeRecord* type = FindType(word);
            if (!type || !type->factory)
                continue;
            // The config word is optional; without it Init receives an empty name.
            char config[64] = {};
            if (RyParReadWord(parser, word, sizeof word) && RyStrICmp(word, "config") == 0 &&
                RyParReadWord(parser, word, sizeof word))
                CopyCut(config, sizeof config, word);
            InteractiveDisplay* display = type->factory(cursor, end);
            if (!display)
                continue;
            // The count rises only after Init, so code run from Init does not yet find this
            // display through the manager.
            displays[count] = display;
            display->Init(config, cursor, end);
            ++count;
        }
    }
}

void InteractiveDisplayManager::InitializePerm(const char* path, uint8_t** cursor, uint8_t* const* end)
{
    count = 0;
    pausedLastDraw = 0;
    // The caches must be ready before the definitions are read, since each display's Init takes
    // its materials from them.
    DisplayCaches_Init();
    RyParser* parser = path ? RyParOpenFile(path) : nullptr;
    if (!parser)
        return;
    ReadDefinitions(parser, cursor, end);
    RyParCloseFile(parser);
}

// Passes the world to the permanent displays, then builds the placed list. Objects named
// type_anything_base, such as "IDBase_hall_base" for a type with the short name IDBase, each
// become a display in the level's buffer.
void InteractiveDisplayManager::LevelLoad(WorldInfo* world)
{
    for (uint32_t i = 0; displays && i < count; ++i)
        displays[i]->LevelLoad(world);
    levelWorld = world;
    levelDisplays = nullptr;
    levelCount = 0;
    if (!world || !world->levelScene)
        return;
    // Collected on the stack first, because the factories advance the same buffer the final list
    // is taken from and the number of displays is not known until the scan ends.
    InteractiveDisplay* placed[kLevelDisplayCapacity];
    uint32_t n = 0;
    uint8_t* const end = world->bufferEnd;
    const int32_t objects = RySceneGetSpecialCount(world->levelScene);
    // Types form the outer loop, so placed displays are ordered by type registration and then by
    // scene index.
    for (uint32_t t = 0; t < typeCount; ++t) {
        for (int32_t o = 0; o < objects && n < kLevelDisplayCapacity; ++o) {
            RyHSpecial object{};
            RySpecialFromIndex(&object, world->levelScene, o);
            const char* name = RySpecialIsValid(&object) ? RySpecialGetName(&object) : nullptr;
            char parts[3][64] = {};
            if (!name || !ThreeParts(name, parts))
                continue;
            const DisplayTypeRecord& type = types[t];
            const bool named = RyStrICmp(parts[0], type.typeName) == 0 || RyStrICmp(parts[0], type.shortName) == 0;
            if (!named || RyStrICmp(parts[2], "base") != 0 || !type.factory || !world->bufferCursor)
                continue;
            InteractiveDisplay* display = type.factory(&world->bufferCursor, &end);
            if (!display)
                continue;
            // A name already set by the factory is kept; otherwise the scene object itself becomes
            // the screen.
            if (!display->screenObjectName[0])
                CopyCut(display->screenObjectName, sizeof display->screenObjectName, name);
            // The owner must be written before LevelLoad, which returns at once for a display the
            // world does not own. Init is not called for placed displays here.
            CopyCut(display->ownerWorld, sizeof display->ownerWorld, WorldName(world));
            display->LevelLoad(world);
            placed[n++] = display;
        }
    }
    if (!n || !world->bufferCursor)
        return;
    // If the list does not fit, the level runs with no placed displays, since levelDisplays and
    // levelCount were cleared above.
    auto* list = static_cast<InteractiveDisplay**>(Game_BumpAlloc(&world->bufferCursor, &end, sizeof placed[0] * n));
    if (!list)
        return;
    std::memcpy(list, placed, sizeof placed[0] * n);
    levelDisplays = list;
    levelCount = n;
}

void InteractiveDisplayManager::LevelStarted(WorldInfo* world)
{
    for (uint32_t i = 0; displays && i < count; ++i)
        displays[i]->LevelStarted(world);
}

void InteractiveDisplayManager::LevelUnload(WorldInfo* world)
{
    Display_ReleaseWorldTextures(world);
    for (uint32_t i = 0; displays && i < count; ++i)
        displays[i]->LevelUnload(world);
    // Unloading some other world leaves the current placed list alone. The list is dropped, not
    // freed, as its memory belongs to the level's buffer.
    if (world == levelWorld) {
        levelWorld = nullptr;
        levelDisplays = nullptr;
        levelCount = 0;
    }
}

// Merges all pads into one input: directions add up without a clamp, so two pads holding up give
// inputY 2, and opposite directions cancel.
void InteractiveDisplayManager::ReadInput(const DisplayPadInput* pads, int32_t n)
{
    inputX = inputY = 0.0f;
    acceptPressed = secondaryPressed = 0;
    for (int32_t i = 0; pads && i < n; ++i) {
        const DisplayPadInput& p = pads[i];
        bool pressed = false;
        // A pad pressing accept or secondary adds no direction in that call, and accept wins when
        // both are pressed.
        if (p.pressed & MaskAccept()) {
            acceptPressed = 1;
            pressed = true;
        } else if (p.pressed & MaskSecondary()) {
            secondaryPressed = 1;
            pressed = true;
        } else {
            if (p.held & MaskUp())
                inputY += 1.0f;
            else if (p.held & MaskDown())
                inputY -= 1.0f;
            else
                inputY += -StickAxis(p.stickY); // the stick's y grows downwards
            if (p.held & MaskLeft())
                inputX -= 1.0f;
            else if (p.held & MaskRight())
                inputX += 1.0f;
            else
                inputX += StickAxis(p.stickX);
        }
        if (pressed || inputX != 0.0f || inputY != 0.0f)
            lastInputTime = clock;
    }
}

// The clock stands still during a pause, so times measured from lastInputTime do not grow. Input
// is read before the displays update, so they see this frame's values.
void InteractiveDisplayManager::Update(float dt)
{
    if (Paused())
        return;
    clock += dt;
    DisplayPadInput pads[kMaxPlayers];
    int32_t n = 0;
    for (int32_t i = 0; i < kMaxPlayers && i < gPlayerCount; ++i) {
        const CharacterInstance* c = PlayerSlots[i];
        const GamePadState* pad = c ? c->typeBlock.control : nullptr;
        // Only slots whose character is under player control and has a pad are packed into the
        // array; n counts those, not the slots.
        if (!pad || !(c->stateFlags & kCharPlayerControlled))
            continue;
        DisplayPadInput& p = pads[n++];
        p.pressed = pad->requested;
        p.held = pad->words[1];
        if (pad->enginePad) {
            p.stickX = pad->enginePad->stickX;
            p.stickY = pad->enginePad->stickY;
        }
    }
    ReadInput(pads, n);
    EachDisplay(*this, [dt](InteractiveDisplay* d) {
        if (d->ShouldUpdate())
            d->Update(dt);
    });
}

void InteractiveDisplayManager::HandleDrawEvent(int32_t event)
{
    if (event != kDisplayDrawWorldEvent && event != kDisplayDrawOverlayEvent)
        return;
    // Leaves before the 2-D mode is pushed when there is nothing to draw, so push and pop stay
    // paired.
    bool any = false;
    EachDisplay(*this, [&any](InteractiveDisplay*) { any = true; });
    if (!any)
        return;
    RyPrim2DModePush(1, 0); // the displays draw in screen space
    const bool paused = Paused();
    // The first draw event after a pause is still treated as paused; pausedLastDraw is updated
    // below only once the displays have been visited.
    const bool held = paused || pausedLastDraw;
    EachDisplay(*this, [event, held](InteractiveDisplay* d) {
        if (held && !d->DrawWhenPaused())
            return;
        if (!d->IsVisible())
            return;
        if (event == kDisplayDrawWorldEvent)
            d->DrawWorld();
        else
            d->DrawOverlay();
    });
    RyPrim2DModePop(0);
    pausedLastDraw = paused ? 1 : 0;
}

// The first display in list order that wants the camera gets it alone, so the order in the
// definition file sets the priority.
void InteractiveDisplayManager::UpdateCamera(float* eye, float* target)
{
    for (uint32_t i = 0; displays && i < count; ++i)
        if (displays[i]->WantsCamera()) {
            displays[i]->BlendCamera(eye, target);
            return;
        }
}

// Returns the first permanent display in transition, or null; by the base rule that means its
// engagement changed less than 1 unit of stateTime ago.
InteractiveDisplay* InteractiveDisplayManager::FindInTransition() const
{
    for (uint32_t i = 0; displays && i < count; ++i)
        if (displays[i]->InTransition())
            return displays[i];
    return nullptr;
}

// n counts matches from 0, and only a matching display lowers it: with types A, B, A, asking for A
// with n of 1 returns the third. A negative n finds none.
InteractiveDisplay* InteractiveDisplayManager::FindByType(const char* typeName, int32_t n) const
{
    for (uint32_t i = 0; typeName && displays && i < count; ++i)
        if (RyStrICmp(displays[i]->GetTypeName(), typeName) == 0 && n-- == 0)
            return displays[i];
    return nullptr;
}

// A null typeName accepts any type.
InteractiveDisplay* InteractiveDisplayManager::FindEngaged(const char* typeName) const
{
    for (uint32_t i = 0; displays && i < count; ++i)
        if ((!typeName || RyStrICmp(displays[i]->GetTypeName(), typeName) == 0) && displays[i]->IsEngaged())
            return displays[i];
    return nullptr;
}

// Returns to the freshly constructed state, registered types included, so they must be registered
// again before definitions are read.
void InteractiveDisplayManager::Reset()
{
    *this = InteractiveDisplayManager{};
    DisplayCaches_Reset();
}

int32_t InteractiveDisplays_AnyOpen() { return theInteractiveDisplayManager.FindInTransition() ? 1 : 0; }

// Returns false and leaves min and max untouched when the object has no drawn special.
bool Display_ObjectBox(KuboSpecial* object, float min[3], float max[3])
{
    const SceneObject* o = object ? object->object : nullptr;
    if (!o || !o->drawn.special.special)
        return false;
    PlaceableInstance_GetBoundingBox(o, min, max);
    return true;
}

// On false the caller's matrix is left unchanged, so the result must be checked before using it.
bool Display_ObjectMatrix(KuboSpecial* object, float matrix[16])
{
    const float* m = object ? object->GetMatrix() : nullptr;
    if (m)
        std::memcpy(matrix, m, 16 * sizeof(float));
    return m != nullptr;
}
