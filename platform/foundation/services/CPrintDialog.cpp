#include "platform/foundation/services/CPrintDialog.h"

#include "platform/foundation/system/CDebugLog.h"

void CPrintDialog::Fire()
{
    if (fBusy)
        return;
    Remove();
    CDebugLog::GetInstance()->Log("CPrintDialog", kLogWarning, "no printing system: the print dialog is not shown");
}
