// The options dialog's stored extra arguments: split at blanks, each
// "-setreg_" argument read as a settings value, and the relaunch rule.
#include "platform/media/options/CAdvancedOptionsPanel.h"
#include "platform/media/options/OptionsSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CAdvancedOptionsPanel::RegistryOption option;
    CAdvancedOptionsPanel::ParseRegistryOption(text, option);
    const CString line(text.c_str(), -1, kCFStringEncodingUTF8);
    for (const CString& argument : SplitArguments(line)) {
        CAdvancedOptionsPanel::RegistryOption each;
        CAdvancedOptionsPanel::ParseRegistryOption(argument.GetStdString(kCFStringEncodingUTF8), each);
    }
    const std::vector<CString> options{CString("-showtestpanel")};
    CAdvancedOptionsPanel::CommandLineNeedsRelaunch(true, line, true, JoinArguments(SplitArguments(line)), options);
    return 0;
}
