#include "host/cg/ShaderCompiler.h"

#include "host/cg/ArbBackEnd.h"
#include "host/cg/HelperProcess.h"
#include "host/cg/LoopBreaks.h"

#include <glslang/SPIRV/spirv.hpp>

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <glslang/build_info.h>
#include <spirv-tools/libspirv.hpp>
#include <spirv-tools/optimizer.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace host::cg {
namespace {

// Generated shaders are a few tens of kilobytes.
constexpr size_t kMaxSourceLength = 1u << 20;

// The front end keeps process-wide state; one compile at a time.
std::mutex& CompileMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool FrontEnd(const std::string& source, Stage stage, const char* entry, std::vector<uint32_t>* words,
              std::string* error);

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        glslang::InitializeProcess();
        // The front end builds its built-in symbol tables on the first parse
        // of each stage; built here, every isolated compile inherits them.
        std::vector<uint32_t> words;
        std::string error;
        FrontEnd("float4 main(float4 p : ATTR0) : POSITION { return p; }\n", Stage::Vertex, "main", &words, &error);
        words.clear();
        FrontEnd("float4 main() : COLOR { return 0; }\n", Stage::Fragment, "main", &words, &error);
    });
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsWord(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "uniform <type> <name>[0] [: <binding>];" on one line declares no register;
// the front end refuses empty arrays, so such a line is blanked.
bool IsEmptyUniformArray(const std::string& line)
{
    size_t i = 0;
    auto blanks = [&] { while (i < line.size() && IsBlank(line[i])) ++i; };
    auto word = [&] {
        size_t start = i;
        while (i < line.size() && IsWord(line[i])) ++i;
        return line.substr(start, i - start);
    };
    blanks();
    if (word() != "uniform")
        return false;
    blanks();
    if (word().empty())
        return false;
    blanks();
    if (word().empty())
        return false;
    blanks();
    if (i >= line.size() || line[i++] != '[')
        return false;
    blanks();
    if (word() != "0")
        return false;
    blanks();
    if (i >= line.size() || line[i++] != ']')
        return false;
    blanks();
    if (i < line.size() && line[i] == ':') {
        ++i;
        blanks();
        if (word().empty())
            return false;
        blanks();
    }
    if (i >= line.size() || line[i++] != ';')
        return false;
    blanks();
    return i == line.size();
}

std::string PrepareSource(const char* source)
{
    std::string text(source);
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        out += IsEmptyUniformArray(line) ? std::string() : line;
        if (end == std::string::npos)
            break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

// The front end turns "register(cN)" and "packoffset(...)" into block
// offsets the back end cannot tell from its own packing, so those forms are
// refused (bind with ": cN"). Comments are skipped. The line of the first
// use, or 0.
int FindOffsetBinding(const std::string& text, std::string* which)
{
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < text.size() && !(text[i] == '*' && text[i + 1] == '/')) {
                line += text[i] == '\n';
                ++i;
            }
            i += 2;
        } else if (IsWord(c)) {
            const size_t start = i;
            while (i < text.size() && IsWord(text[i]))
                ++i;
            const std::string word = text.substr(start, i - start);
            if (word == "register" || word == "packoffset") {
                size_t j = i;
                while (j < text.size() && (IsBlank(text[j]) || text[j] == '\n'))
                    ++j;
                if (j < text.size() && text[j] == '(') {
                    *which = word;
                    return line;
                }
            }
        } else {
            ++i;
        }
    }
    return 0;
}

// The first error of a front-end log as "line N: reason".
std::string FirstError(const char* log)
{
    std::string text = log ? log : "";
    size_t at = text.find("ERROR: ");
    if (at == std::string::npos)
        return text.empty() ? "the front end refused the source" : text;
    size_t end = text.find('\n', at);
    std::string line = text.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
    // "<string>:<line>: <reason>"
    size_t colon1 = line.find(':');
    size_t colon2 = colon1 == std::string::npos ? std::string::npos : line.find(':', colon1 + 1);
    if (colon2 != std::string::npos) {
        std::string number = line.substr(colon1 + 1, colon2 - colon1 - 1);
        bool digits = !number.empty() && number.find_first_not_of("0123456789") == std::string::npos;
        if (digits) {
            size_t reason = colon2 + 1;
            while (reason < line.size() && line[reason] == ' ')
                ++reason;
            return "line " + number + ": " + line.substr(reason);
        }
    }
    return line;
}

// A tool message on one line.
std::string OneLine(const char* message)
{
    std::string out;
    bool blank = false;
    for (const char* c = message ? message : ""; *c; ++c) {
        const bool space = *c == '\n' || *c == '\r' || *c == '\t' || *c == ' ';
        if (space) {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += *c;
    }
    return out;
}

// Every loop asks to be unrolled, so the optimiser unrolls all it can. The
// dialect's fmod (and float %) keeps the sign of x, which is OpFRem; the front
// end gives the floor-based OpFMod, and the optimiser would fold constants by
// that rule, so the opcode is changed before it runs.
void PrepareForOptimiser(std::vector<uint32_t>& words)
{
    size_t i = 5;
    while (i < words.size()) {
        uint32_t count = words[i] >> 16;
        uint32_t op = words[i] & 0xffff;
        if (count == 0 || i + count > words.size())
            return;
        if (op == spv::OpLoopMerge && count >= 4) {
            words[i + 3] &= ~uint32_t(spv::LoopControlDontUnrollMask);
            words[i + 3] |= spv::LoopControlUnrollMask;
        }
        if (op == spv::OpFMod && count == 5)
            words[i] = (count << 16) | uint32_t(spv::OpFRem);
        i += count;
    }
}

struct Options {
    ArbLimits limits;
    std::string echo;
};

Options ReadOptions(const char* const* options)
{
    Options out;
    if (!options)
        return out;
    for (int i = 0; options[i] && i < 256; ++i) {
        std::string option = options[i];
        out.echo += " -po " + option;
        size_t eq = option.find('=');
        if (eq == std::string::npos)
            continue;
        std::string name = option.substr(0, eq);
        const char* value = option.c_str() + eq + 1;
        char* end = nullptr;
        long number = std::strtol(value, &end, 10);
        if (end == value || *end != '\0' || number < 0 || number > (1 << 20))
            continue;
        int v = int(number);
        if (name == "NumTemps")
            out.limits.numTemps = v;
        else if (name == "NumInstructionSlots")
            out.limits.numInstructionSlots = v;
        else if (name == "NumTexInstructionSlots")
            out.limits.numTexInstructionSlots = v;
        else if (name == "NumMathInstructionSlots")
            out.limits.numMathInstructionSlots = v;
        else if (name == "MaxTexIndirections")
            out.limits.maxTexIndirections = v;
        else if (name == "MaxLocalParams")
            out.limits.maxLocalParams = v;
        else if (name == "MaxDrawBuffers")
            out.limits.maxDrawBuffers = v;
    }
    return out;
}

bool FrontEnd(const std::string& source, Stage stage, const char* entry, std::vector<uint32_t>* words,
              std::string* error)
{
    EShLanguage language = stage == Stage::Fragment ? EShLangFragment : EShLangVertex;
    glslang::TShader shader(language);
    const char* text = source.c_str();
    const int length = int(source.size());
    const char* name = "shader";
    shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
    shader.setEntryPoint(entry);
    shader.setSourceEntryPoint(entry);
    shader.setEnvInput(glslang::EShSourceHlsl, language, glslang::EShClientOpenGL, 100);
    shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    shader.setEnvTargetHlslFunctionality1();
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    const auto messages = EShMessages(EShMsgReadHlsl | EShMsgHlslDX9Compatible | EShMsgSpvRules);
    if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
        *error = FirstError(shader.getInfoLog());
        return false;
    }
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages)) {
        *error = FirstError(program.getInfoLog());
        return false;
    }
    glslang::TIntermediate* intermediate = program.getIntermediate(language);
    if (!intermediate || intermediate->getEntryPointMangledName().empty()) {
        *error = std::string("the entry point '") + entry + "' is not defined";
        return false;
    }
    if (!LowerLoopBreaks(*intermediate, error))
        return false;
    glslang::SpvOptions spvOptions;
    spvOptions.disableOptimizer = true;
    spvOptions.validate = false;
    spvOptions.generateDebugInfo = true;
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*intermediate, *words, &logger, &spvOptions);
    if (words->size() < 5) {
        *error = "no code for the entry point";
        return false;
    }
    return true;
}

bool Optimise(std::vector<uint32_t>& words, std::string* error)
{
    PrepareForOptimiser(words);
    spvtools::Optimizer optimizer(SPV_ENV_UNIVERSAL_1_0);
    std::string messages;
    optimizer.SetMessageConsumer([&](spv_message_level_t level, const char*, const spv_position_t&, const char* m) {
        if (level <= SPV_MSG_ERROR && messages.empty())
            messages = OneLine(m);
    });
    optimizer.RegisterPerformancePasses();
    optimizer.RegisterPass(spvtools::CreateLoopUnrollPass(true));
    optimizer.RegisterPerformancePasses();
    std::vector<uint32_t> out;
    if (!optimizer.Run(words.data(), words.size(), &out)) {
        *error = messages.empty() ? "the optimiser failed" : "the optimiser failed: " + messages;
        return false;
    }
    spvtools::SpirvTools tools(SPV_ENV_UNIVERSAL_1_0);
    std::string invalid;
    tools.SetMessageConsumer([&](spv_message_level_t, const char*, const spv_position_t&, const char* m) {
        if (invalid.empty())
            invalid = OneLine(m);
    });
    if (!tools.Validate(out)) {
        *error = "invalid intermediate code: " + invalid;
        return false;
    }
    words.swap(out);
    return true;
}

const char* ProfileName(Profile profile)
{
    switch (profile) {
    case Profile::ArbVp1: return "arbvp1";
    case Profile::ArbFp1: return "arbfp1";
    case Profile::Vp40: return "vp40";
    case Profile::Fp40: return "fp40";
    default: return "unknown";
    }
}


struct FrontEndOutcome {
    bool ok = false;
    std::string error;
    double frontEndSeconds = 0;
    double optimiserSeconds = 0;
};

FrontEndOutcome RunFrontEnd(const std::string& source, Stage stage, const char* entry, std::vector<uint32_t>* words)
{
    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    FrontEndOutcome outcome;
    Clock::time_point start = Clock::now();
    const bool parsed = FrontEnd(source, stage, entry, words, &outcome.error);
    outcome.frontEndSeconds = seconds(start);
    if (!parsed)
        return outcome;
    start = Clock::now();
    outcome.ok = Optimise(*words, &outcome.error);
    outcome.optimiserSeconds = seconds(start);
    return outcome;
}

// The front end and the optimiser are outside code that can fail on
// malformed source by crashing or running away; they run in a child process,
// which hands back the module or the error.
constexpr int kFrontEndSeconds = 60;
constexpr const char* kFrontEndHelperName = "ry_cgfront";
constexpr size_t kMaxReply = size_t(64) << 20;

bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Reads until end of file, the size limit or the deadline.
bool ReadAll(int fd, std::string* out, std::chrono::steady_clock::time_point deadline)
{
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, int(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (out->size() + size_t(n) > kMaxReply)
            return false;
        out->append(buffer, size_t(n));
    }
}

// A finished front end's reply: ok byte, two timings, payload length, payload
// (module words or error text).
std::string EncodeOutcome(const FrontEndOutcome& outcome, const std::vector<uint32_t>& module)
{
    const uint8_t ok = outcome.ok ? 1 : 0;
    const double timings[2] = {outcome.frontEndSeconds, outcome.optimiserSeconds};
    const void* payload = outcome.ok ? static_cast<const void*>(module.data()) : outcome.error.data();
    const uint64_t length = outcome.ok ? module.size() * 4 : outcome.error.size();
    std::string reply(reinterpret_cast<const char*>(&ok), 1);
    reply.append(reinterpret_cast<const char*>(timings), sizeof timings);
    reply.append(reinterpret_cast<const char*>(&length), sizeof length);
    reply.append(static_cast<const char*>(payload), size_t(length));
    return reply;
}

FrontEndOutcome DecodeOutcome(const std::string& reply, std::vector<uint32_t>* words)
{
    FrontEndOutcome outcome;
    constexpr size_t kHeader = 1 + 2 * sizeof(double) + sizeof(uint64_t);
    uint64_t length = 0;
    if (reply.size() >= kHeader)
        std::memcpy(&length, reply.data() + 1 + 2 * sizeof(double), sizeof length);
    if (reply.size() < kHeader || length != reply.size() - kHeader || (reply[0] == 1 && length % 4 != 0)) {
        outcome.error = "the front end failed on this source";
        return outcome;
    }
    double timings[2];
    std::memcpy(timings, reply.data() + 1, sizeof timings);
    outcome.frontEndSeconds = timings[0];
    outcome.optimiserSeconds = timings[1];
    if (reply[0] != 1) {
        outcome.error = reply.substr(kHeader);
        return outcome;
    }
    words->resize(size_t(length / 4));
    std::memcpy(words->data(), reply.data() + kHeader, size_t(length));
    outcome.ok = true;
    return outcome;
}

// One compile's encoded outcome, as a child hands it back.
std::string CompileReply(const std::string& source, Stage stage, const char* entry)
{
    std::vector<uint32_t> module;
    return EncodeOutcome(RunFrontEnd(source, stage, entry, &module), module);
}

// Why a child gave no reply: it ran past the deadline, was stopped by a
// signal, or failed otherwise.
FrontEndOutcome LostChildOutcome(bool late, int status)
{
    FrontEndOutcome outcome;
    if (late)
        outcome.error = "the front end did not finish on this source";
    else if (WIFSIGNALED(status))
        outcome.error = "the front end stopped on this source (signal " + std::to_string(WTERMSIG(status)) + ")";
    else
        outcome.error = "the front end failed on this source";
    return outcome;
}

// The front end in a child of its own, forked from the caller's process when
// there is no helper.
FrontEndOutcome RunFrontEndInChild(const std::string& source, Stage stage, const char* entry,
                                   std::vector<uint32_t>* words)
{
    // Built once in the forking process, every child inherits the tables.
    InitialiseOnce();
    int fds[2];
    if (pipe(fds) != 0)
        return RunFrontEnd(source, stage, entry, words);
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return RunFrontEnd(source, stage, entry, words);
    }
    if (child == 0) {
        close(fds[0]);
        // A stop of the child is reported by the parent, not by handlers here.
        signal(SIGSEGV, SIG_DFL);
        signal(SIGBUS, SIG_DFL);
        const std::string reply = CompileReply(source, stage, entry);
        _exit(WriteAll(fds[1], reply.data(), reply.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kFrontEndSeconds);
    const bool complete = ReadAll(fds[0], &reply, deadline);
    close(fds[0]);
    if (!complete)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return LostChildOutcome(!complete, status);
    return DecodeOutcome(reply, words);
}

// A request to the front-end helper: stage byte, entry, then the source.
std::string EncodeRequest(const std::string& source, Stage stage, const char* entry)
{
    std::string request(1, stage == Stage::Vertex ? 'v' : 'f');
    request += entry;
    request += '\0';
    return request + source;
}

// False for a request that names no entry.
bool DecodeRequest(const std::string& request, std::string* source, Stage* stage, std::string* entry)
{
    const size_t nul = request.empty() ? std::string::npos : request.find('\0', 1);
    if (nul == std::string::npos)
        return false;
    *entry = request.substr(1, nul - 1);
    *stage = request[0] == 'v' ? Stage::Vertex : Stage::Fragment;
    *source = request.substr(nul + 1);
    return true;
}

std::string RefusedReply()
{
    FrontEndOutcome refused;
    refused.error = "the front end failed on this source";
    return EncodeOutcome(refused, {});
}

// The helper's front end: a child forked once from the helper's single
// thread, which compiles the sources it is sent one after another. A fork per
// source would give each compile a fresh copy of the helper, but pays the
// fork and the page faults of a new address space every time. A child that
// stops or runs away takes only its own source with it, and the next source
// gets a fresh child; so does the source after one the front end refused,
// whatever state a failed compile may leave behind.
class FrontEndWorker {
public:
    // Makes the tables and the child before the first request comes.
    void Prepare()
    {
        InitialiseOnce();
        if (socket_ < 0)
            Start();
    }

    // The encoded outcome of one decoded request.
    std::string Serve(const std::string& request)
    {
        // Built once in the forking process, every child inherits the tables.
        InitialiseOnce();
        if (socket_ < 0 && !Start()) {
            std::string source, entry;
            Stage stage;
            if (!DecodeRequest(request, &source, &stage, &entry))
                return RefusedReply();
            return CompileReply(source, stage, entry.c_str());
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kFrontEndSeconds);
        std::string reply;
        if (HelperProcess_Send(socket_, request) && HelperProcess_Receive(socket_, &reply, deadline)) {
            if (reply.empty() || reply[0] != 1)
                Stop(false);
            return reply;
        }
        const bool late = std::chrono::steady_clock::now() >= deadline;
        const int status = Stop(true);
        return EncodeOutcome(LostChildOutcome(late, status), {});
    }

private:
    bool Start()
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return false;
        const pid_t child = fork();
        if (child < 0) {
            close(ends[0]);
            close(ends[1]);
            return false;
        }
        if (child == 0) {
            close(ends[0]);
            // The helper answers its caller; the child only the helper.
            close(0);
            // A stop of the child is reported by the helper, not by handlers here.
            signal(SIGSEGV, SIG_DFL);
            signal(SIGBUS, SIG_DFL);
            const auto never = std::chrono::steady_clock::time_point::max();
            for (std::string request; HelperProcess_Receive(ends[1], &request, never);) {
                std::string source, entry;
                Stage stage;
                const std::string reply = DecodeRequest(request, &source, &stage, &entry)
                                              ? CompileReply(source, stage, entry.c_str())
                                              : RefusedReply();
                if (!HelperProcess_Send(ends[1], reply))
                    _exit(1);
            }
            _exit(0);
        }
        close(ends[1]);
        socket_ = ends[0];
        pid_ = child;
        return true;
    }

    // Ends the child (at once when `kill` is set, else once it reads the end
    // of its socket) and answers its wait status.
    int Stop(bool kill)
    {
        close(socket_);
        socket_ = -1;
        if (kill)
            ::kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

    int socket_ = -1;
    pid_t pid_ = -1;
};

// The helper serves one request at a time, from one thread.
FrontEndWorker& Worker()
{
    static FrontEndWorker worker;
    return worker;
}

std::string ServeRequest(const std::string& request)
{
    std::string source, entry;
    Stage stage;
    if (!DecodeRequest(request, &source, &stage, &entry))
        return RefusedReply();
    return Worker().Serve(request);
}

constexpr size_t kMaxIdleHelpers = 4;
// A shader object's two programs compile side by side.
constexpr size_t kStartedHelpers = 2;

// The helper program beside this one, else the one the build made.
std::string HelperPath()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string beside(self, size_t(n));
        beside = beside.substr(0, beside.rfind('/') + 1) + kFrontEndHelperName;
        if (access(beside.c_str(), X_OK) == 0)
            return beside;
    }
#ifdef RY_CGFRONT_PATH
    if (access(RY_CGFRONT_PATH, X_OK) == 0)
        return RY_CGFRONT_PATH;
#endif
    return {};
}

// Never destroyed: a worker thread may still be compiling while the process
// exits; a helper ends by itself when its socket closes. Each helper serves
// one caller at a time; callers on several threads each take an idle helper
// or start another, so their compiles overlap.
struct FrontEndHelpers {
    std::string path = HelperPath();
    std::mutex mutex;
    std::vector<std::unique_ptr<HelperProcess>> idle;
};

FrontEndHelpers& Helpers()
{
    static FrontEndHelpers& helpers = *new FrontEndHelpers;
    return helpers;
}

// The front end and optimiser isolated from this process: run by the helper
// program, in a child it forks from its own single thread (FrontEndWorker).
// Without the helper, a child is forked from here for each source.
FrontEndOutcome RunFrontEndIsolated(const std::string& source, Stage stage, const char* entry,
                                    std::vector<uint32_t>* words)
{
    FrontEndHelpers& helpers = Helpers();
    if (!helpers.path.empty()) {
        std::unique_ptr<HelperProcess> helper;
        {
            std::lock_guard<std::mutex> lock(helpers.mutex);
            if (!helpers.idle.empty()) {
                helper = std::move(helpers.idle.back());
                helpers.idle.pop_back();
            }
        }
        if (!helper)
            helper = std::make_unique<HelperProcess>(helpers.path);
        std::string reply;
        const bool answered = helper->Call(EncodeRequest(source, stage, entry), &reply,
                                           std::chrono::seconds(kFrontEndSeconds + 30));
        {
            std::lock_guard<std::mutex> lock(helpers.mutex);
            if (helpers.idle.size() < kMaxIdleHelpers)
                helpers.idle.push_back(std::move(helper));
        }
        if (answered)
            return DecodeOutcome(reply, words);
    }
    // The front end keeps process-wide state: one child forked from here at
    // a time.
    std::lock_guard<std::mutex> lock(CompileMutex());
    return RunFrontEndInChild(source, stage, entry, words);
}

}  // namespace

bool CompileToModule(const char* source, Stage stage, const char* entry, std::vector<uint32_t>* words,
                     std::string* error)
{
    if (!source || !words || !error)
        return false;
    std::lock_guard<std::mutex> lock(CompileMutex());
    InitialiseOnce();
    FrontEndOutcome outcome = RunFrontEnd(PrepareSource(source), stage, entry && *entry ? entry : "main", words);
    *error = outcome.error;
    return outcome.ok;
}

bool TranslateModule(const std::vector<uint32_t>& words, Stage stage, const ArbLimits& limits, std::string* text,
                     std::string* error)
{
    spvtools::SpirvTools tools(SPV_ENV_UNIVERSAL_1_0);
    std::string invalid;
    tools.SetMessageConsumer([&](spv_message_level_t, const char*, const spv_position_t&, const char* m) {
        if (invalid.empty())
            invalid = OneLine(m);
    });
    if (words.empty() || !tools.Validate(words)) {
        *error = "invalid module: " + invalid;
        return false;
    }
    return TranslateToArb(words, stage, limits, std::string(), text, error);
}

void StartFrontEnd()
{
    FrontEndHelpers& helpers = Helpers();
    if (helpers.path.empty())
        return;
    std::lock_guard<std::mutex> lock(helpers.mutex);
    for (auto& helper : helpers.idle)
        helper->Prepare();
    while (helpers.idle.size() < kStartedHelpers) {
        auto helper = std::make_unique<HelperProcess>(helpers.path);
        if (!helper->Prepare())
            return;
        helpers.idle.push_back(std::move(helper));
    }
}

int FrontEndHelperMain()
{
    Worker().Prepare();
    return HelperProcess_Serve(ServeRequest);
}

const char* VersionText()
{
    static const std::string text = [] {
        spv_target_env env = SPV_ENV_UNIVERSAL_1_0;
        (void)env;
        std::string s = "glslang " + std::to_string(GLSLANG_VERSION_MAJOR) + "." +
                        std::to_string(GLSLANG_VERSION_MINOR) + "." + std::to_string(GLSLANG_VERSION_PATCH) +
                        ", " + spvSoftwareVersionDetailsString() + ", ARB back end " +
                        std::to_string(kArbBackEndVersion);
        return s;
    }();
    return text.c_str();
}

CompileResult CompileProgram(const char* source, Profile profile, const char* entry, const char* const* options)
{
    CompileResult result;
    if (!source) {
        result.error = "no source";
        return result;
    }
    if (std::strlen(source) > kMaxSourceLength) {
        result.error = "the source is longer than " + std::to_string(kMaxSourceLength) + " bytes";
        return result;
    }
    if (profile != Profile::ArbVp1 && profile != Profile::ArbFp1) {
        result.error = std::string("profile ") + ProfileName(profile) + " is not supported";
        return result;
    }
    const Stage stage = profile == Profile::ArbFp1 ? Stage::Fragment : Stage::Vertex;
    const char* entryName = entry && *entry ? entry : "main";
    const Options parsedOptions = ReadOptions(options);

    using Clock = std::chrono::steady_clock;
    auto seconds = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    std::vector<uint32_t> words;
    const std::string prepared = PrepareSource(source);
    std::string binding;
    if (const int line = FindOffsetBinding(prepared, &binding)) {
        result.error = "line " + std::to_string(line) + ": " + binding +
                       "(...) bindings are not supported; bind uniforms with ': cN'";
        return result;
    }
    FrontEndOutcome outcome = RunFrontEndIsolated(prepared, stage, entryName, &words);
    result.frontEndSeconds = outcome.frontEndSeconds;
    result.optimiserSeconds = outcome.optimiserSeconds;
    if (!outcome.ok) {
        result.error = outcome.error;
        return result;
    }

    std::string header = std::string("# cgc version ") + VersionText() + "\n";
    header += std::string("# command line args: -profile ") + ProfileName(profile) + " -entry " + entryName +
              parsedOptions.echo + "\n";
    header += std::string("#profile ") + ProfileName(profile) + "\n";
    header += std::string("#program ") + entryName + "\n";
    const Clock::time_point start = Clock::now();
    const bool translated = TranslateToArb(words, stage, parsedOptions.limits, header, &result.text, &result.error);
    result.backEndSeconds = seconds(start);
    if (!translated) {
        result.text.clear();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace host::cg
