#pragma once

// The GUI's start-up: the framework makes the GUI thing, then hands the
// loading of the framework's GUI files to the background-process thread,
// which reports its progress in the framework's start-up stage word.

#include "gameapi/gui/GUIString.h"

#include <cstdint>

struct RyBgProcMessage;
class FrameworkLanguageSelect;
class GUIDrawObject;
class PageCollection;
namespace GameGUI {
class GUIFont;
}

constexpr int32_t kGUITextSlotCount = 64;

// The GUI thing made (or the one already made kept) with its text slots
// emptied, published and its roots told of the time reset.
void GUI_CreateThing();
// The GUI thing goes and is no longer published.
void GUI_DestroyThing();
// One of the GUI's short text slots (up to 31 characters); null outside them.
GUIFixedString* GUI_TextSlot(int32_t index);
// The background task, its stages in the framework's start-up stage word: the
// language-select screen when one is wanted (waiting for stage 2), the boot
// GUI file shown, string-table text (3), the framework's GUI and its font (4),
// the system menus (waiting for stage 5 when they loaded), effect scripts and
// sound configuration (6), the message objects found (7).
void GUI_LoadStartupFiles(RyBgProcMessage* message);
// "framework-data\GUI\GameFramework.gix" with the library, and its "FONT" as
// the framework's GUI font.
void GUI_LoadGameFramework();
// Loads the language-select file, points its "LSMenu" at the current
// language's place in the list (ended by 23), sets stage 1 and shows the page
// "LanguageSelect"; false when the file gave nothing.
bool GUI_LoadLanguageSelect(FrameworkLanguageSelect* screen, const int32_t* languages, int32_t currentLanguage);
// When the engine's front-end GUI switch is on, "GUI\Frontend.gix" for the
// screen; the collection it gave, else null. For the system menu flow the
// collection is the flow's front-end collection and its splash page handler
// is listed. The start-up task loads it for the flow once the system menus are in.
PageCollection* GUI_LoadFrontend(const void* screen);
// The framework's GUI font ("FONT"), one use held; null until it loaded.
extern GameGUI::GUIFont* gGUIFrameworkFont;

// Blocks (from malloc) that loads keep only until the start-up task ends.
void GUI_AddTemporaryLoadBlock(void* block);
void GUI_FreeTemporaryLoadBlocks();
int32_t GUI_TemporaryLoadBlockCount();

// The objects pop-up messages and subtitles are shown in; null when the GUI has none.
extern GUIDrawObject* gGUIPopupMessage;
extern GUIDrawObject* gGUISubtitleMessage;
