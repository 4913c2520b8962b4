#pragma once

// The framework's screen records: full-screen presentations the system menus
// register (a title card, a notice), one of them active at a time. While the
// framework takes GUI input, its thing runs the active record each frame and,
// once the screen has come far enough in, shows the accept and back prompts.

#include <cstdint>

struct FrameworkScreen;

// One row of the screen-type table: the routine that runs a record of the
// type, and which of the two prompts it shows.
struct FrameworkScreenType {
    void (*start)(FrameworkScreen* screen) = nullptr;
    uint8_t acceptPrompt = 0;
    uint8_t backPrompt = 0;
};

constexpr uint16_t kFrameworkScreenNoType = 0xFFFF;

struct FrameworkScreen {
    uint16_t type = kFrameworkScreenNoType;
    uint8_t running = 0;
    uint8_t paused = 0;
    // The record's time span, and the run's copy of it as the routine reads it.
    float start = 0.0f;
    float end = 0.0f;
    float runStart = 0.0f;
    float runEnd = 0.0f;
    float rate = 1.0f;
};

struct FrameworkScreens {
    FrameworkScreen* records = nullptr;
    int32_t count = 0;
    const FrameworkScreenType* types = nullptr;
    int32_t typeCount = 0;
    int32_t active = -1;
    float rate = 1.0f;
    void (*afterStart)(FrameworkScreen* screen) = nullptr;
    // How far the active screen has come in (0 to 1, its routine advances it),
    // and where the prompts begin to show.
    float progress = 0.0f;
    float promptThreshold = 0.3f;
    uint8_t promptColour[3] = {255, 127, 0};
};
extern FrameworkScreens gFrameworkScreens;

// Runs the active record: nothing with no record active, under an imposed
// state or for a record without a type.
void FrameworkThing_DrawScreen(int32_t paused);
// The prompts' alpha at a progress: 0 below the threshold, rising along a
// quarter sine to 128 at 1.0.
uint8_t FrameworkScreens_PromptAlpha(float progress, float threshold);
