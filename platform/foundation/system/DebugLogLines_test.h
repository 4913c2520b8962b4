// A test's view of the shared debug log: the lines it writes while a
// LogLines lives; the log's outputs and hooks are given back afterwards.
#pragma once

#include "platform/foundation/system/CDebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace ry::test {

class LogLines {
public:
    LogLines()
    {
        lines_.clear();
        outputs_ = CDebugLog::GetInstance()->GetOutputs();
        CDebugLog::GetInstance()->SetHooks([](const char*, const char*) { return std::tmpfile(); }, Print,
                                           [](FILE*) { return 0; }, [](FILE* f) { return f ? std::fclose(f) : 0; });
        CDebugLog::GetInstance()->SetOutputs(kLogFile);
    }
    ~LogLines()
    {
        CDebugLog::GetInstance()->SetOutputs(0);
        CDebugLog::GetInstance()->SetHooks(&std::fopen, &std::fprintf, &std::fflush, &std::fclose);
        CDebugLog::GetInstance()->SetOutputs(outputs_);
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;
    const std::vector<std::string>& All() const { return lines_; }
    void Clear() { lines_.clear(); }
    // The lines that hold the text.
    std::vector<std::string> With(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& l : lines_)
            if (l.find(text) != std::string::npos)
                found.push_back(l);
        return found;
    }

private:
    static int Print(FILE*, const char* format, ...)
    {
        char line[CDebugLog::kLineBufferSize];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        lines_.push_back(line);
        return n;
    }
    static inline std::vector<std::string> lines_;
    UInt32 outputs_ = 0;
};

} // namespace ry::test
