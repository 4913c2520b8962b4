#pragma once

// The in-game HUD's own logic: the notice panels that announce unlocks one
// after another on each player's side, the elements' visibilities that fade
// with what should be seen, and the frame-rate read-out.

#include "game/hud/Panel.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kNoticeQueue = 32;
constexpr uint16_t kNoNotice = 0xFFFF;
constexpr int32_t kNoticeSoundIn = 283, kNoticeSoundOut = 284, kNoticeSoundDrop = 285;
// How long each slide of a notice takes.
constexpr float kNoticeTween = 0.5f;

struct NoticePanel {
    int32_t state = 0;
    float hold = 0.0f;
    float tween = 0.0f; // seconds into the current slide
    uint16_t queue[kNoticeQueue];
    int32_t count = 0;
    NoticePanel();
};

// What the panel reaches: its sounds (tests record them).
// The game's own HUD drawing, called last with a point near (0, -0.3465) (null: none).
extern void (*gGamePanelHudHook)(float x, float y);

// 0 when the queue is full.
int32_t NoticePanel_Queue(NoticePanel* panel, uint16_t id);
void NoticePanel_Reset(NoticePanel* panel);
void NoticePanel_SetState(NoticePanel* panel, int32_t state);
void NoticePanel_Update(NoticePanel* panel, float dt);
// The eased slide position 1 - (1 - t)^3 of a slide's time.
float NoticePanel_Ease(float t);

// The two sides' notice panels and their timers.
struct GamePanelNotices {
    NoticePanel sides[2];
    float timers[2] = {};
};
// Outside a pause the timers run and a side whose timer ran out starts its
// queued notice; during a pause nothing moves.
void GamePanel_UpdateNotices(GamePanelNotices* notices, float dt, int32_t paused);

struct HudElement {
    float visibility = 0.0f;
    float showTimer = 0.0f;
};
struct HudElementScene {
    float transitionLevel = 0.0f; // the current screen transition's level
    int32_t cutscene = 0;
    int32_t freezeForce = 0;
    int32_t pinned = 0; // split screen or the HUD-on flag in states that allow it
};
// Whether an element should be seen now.
int32_t HudElement_ShouldShow(const HudElement* element, const HudElementScene* scene);
// Moves the visibility towards 1 or 0 by at most rate per second; the show
// timer runs down.
void HudElement_Update(HudElement* element, const HudElementScene* scene, float dt, float rate = 1.0f);

// "fps: %d" of the frame time, rounded.
void GamePanel_FrameRateText(float frameTime, char* out, size_t size);

// Screen offsets of the panel's items: entry 0, entries 1-7 and 8-9 serve
// three drawing routines; the single offset a fourth.
extern const float kPanelOffsets[10][4];
extern const float kPanelItemOffset;

// The segment bar's game-wide inputs.
struct GamePanelBarState {
    int32_t builderPlayMode = 0; // the builder's play-mode word
    int32_t wideLayout = 0;
    float phase = 0.0f; // 0 to 1, the shimmer of a full bar
};
extern GamePanelBarState gGamePanelBar;
constexpr int32_t kBarSegmentEmpty = 166, kBarSegmentFull = 175;
// Ten segment objects showing value / total through the panel's special
// drawing; nothing for a total of 0.
void GamePanel_DrawBar(float x, float y, uint64_t value, uint64_t total, float size, float scale, float alpha,
                       uint32_t angle);

// The panel's meter: the segment bar of value / maximum at (x, y) with the
// given angle, size and alpha; a flash (0 to 1, held to that range) draws the
// bar a second time over it at that alpha, so that a fresh change stands out
// while the flash fades. The panel and the last word are the callers' own and
// change nothing here.
class GamePanel;
void GamePanel_DrawMeter(const GamePanel* panel, float x, float y, uint64_t value, uint64_t maximum, uint32_t angle,
                         float size, float alpha, float flash, int32_t flags);

// What the purchaser shows of the character at a buy point.
struct PurchaserView {
    int32_t characterId = -1;
    int32_t vehicle = 0;
    const char* displayName = "";
    int32_t price = 0;
};
void GamePanel_DrawPurchaser(float fade, const PurchaserView* view);

// The in-game HUD thing: the notice panels, the elements' fades, the
// purchaser, the frame-rate read-out and the per-player icons and hearts,
// drawn through the panel base.
constexpr int32_t kHudElements = 8;
constexpr int32_t kHudElementAll = 0; // the all-elements alpha
constexpr int32_t kHudElementStuds = 1; // the stud counter
struct WorldInfo;

class GamePanel : public Panel {
public:
    GamePanel();
    ~GamePanel() override;
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void ReadPlayerColours() override;
    void DrawPrompt() override;
    void PlayPanelSound(int32_t sound) override;
    void Draw() override;
    void UpdateElements(float dt) override;
    void DrawPlayers() override;
    // The open spell wheel's eight slots around a player's icon.
    void DrawWheelSlots(int32_t player, float x, float y, int32_t wide, float alpha, float pulse);
    int32_t IsBlocked(int32_t player) override;
    void DrawMultiplierText(int32_t value, float alpha) override;
    void DrawWorldHud(WorldInfo* world);
    void ShowChangedHearts();
    // Back to its state at level start.
    void Reset();

    HudElement elements[kHudElements];
    float purchaserFade = 0.0f;
    PurchaserView purchaser;
    GamePanelNotices notices;
    float spins[2] = {}; // degrees, turning at 135 and 90 per second
    int32_t frameRateShown = 0;
    const char* promptLabel = nullptr;
    float playerColours[2][3] = {};
    // How far below the corner the multiplier text sits, and where each
    // player's name shows while its character flashes (a third value of 0: nowhere).
    float multiplierOffset = 0.1f;
    float namePlaces[2][3] = {};
    // The panel's screen state (12: portraits fade in) and the scale of the icons it draws.
    int32_t screenState = 0;
    float iconScale = 1.0f;
    // The character prompt (1.0 shown) and the character it is for (-1 none),
    // and the panel's two layout factors.
    float promptValue = 0.0f;
    int32_t promptCharacter = -1;
    float layoutFactors[2] = {};
    // The characters the panel keeps in its two tracked slots (null none).
    const CharacterInstance* tracked[2] = {};
    // 1 while a still is requested, then counting down to 0: the freeze fade
    // waits for it.
    int32_t captureHold = 0;
    // The hit points each HUD character had when last seen (-1: none seen):
    // a change slides the HUD in to show the hearts.
    int32_t seenHearts[2] = {-1, -1};
    const CharacterInstance* seenHeartsOf[2] = {};
};
// The height of the players' row as the HUD slides in and out.
float GamePanel_Height();
// How long the HUD stays in after a player's hearts change, in seconds.
constexpr float kHeartsShownSeconds = 3.0f;
// The game's panels (null when absent); each registers itself while it lives.
extern GamePanel* gGamePanels[2];
// A panel back to its state at the start of play (at each start of play and
// when a cutscene takes over); nothing for null.
void Panel_ResetForPlay(GamePanel* panel);
// The in-game panel's anchor as it slides: its icon row's height and its
// centre column.
void Panel_GetAnchor(float* y, float* x);
// The character prompt shown for a character; hidden only by the same character.
void Panel_ShowCharacterPrompt(GamePanel* panel, int32_t characterId);
void Panel_HideCharacterPrompt(GamePanel* panel, int32_t characterId);
// The panel's two tracked characters (null for an empty slot).
void Panel_SetTrackedCharacters(GamePanel* panel, const CharacterInstance* first, const CharacterInstance* second);
// The layout factors: one pair with flag 0, else by the display mode.
void Panel_SetLayoutFactors(GamePanel* panel, int32_t flag);
