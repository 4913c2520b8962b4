#include "platform/foundation/system/CArgumentList.h"
#include "platform/shell/CGameRanger.h"
#include "platform/shell/CKUBODovanBrenikGame.h"
#include "platform/shell/QuitSignals.h"

#include <sys/stat.h>

int main(int argc, char** argv)
{
    // First of all, so that a signal during start-up already ends the process cleanly.
    shell::InstallQuitSignals();
    // Everything the game makes (settings, saves, caches, logs) is the user's alone.
    umask(077);
    CArgumentList& arguments = GetCommandLineArguments();
    arguments.Clear();
    for (int i = 0; i < argc; ++i)
        arguments.Add(CString(argv[i], -1, kCFStringEncodingUTF8));
    // The launcher options are read before start-up rebuilds the command line.
    CGameRanger::SnapshotArguments();

    CKUBODovanBrenikGame game;
    game.Run();
    return 0;
}
