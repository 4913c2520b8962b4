/*
 * Runs the icon rows that show progress in several level minigames. Each BeginPlay resets one
 * shared record and looks up the messages its level reports through; the update functions fill in
 * icon ids and run the closing timer, and the DrawHud functions turn message values or live enemy
 * counts into ticks and scales for DrawRow. As the record is shared, only one minigame can be
 * active at a time, and its BeginPlay has to run before its other functions.
 */
#include "game/levels/CounterMinigames.h"

#include "game/chartypes/CharIcon.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/hud/GamePanel.h"
#include "game/hud/GameTimers.h"
#include "game/hud/Panel.h"
#include "game/levels/FightGroups.h"
#include "game/levels/GameWorld.h"
#include "game/levels/HeroPortrait.h"
#include "game/levels/RestrictedRoute.h"
#include "game/app/GameDrawing.h"
#include "game/app/PlayModes.h"
#include "game/basics/GameMaths.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryangle.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <cstring>

const char* const kDefenceStudent = "Student";
const char* const kCampEnemy = "DarkWizard";
const char* const kCampSnake = "Snake";
const char* const kCampEnemyKills = "CreaturesKilled";
const char* const kCampFamily[4] = {"Mother", "Father", "Sister", "Brother"};
const char* const kCampHero = "DovanJacket";
const char* const kCharmStudents[3] = {"StudentGirlA", "StudentGirlB", "StudentBoy"};
const char* const kPixie = "Pixie";
const char* const kLakeCreature = "LakeCreature";

CounterMinigame gCounterMinigame;

namespace {

constexpr int32_t kDefenceStudents = 5;
constexpr float kRowSpacing = 0.12f;

CounterMinigame& M() { return gCounterMinigame; }

// The world goes in both as a pointer and as an integer made from its address; GlobalMessage
// passes null and 0 instead.
KUBOMessage* LevelMessage(WorldInfo* world, const char* name)
{
    return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), world, name, reinterpret_cast<uintptr_t>(world),
                                               nullptr);
}

KUBOMessage* GlobalMessage(const char* name)
{
    return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, name, 0, nullptr);
}

// A missing message counts as not done, so it also keeps a timer that waits for it from running.
bool Done(const KUBOMessage* m) { return m && m->value == 1.0f; }

// A failed lookup, or an id that would not fit below the no-icon value, becomes the no-icon value.
// This happens before the narrowing to 16 bits, so a negative id cannot turn into a real one.
uint16_t TypeId(const char* name)
{
    const int32_t id = AIGame_TypeIdByName(nullptr, name);
    return id < 0 || id >= kMinigameNoIcon ? kMinigameNoIcon : uint16_t(id);
}

uint16_t IdOf(const char* name) { return TypeId(name); }

// The tick and green-icon objects of the icon scene (the level's scene here).
void FindTickObjects(WorldInfo* world)
{
    CounterMinigame& m = M();
    // Both handles are cleared first, so objects from an earlier scene are not kept when the world
    // or its scene is null.
    m.tick = m.greenIcon = RyHSpecial{};
    if (world && world->levelScene) {
        if (!RySpecialFind(world->levelScene, &m.tick, "tick"))
            m.tick = RyHSpecial{};
        if (!RySpecialFind(world->levelScene, &m.greenIcon, "Icon_Green"))
            m.greenIcon = RyHSpecial{};
    }
}

void Reset(WorldInfo* world)
{
    CounterMinigame& m = M();
    m = CounterMinigame{};
    // The no-icon value in the first id is also the sign by which the update functions know that
    // the ids still have to be looked up.
    std::fill(std::begin(m.ids), std::end(m.ids), kMinigameNoIcon);
    FindTickObjects(world);
}

// The panel's icons, one per id at its own scale, then the tick object over
// each done one.
void PanelDrawRow(const uint16_t* ids, const uint8_t* ticks, const float* scales, int32_t count, float scale,
                  int32_t perRow, float yOffset, int32_t, bool tickPass)
{
    // A perRow of zero or less means a single row.
    const int32_t inRow = perRow > 0 ? std::min(count, perRow) : count;
    // Centres a full row on x = 0: five icons start at -0.24 and end at 0.24. A shorter last row
    // starts at the same left edge.
    const float x0 = float(1 - inRow) * kRowSpacing / 2.0f;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t row = perRow > 0 ? i / perRow : 0;
        const int32_t column = perRow > 0 ? i % perRow : i;
        const float x = x0 + float(column) * kRowSpacing;
        const float y = kPanelIconRestY + yOffset - 0.15f * float(row);
        const float size = kPanelIconSize * scale * scales[i];
        // An icon that has eased down to nothing is skipped in both passes.
        if (size <= 0.0f)
            continue;
        if (!tickPass) {
            // Entries without an id keep their place in the row but draw nothing.
            if (ids[i] != kMinigameNoIcon)
                CharIcon_Draw(ids[i], 0, x, y, size, 1.0f, 0);
        } else if (ticks && ticks[i] && RySpecialIsValid(&M().tick)) {
            Game_DrawScreenObject(x, y, 1.0f, size, size, size, 0, 0, 0, &M().tick, 2);
        }
    }
}

// Once with the icons and their scales, once with the done flags and the tick scales.
void DrawRow(const uint8_t* ticks, int32_t count, float scale, int32_t perRow, float yOffset, int32_t flags)
{
    if (count <= 0)
        return;
    // All icons go first and the ticks second, so that a tick is drawn after the icons it may
    // overlap.
    PanelDrawRow(M().ids, nullptr, M().iconScale, count, scale, perRow, yOffset, flags, false);
    PanelDrawRow(M().ids, ticks, M().tickScale, count, scale, perRow, yOffset, flags, true);
}

// The camp's wave layouts: enemies, then snakes.
struct Wave {
    int32_t enemies, snakes;
};
// Indexed by wave number minus one; the second wave has 8 enemies and 3 snakes, 11 icons in all.
constexpr Wave kCampWaves[3] = {{6, 0}, {8, 3}, {6, 5}};

} // namespace

// Sets up five students, each reporting through its own level message, kidsafe1 to kidsafe5. The
// ids are left for the first update.
void DefenceLesson_BeginPlay(WorldInfo* world)
{
    Reset(world);
    CounterMinigame& m = M();
    m.complete = LevelMessage(world, "LessonComplete");
    for (int32_t i = 0; i < kDefenceStudents; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "kidsafe%d", i + 1);
        m.messages[i] = LevelMessage(world, name);
    }
    m.iconCount = kDefenceStudents;
}

void DefenceLesson_PlayUpdate(WorldInfo*)
{
    CounterMinigame& m = M();
    // Looked up here until it succeeds: if the type name is not found, the first id stays at the
    // no-icon value and the next update tries again.
    if (m.ids[0] == kMinigameNoIcon)
        std::fill(m.ids, m.ids + kDefenceStudents, IdOf(kDefenceStudent));
    // One student not done ends the update, so the timer runs only while all five are done.
    for (int32_t i = 0; i < kDefenceStudents; ++i)
        if (!Done(m.messages[i]))
            return;
    m.timer = std::max(0.0f, m.timer - Game_FrameTime);
}

// Eases each icon towards a state chosen by the timer and its message, then draws the row at a
// height that follows the HUD's slide.
void DefenceLesson_DrawHud(WorldInfo*)
{
    CounterMinigame& m = M();
    uint8_t ticks[kMinigameIcons] = {};
    for (int32_t i = 0; i < kDefenceStudents; ++i) {
        if (!m.messages[i])
            continue;
        const bool done = Done(m.messages[i]);
        ticks[i] = done ? 1 : 0;
        // Time is up: icon and tick shrink away together, whatever the message says.
        if (m.timer <= 0.0f) {
            m.tickScale[i] = Math_LerpFrameScaled(m.tickScale[i], 0.0f, 1.0f);
            m.iconScale[i] = Math_LerpFrameScaled(m.iconScale[i], 0.0f, 1.0f);
        } else if (!done) {
            // An unfinished student's tick is not drawn, but its scale still sinks to zero so that
            // a later tick grows from small.
            m.tickScale[i] = Math_LerpFrameScaled(m.tickScale[i], 0.0f, 0.25f);
            m.iconScale[i] = Math_LerpFrameScaled(m.iconScale[i], 0.7f, 1.0f);
        } else {
            // Done: the tick grows while the icon shrinks beneath it.
            m.tickScale[i] = Math_LerpFrameScaled(m.tickScale[i], 0.7f, 2.0f);
            m.iconScale[i] = Math_LerpFrameScaled(m.iconScale[i], 0.3f, 2.0f);
        }
    }
    // The scales above have moved on by now even if the row is not drawn.
    if (!m.complete)
        return;
    // The HUD's slide (0 hidden, 1 shown) as a quarter turn.
    const int32_t a = int32_t(gGameHud.slide * 16384.0f);
    // Fully shown, the sine is 1 and the offset 0; at slide 0 the sine is 0 and the offset is
    // -0.0725.
    const float yOffset = -0.145f * (1.0f - (1.0f + RySin16(a)) / 2.0f);
    DrawRow(ticks, kDefenceStudents, 1.0f, -1, yOffset, 0);
}

// Takes global messages for the wave number, the two kill counts and the icon set-up flag, in the
// slots that the update and draw functions read by index.
void SportsCampB_BeginPlay(WorldInfo* world)
{
    Reset(world);
    CounterMinigame& m = M();
    m.messages[0] = GlobalMessage("WaveNumber");
    m.messages[1] = GlobalMessage(kCampEnemyKills);
    m.messages[2] = GlobalMessage("SnakesKilled");
    m.messages[3] = GlobalMessage("SetupIcons");
    m.portrait = HeroPortrait_Assign();
}

void SportsCampB_PlayUpdate(WorldInfo*)
{
    CounterMinigame& m = M();
    KUBOMessage* wave = m.messages[0];
    KUBOMessage* setup = m.messages[3];
    // The set-up message works as a latch: at 1 the icons stand, and any other value makes the
    // next update build them for the current wave.
    if (!wave || !setup || setup->value == 1.0f)
        return;
    const int32_t w = int32_t(wave->value);
    if (w >= 1 && w <= 3) {
        // Enemies fill the first places and snakes the rest. The kind stored with each icon tells
        // the draw which kill count to compare it with.
        const Wave& layout = kCampWaves[w - 1];
        const uint16_t enemy = IdOf(kCampEnemy), snake = IdOf(kCampSnake);
        m.iconCount = 0;
        for (int32_t i = 0; i < layout.enemies + layout.snakes && i < kMinigameIcons; ++i) {
            const bool isSnake = i >= layout.enemies;
            m.ids[i] = isSnake ? snake : enemy;
            m.kinds[i] = isSnake ? 1 : 0;
            // Starting from zero lets a new wave's icons grow into view.
            m.iconScale[i] = m.tickScale[i] = 0.0f;
            ++m.iconCount;
        }
    }
    setup->value = 1.0f; // any other wave only marks the icons set up
}

// Shows the hero's portrait before the first wave and the wave's icons after that, ticking as many
// of each kind as have been killed.
void SportsCampB_DrawHud(WorldInfo*)
{
    CounterMinigame& m = M();
    const KUBOMessage* wave = m.messages[0];
    if (!wave || wave->value < 1.0f) {
        // Before the first wave the hero's portrait shows while the panel asks for it.
        HeroPortrait_Fade(&m.portraitFade, kCampPortraitFadeRate);
        // The fade advances in free play too; only the drawing is left out.
        if (!gPlayState.freePlay) {
            float y = 0.0f, x = 0.0f;
            Panel_GetAnchor(&y, &x);
            HeroPortrait_DrawIcon(m.portrait, y, std::clamp(m.portraitFade, 0.0f, 1.0f));
        }
        return;
    }
    // Indexed by the icon's kind: 0 for enemies, 1 for snakes. A missing message counts as no
    // kills.
    const float kills[2] = {m.messages[1] ? m.messages[1]->value : 0.0f, m.messages[2] ? m.messages[2]->value : 0.0f};
    uint8_t ticks[kMinigameIcons] = {};
    int32_t seen[2] = {};
    for (int32_t i = 0; i < m.iconCount; ++i) {
        const int32_t kind = m.kinds[i];
        // Compares the kills with the number of icons of that kind already passed. With 2 enemy
        // kills the first two enemy icons tick (2 > 0, 2 > 1) and the third does not (2 > 2).
        const bool ticked = kills[kind] > float(seen[kind]++);
        ticks[i] = ticked ? 1 : 0;
        if (ticked) {
            m.tickScale[i] = Math_LerpFrameScaled(m.tickScale[i], 1.7f, 2.0f);
            m.iconScale[i] = Math_LerpFrameScaled(m.iconScale[i], 0.3f, 2.0f);
        } else {
            m.tickScale[i] = Math_LerpFrameScaled(m.tickScale[i], 0.0f, 0.25f);
            m.iconScale[i] = Math_LerpFrameScaled(m.iconScale[i], 0.7f, 1.0f);
        }
    }
    // The first wave is one row of six. Later waves pass the whole array in rows of six, where
    // places without an id draw no icon.
    DrawRow(ticks, wave->value == 1.0f ? 6 : kMinigameIcons, 0.9f, 6, 0.0f, 0);
}

namespace {

// Shrinks the first count icons and ticks towards zero. It moves one frame's step, so it has to be
// called on every draw while they disappear.
void EaseAway(int32_t count)
{
    CounterMinigame& m = M();
    for (int32_t i = 0; i < count; ++i) {
        m.tickScale[i] = Math_LerpFrameScaled(m.tickScale[i], 0.0f, 1.0f);
        m.iconScale[i] = Math_LerpFrameScaled(m.iconScale[i], 0.0f, 1.0f);
    }
}

// Fight group number 1's live members.
int32_t GroupOneAlive() { return FightGroup_LiveMembers(2); }

// Takes one frame off the shared timer while the condition holds and stops at zero, the value at
// which the draws let their icons go.
void CountDownWhen(bool allDone)
{
    if (allDone)
        M().timer = std::max(0.0f, M().timer - Game_FrameTime);
}

} // namespace

// Builds the four message names from the family list, such as CollectMother. The fifth icon, the
// hero's, has no message.
void SportsCampA_BeginPlay(WorldInfo* world)
{
    Reset(world);
    for (int32_t i = 0; i < 4; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "Collect%s", kCampFamily[i]);
        M().messages[i] = GlobalMessage(name);
    }
    M().iconCount = 5;
}

void SportsCampA_PlayUpdate(WorldInfo*)
{
    CounterMinigame& m = M();
    // The ids follow the order of the messages, so icon and message share an index; the hero takes
    // the last place.
    if (m.ids[0] == kMinigameNoIcon) {
        for (int32_t i = 0; i < 4; ++i)
            m.ids[i] = IdOf(kCampFamily[i]);
        m.ids[4] = IdOf(kCampHero);
    }
    CountDownWhen(Done(m.messages[0]) && Done(m.messages[1]) && Done(m.messages[2]) && Done(m.messages[3]));
}

void SportsCampA_DrawHud(WorldInfo*)
{
    CounterMinigame& m = M();
    uint8_t ticks[kMinigameIcons] = {};
    if (m.timer <= 0.0f) {
        // The ticks stay at 0 here, so the tick marks go at once while the icons shrink.
        EaseAway(5);
    } else {
        for (int32_t i = 0; i < 5; ++i) {
            const bool done = i < 4 && Done(m.messages[i]); // the hero never ticks
            ticks[i] = done ? 1 : 0;
            // A tick grows to 2.0 over an icon that keeps its 0.7, unlike the defence lesson,
            // where the icon shrinks under it.
            m.tickScale[i] = done ? Math_LerpFrameScaled(m.tickScale[i], 2.0f, 2.0f)
                                  : Math_LerpFrameScaled(m.tickScale[i], 0.0f, 0.25f);
            m.iconScale[i] = Math_LerpFrameScaled(m.iconScale[i], 0.7f, 1.0f);
        }
    }
    DrawRow(ticks, 5, 1.0f, -1, 0.0f, 1);
}

// Watches the messages Chand1Down to Chand3Down, one for each student icon, and starts the charm
// route once the shared record has been reset.
void CharmLesson_BeginPlay(WorldInfo* world)
{
    Reset(world);
    CounterMinigame& m = M();
    m.complete = GlobalMessage("LessonComplete");
    for (int32_t i = 0; i < 3; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "Chand%dDown", i + 1);
        m.messages[i] = LevelMessage(world, name);
    }
    m.iconCount = 3;
    CharmRoute_BeginPlay(world);
}

void CharmLesson_PlayUpdate(WorldInfo* world)
{
    CounterMinigame& m = M();
    if (m.ids[0] == kMinigameNoIcon)
        for (int32_t i = 0; i < 3; ++i)
            m.ids[i] = IdOf(kCharmStudents[i]);
    // The timer waits for all three, while the route is updated whether or not they are done.
    CountDownWhen(Done(m.messages[0]) && Done(m.messages[1]) && Done(m.messages[2]));
    CharmRoute_PlayUpdate(world);
}

void CharmLesson_DrawHud(WorldInfo* world)
{
    CounterMinigame& m = M();
    uint8_t ticks[kMinigameIcons] = {};
    for (int32_t i = 0; i < 3; ++i) {
        if (!m.messages[i])
            continue;
        ticks[i] = Done(m.messages[i]) ? 1 : 0;
        // While time remains, icon and tick stand at full size without easing; a tick appears in
        // the frame its message is done.
        if (m.timer > 0.0f)
            m.iconScale[i] = m.tickScale[i] = 1.0f;
    }
    // The ticks set above remain, so tick and icon shrink together.
    if (m.timer <= 0.0f)
        EaseAway(3);
    DrawRow(ticks, 3, 1.0f, -1, 0.0f, 0);
    CharmRoute_DrawHud(world);
}

// Uses a single message, which switches the drawing of the icons on; the progress comes from the
// fight group's live members.
void PixieLesson_BeginPlay(WorldInfo* world)
{
    Reset(world);
    M().messages[0] = LevelMessage(world, "draw_pixie_icons");
    M().iconCount = 5;
}

void PixieLesson_PlayUpdate(WorldInfo*)
{
    if (M().ids[0] == kMinigameNoIcon)
        std::fill(M().ids, M().ids + 5, IdOf(kPixie));
}

void PixieLesson_DrawHud(WorldInfo*)
{
    CounterMinigame& m = M();
    if (!Done(m.messages[0]))
        return;
    // The ticks fill from the left: with 2 alive, the first 3 are set. The clamp covers a group
    // with more than five members, which gives no ticks.
    const int32_t ticked = std::clamp(5 - GroupOneAlive(), 0, 5);
    uint8_t ticks[kMinigameIcons] = {};
    for (int32_t i = 0; i < 5; ++i) {
        ticks[i] = i < ticked ? 1 : 0;
        // Set outright each frame, so a defeated pixie's icon drops to 0.3 at once.
        m.iconScale[i] = m.tickScale[i] = ticks[i] ? 0.3f : 1.0f;
    }
    DrawRow(ticks, 5, 1.0f, -1, 0.0f, 0);
}

// Finds the message that shows the row and takes the icon id from the characters present in the
// pool, not from a type name lookup as in the other minigames.
void Lake_BeginPlay(WorldInfo* world)
{
    Reset(world);
    CounterMinigame& m = M();
    m.messages[0] = GlobalMessage(kLakeCreature);
    m.iconCount = 6;
    // The creature's id is the first character whose name holds the creature's.
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i) {
        const CharacterInstance& c = gCharacterInstances[i];
        // The entry is tested before its name is read, and a partial match is enough. If nothing
        // matches, the ids stay at the no-icon value and only ticks can be drawn.
        if ((c.stateFlags & kCharInUse) && c.entry && std::strstr(c.entry->name, kLakeCreature)) {
            std::fill(m.ids, m.ids + 6, uint16_t(c.typeId));
            break;
        }
    }
}

void Lake_DrawHud(WorldInfo*)
{
    CounterMinigame& m = M();
    // Any positive value shows the row, not just 1.
    if (!m.messages[0] || m.messages[0]->value <= 0.0f)
        return;
    const int32_t alive = GroupOneAlive();
    uint8_t ticks[kMinigameIcons] = {};
    for (int32_t i = 0; i < 6; ++i) {
        // The ticks fill from the right: with 2 alive, places 2 to 5 are ticked and the two on the
        // left stay open.
        ticks[i] = alive <= i ? 1 : 0;
        m.iconScale[i] = m.tickScale[i] = 1.0f;
    }
    DrawRow(ticks, 6, 1.0f, -1, 0.0f, 0);
}
