// The language the game runs in and its name.
#include "platform/shell/CMacGame.h"

#include "platform/shell/LanguageSetting.h"

CString CMacGame::GetLanguageSetting()
{
    return ReadLanguageSetting(*this);
}

CString CMacGame::GetCurrentLanguageName()
{
    return GetLanguageName(GetLanguageSetting().GetIntValue());
}
