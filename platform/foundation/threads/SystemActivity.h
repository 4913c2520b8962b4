#pragma once

// The system's activity report ("UpdateSystemActivity" of the core
// services), looked up once; null when the system has none.
typedef short (*UpdateSystemActivityProc)(unsigned char activity);
UpdateSystemActivityProc GetUpdateSystemActivity();
