#pragma once

// Makes a folder on the host the engine file layer's data root: the Win32
// layer's game paths resolve inside it, the host device is the current and
// the writable device, with an empty root folder of its own. For programs
// and tests that run the file layer without the application's start-up.
void RyFileUseHostRoot(const char* posixFolder);
