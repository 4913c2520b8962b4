#include "game/levels/CounterMinigames.h"

#include "game/aiscript/AIGameSwitches.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hud/Panel.h"
#include "game/levels/GameWorld.h"
#include "game/support/GameDrawing.h"
#include "game/support/GameMaths.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryangle.h"

#include <algorithm>
#include <iterator>
#include <cstdio>

const char* const kDefenceStudent = "Student";
const char* const kCampEnemy = "DarkWizard";
const char* const kCampSnake = "Snake";
const char* const kCampEnemyKills = "CreaturesKilled";

CounterMinigame gCounterMinigame;

namespace {

constexpr int32_t kDefenceStudents = 5;
constexpr float kRowSpacing = 0.12f;

CounterMinigame& M() { return gCounterMinigame; }

KUBOMessage* LevelMessage(WorldInfo* world, const char* name)
{
    return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), world, name, reinterpret_cast<uintptr_t>(world),
                                               nullptr);
}

KUBOMessage* GlobalMessage(const char* name)
{
    return KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, name, 0, nullptr);
}

bool Done(const KUBOMessage* m) { return m && m->value == 1.0f; }

uint16_t IdOf(const char* name)
{
    return gCounterMinigameServices.characterId ? gCounterMinigameServices.characterId(name) : kMinigameNoIcon;
}

// The tick and green-icon objects of the icon scene (the level's scene here).
void FindTickObjects(WorldInfo* world)
{
    CounterMinigame& m = M();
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
    std::fill(std::begin(m.ids), std::end(m.ids), kMinigameNoIcon);
    FindTickObjects(world);
}

void DrawRow(const uint8_t* ticks, int32_t count, float scale, int32_t perRow, float yOffset, int32_t flags)
{
    const CounterMinigameServices& s = gCounterMinigameServices;
    if (!s.drawRow || count <= 0)
        return;
    s.drawRow(M().ids, nullptr, M().iconScale, count, scale, perRow, yOffset, flags, false);
    s.drawRow(M().ids, ticks, M().tickScale, count, scale, perRow, yOffset, flags, true);
}

// The panel's icons, one per id at its own scale, then the tick object over
// each done one.
void PanelDrawRow(const uint16_t* ids, const uint8_t* ticks, const float* scales, int32_t count, float scale,
                  int32_t perRow, float yOffset, int32_t, bool tickPass)
{
    const int32_t inRow = perRow > 0 ? std::min(count, perRow) : count;
    const float x0 = float(1 - inRow) * kRowSpacing / 2.0f;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t row = perRow > 0 ? i / perRow : 0;
        const int32_t column = perRow > 0 ? i % perRow : i;
        const float x = x0 + float(column) * kRowSpacing;
        const float y = kPanelIconRestY + yOffset - 0.15f * float(row);
        const float size = kPanelIconSize * scale * scales[i];
        if (size <= 0.0f)
            continue;
        if (!tickPass) {
            if (ids[i] != kMinigameNoIcon && gPanelServices.drawIcon)
                gPanelServices.drawIcon(ids[i], 0, x, y, size, 1.0f, 0);
        } else if (ticks && ticks[i] && RySpecialIsValid(&M().tick)) {
            Game_DrawScreenObject(x, y, 1.0f, size, size, size, 0, 0, 0, &M().tick, 2);
        }
    }
}

uint16_t TypeId(const char* name)
{
    const int32_t id = AIGame_TypeIdByName(nullptr, name);
    return id < 0 || id >= kMinigameNoIcon ? kMinigameNoIcon : uint16_t(id);
}

// The camp's wave layouts: enemies, then snakes.
struct Wave {
    int32_t enemies, snakes;
};
constexpr Wave kCampWaves[3] = {{6, 0}, {8, 3}, {6, 5}};

} // namespace

CounterMinigameServices CounterMinigameServices_Defaults()
{
    CounterMinigameServices s;
    s.drawRow = PanelDrawRow;
    s.characterId = TypeId;
    return s;
}
CounterMinigameServices gCounterMinigameServices = CounterMinigameServices_Defaults();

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
    if (m.ids[0] == kMinigameNoIcon)
        std::fill(m.ids, m.ids + kDefenceStudents, IdOf(kDefenceStudent));
    for (int32_t i = 0; i < kDefenceStudents; ++i)
        if (!Done(m.messages[i]))
            return;
    m.timer = std::max(0.0f, m.timer - Game_FrameTime);
}

void DefenceLesson_DrawHud(WorldInfo*)
{
    CounterMinigame& m = M();
    uint8_t ticks[kMinigameIcons] = {};
    for (int32_t i = 0; i < kDefenceStudents; ++i) {
        if (!m.messages[i])
            continue;
        const bool done = Done(m.messages[i]);
        ticks[i] = done ? 1 : 0;
        if (m.timer <= 0.0f) {
            m.tickScale[i] = Math_LerpFrameScaled(m.tickScale[i], 0.0f, 1.0f);
            m.iconScale[i] = Math_LerpFrameScaled(m.iconScale[i], 0.0f, 1.0f);
        } else if (!done) {
            m.tickScale[i] = Math_LerpFrameScaled(m.tickScale[i], 0.0f, 0.25f);
            m.iconScale[i] = Math_LerpFrameScaled(m.iconScale[i], 0.7f, 1.0f);
        } else {
            m.tickScale[i] = Math_LerpFrameScaled(m.tickScale[i], 0.7f, 2.0f);
            m.iconScale[i] = Math_LerpFrameScaled(m.iconScale[i], 0.3f, 2.0f);
        }
    }
    if (!m.complete)
        return;
    const int32_t a = gCounterMinigameServices.slideAngle ? gCounterMinigameServices.slideAngle() : 0;
    const float yOffset = -0.145f * (1.0f - (1.0f + RySin16(a)) / 2.0f);
    DrawRow(ticks, kDefenceStudents, 1.0f, -1, yOffset, 0);
}

void SportsCampB_BeginPlay(WorldInfo* world)
{
    Reset(world);
    CounterMinigame& m = M();
    m.messages[0] = GlobalMessage("WaveNumber");
    m.messages[1] = GlobalMessage(kCampEnemyKills);
    m.messages[2] = GlobalMessage("SnakesKilled");
    m.messages[3] = GlobalMessage("SetupIcons");
}

void SportsCampB_PlayUpdate(WorldInfo*)
{
    CounterMinigame& m = M();
    KUBOMessage* wave = m.messages[0];
    KUBOMessage* setup = m.messages[3];
    if (!wave || !setup || setup->value == 1.0f)
        return;
    const int32_t w = int32_t(wave->value);
    if (w >= 1 && w <= 3) {
        const Wave& layout = kCampWaves[w - 1];
        const uint16_t enemy = IdOf(kCampEnemy), snake = IdOf(kCampSnake);
        m.iconCount = 0;
        for (int32_t i = 0; i < layout.enemies + layout.snakes && i < kMinigameIcons; ++i) {
            const bool isSnake = i >= layout.enemies;
            m.ids[i] = isSnake ? snake : enemy;
            m.kinds[i] = isSnake ? 1 : 0;
            m.iconScale[i] = m.tickScale[i] = 0.0f;
            ++m.iconCount;
        }
    }
    setup->value = 1.0f; // any other wave only marks the icons set up
}

void SportsCampB_DrawHud(WorldInfo*)
{
    CounterMinigame& m = M();
    const KUBOMessage* wave = m.messages[0];
    if (!wave || wave->value < 1.0f)
        return;
    const float kills[2] = {m.messages[1] ? m.messages[1]->value : 0.0f, m.messages[2] ? m.messages[2]->value : 0.0f};
    uint8_t ticks[kMinigameIcons] = {};
    int32_t seen[2] = {};
    for (int32_t i = 0; i < m.iconCount; ++i) {
        const int32_t kind = m.kinds[i];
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
    DrawRow(ticks, wave->value == 1.0f ? 6 : kMinigameIcons, 0.9f, 6, 0.0f, 0);
}
