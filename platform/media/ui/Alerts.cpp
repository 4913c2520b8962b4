/*
 * Takes the entry count from the table resource's first two bytes and raises the alerts in order
 * from index 1.
 */
#include "platform/media/ui/Alerts.h"

#include "host/rsrc/ResourceFile.h"
#include "platform/foundation/system/KeyModifiers.h"
#include "platform/media/ui/ResourceAlert.h"

void PreviewResourceAlerts(SInt16 tableId)
{
    std::shared_ptr<const host::rsrc::Resource> table = host::rsrc::GetResource(host::rsrc::MakeType("Err#"), tableId);
    SInt16 count = 0;
    // The count is big-endian: bytes 00 03 give 3. A missing or short table leaves 0, and no alert
    // is shown.
    if (table != nullptr && table->data.size() >= 2)
        count = SInt16(UInt16(UInt16(table->data[0]) << 8 | table->data[1]));
    const std::vector<CString> major = {CString("<<MAJOR 1>>"), CString("<<MAJOR 2>>")};
    const std::vector<CString> minor = {CString("<<MINOR 1>>"), CString("<<MINOR 2>>")};
    for (SInt16 index = 1; index <= count; ++index) {
        ShowResourceAlert(tableId, index, major, minor);
        // Tested after the alert, so the first entry appears even with the key already down.
        if (IsOptionKeyDown())
            break;
    }
}

void TestAlertTable(SInt16 tableId)
{
    PreviewResourceAlerts(tableId);
}
