// Arbitrary bytes through the TGA reader.
#include "ImageReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzImageReader(data, size, [](Kivo::ImageLib::ImageSource& source) {
        return Kivo::ImageLib::ReadTGAImage(source);
    });
}
