// samplegen: draws the pictures and synthesises the click of the sample
// content (the tune comes from samplemusic).
//
//   samplegen <folder>   writes <folder>/images/*.png and <folder>/sounds/click.wav
//
// The output depends on nothing but this program, so the packed content is
// the same on every machine.

#include "SampleMedia.h"

#include "platform/text/CodePage.h"
#include "platform/files/FileSystem.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplegen <folder>\n");
        return 2;
    }
    const std::string folder = platform::Utf8ToCp1251(argv[1]);
    const std::string images = folder + "/images", sounds = folder + "/sounds";
    for (const std::string& f : {images, sounds}) {
        if (!platform::MakeFolders(f)) {
            std::fprintf(stderr, "samplegen: cannot make the folder %s\n", platform::Cp1251ToUtf8(f).c_str());
            return 1;
        }
    }
    if (!samplegen::WritePictures(images) || !samplegen::WriteClick(sounds)) {
        std::fprintf(stderr, "samplegen: cannot write the media under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
