#pragma once

// Readable listings of Direct3D shader byte code for the log, with dumps of
// the comment blocks it carries (constant tables and effect preshaders).

#include "Tevra/Source/Direct3D/TvrShaderReader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tevra {

std::string FormatShaderListing(const TvrShaderReader& reader, bool withComments = true);

// One operand in assembly syntax; next is the token after it (the address
// token of a relative operand from shader model 2 on).
std::string FormatListingOperand(const TvrShaderReader& reader, uint32_t token, uint32_t next, bool isDestination,
                                 bool* usedAddressToken);

// The dumps take the comment's data (the tokens after the comment token,
// starting with the block's code) and its length in tokens; every offset in
// the block is checked against that length.
bool DumpConstantTable(const uint32_t* data, size_t words, std::string& out, bool indent);
bool DumpPreshader(const uint32_t* data, size_t words, std::string& out);
bool DumpPreshaderInfo(const uint32_t* data, size_t words, std::string& out, bool indent);
bool DumpPreshaderLiterals(const uint32_t* data, size_t words, std::string& out, bool indent);
bool DumpPreshaderCode(const uint32_t* data, size_t words, std::string& out, bool indent);

} // namespace Tevra
