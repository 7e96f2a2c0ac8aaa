// Arbitrary bytes through the JPEG 2000 reader and the codec module beside
// the fuzzer.
#include "ImageReaderFuzz.h"

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Kivo::ImageLib::LoadJPEG2000Codec();
    if (!Kivo::ImageLib::UnloadJPEG2000Codec()) {
        std::fprintf(stderr, "the JPEG 2000 codec module is not beside the fuzzer\n");
        std::abort();
    }
    Kivo::ImageLib::LoadJPEG2000Codec();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageReader(data, size, [](Kivo::ImageLib::ImageSource& source) {
        return Kivo::ImageLib::ReadJPEG2000Image(source);
    });
}
