// rsrcc: compiles a resource description text into a resource file.
//   rsrcc <input.txt> <output.rsrc>
#include "host/rsrc/ResourceFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Returns 2 for a wrong argument count and 1 for a read, compile or write failure.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: rsrcc <input.txt> <output.rsrc>\n");
        return 2;
    }
    // Binary mode passes the text on byte for byte, with no line-end translation.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "rsrcc: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    host::rsrc::ResourceWriter writer;
    std::string message;
    if (!host::rsrc::CompileResourceText(text.str(), writer, &message)) {
        std::fprintf(stderr, "%s:%s\n", argv[1], message.c_str());
        return 1;
    }
    // Reached only after the whole text compiled, so a compile error leaves the output path
    // untouched.
    if (!writer.WriteTo(argv[2])) {
        std::fprintf(stderr, "rsrcc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
