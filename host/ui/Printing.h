/*
 * Declares the print calls, the opaque handles they pass around, and the interface that an
 * installed system implements to answer them. The free functions mirror the virtual methods, so a
 * new call needs a method in the interface, a declaration below it and a forwarder.
 */
#pragma once

#include "host/cf/MacTypes.h"

// Declared outside the namespace so that windows can be named without including their header; C++
// allows the same typedef to be repeated.
struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;

// The printing system's sessions, page formats, print settings and print
// dialog. There is no printing system here: every call fails with
// kPMGeneralError unless a stand-in is installed (tests).
namespace host::ui {

// Pointers to three distinct incomplete types: the compiler refuses a session where a format is
// expected, and callers cannot look inside.
typedef struct OpaquePMPrintSession* PMPrintSession;
typedef struct OpaquePMPageFormat* PMPageFormat;
typedef struct OpaquePMPrintSettings* PMPrintSettings;

// Both values are 0.0 when no system is installed to supply them.
struct PMResolution {
    double hRes;
    double vRes;
};

// Means that no system is installed, though an installed one may return it too; null arguments
// caught by the forwarders give paramErr instead.
constexpr OSStatus kPMGeneralError = -30870;

// Called when a print sheet is dismissed.
using PMSheetDoneProcPtr = void (*)(PMPrintSession session, WindowRef window, Boolean accepted);

class PrintingSystem {
public:
    virtual ~PrintingSystem() = default;
    // Through PMCreateSession the target is already null, but the pointer itself may be null; the
    // other Create methods work alike.
    virtual OSStatus CreateSession(PMPrintSession* session) = 0;
    virtual OSStatus CreatePageFormat(PMPageFormat* format) = 0;
    virtual OSStatus SessionDefaultPageFormat(PMPrintSession session, PMPageFormat format) = 0;
    virtual OSStatus CreatePrintSettings(PMPrintSettings* settings) = 0;
    virtual OSStatus SessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings) = 0;
    virtual OSStatus SessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed) = 0;
    virtual OSStatus SessionUseSheets(PMPrintSession session, WindowRef window, PMSheetDoneProcPtr done) = 0;
    virtual OSStatus SessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                                        Boolean* accepted) = 0;
    // PMGetResolution passes a non-null pointer to a value already set to zeros.
    virtual OSStatus GetResolution(PMPageFormat format, PMResolution* resolution) = 0;
    // The pointer arrives untyped and, through PMRelease, non-null; the implementation has to tell
    // for itself which kind of object it is.
    virtual OSStatus Release(void* object) = 0;
};

// Null puts the absent system back.
void SetPrintingSystem(PrintingSystem* system);

OSStatus PMCreateSession(PMPrintSession* session);
OSStatus PMCreatePageFormat(PMPageFormat* format);
OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format);
OSStatus PMCreatePrintSettings(PMPrintSettings* settings);
OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings);
OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed);
OSStatus PMSessionUseSheets(PMPrintSession session, WindowRef window, PMSheetDoneProcPtr done);
OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                              Boolean* accepted);
OSStatus PMGetResolution(PMPageFormat format, PMResolution* resolution);
OSStatus PMRelease(void* object);

} // namespace host::ui
