#pragma once

// The controller-assignment page (menu 39): it hands the frame to the
// game's controller prompt and acts on the prompt's result.

#include <cstdint>

constexpr int32_t kControllerPromptMode = 2;
constexpr int32_t kControllerResultNone = 0;
constexpr int32_t kControllerResultClear = 2;
constexpr int32_t kControllerResultAssign = 3;

// The prompt and what the page changes (null: skipped, or the neutral answer).
struct ControllerPageServices {
    void (*openPrompt)(int32_t mode);
    // One frame of the prompt with the first two engine pads; its result.
    int32_t (*updatePrompt)(float frameTime);
    void (*drawPrompt)();
    // The port the prompt chose (-1 none), and putting it back to none.
    int32_t (*chosenPort)();
    void (*clearChosenPort)();
    void (*setMenuPort)(int32_t port);
    void (*assignPad)(int32_t port, int32_t pad); // the engine's pad assignment by default
    void (*resume)();
};
extern ControllerPageServices gControllerPageServices;

void ControllerPage_Enter();
void ControllerPage_Update(float frameTime);
void ControllerPage_Draw();
