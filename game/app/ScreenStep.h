#pragma once

// A screen about to be shown starts without the last screen's fades.
void Screen_Step();
