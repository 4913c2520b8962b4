#include "platform/foundation/system/CArgumentList.h"
#include "platform/shell/CGameRanger.h"
#include "platform/shell/CKUBODovanBrenikGame.h"

int main(int argc, char** argv)
{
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
