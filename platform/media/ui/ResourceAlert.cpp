/*
 * Turns one entry of an 'Err#' resource into a modal alert. ReadAlertEntry checks the table's size
 * and count before it decodes an entry; ShowResourceAlert then looks up the texts the entry points
 * to, fills in the caller's parameters and passes UTF-8 strings to the host's standard alert. An
 * entry that cannot be read ends the call with 0 before anything is displayed.
 */
#include "platform/media/ui/ResourceAlert.h"

#include "host/rsrc/ResourceFile.h"
#include "host/ui/Dialogs.h"
#include "platform/foundation/network/NetworkAddresses.h"
#include "platform/foundation/system/LocalizedStrings.h"

namespace {

constexpr size_t kEntrySize = 26;

// Does no bounds check: the caller must make sure offset + 1 lies inside data. The bytes FF FF
// give -1, which the button indices use.
SInt16 BigEndian16(const std::vector<uint8_t>& data, size_t offset)
{
    return SInt16(UInt16(UInt16(data[offset]) << 8 | data[offset + 1]));
}

// Each argument takes the first "%s" left after the previous one's text.
CString Fill(CString text, const std::vector<CString>& arguments)
{
    UInt32 from = 0;
    for (const CString& argument : arguments) {
        SInt32 at = text.Find("%s", from);
        // Surplus arguments are dropped here; with too few, the remaining "%s" stay in the text.
        if (at < 0)
            break;
        text.Replace(UInt32(at), 2, argument);
        // With "Copy %s to %s" and the argument "%s", the match is at 5 and from becomes 7, so the
        // next search finds the placeholder at 11 and not the inserted text.
        from = UInt32(at) + argument.GetLength();
    }
    return text;
}

} // namespace

bool ReadAlertEntry(SInt16 tableId, SInt16 index, AlertTableEntry* entry)
{
    std::shared_ptr<const host::rsrc::Resource> table = host::rsrc::GetResource(host::rsrc::MakeType("Err#"), tableId);
    if (table == nullptr || entry == nullptr)
        return false;
    const std::vector<uint8_t>& data = table->data;
    if (data.size() < 2)
        return false;
    const SInt16 count = BigEndian16(data, 0);
    if (index < 1 || index > count)
        return false;
    // Entry 2 starts at 2 + 26 = 28, so the table needs at least 54 bytes.
    const size_t start = 2 + kEntrySize * size_t(index - 1);
    // The count is only what the table claims, so the real size is checked too.
    if (start + kEntrySize > data.size())
        return false;
    SInt16 fields[13];
    for (size_t i = 0; i < 13; ++i)
        fields[i] = BigEndian16(data, start + 2 * i);
    *entry = AlertTableEntry{fields[0], fields[1], fields[2], fields[3],  fields[4],  fields[5], fields[6],
                             fields[7], fields[8], fields[9], fields[10], fields[11], fields[12]};
    return true;
}

SInt16 ShowResourceAlert(SInt16 tableId, SInt16 index, const std::vector<CString>& majorParameters,
                         const std::vector<CString>& minorParameters)
{
    AlertTableEntry entry{};
    if (!ReadAlertEntry(tableId, index, &entry))
        return 0;
    CString message = Fill(GetIndexedString(entry.messageList, entry.messageIndex), majorParameters);
    CString explanation = Fill(GetIndexedString(entry.explanationList, entry.explanationIndex), minorParameters);

    // A button index of 0 or -1 means none (the standard text for the default
    // button); so does a text the string lists do not have.
    auto buttonText = [](SInt16 list, SInt16 index) {
        if (index == 0 || index == -1)
            return std::string();
        return GetIndexedString(list, index).GetStdString(kCFStringEncodingUTF8);
    };
    std::string defaultText = buttonText(entry.defaultList, entry.defaultIndex);
    std::string cancelText = buttonText(entry.cancelList, entry.cancelIndex);
    std::string otherText = buttonText(entry.otherList, entry.otherIndex);
    // The pointers set below lead into the three local strings, which must stay alive and
    // unchanged until the alert returns.
    host::ui::AlertButtons buttons;
    buttons.defaultText = defaultText.empty() ? nullptr : defaultText.c_str();
    buttons.cancelText = cancelText.empty() ? nullptr : cancelText.c_str();
    buttons.otherText = otherText.empty() ? nullptr : otherText.c_str();

    SInt16 item = host::ui::RunStandardAlert(UInt16(entry.alertType), message.GetStdString(kCFStringEncodingUTF8),
                                             explanation.GetStdString(kCFStringEncodingUTF8), buttons);
    if (item == host::ui::kAlertStdAlertOtherButton && entry.helpURLList != 0 && entry.helpURLIndex != 0)
        LaunchURL(GetIndexedString(entry.helpURLList, entry.helpURLIndex));
    return item;
}
