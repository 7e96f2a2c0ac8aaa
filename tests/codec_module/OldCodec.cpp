// A JPEG 2000 codec module older than the reader accepts: all nine entry
// points, version 0x110000.  Any call beyond getVersion is a fault of the
// reader, which must refuse the module first.

#include <cstdlib>

extern "C" {
__attribute__((visibility("default"))) int J2K_getVersion() { return 0x110000; }
__attribute__((visibility("default"))) void* J2K_OpenCustom(void*, const void*) { std::abort(); }
__attribute__((visibility("default"))) void* J2K_OpenFile(const char*) { std::abort(); }
__attribute__((visibility("default"))) void J2K_Close(void*) { std::abort(); }
__attribute__((visibility("default"))) int J2K_GetInfo(void*, int*, int*, int*) { std::abort(); }
__attribute__((visibility("default"))) int J2K_GetResolutionDimensions(void*, int, int*, int*) { std::abort(); }
__attribute__((visibility("default"))) int J2K_Decode(void*, unsigned char**, int*, const char*, int*) { std::abort(); }
__attribute__((visibility("default"))) int J2K_getLastError() { std::abort(); }
__attribute__((visibility("default"))) const char* J2K_getErrorStr(int) { std::abort(); }
}
