/*
 * Copies the C library's short program name, or returns empty text.
 */
#include "platform/foundation/system/ProcessName.h"

#include <errno.h>

std::string GetCurrentProcessName()
{
    const char* name = program_invocation_short_name;
    return name ? std::string(name) : std::string();
}
