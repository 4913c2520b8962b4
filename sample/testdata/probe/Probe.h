// What every walk of the play probe shares. The probe is linked into the
// application beside the game and plays from inside its frame; each walk
// prints one "saw:" line per outcome, which the play tests read.
#pragma once

#include "Pellum/WinTypes.h"
#include "game/characters/CharacterInstance.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct RyRenderContext;

namespace probe {

// Frames of play the probe has seen.
extern uint32_t gFrames;

// Prints "saw: <what> <detail>".
void Saw(const char* what, const std::string& detail = {});

std::string PositionText(const float* p);
// The name of the character list's entry, "none" for none.
const char* CharListName(int32_t index);
// A character's requested speed, velocity, animation, action and ground contact.
std::string StateText(const CharacterInstance* c);
// Each player slot's character, the pad slot it reads and that slot's engine record.
std::string PadsText();

// The pad as the player holds it: the left stick (-1 to 1, +1 forward) and
// the A button; the B button (the game's action button); plugging it in
// (true once the controller has it in its first slot).
void Pad(float stickX, float stickForward, bool a);
void PadB(bool down);
// Any other button of the pad held or let go.
void PadButton(SDL_GameControllerButton button, bool down);
bool PadAttach();
// The second player's pad: the same, plugged in during play (true once the
// controller has it in its second slot) and pulled out again (true once the
// controller has let it go).
void SecondPad(float stickX, float stickForward, bool a);
void SecondPadButton(SDL_GameControllerButton button, bool down);
bool SecondPadAttach();
bool SecondPadDetach();

// The stick pushed towards a point of the floor (dx, dz from the character)
// as the camera looks now, by the amount (0 to 1), with the A button. An
// amount under a third lies inside the game's stick dead zone: no push.
void SteerTowards(const CharacterInstance* c, float dx, float dz, float amount, bool a);
// Finds the stick's bearing from the yaws the game reads off it, a frame at
// a time: true once known (at once after the first time).
bool StickKnown(const CharacterInstance* c);
// Steers towards the point (x, z); true, the stick let go, once within reach.
bool WalkTowards(const CharacterInstance* c, float x, float z, float reach, float amount);

// A key as the game window gets it from the desktop.
void Key(SDL_Scancode code, SDL_Keycode symbol, bool down);

// The pixel a world point lands on through a view-projection (row vectors);
// false behind the eye or outside the picture.
bool PixelOf(const float* viewProjection, const float* point, UINT width, UINT height, UINT* x, UINT* y);
// The render context of the player's view (the first whose first pass draws a
// layer), null before a frame has one.
const RyRenderContext* PlayerViewContext();

// The device's back buffer before its present (render thread), as 0xRRGGBB
// words row by row; false when it cannot be read.
bool ReadBackBuffer(std::vector<uint32_t>* pixels, UINT* width, UINT* height);

// A frame read back for the main thread: set ryFrameEndCallback = TakeShot and
// wait for gShotTaken.
extern std::vector<uint32_t> gShot;
extern UINT gShotWidth, gShotHeight;
extern std::atomic<bool> gShotTaken;
// The player view's projection of the frame read back (none when it had no player view).
extern float gShotViewProjection[16];
extern bool gShotHasView;
void TakeShot();
// TakeShot on the first frame drawn with the player view.
void TakePlayerViewShot();
// Asks for a frame read back with the player's view, called each frame until
// it answers true: the shot has come and is in gShot.
bool PlayerViewShotReady();
// The stud models' colour (the things scene's coin box, lit or in shade); nothing of the levels is.
bool CoinCyan(uint32_t rgb);
// The workshop's gate model's orange (the gate's and the lift's), lit or in shade; not the
// workshop's floor, walls, shelf or track.
bool GateOrange(uint32_t rgb);
// The shot's pixels that match: their count and the box around them.
std::string ShotPixels(bool (*is)(uint32_t rgb));

// Called each frame until true (600 frames at most): once the HUD has slid in after its hearts
// changed, prints "saw: <what>" with the colour at the first player's icon,
// its hit points and the colour at each heart of its row, then one past it.
bool HudHeartsSeen(const char* what);
// That row of the player (0 or 1) in the frame read back last.
std::string HudRowText(int32_t player);

// The level list's index of the named level, -1 when it has none.
int32_t LevelIndex(const char* name);
// Asks for the level with the game's own level change, as the front end's pages do.
void RequestLevel(int32_t index);
// True once the level plays: loaded and started, in play mode, the first player standing.
bool LevelPlaying(int32_t index);

// A walk of one level after the sample level's: each frame of it until it
// returns true, when it is over (done, or stopped with a "saw:" line that says
// why); the next walk then asks for its own level.
struct LevelWalk {
    const char* level;
    bool (*frame)(uint32_t in); // in: frames since the walk began
};
// The walks, in the order they run (LevelWalks.cpp), ended by a null level.
extern const LevelWalk kLevelWalks[];

bool ArenaWalk(uint32_t in);
// The courtyard's opening cutscene at its first start, before the courtyard walk.
bool CutsceneWalk(uint32_t in);
bool CourtyardWalk(uint32_t in);
// The courtyard started again after a visit to the arena, then the arena again and the cellar (RevisitWalk.cpp).
bool RevisitWalk(uint32_t in);
bool CellarWalk(uint32_t in);
// What the last frame made of the cellar's deferred lamp: its listed records,
// the filter's count and the floor in the crate's shadow and beside it.
std::string CellarDeferredShadowText();
// The cellar's deferred lamp at each dynamic-light quality (CellarQualityWalk.cpp).
bool CellarQualityWalk(uint32_t in);
// The cellar's stencil shadows, on a boot as on a renderer without enhanced
// graphics (CellarStencilWalk.cpp).
bool CellarStencilWalk(uint32_t in);
// Whether this boot plays as on a renderer without enhanced graphics
// (RY_PROBE_FORWARD set): it walks the forward walks only.
bool ForwardBoot();
extern const LevelWalk kForwardWalks[];
bool HubWalk(uint32_t in);
// The hub's shop: the token its character needs, taken on the hub's first visit (at: frames since
// that step began, from 1), and the shop, the last part of the hub walk (in: frames since the hub walk began).
bool HubTokenWalk(uint32_t at);
// Back in the hub after its levels, the walker takes the hub's silver stud (at as for the token).
bool HubStudWalk(uint32_t at);
bool HubShopWalk(uint32_t in);
// The shop's purchase as HubShopWalk makes it, without its frames read back (in: frames since it began, from 1).
bool HubShopBuyWalk(uint32_t in);
bool YardWalk(uint32_t in);
bool WorkshopWalk(uint32_t in);
// The lift room beyond the workshop's gate, once the walker is through it.
bool WorkshopLiftWalk(uint32_t in);
// The workshop's store room, after its gate (StoreWalk.cpp).
bool WorkshopStoreWalk(uint32_t in);
// Prints what the workshop's pot is once its level has loaded (WorkshopPot.cpp).
void WorkshopPotSeen();
// The workshop played again: its pot picked up, carried and thrown (WorkshopThrowWalk.cpp).
bool WorkshopThrowWalk(uint32_t in);
// The workshop played again: its hand mirror's beam turned onto the receiver that opens the beam gate.
bool WorkshopBeamWalk(uint32_t in);
bool PauseWalk(uint32_t in);
// The sample level again: the walker's wand lit with the action button (WandLightWalk.cpp).
bool WandLightWalk(uint32_t in);
bool SplitWalk(uint32_t in);
// The spell wheel opened, picked from and stepped with the pad (WheelWalk.cpp).
bool WheelWalk(uint32_t in);
// From the hub through its builder door into the builder level, which starts in build mode
// (HubBuilderWalk.cpp); the builder walks then carry on in the level it left playing.
bool HubBuilderWalk(uint32_t in);
bool BuilderWalk(uint32_t in);
// The builder's brick taken from the palette and placed, after the builder walk (BuilderPlaceWalk.cpp).
bool BuilderPlaceWalk(uint32_t in);
// A base plate carried and put down by the plates-only character (BuilderPlateWalk.cpp).
bool BuilderPlateWalk(uint32_t in);

// The builder level kept in its builder slot across a restart (BuilderSaveWalk.cpp), each a
// step of a restart boot (in: frames since the step began, from 1): the level saved through
// the options wheel's save entry after the builder walks built it, and the builder level
// asked for again and loaded from its slot.
bool BuilderSaveWalk(uint32_t in);
bool BuilderSlotLoadWalk(uint32_t in);
// Then the loaded level test played from the options wheel, and build mode again from the
// test play by a long hold of triangle.
bool BuilderTestPlayWalk(uint32_t in);
bool BuilderBackWalk(uint32_t in);

// The frame of a save-slot boot (SlotsWalk.cpp), null when the probe plays the walks.
void (*SlotsProbeFrame())();
// The frame of a restart boot (RestartWalk.cpp), null when the probe plays the walks.
void (*RestartProbeFrame())();

// Prints "saw: intro movie" with the centre colour of each picture the start-up's movie drew and
// how many were drawn when its key went down (MovieWatch.cpp); once.
void MovieWatchPressStart();

} // namespace probe
