#pragma once

// The engine's fatal error: shows the message box over the main window and
// hands the text to the one fatal handler (ryassert.h). The default handler
// ends the program; a test handler records the text and returns, and then the
// quit is requested and RyFatalError returns.

// The first argument is not used (start-up passes the engine log).
void RyFatalError(void* unused, const char* format, ...) __attribute__((format(printf, 2, 3)));

constexpr int RY_FATAL_TEXT_BYTES = 2048;
// The formatted message and the message framed by newlines, as last shown;
// longer texts are cut to fit.
extern char RyFatalErrorText[RY_FATAL_TEXT_BYTES];
extern char RyFatalErrorFramed[RY_FATAL_TEXT_BYTES];
