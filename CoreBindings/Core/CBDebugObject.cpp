#include "CoreBindings/Core/CBDebugObject.h"

#include "CoreBindings/Core/CBDebug.h"

#include <cstdint>
#include <cstdio>
#include <string>

bool CBDebugObject::sLogging = false;
UInt32 CBDebugObject::mIndent = 0;

void CBReportAssertion(const char* file, int line, const char* text)
{
    std::fprintf(stderr, "%s, line %d: %s\n", file, line, text);
}

void CBReportError(const char* file, int line, long status)
{
    std::fprintf(stderr, "%s, line %d: Error %ld\n", file, line, status);
}

void CBReportUnknownType(const char* file, int line, int type)
{
    std::fprintf(stderr, "%s, line %d: Unknown type: %d\n", file, line, type);
}

CBString CBDebugObject::DescribeAddress(const void* address)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%.8lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
    return CBString(text);
}

CBString CBDebugObject::GetDescription() const
{
    return DescribeAddress(this);
}

void CBDebugObject::Indent()
{
    mIndent++;
}

void CBDebugObject::Outdent()
{
    CBAssert(mIndent >= 1);
    if (mIndent >= 1)
        mIndent--;
}

void CBDebugObject::Log(const char* format, ...)
{
    if (!sLogging)
        return;
    std::string line = "CB: ";
    if (mIndent > 1)
        line.append(static_cast<size_t>(mIndent - 1) * 4, ' ');
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        std::string message(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(message.data(), message.size(), format, arguments);
        message.resize(static_cast<size_t>(length));
        line += message;
    }
    va_end(arguments);
    line += '\n';
    std::fputs(line.c_str(), stderr);
}
