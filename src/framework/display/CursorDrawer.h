#pragma once

namespace Kivo {

class Graphics;
class Image;

// Draws the software mouse cursor.
class BaseCursorDrawer {
 public:
  virtual ~BaseCursorDrawer() = default;
  // Advances an animated cursor by a time step.
  virtual void Update(float step) { (void)step; }
  // Draws the cursor with its hot spot at (x, y) in the Graphics' coordinates.
  virtual void Draw(Graphics* g, int x, int y) = 0;
};

// Draws an image centred on the cursor position; nothing without an image.
class CursorImageDrawer : public BaseCursorDrawer {
 public:
  explicit CursorImageDrawer(Image* cursorImage) : image(cursorImage) {}
  void Draw(Graphics* g, int x, int y) override;

  Image* image = nullptr;  // not owned
};

}  // namespace Kivo
