#pragma once

// Shell services the engine's start-up calls.

class CMacGame;
class CString;
struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;

// Makes the native window the game's window; with a non-zero flag the
// shell's further window step runs first. The result is not used.
int SetGameWindow(WindowRef window, int flag);

// Fills out with the decimal position (from 0) of the user's preferred
// localisation within the game's localisation names, "-1" when it is not in
// the list, "0" when there are none. Returns out.
CString& GetPreferredLocalisationIndex(CString& out, CMacGame* game, int flag);
