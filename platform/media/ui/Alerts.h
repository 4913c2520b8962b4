#pragma once

#include "host/cf/MacTypes.h"

// Shows every entry of the application's alert table with placeholder
// parameters ("<<MAJOR 1>>", "<<MINOR 1>>", ...), one modal alert each.
void TestAlertTable(SInt16 tableId);
