#pragma once

// Pixel layouts of display surfaces.

#include <cstdint>

namespace platform {

struct PixelFormat
{
    int bitCount = 32;
    std::uint32_t redMask = 0xFF0000;
    std::uint32_t greenMask = 0xFF00;
    std::uint32_t blueMask = 0xFF;
    std::uint32_t alphaMask = 0;

    std::uint32_t RgbMask() const { return redMask | greenMask | blueMask; }
    int BytesPerPixel() const { return bitCount / 8; }
    friend bool operator==(const PixelFormat&, const PixelFormat&) = default;

    static PixelFormat X8R8G8B8() { return {32, 0xFF0000, 0xFF00, 0xFF, 0}; }
    // 32-bit with an alpha byte that read-back keeps.
    static PixelFormat A8R8G8B8() { return {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}; }
    static PixelFormat R5G6B5() { return {16, 0xF800, 0x07E0, 0x001F, 0}; }
    static PixelFormat X1R5G5B5() { return {16, 0x7C00, 0x03E0, 0x001F, 0}; }
    // Blue in the high bits: not in RGB order, so the generic routines run.
    static PixelFormat X8B8G8R8() { return {32, 0xFF, 0xFF00, 0xFF0000, 0}; }
    static PixelFormat B5G6R5() { return {16, 0x001F, 0x07E0, 0xF800, 0}; }
    // Desktop depths that surfaces do not support.
    static PixelFormat R8G8B8() { return {24, 0xFF0000, 0xFF00, 0xFF, 0}; }
    static PixelFormat Palette8() { return {8, 0, 0, 0, 0}; }
};

} // namespace platform
