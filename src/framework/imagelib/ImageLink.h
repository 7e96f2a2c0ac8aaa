#pragma once

// One image link file: an image name that stands for a rectangle of a shared
// texture image.  The file is text with CR LF line ends, for example
//   texture=..\atlas
//   rect=0,64,32,32
// The texture path is relative to the folder of the link file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Kivo {

struct ImageLink {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    std::string texture;

    // Applies the lines of a link file's text (at most its first 1024 bytes
    // are meant to be passed): "texture=" takes the rest of its line, "rect="
    // takes exactly four integers; other lines are ignored and the last
    // valid line of a key wins.
    void Parse(std::string_view text);
};

// The link file of a requested image path: everything from the last "." on
// replaced by ".ilnk".
std::string ImageLinkFilePath(const std::string& requestedPath);

// The texture path of a link, relative to the folder of the requested path
// (before its last "/"): each leading "..\" climbs one folder.  Empty when
// the texture would lie outside the data folders: an absolute texture path,
// or one whose ".." components were not used up climbing.
std::string ResolveImageLinkTexture(const std::string& requestedPath, const std::string& texture);

} // namespace Kivo
