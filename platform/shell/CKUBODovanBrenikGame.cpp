#include "platform/shell/CKUBODovanBrenikGame.h"

#include "ry2api/rycore/rywinmain.h"

CMacGame::FunctionProperty CKUBODovanBrenikGame::GetFunctionProperty(UInt32 code)
{
    if (code == FourCharCodeOf("main"))
        return reinterpret_cast<FunctionProperty>(&WinMain);
    return CMacGame::GetFunctionProperty(code);
}
