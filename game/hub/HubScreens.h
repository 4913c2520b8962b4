#pragma once

// The hub screens: a table of full-screen read-outs the hub code brings up over play, each with
// its enter, draw and per-frame handlers, the one shown and how long it has been up. The timed
// challenge's end screen is the one this game fills.

#include <cstdint>

struct WorldInfo;

struct HubScreen {
    int32_t id;
    void (*init)();
    void (*draw)();
    // Called every frame while the screen is up with its timer in seconds.
    void (*update)(const float* timer);
    // Three further words every entry carries (0, -1, 0); nothing of this game reads them.
    int32_t word4;
    int32_t word5;
    int32_t word6;
};

constexpr int32_t kHubScreenChallengeEnd = 15;

// The screen up (-1 none) and its timer.
struct HubScreenState {
    int32_t shown = -1;
    float timer = 0.0f;
};
extern HubScreenState gHubScreen;

// The table's entry of that id; null for an id the table does not fill.
const HubScreen* HubScreen_Find(int32_t id);
// Brings the screen up (its enter handler first), its timer at 0; an unknown id changes nothing.
void HubScreen_Show(int32_t id);
void HubScreen_Close();
// One frame: the timer advances and the screen's update runs.
void HubScreens_Update(float frameTime);
// The screen's draw handler, when one is up.
void HubScreens_Draw();
// A challenge whose time has run out (the area's time limit reached by the challenge clock)
// brings up the challenge's end screen, once.
void HubScreens_WatchChallenge(const WorldInfo* world);
// The play frame's step: the watch, then the frame.
void HubScreens_Step();
