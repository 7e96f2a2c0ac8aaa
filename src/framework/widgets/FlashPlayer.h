#pragma once

// The movie player a Flash widget hosts, drawn windowless into the widget's
// off-screen image, and the widget's side of it. No player exists on this
// system; the interface is what a player would be driven through.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/Rect.h"

namespace Kivo {

class Graphics;

// What a player asks of the widget that hosts it.
class FlashPlayerSite {
 public:
  virtual ~FlashPlayerSite() = default;

  // The host's rectangle, where the player is placed and clipped.
  virtual Rect GetSiteRect() = 0;
  // The player wants `rect` (in the site's coordinates) repainted; null
  // means the whole site.
  virtual void InvalidateRect(const Rect* rect) = 0;
  // The player wants a region repainted; the whole site is.
  virtual void InvalidateRgn() = 0;
  // The movie called a command with its arguments.
  virtual void MovieCommand(const std::string& command, const std::string& arguments) = 0;
};

class FlashPlayer {
 public:
  virtual ~FlashPlayer() = default;

  // Set once by the host before anything else.
  virtual void SetSite(FlashPlayerSite* site) = 0;
  virtual void SetWindowMode(const std::string& mode) = 0;
  virtual void SetMovie(const std::string& absolutePath) = 0;
  // False when the player refuses to play.
  virtual bool Play() = 0;
  virtual void StopPlay() = 0;
  virtual bool IsPlaying() = 0;
  virtual void SetObjectRects(const Rect& position, const Rect& clip) = 0;
  // A window message as the host's window would get it: mouse positions
  // packed into `lParam`, button flags in `wParam`.
  virtual void OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  // Draws the movie into g (clipped to the part to repaint) over `bounds`.
  virtual void Draw(Graphics* g, const Rect& bounds) = 0;
};

// The player of this system: none.
std::unique_ptr<FlashPlayer> CreateFlashPlayer();

}  // namespace Kivo
