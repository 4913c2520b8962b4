#pragma once

#include "host/ui/Controls.h"

// Real input through the X server (the XTEST extension), as a user gives
// it: the pointer moves, buttons and keys go down and up, and the toolkit
// receives the events from the server. For tests and demonstrations on a
// private display. Each call waits until the toolkit has handled what it sent.
namespace host::ui {

bool CanSynthesizeInput();
// A point of the window's content.
void SynthesizePointerMove(WindowRef window, int x, int y);
void SynthesizeButton(bool down);
void SynthesizeClick(WindowRef window, int x, int y);
// The centre of a control.
void SynthesizeControlClick(ControlRef control);
// A drag from one point of the window's content to another, in steps.
void SynthesizeDrag(WindowRef window, int fromX, int fromY, int toX, int toY, int steps);
// A key by its X key symbol name ("Return", "Tab", "a"), with Shift held
// when asked.
void SynthesizeKey(const char* keysymName, bool shift = false);
void SynthesizeText(const char* text);

} // namespace host::ui
