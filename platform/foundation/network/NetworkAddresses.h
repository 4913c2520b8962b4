// Owner: F5
#pragma once

#include "platform/foundation/strings/CString.h"

// Level 0: the default interface has an address; level 1: the internet is
// reachable; any other level answers false.
bool IsNetworkAvailable(SInt32 level);
// Opens the address in the user's browser; -50 for an empty address.
OSErr OpenURL(const CString& address);
