// Owner: M2
#pragma once

#include "platform/foundation/strings/CString.h"

#include <vector>

// Shows entry index of the application's alert table tableId as a modal
// alert; each "%s" of its major and minor texts takes the next parameter of
// its list. The button pressed, 0 when no alert was shown.
SInt16 ShowResourceAlert(SInt16 tableId, SInt16 index, const std::vector<CString>& majorParameters,
                         const std::vector<CString>& minorParameters);
