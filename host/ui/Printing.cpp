/*
 * Forwards each print call to the installed PrintingSystem, or answers kPMGeneralError when none
 * is installed. New handles, the dialog's answer and the resolution are reset before forwarding,
 * so a caller who ignores the error still finds null, false or zeros. SetPrintingSystem therefore
 * has to come before the first call that is meant to succeed.
 */
#include "host/ui/Printing.h"

namespace host::ui {

namespace {

// Not owned: nothing here deletes it, so whoever installs a system keeps it alive until it is
// replaced or set to null.
PrintingSystem* g_system = nullptr;

} // namespace

void SetPrintingSystem(PrintingSystem* system)
{
    g_system = system;
}

OSStatus PMCreateSession(PMPrintSession* session)
{
    // A null pointer is skipped here but still forwarded, so the installed system decides what it
    // means.
    if (session != nullptr)
        *session = nullptr;
    return g_system != nullptr ? g_system->CreateSession(session) : kPMGeneralError;
}

OSStatus PMCreatePageFormat(PMPageFormat* format)
{
    if (format != nullptr)
        *format = nullptr;
    return g_system != nullptr ? g_system->CreatePageFormat(format) : kPMGeneralError;
}

OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format)
{
    return g_system != nullptr ? g_system->SessionDefaultPageFormat(session, format) : kPMGeneralError;
}

OSStatus PMCreatePrintSettings(PMPrintSettings* settings)
{
    if (settings != nullptr)
        *settings = nullptr;
    return g_system != nullptr ? g_system->CreatePrintSettings(settings) : kPMGeneralError;
}

OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings)
{
    return g_system != nullptr ? g_system->SessionDefaultPrintSettings(session, settings) : kPMGeneralError;
}

OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed)
{
    // The changed flag is not reset here, so without a system it keeps the value the caller gave
    // it.
    return g_system != nullptr ? g_system->SessionValidatePageFormat(session, format, changed) : kPMGeneralError;
}

OSStatus PMSessionUseSheets(PMPrintSession session, WindowRef window, PMSheetDoneProcPtr done)
{
    return g_system != nullptr ? g_system->SessionUseSheets(session, window, done) : kPMGeneralError;
}

OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                              Boolean* accepted)
{
    if (accepted != nullptr)
        *accepted = false;
    return g_system != nullptr ? g_system->SessionPrintDialog(session, settings, format, accepted) : kPMGeneralError;
}

OSStatus PMGetResolution(PMPageFormat format, PMResolution* resolution)
{
    // Checked before the system, so a null argument gives paramErr whether or not one is
    // installed.
    if (resolution == nullptr)
        return paramErr;
    *resolution = PMResolution{0.0, 0.0};
    return g_system != nullptr ? g_system->GetResolution(format, resolution) : kPMGeneralError;
}

OSStatus PMRelease(void* object)
{
    if (object == nullptr)
        return paramErr;
    return g_system != nullptr ? g_system->Release(object) : kPMGeneralError;
}

} // namespace host::ui
