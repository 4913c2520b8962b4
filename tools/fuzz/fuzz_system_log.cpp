// Crash logs and the system log as the system report reads them: the input
// is both the crash log (its Date/Time line) and the log scanned near it.
#include "platform/shell/CReportGenerator.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        char name[] = "/tmp/fuzz_system_log_XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    CReportGenerator::SetSystemLogPathOverride(path);
    const CFile file(CString(path.c_str()), kCFURLPOSIXPathStyle);
    CReportGenerator report(CString("Game"));
    report.AddSystemLogForCrash(file);
    CDateTime noon;
    noon.SetDate(2026, 12, 19, 12, 0, 0);
    report.ExtractSystemLog(file, noon, 60);
    CReportGenerator::SetSystemLogPathOverride(std::string());
    unlink(path.c_str());
    return 0;
}
