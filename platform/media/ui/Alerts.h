#pragma once

#include "host/cf/MacTypes.h"

// Shows every entry of the application's alert table with placeholder
// parameters ("<<MAJOR 1>>", "<<MINOR 1>>", ...), one modal alert each; the
// Option key held after an alert ends the preview.
void PreviewResourceAlerts(SInt16 tableId);
// The name the shell uses for the same preview.
void TestAlertTable(SInt16 tableId);
