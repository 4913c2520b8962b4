/*
 * Covers and uncovers the whole view with one of seven static transition kinds, whose level runs
 * from 0 (uncovered) to 1 (covered). The kinds are registered first; ScreenFade_SetCurrent then
 * picks one and ScreenFade_Start gives it a direction and its starting level and rate. A caller's
 * own rate or level has to follow Start, which overwrites both. From then on Update moves the
 * level and Draw turns it into an alpha, an edge position or a spin. gScreenFadeCurrent,
 * gScreenFadeDelay and the still's show flag are shared by the kinds, so one transition runs at a
 * time.
 */
#include "game/transitions/ScreenFade.h"

#include "game/actions/CharAction.h"
#include "game/camera/CameraNeighbours.h"
#include "game/characters/CharacterServices.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/transitions/FrameFx.h"
#include "game/app/GameModes.h"
#include "game/app/NeighbourSteps.h"
#include "game/hud/GameTimers.h"
#include "game/levels/GameWorld.h"
#include "gameapi/framework/GameFramework.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/ry3d/ryprim.h"

#include <algorithm>
#include <cmath>

namespace {

// Grid sixteenths: 640 * 16 by 224 * 16.
constexpr int32_t kGridW = 10240;
constexpr int32_t kGridH = 3584;
constexpr uint32_t kGrey = 0x808080u;

// Alpha tops out at 0x80 in this code, not 0xFF: the wipe's opaque black is Black(0x80).
uint32_t Black(int32_t alpha) { return static_cast<uint32_t>(alpha & 0xFF) << 24; }
uint32_t Grey(int32_t alpha) { return Black(alpha) | kGrey; }
// sin and cos of 90 degrees times x, on the game's 16-bit angle sine.
float Sin90(float x) { return Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(x * 16384.0f))); }
// A full turn is 65536, so 90 degrees is 16384; x = 0.5 gives 8192, or 45 degrees.
float Cos90(float x) { return Angle_Cos16(static_cast<uint32_t>(static_cast<int32_t>(x * 16384.0f))); }

void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, RYMTL* material)
{
    RyDrawRect(x, y, w, h, colour, material);
}
void Gradient(int32_t x, int32_t y, int32_t w, int32_t h, float ua, float va, float ub, float vb,
              const uint32_t colours[4], RYMTL* material)
{
    RyDrawRectGradientUV(x, y, w, h, ua, va, ub, vb, colours, material);
}
void ClearView() { StillScreen_ClearView(); }
// An uncovering transition sounds its arrival in a loaded level outside a
// cutscene and the special levels.
void ArrivalSound()
{
    const WorldInfo* world = gCurrentWorld;
    if (world && world->loaded == 1 && !gCutscenePlaying && FrameFx_SpecialLevel() == 0)
        GameSound_Play(kArrivalSound);
}
void RequestStill()
{
    StillScreen_Request(1);
    gScreenFadeDelay = 2;
}
void CountDownDelay()
{
    if (gScreenFadeDelay > 0)
        --gScreenFadeDelay;
}

// Uncovering slides the still away; covering shows it over the whole view.
void DrawStill(bool uncovering)
{
    if (uncovering)
        StillScreen_DrawSlide();
    else
        StillScreen_DrawFullView(1);
}

// The textured quad the cross-fade shows the still on: (-2, -0.75), 641.25 by
// 224.5 units.
void StillQuad(int32_t alpha)
{
    // Four equal corners turn the gradient call into an evenly tinted quad; it is used because it
    // also takes the texture coordinates.
    const uint32_t c[4] = {Grey(alpha), Grey(alpha), Grey(alpha), Grey(alpha)};
    Gradient(-32, -12, 10260, 3592, 0.0f, 0.0f, 1.0f, 1.0f, c, StillScreen_GetMaterial());
}

class Fade final : public FadeBase {
public:
    void Start() override
    {
        FadeBase::Start();
        StartLevels(-4.0f / 3.0f, 2.0f);
    }
    void Draw() override
    {
        RYMTL* material = FrameFx_Materials().fade;
        // The sine darkens quickly at first and eases into black: level 0.5 already gives an alpha
        // of about 90 of 128.
        if (level > 0.0f && material)
            FillRect(0, 0, kGridW, kGridH, Black(static_cast<int32_t>(Sin90(level) * 128.0f)), material);
    }
    int32_t GetType() const override { return 0; }
};

class BlackWipe final : public FadeBase {
public:
    void Start() override
    {
        FadeBase::Start();
        StartLevels(-4.0f / 3.0f, 2.0f);
        PickVariant();
    }
    void Draw() override { BlackWipe_DrawWipe(); }
    int32_t GetType() const override { return 1; }
};

// The kinds that show the still once it has been captured: covering asks for
// a still (always, or when the table allows it) and waits two frames before
// showing it; uncovering plays the arrival sound.
class DelayedStillKind : public FadeBase {
protected:
    void StartStill(float uncoverRate, float coverRate, bool askAlways, bool pick)
    {
        FadeBase::Start();
        StartLevels(uncoverRate, coverRate);
        if (Uncovering()) {
            ArrivalSound();
        } else {
            // Without a request the two-frame delay below is set all the same, so a covering kind
            // keeps its timing whether or not a still was asked for.
            if (askAlways || gScreenFadeTable.stillCapture)
                StillScreen_Request(1);
            gScreenFadeDelay = 2;
        }
        if (pick)
            PickVariant();
    }
    void UpdateStill()
    {
        // The level already moves while the delay runs. Start leaves the delay at 2, so the first
        // update brings it to 1 and the second to 0, and that second one also turns the still on.
        FadeBase::Update();
        CountDownDelay();
        if (!Uncovering() && gScreenFadeDelay == 0)
            gStillScreen.show = 1;
    }
};

class StillScreenWipe final : public DelayedStillKind {
public:
    void Start() override { StartStill(-4.0f / 3.0f, 2.0f, true, true); }
    void Update() override { UpdateStill(); }
    void Draw() override
    {
        if (gScreenFadeDelay == 0)
            DrawStill(Uncovering());
    }
    int32_t GetType() const override { return 2; }
};

class StillScreen final : public FadeBase {
public:
    void Start() override
    {
        FadeBase::Start();
        StartLevels(0.0f, 2.0f); // held covered until a caller sets a rate
        if (!Uncovering())
            RequestStill();
        PickVariant();
    }
    void Update() override
    {
        FadeBase::Update();
        // Set from the first update on, without waiting for the delay as UpdateStill does.
        if (!Uncovering())
            gStillScreen.show = 1;
    }
    void Draw() override
    {
        // This kind counts the delay in Draw, not in Update: after a covering start two draws show
        // nothing and the third shows the still.
        if (gScreenFadeDelay > 0)
            --gScreenFadeDelay;
        else
            DrawStill(Uncovering());
    }
    int32_t GetType() const override { return 3; }
};

class SpinWipe final : public DelayedStillKind {
public:
    void Start() override { StartStill(-2.0f, 1.0f, false, true); }
    void Update() override { UpdateStill(); }
    void Draw() override
    {
        if (gScreenFadeDelay > 0)
            return;
        if (Uncovering())
            BlackWipe_DrawWipe();
        else
            Spin();
    }
    int32_t GetType() const override { return 4; }

private:
    void Spin()
    {
        // The still shrinks away from the edges of the view, so black has to lie behind it.
        ClearView();
        FillRect(0, 0, kGridW, kGridH, Black(0x80), FrameFx_Materials().fade);
        // Eased progress of the spin, which sets both size and angle: level 2/3 gives 1 - cos 60 =
        // 0.5.
        const float s0 = 1.0f - Cos90(level);
        // Twenty copies make a motion trail, drawn from the furthest behind to the newest so that
        // the newest ends on top. Their alpha, 128 / i, rises from 6 at i = 20 to 128 at i = 1.
        for (int32_t i = 20; i >= 1; --i) {
            // With s0 = 0.5, copy 20 has s = 0.4 (60% size, turned 288 degrees) and copy 1 has s =
            // 0.495 (50.5% size, about 356 degrees). Near level 0 s is negative, which makes the
            // copies slightly larger than the view.
            const float s = s0 - 0.005f * static_cast<float>(i);
            const float halfW = 320.0f * (1.0f - s) * 16.0f, halfH = 112.0f * (1.0f - s) * 16.0f;
            // The cast goes through int32_t because s can be negative, and converting a negative
            // float straight to an unsigned type is undefined.
            const uint32_t turn = static_cast<uint32_t>(static_cast<int32_t>(s * 131072.0f)); // 720 degrees
            const float c = Angle_Cos16(turn), sn = Angle_Sin16(turn);
            const float corners[4][2] = {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
            int32_t points[8];
            for (int32_t k = 0; k < 4; ++k) {
                // Turns each corner about the centre of the grid, (320, 112) units or (5120, 1792)
                // sixteenths. The corners go round the edge in the same order as kUV.
                points[2 * k] = static_cast<int32_t>(5120.0f + corners[k][0] * c - corners[k][1] * sn);
                points[2 * k + 1] = static_cast<int32_t>(1792.0f + corners[k][0] * sn + corners[k][1] * c);
            }
            static constexpr float kUV[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            StillScreen_SetOpacity(1.0f - 0.1f * static_cast<float>(i));
            RyDrawPoly2D(points, kUV, 4, Grey(128 / i), StillScreen_GetMaterial());
        }
    }
};

class CrossFade final : public DelayedStillKind {
public:
    void Start() override { StartStill(-4.0f / 3.0f, 2.0f, true, true); }
    void Update() override { UpdateStill(); }
    void Draw() override
    {
        if (gScreenFadeDelay > 0)
            return;
        if (Uncovering()) {
            // The still goes from opaque to clear in both directions. Uncovering, the level falls
            // from 1 and the alpha from 128; covering, the level rises and is therefore inverted
            // below. Halfway, both give an alpha of 37.
            StillQuad(static_cast<int32_t>((1.0f - Cos90(level)) * 128.0f));
            gStillScreen.show = 0;
        } else {
            StillQuad(static_cast<int32_t>((1.0f - Cos90(1.0f - level)) * 128.0f));
        }
    }
    int32_t GetType() const override { return 5; }
};

// Draws plain black and never the still; from the still kinds it takes only the start, with its
// optional request, arrival sound and delay.
class BlackCrossFade final : public DelayedStillKind {
public:
    void Start() override { StartStill(-4.0f / 3.0f, 2.0f, false, false); }
    void Update() override
    {
        const int32_t mode = Game_CurrentMode();
        const int32_t frames = gGameTimers.play.frames;
        // While held, the base update is skipped, so level, rate and justCovered all stand still;
        // the delay below goes on counting. In modes 11 and 12 the hold covers play frames 0 to 2.
        const bool hold = mode == 9 || ((mode == 11 || mode == 12) && frames < 3);
        if (!hold)
            FadeBase::Update();
        CountDownDelay();
    }
    void Draw() override
    {
        if (gScreenFadeDelay > 0)
            return;
        // From (-3, -1.75) to the grid's far edges: 641.25 by 224.5 units would
        // stop 1.75 and 1.25 units short of its right and bottom edges.
        constexpr int32_t kX = -48, kY = -28;
        FillRect(kX, kY, kGridW - kX, kGridH - kY, Black(static_cast<int32_t>((1.0f - Cos90(level)) * 128.0f)),
                 FrameFx_Materials().fade);
    }
    int32_t GetType() const override { return 6; }
};

Fade gFade;
BlackWipe gBlackWipe;
StillScreenWipe gStillScreenWipe;
StillScreen gStillScreenFade;
SpinWipe gSpinWipe;
CrossFade gCrossFade;
BlackCrossFade gBlackCrossFade;
// The index here is the type number callers pass in and has to match each kind's GetType().
FadeBase* const kKinds[kScreenFadeKinds] = {&gFade,     &gBlackWipe, &gStillScreenWipe, &gStillScreenFade,
                                             &gSpinWipe, &gCrossFade, &gBlackCrossFade};

} // namespace

ScreenFadeTable gScreenFadeTable;
// Null when no transition is in charge. It points at one of the static kinds above, so nothing
// ever frees it.
FadeBase* gScreenFadeCurrent = nullptr;
// Frames left before a still kind draws; one counter serves all the kinds.
int32_t gScreenFadeDelay = 0;
// Both defaults are type 6, the BlackCrossFade.
int32_t gScreenFadeInGameType = 6;
int32_t gScreenFadeAreaChangeType = 6;
int32_t (*gScreenFadeInGameTypeHook)() = ScreenFade_GetInGameType;
int32_t (*gScreenFadeAreaChangeTypeHook)() = ScreenFade_GetAreaChangeType;


// Hides any still left by an earlier transition; covering kinds that need it turn it on again in
// their updates.
void FadeBase::Start() { gStillScreen.show = 0; }

void FadeBase::StartLevels(float uncoverRate, float coverRate)
{
    if (Uncovering()) {
        level = 1.0f;
        rate = uncoverRate;
    } else {
        level = 0.0f;
        rate = coverRate;
    }
}

void FadeBase::PickVariant()
{
    // The top two of 16 random bits choose 1, 2, 4 or 8; 0xC123 gives 3 and so 8. A pick equal to
    // the present variant is drawn again, so the parameter given to ScreenFade_SetCurrent is the
    // one direction ruled out, and 0 rules out none.
    uint32_t pick;
    do
        pick = 1u << ((Game_Random() & 0xFFFFu) >> 14);
    while (pick == variant);
    variant = pick;
}

void FadeBase::Update()
{
    gScreenFadeCurrent = this;
    // The cap keeps a long frame from skipping the transition: at rate 2 a frame of 0.2 seconds
    // moves the level by 0.067, not 0.4.
    const float dt = std::min(Game_FrameTime, 1.0f / 30.0f);
    const float before = level;
    level = std::clamp(level + rate * dt, 0.0f, 1.0f);
    // justCovered is 1 only from the update that reaches full cover until the next one. A level
    // already at 1 before the update does not set it.
    if (before < 1.0f && level == 1.0f)
        justCovered = 1;
    else if (justCovered > 0)
        --justCovered;
    // The rate test makes the end run once, as the rate is zeroed below, and lets a kind started
    // with rate 0 stay at level 1. Reaching 0 releases the transition; reaching 1 leaves it
    // current and active, so the view stays covered.
    if ((level == 0.0f || level == 1.0f) && rate != 0.0f) {
        if (level == 0.0f) {
            gScreenFadeCurrent = nullptr;
            active = 0;
        }
        rate = 0.0f;
        CDebugLog::GetInstance()->Log("Fade", kLogInfo, level == 0.0f ? "uncovered" : "covered");
    }
}

namespace {
// The framework's overlay system updates and draws the active transition each
// frame; each kind takes the first free slot once (or keeps the one it has).
int32_t TakeOverlaySlot(FadeBase* kind)
{
    if (!gGameFramework)
        return -1;
    FrameworkOverlay** slots = gGameFramework->frame.overlay.overlays;
    // The whole array is searched for the kind before a free slot is taken; otherwise an empty
    // slot ahead of its own would enter it twice.
    for (int32_t i = 0; i < OverlaySystem::kSlotCount; ++i)
        if (slots[i] == kind)
            return i;
    for (int32_t i = 0; i < OverlaySystem::kSlotCount; ++i)
        if (!slots[i]) {
            slots[i] = kind;
            return i;
        }
    return -1;
}
} // namespace

// A kind that finds no slot, or is registered before the framework exists, gets overlaySlot -1 but
// still goes into the table.
void ScreenFade_RegisterKinds(ScreenFadeTable* table)
{
    for (int32_t type = 0; type < kScreenFadeKinds; ++type) {
        table->kinds[type] = kKinds[type];
        kKinds[type]->overlaySlot = TakeOverlaySlot(kKinds[type]);
        kKinds[type]->active = 0;
    }
}

// Leaves the table and the overlay slots as they are, so a kind can be started again without
// registering.
void ScreenFade_ClearCurrent()
{
    for (FadeBase* kind : kKinds)
        kind->active = 0;
    gScreenFadeCurrent = nullptr;
    gScreenFadeDelay = 0;
}

FadeBase* ScreenFade_Kind(int32_t type) { return type >= 0 && type < kScreenFadeKinds ? kKinds[type] : nullptr; }

// Only selects: the previous kind is switched off, and the new one stays inactive until
// ScreenFade_Start. A bad type or an empty table entry returns 0 and leaves the current transition
// running.
int32_t ScreenFade_SetCurrent(ScreenFadeTable* table, const int32_t* type, uint32_t parameter)
{
    if (!table || !type || *type < 0 || *type >= kScreenFadeKinds || !table->kinds[*type])
        return 0;
    if (gScreenFadeCurrent)
        gScreenFadeCurrent->active = 0;
    gScreenFadeCurrent = table->kinds[*type];
    gScreenFadeCurrent->variant = parameter;
    return 1;
}

void ScreenFade_Start(ScreenFadeTable*, int8_t direction)
{
    if (!gScreenFadeCurrent)
        return;
    gScreenFadeCurrent->active = 1;
    // Has to be stored before Start(), which chooses the starting level and rate by direction.
    gScreenFadeCurrent->direction = direction;
    gScreenFadeCurrent->justCovered = 0;
    gScreenFadeCurrent->Start();
}

// The type number of the current kind, or -1 for none; it does not tell whether the level is
// moving.
int32_t ScreenFade_GetState(const ScreenFadeTable*) { return gScreenFadeCurrent ? gScreenFadeCurrent->GetType() : -1; }
void ScreenFade_SetRate(ScreenFadeTable*, float rate)
{
    // This is how a StillScreen held at rate 0 is let go: a negative rate starts it uncovering.
    if (gScreenFadeCurrent)
        gScreenFadeCurrent->rate = rate;
}
void ScreenFade_SetLevel(ScreenFadeTable*, float level)
{
    if (gScreenFadeCurrent)
        gScreenFadeCurrent->level = level;
}
float ScreenFade_GetLevel(const ScreenFadeTable*) { return gScreenFadeCurrent ? gScreenFadeCurrent->level : 0.0f; }
int32_t ScreenFade_GetDirection(const ScreenFadeTable*)
{
    return gScreenFadeCurrent ? (gScreenFadeCurrent->direction & 0xFF) : 0;
}
bool ScreenFade_IsMoving(const ScreenFadeTable* table)
{
    if (ScreenFade_GetState(table) < 0)
        return false;
    const float level = ScreenFade_GetLevel(table);
    const int32_t direction = ScreenFade_GetDirection(table);
    // Bit 2 is covering and bit 1 uncovering. The test goes by level and not by rate, so a still
    // held at level 1 while uncovering counts as moving.
    return ((direction & 2) && level < 1.0f) || ((direction & 1) && level > 0.0f);
}
// Points into the current kind itself, so it no longer refers to the running transition once
// another is selected.
uint32_t* ScreenFade_GetParams(ScreenFadeTable*) { return gScreenFadeCurrent ? &gScreenFadeCurrent->variant : nullptr; }
int32_t ScreenFade_GetInGameType() { return gScreenFadeInGameType; }
int32_t ScreenFade_GetAreaChangeType() { return gScreenFadeAreaChangeType; }

float ScreenFade_CurrentLevel() { return ScreenFade_GetLevel(&gScreenFadeTable); }

void ScreenFade_StartKind(int32_t kind, int32_t direction, float level)
{
    if (!ScreenFade_SetCurrent(&gScreenFadeTable, &kind, 0))
        return;
    ScreenFade_Start(&gScreenFadeTable, static_cast<int8_t>(direction));
    // Applied after Start, which would reset it; a negative level keeps the kind's own starting
    // level.
    if (level >= 0.0f)
        ScreenFade_SetLevel(&gScreenFadeTable, level);
}
int32_t ScreenFade_CurrentLevelNonZero() { return ScreenFade_CurrentLevel() != 0.0f ? 1 : 0; }

// The black wipe of the current transition; covering here means a rising
// level.
void BlackWipe_DrawWipe()
{
    FadeBase* t = gScreenFadeCurrent;
    if (!t)
        return;
    const float level = t->level;
    // Once covered the rate is 0 and this turns false, which may swap the side the black grows
    // from; at level 1 the black fills the view from either side.
    const bool covering = t->rate > 0.0f;
    int32_t x0 = 0, y0 = 0, w = 640, h = 224;
    const uint32_t opaque = Black(0x80), clear = Black(0);
    bool strip = true;
    int32_t sx = 0, sy = 0, sw = 0, sh = 0;
    uint32_t colours[4] = {}; // top left, top right, bottom right, bottom left
    const bool horizontal = t->variant == 1 || t->variant == 2;
    const bool vertical = t->variant == 4 || t->variant == 8;
    if (horizontal || vertical) {
        // The covered part grows from the low side (left or top) for variants
        // 1 and 4 while covering, and from the high side otherwise.
        const bool fromLow = (t->variant == 1 || t->variant == 4) == covering;
        // Variant 1 covering at level 0.5: span 320, edge 304, so black reaches x = 320 and the
        // strip fades out from 304 to 384. Uncovering at 0.5: start 320, edge 240, so the strip
        // runs from 240 to 320 and black from 304 to 640. Either way they overlap by 16 units,
        // which hides the seam.
        const int32_t length = horizontal ? 640 : 224;
        // The soft part beyond the black; with the 16 units of overlap it gives the strip's 80 or
        // 38 units.
        const float lead = horizontal ? 64.0f : 22.0f;
        int32_t start = 0, span, edge;
        if (fromLow) {
            span = static_cast<int32_t>(static_cast<float>(length) * level);
            edge = span - 16;
        } else {
            start = static_cast<int32_t>((1.0f - level) * static_cast<float>(length));
            span = length - start;
            edge = static_cast<int32_t>((1.0f - level) * static_cast<float>(length) - lead) - 16;
        }
        const uint32_t low = fromLow ? opaque : clear, high = fromLow ? clear : opaque;
        if (horizontal) {
            x0 = start;
            w = span;
            sx = edge;
            sy = -16;
            sw = 80;
            sh = 240;
            colours[0] = colours[3] = low;
            colours[1] = colours[2] = high;
        } else {
            y0 = start;
            h = span;
            sx = -16;
            sy = edge;
            sw = 656;
            sh = 38;
            colours[0] = colours[1] = low;
            colours[2] = colours[3] = high;
        }
    } else {
        // Any other variant, 0 included, has no edge and blacks out the whole view at once.
        strip = false;
    }
    if (strip)
        Gradient(sx * 16, sy * 16, sw * 16, sh * 16, 0.0f, 0.0f, 1.0f, 1.0f, colours, FrameFx_Materials().gradient);
    // The start moves out by 16 units and the size grows by as much, so the far edge stays at x0 +
    // w and y0 + h.
    if (level >= 0.0f)
        FillRect((x0 - 16) * 16, (y0 - 16) * 16, (w + 16) * 16, (h + 16) * 16, opaque, nullptr);
}
