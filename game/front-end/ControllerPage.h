#pragma once

// The controller-assignment page (menu 39): it hands the frame to the
// controls overlay; a joining pad's port takes the overlay's answer.

#include <cstdint>

constexpr int32_t kControllerPromptMode = 2;
constexpr int32_t kControllerResultNone = 0;
constexpr int32_t kControllerResultClear = 2;
constexpr int32_t kControllerResultAssign = 3;

void ControllerPage_Enter();
void ControllerPage_Update(float frameTime);
void ControllerPage_Draw();
