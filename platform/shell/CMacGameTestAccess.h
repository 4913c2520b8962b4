/*
 * Lets the shell's tests look at fields of the application object through static functions that
 * take the game as an argument. The readers change nothing; the save area and the away message
 * come back as a pointer and a reference, so use them while the game is alive. The one writer
 * stores a window without placing it or posting messages.
 */
#pragma once

#include "platform/shell/CMacGame.h"

// The application object's fields, for the shell's tests.
class CMacGameTestAccess {
public:
    static const UInt8* SaveArea(const CMacGame& game) { return game.fDisplaySaveArea; }
    static SInt16 ResourceFile(const CMacGame& game) { return game.fResourceFile; }
    static bool PauseITunes(const CMacGame& game) { return game.fPauseITunes; }
    static bool SetIChatAway(const CMacGame& game) { return game.fSetIChatAway; }
    static bool QuitAllowed(const CMacGame& game) { return game.fQuitAllowed; }
    static bool UseUpdater(const CMacGame& game) { return game.fUseUpdater; }
    static bool Suspended(const CMacGame& game) { return game.fSuspended; }
    static bool DisplaysCaptured(const CMacGame& game) { return game.fDisplaysCaptured; }
    static double Gamma(const CMacGame& game) { return game.fGamma; }
    static const CString& AwayMessage(const CMacGame& game) { return game.fIChatAwayMessage; }
    static size_t MountedImages(const CMacGame& game) { return game.fMountedImages.size(); }
    static void SetMainWindow(CMacGame& game, WindowRef window) { game.fMainWindow = window; }
};
