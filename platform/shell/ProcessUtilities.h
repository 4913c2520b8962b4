#pragma once

#include "host/cf/MacTypes.h"
#include "platform/foundation/files/CFile.h"

#include <string>

// A process's identity as the shell reports it.
struct ProcessSerialNumber {
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN;  // the process id
};

struct ProcessInfoRec {
    UInt32 processInfoLength;
    StringPtr processName;            // Pascal string, in a process-wide buffer
    ProcessSerialNumber processNumber;
    OSType processType;
    OSType processSignature;
};

// True when one of the application's windows has the input focus.
bool IsFrontProcess();
OSErr GetCurrentProcessInfo(ProcessInfoRec* info);

// Starts the application again, without arguments, once the seconds have
// passed and this process has exited. The caller quits right after.
void RelaunchApplication(UInt32 seconds);
// The same for any program (an absolute path); false when nothing was started.
bool RelaunchProgram(const std::string& program, UInt32 seconds);

// Opens the items with the desktop's opener when a desktop session is
// present; otherwise logs and does nothing. -50 for no items.
OSErr SendOpenDocumentsToFinder(SInt32 count, const FSSpec* items);
OSErr RevealInFinder(const CFile& file);
