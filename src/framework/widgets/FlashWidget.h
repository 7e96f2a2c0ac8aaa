#pragma once

// A widget that plays a Flash movie through a hosted player: the player
// draws into an off-screen image the widget blits, gets the widget's mouse
// input as window messages and sets the cursor shown over it. The widget
// tells its listener when the movie has finished and passes the movie's
// commands on. Without a player (none exists on this system) a movie never
// starts and counts as finished at the next update.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/Color.h"
#include "framework/widgets/FlashPlayer.h"
#include "framework/widgets/Widget.h"

namespace Kivo {

class FlashListener;
class MemoryImage;

class FlashWidget : public Widget, private FlashPlayerSite {
 public:
  enum PlayState : int32_t { STATE_IDLE = 0, STATE_PLAYING = 1, STATE_FINISHED = 2 };

  // The system's player (none).
  FlashWidget(int id, FlashListener* listener);
  // A given player (may be null).
  FlashWidget(int id, FlashListener* listener, std::unique_ptr<FlashPlayer> player);
  ~FlashWidget() override;

  // Starts the movie at `path`; false when it cannot be played.
  virtual bool PlayMovie(const std::string& path);
  // The same operation under the name the controls layer uses.
  bool StartAnimation(const std::string& path) { return PlayMovie(path); }
  // Counted pause and resume.
  void PauseMovie();
  void ResumeMovie();

  virtual void DrawBackground(Graphics* g);

  void Update() override;
  void Draw(Graphics* g) override;
  void SysColorChanged() override;
  void Resize(int x, int y, int width, int height) override;
  void OnMouseLeave() override;
  void OnMouseMove(int x, int y) override;
  void OnMouseDown(int x, int y, int button, int clickCount) override;
  void OnMouseUp(int x, int y, int button, int clickCount) override;
  void OnMouseDrag(int x, int y) override;

  FlashPlayer* GetPlayer() const { return mPlayer.get(); }

  int32_t mState = STATE_IDLE;
  int32_t mId;
  FlashListener* mListener;  // may be null
  std::unique_ptr<FlashPlayer> mPlayer;
  std::unique_ptr<MemoryImage> mImage;  // the size of the widget
  int32_t mPauseCount = 0;
  bool mPausedForInactivity = false;
  Rect mInvalidRect;  // in the widget rectangle's coordinates
  bool mInvalid = true;
  int32_t mCursorState = 0;  // 0 the player shows the arrow, 1 another cursor
  bool mPauseWhenInactive = true;
  Image* mBackgroundImage = nullptr;  // not owned
  Rect mBackgroundSrcRect;  // empty: the whole image
  Color mBackgroundColor{0, 0, 0, 0};  // alpha 0: none

 private:
  // The player's questions.
  Rect GetSiteRect() override;
  void InvalidateRect(const Rect* rect) override;
  void InvalidateRgn() override;
  void MovieCommand(const std::string& command, const std::string& arguments) override;

  void SendMouse(uint32_t message, uintptr_t flags, int x, int y);
  void MirrorCursor();
  void ClearCursor();
};

}  // namespace Kivo
