/*
 * Keeps a picture in memory that callers draw into and that a redraw hands to the window.
 * Initialisation must succeed first, since it supplies both the window and the image; the window
 * is only borrowed, while the image is owned.
 */
#include "framework/app/WindowDisplay.h"

#include "framework/display/MemoryImage.h"
#include "platform/Window.h"

namespace Kivo {

const char* AppDisplay::ResultToString(int result) {
  switch (result) {
    case RESULT_OK: return "RESULT_OK";
    case RESULT_FAIL: return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
    default: return "RESULT_UNKNOWN";
  }
}

WindowDisplay::WindowDisplay(int width, int height) : width_(width), height_(height) {
  // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
  SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
}

// Defined here because destroying the image needs its full type, which the header only declares.
WindowDisplay::~WindowDisplay() = default;

int WindowDisplay::Init(platform::Window* window, bool windowed) {
  if (window == nullptr || !window->IsOpen() || width_ <= 0 || height_ <= 0) return RESULT_FAIL;
  // Equality means the window is in the opposite mode to the one wanted.
  if (window->IsFullScreen() == windowed && !window->SetFullScreen(!windowed))
    return windowed ? RESULT_FAIL : RESULT_DISPCHANGE_FAIL;
  window_ = window;
  // A repeated call keeps the existing image and its pixels.
  if (!screen_) {
    screen_ = std::make_unique<MemoryImage>();
    screen_->Create(width_, height_);
  }
  return RESULT_OK;
}

bool WindowDisplay::Redraw() {
  if (window_ == nullptr || !screen_ || !window_->IsOpen()) return false;
  const uint32_t* bits = screen_->GetBits();
  if (bits == nullptr) return false;
  // The last argument is the row length in bytes: 800 pixels make 3200.
  return window_->Present(bits, width_, height_, width_ * 4);
}

Image* WindowDisplay::GetScreenImage() { return screen_.get(); }

void WindowDisplay::RestoreDesktopMode() {
  if (window_ != nullptr && window_->IsOpen() && window_->IsFullScreen()) window_->SetFullScreen(false);
}

}  // namespace Kivo
