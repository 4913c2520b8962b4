// Settings initialisation, the version record and the software-update feed.
#include "platform/shell/CMacGame.h"

#include "platform/foundation/system/Pending.h"

void CMacGame::ReadBuildTagFile(const CFile&, std::vector<CString>&, const CString&)
{
    PENDING("CMacGame::ReadBuildTagFile");
}

std::vector<CString> CMacGame::GetPreferencesFiles()
{
    PENDING("CMacGame::GetPreferencesFiles");
    return {};
}

CString CMacGame::GetUpdateFeedName()
{
    PENDING("CMacGame::GetUpdateFeedName");
    return CString();
}

OSStatus CMacGame::MergeDefaultSettings()
{
    PENDING("CMacGame::MergeDefaultSettings");
    return noErr;
}

void CMacGame::WriteGameVersion()
{
    PENDING("CMacGame::WriteGameVersion");
}

bool CMacGame::IsBuildWithinLimit()
{
    PENDING("CMacGame::IsBuildWithinLimit");
    return true;
}
