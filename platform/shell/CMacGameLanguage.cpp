// The chosen language and its name.
#include "platform/shell/CMacGame.h"

#include "platform/foundation/system/Pending.h"

CString CMacGame::GetLanguageSetting()
{
    PENDING("CMacGame::GetLanguageSetting");
    return CString();
}

CString CMacGame::GetCurrentLanguageName()
{
    PENDING("CMacGame::GetCurrentLanguageName");
    return CString();
}
