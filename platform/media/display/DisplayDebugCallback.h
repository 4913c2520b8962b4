#pragma once

// The display manager's debug callback, handed out by the application as its
// 'dclb' function property.
void DisplayManagerDebugCallback();
