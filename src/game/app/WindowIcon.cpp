/*
 * Decodes a PNG and hands its pixels to the window as the icon, turning a failure of either step
 * into a logged warning and false.
 */
#include "game/app/WindowIcon.h"

#include "framework/imagelib/ImageLib.h"
#include "platform/window/Window.h"
#include "vanto/log/Channels.h"

#include <memory>

namespace vanto::quobel_game::vor_lane {

bool set_window_icon(platform::Window& window, const std::string& png_path)
{
    const std::unique_ptr<Kivo::ImageLib::Image> image(Kivo::ImageLib::ReadPNGImage(png_path));
    if (!image || image->GetBits() == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
        vanto::warning_log().line() << "the window icon " << png_path << " cannot be read" << std::endl;
        return false;
    }
    // The last argument is the row length in bytes at four bytes a pixel: 32 pixels wide gives
    // 128.
    if (!window.SetIcon(image->GetBits(), image->GetWidth(), image->GetHeight(), image->GetWidth() * 4)) {
        vanto::warning_log().line() << "the window does not take the icon " << png_path << std::endl;
        return false;
    }
    return true;
}

} // namespace vanto::quobel_game::vor_lane
