#pragma once

// Writing a file so that a failure never loses what it held: the bytes go to
// a temporary file beside it, which is flushed to the disk and then renamed
// over the old one; on any failure the temporary file is removed and the old
// file stays as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::fs {

struct ByteRun {
    const void* data;
    size_t size;
};

// The runs, in order, become the file's contents. False on any failure.
bool ReplaceFile(const std::string& posixPath, const std::vector<ByteRun>& runs);

} // namespace host::fs
