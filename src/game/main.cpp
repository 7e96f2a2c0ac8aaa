// Start-up of the game.  For now it opens the main window through the
// platform layer, presents a plain frame until the window is closed (or for
// --frames N frames) and can leave the last frame as a PNG (--screenshot
// FILE).  The real start-up sequence replaces this.
#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/HostLog.h"
#include "platform/PngWriter.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct Options
{
    long frames = 0;  // 0: until closed
    std::string screenshot;
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--frames" && i + 1 < argc)
            options.frames = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--screenshot" && i + 1 < argc)
            options.screenshot = argv[++i];
    }
    if (options.frames < 0)
        options.frames = 0;
    return options;
}

// 5 x 7 letters, one row per byte, bit 4 leftmost.
struct Glyph
{
    char letter;
    std::uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
};

class Frame
{
public:
    Frame() : pixels_(static_cast<std::size_t>(kWidth * kHeight)) {}

    void Fill(int x, int y, int w, int h, std::uint32_t colour)
    {
        for (int row = std::max(y, 0); row < std::min(y + h, kHeight); ++row) {
            for (int col = std::max(x, 0); col < std::min(x + w, kWidth); ++col)
                pixels_[static_cast<std::size_t>(row * kWidth + col)] = colour;
        }
    }

    void Text(std::string_view text, int x, int y, int scale, std::uint32_t colour)
    {
        for (char c : text) {
            for (const Glyph& glyph : kGlyphs) {
                if (glyph.letter != c)
                    continue;
                for (int row = 0; row < 7; ++row) {
                    for (int col = 0; col < 5; ++col) {
                        if (glyph.rows[row] & (0x10 >> col))
                            Fill(x + col * scale, y + row * scale, scale, scale, colour);
                    }
                }
            }
            x += 6 * scale;
        }
    }

    // A dark background with a grid, a title and a bar that moves.
    void Draw(long frame)
    {
        for (int y = 0; y < kHeight; ++y) {
            const auto shade = static_cast<std::uint32_t>(0x18 + y * 0x20 / kHeight);
            for (int x = 0; x < kWidth; ++x) {
                std::uint32_t colour = (shade / 2) << 16 | (shade * 3 / 4) << 8 | shade;
                if (x % 40 == 0 || y % 40 == 0)
                    colour = 0x2A3A4C;
                pixels_[static_cast<std::size_t>(y * kWidth + x)] = colour;
            }
        }
        const std::uint32_t tiles[] = {0xC0504D, 0xF79646, 0x9BBB59, 0x4BACC6, 0x8064A2};
        for (int i = 0; i < 5; ++i)
            Fill(200 + i * 84, 380, 64, 64, tiles[i]);
        Text("VORLANE", 400 - 7 * 6 * 8 / 2, 200, 8, 0xE8E0C8);
        const int barX = static_cast<int>((frame * 4) % (kWidth + 120)) - 120;
        Fill(barX, 500, 120, 8, 0x4BACC6);
    }

    const std::uint32_t* Data() const { return pixels_.data(); }

private:
    std::vector<std::uint32_t> pixels_;
};

std::vector<std::uint32_t> MakeIcon()
{
    std::vector<std::uint32_t> icon(32 * 32, 0x00000000);
    for (int y = 2; y < 30; ++y) {
        for (int x = 2; x < 30; ++x)
            icon[static_cast<std::size_t>(y * 32 + x)] = 0xFF1E2A38;
    }
    // A "V" in the middle.
    for (int y = 6; y < 26; ++y) {
        const int offset = (y - 6) / 2;
        for (int x : {7 + offset, 24 - offset}) {
            icon[static_cast<std::size_t>(y * 32 + x)] = 0xFFE8E0C8;
            icon[static_cast<std::size_t>(y * 32 + x + 1)] = 0xFFE8E0C8;
        }
    }
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    if (!platform::StartBackend(argc, argv))
        return 1;

    platform::Window window;
    platform::WindowConfig config;
    config.title = u"Vorlane";
    config.clientSize = platform::Size{kWidth, kHeight};
    if (!window.Create(config)) {
        platform::LogHostMessage("Could not open the main window");
        return 1;
    }
    const auto icon = MakeIcon();
    window.SetIcon(icon.data(), 32, 32, 32 * 4);
    window.Show(true);

    Frame frame;
    long presented = 0;
    bool running = true;
    while (running) {
        platform::Event event;
        while (platform::PollEvent(event)) {
            if (event.message == platform::msg::Close || event.message == platform::msg::EndSession)
                running = false;
        }
        frame.Draw(presented);
        window.Present(frame.Data(), kWidth, kHeight, kWidth * 4);
        ++presented;
        if (options.frames > 0 && presented >= options.frames)
            running = false;
        platform::Sleep(16);
    }

    int result = 0;
    if (!options.screenshot.empty()) {
        if (platform::WritePng(options.screenshot, frame.Data(), kWidth, kHeight, kWidth * 4)) {
            platform::LogHostMessage("Screenshot written to " + options.screenshot);
        } else {
            platform::LogHostMessage("Could not write the screenshot " + options.screenshot);
            result = 1;
        }
    }
    window.Destroy();
    platform::StopBackend();
    return result;
}
