// Lists for the options dialog.
#include "platform/shell/CMacGame.h"

#include "platform/foundation/system/Pending.h"

std::vector<CString> CMacGame::GetTestPanelOptions()
{
    return {CString("-showtestpanel")};
}

std::vector<CString>& CMacGame::GetDocumentationList()
{
    PENDING("CMacGame::GetDocumentationList");
    static std::vector<CString> documents;
    return documents;
}
