// Owner: M3
#include "platform/media/ui/COptionsDialog.h"

#include "platform/foundation/system/Pending.h"

COptionsDialog::COptionsDialog() = default;

COptionsDialog::~COptionsDialog() = default;

SInt32 COptionsDialog::RunModal()
{
    PENDING("COptionsDialog::RunModal");
    return kOptionsDialogCancel;
}
