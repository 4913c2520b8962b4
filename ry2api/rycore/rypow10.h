#pragma once

// Ten to a power from a table of 10000 steps per decade.

// 10^x by linear interpolation in the table, times 10 or 0.1 per whole unit;
// the largest float passes through unchanged.
float RyPow10(float x);
