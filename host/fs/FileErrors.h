#pragma once

#include <cstdint>

// File Manager result codes and the one table that turns errno into them.
namespace host::fs {

using OSErr = int16_t;

inline constexpr OSErr noErr = 0;
inline constexpr OSErr dskFulErr = -34;
inline constexpr OSErr nsvErr = -35;
inline constexpr OSErr ioErr = -36;
inline constexpr OSErr bdNamErr = -37;
inline constexpr OSErr eofErr = -39;
inline constexpr OSErr posErr = -40;
inline constexpr OSErr tmfoErr = -42;
inline constexpr OSErr fnfErr = -43;
inline constexpr OSErr wPrErr = -44;
inline constexpr OSErr fLckdErr = -45;
inline constexpr OSErr vLckdErr = -46;
inline constexpr OSErr fBsyErr = -47;
inline constexpr OSErr dupFNErr = -48;
inline constexpr OSErr opWrErr = -49;
inline constexpr OSErr paramErr = -50;
inline constexpr OSErr rfNumErr = -51;
inline constexpr OSErr permErr = -54;
inline constexpr OSErr wrPermErr = -61;
inline constexpr OSErr memFullErr = -108;
inline constexpr OSErr dirNFErr = -120;
inline constexpr OSErr userCanceledErr = -128;
inline constexpr OSErr notAFileErr = -1302;
inline constexpr OSErr diffVolErr = -1303;
inline constexpr OSErr errFSBadFSRef = -1401;
inline constexpr OSErr errFSBadForkName = -1402;
inline constexpr OSErr errFSNotAFolder = -1407;
inline constexpr OSErr errFSNoMoreItems = -1417;
inline constexpr OSErr errFSRefsDifferent = -1420;
inline constexpr OSErr errFSForkExists = -1421;
inline constexpr OSErr errFSForkNotFound = -1422;
inline constexpr OSErr afpAccessDenied = -5000;

// errno of a failed call → File Manager code. A missing item in an existing
// folder and a missing folder on the way are told apart by the caller
// (ENOENT is fnfErr here; FromErrnoOnPath decides for a path).
OSErr FromErrno(int error);

// As FromErrno, but ENOENT becomes dirNFErr when the parent folder of the
// path does not exist.
OSErr FromErrnoOnPath(int error, const char* path);

} // namespace host::fs
