// Compiled only for the headers every test program's files are given
// precompiled (tools/testmain/CMakeLists.txt).
