#pragma once

#include "platform/foundation/strings/CString.h"

#include <vector>

// One entry of an alert table ('Err#'): thirteen fields, each a string-list
// ID and index pair but the first (the alert type).
struct AlertTableEntry {
    SInt16 alertType;
    SInt16 messageList;
    SInt16 messageIndex;
    SInt16 explanationList;
    SInt16 explanationIndex;
    SInt16 defaultList;
    SInt16 defaultIndex;
    SInt16 cancelList;
    SInt16 cancelIndex;
    SInt16 otherList;
    SInt16 otherIndex;
    SInt16 helpURLList;
    SInt16 helpURLIndex;
};

// Reads entry index (from 1) of alert table tableId from the resource chain;
// false when the table is missing or too short, or the index out of range.
bool ReadAlertEntry(SInt16 tableId, SInt16 index, AlertTableEntry* entry);

// Shows entry index of the application's alert table tableId as a modal
// alert; each "%s" of its major and minor texts takes the next parameter of
// its list. The button pressed (1 default, 2 cancel, 3 other), 0 when no
// alert was shown. The other button of an entry with a help address opens it.
SInt16 ShowResourceAlert(SInt16 tableId, SInt16 index, const std::vector<CString>& majorParameters,
                         const std::vector<CString>& minorParameters);
inline SInt16 ShowAlertFromTable(SInt16 tableId, SInt16 index, const std::vector<CString>& majorParameters,
                                 const std::vector<CString>& minorParameters)
{
    return ShowResourceAlert(tableId, index, majorParameters, minorParameters);
}
