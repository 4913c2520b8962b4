#pragma once

// The GUI's start-up: the framework makes the GUI thing, then hands the
// loading of the framework's GUI files to the background-process thread,
// which reports its progress in the framework's start-up stage word.

#include "gameapi/gui/GUIString.h"

#include <cstdint>

struct RyBgProcMessage;
class GUIDrawObject;

constexpr int32_t kGUITextSlotCount = 64;

// The GUI thing made with its text slots emptied, published and its roots
// told of the time reset.
void GUI_CreateThing();
// One of the GUI's short text slots (up to 31 characters); null outside them.
GUIFixedString* GUI_TextSlot(int32_t index);
// The background task: loads "framework-data\GUI\GameFramework.gix" (stage 4)
// and "framework-data\GUI\APIMenu.gix", then, when the latter loaded, waits
// until the game sets stage 5; ends at stage 7 with the message objects found.
void GUI_LoadStartupFiles(RyBgProcMessage* message);

// The objects pop-up messages and subtitles are shown in; null when the GUI has none.
extern GUIDrawObject* gGUIPopupMessage;
extern GUIDrawObject* gGUISubtitleMessage;
