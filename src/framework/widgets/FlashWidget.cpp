/*
 * Hosts a movie player inside a widget: the player paints into an off-screen image, and Draw blits
 * that image to the screen. A repaint request from the player just records an area in mInvalidRect
 * and sets mInvalid; Update turns this into a MarkDirty, and Draw repaints and clears the flag.
 * Mouse events go the other way as window messages, after which the cursor the player shows is
 * copied to the application. mState and mPauseCount together decide when the listener hears of the
 * end. Nothing is drawn until Resize has given the widget a positive size.
 */
#include "framework/widgets/FlashWidget.h"

#include "framework/display/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/PathUtil.h"
#include "framework/widgets/FlashListener.h"
#include "framework/widgets/WidgetAppServices.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Cursor.h"
#include "platform/window/Events.h"

namespace Kivo {

std::unique_ptr<FlashPlayer> CreateFlashPlayer() { return nullptr; }

FlashWidget::FlashWidget(int id, FlashListener* listener)
    : FlashWidget(id, listener, CreateFlashPlayer()) {}

FlashWidget::FlashWidget(int id, FlashListener* listener, std::unique_ptr<FlashPlayer> player)
    : mId(id), mListener(listener), mPlayer(std::move(player)) {
  if (mPlayer) {
    mPlayer->SetSite(this);
    mPlayer->SetWindowMode("Transparent");
  }
}

// The player goes while the widget, which is its site, still has its members, so a call back to
// the site during the player's teardown meets live fields.
FlashWidget::~FlashWidget() {
  mImage.reset();
  mPlayer.reset();
}

bool FlashWidget::PlayMovie(const std::string& path) {
  if (!mPlayer) {
    // Nothing can play it: the movie is over at the next update.
    mState = STATE_PLAYING;
    return false;
  }
  mPlayer->SetMovie(GetAbsolutePath(path));
  // Play is held back while a pause is in force. If the player refuses, mState stays as it was.
  if (mPauseCount == 0 && !mPlayer->Play()) return false;
  if (mWidgetManager != nullptr && mIsOver) {
    // The player learns where the mouse already is.
    const IntPoint abs = GetAbsPos();
    OnMouseMove(mWidgetManager->mLastMouseX - abs.x, mWidgetManager->mLastMouseY - abs.y);
  }
  mState = STATE_PLAYING;
  return true;
}

// Pauses nest: two calls need two ResumeMovie calls, and StopPlay goes out on the first one alone.
// STATE_FINISHED is kept, so that resuming does not start a movie that is already over.
void FlashWidget::PauseMovie() {
  ++mPauseCount;
  if (mState != STATE_FINISHED) mState = STATE_IDLE;
  if (mPauseCount == 1 && mPlayer && mState != STATE_FINISHED) mPlayer->StopPlay();
}

void FlashWidget::ResumeMovie() {
  --mPauseCount;
  if (mPauseCount != 0 || mState == STATE_FINISHED) return;
  // Without a player the movie goes on to its end at the next update.
  mState = STATE_PLAYING;
  if (mPlayer) mPlayer->Play();
}

void FlashWidget::Update() {
  Widget::Update();
  // Losing focus counts as one more pause, and mPausedForInactivity makes sure it is taken and
  // given back once. With one pause by the caller, the count goes 1, 2 on losing focus and 1 on
  // regaining it, so the movie stays stopped.
  if (mPauseWhenInactive) {
    const bool focused = gWidgetApp == nullptr || gWidgetApp->IsFocusApplied();
    if (!focused) {
      if (!mPausedForInactivity) {
        PauseMovie();
        mPausedForInactivity = true;
      }
      return;
    }
    if (mPausedForInactivity) {
      ResumeMovie();
      mPausedForInactivity = false;
    }
  }
  if (mState == STATE_PLAYING && (!mPlayer || !mPlayer->IsPlaying())) {
    // The state changes before the listener is called, so a listener that starts the next movie
    // from OnMovieEnded keeps its STATE_PLAYING. The widget must outlive that call, since mInvalid
    // is read after it.
    mState = STATE_FINISHED;
    if (mListener != nullptr && mPauseCount == 0) mListener->OnMovieEnded(mId);
  }
  if (mInvalid) MarkDirty();
}

void FlashWidget::DrawBackground(Graphics* g) {
  if (mBackgroundColor.alpha != 0) {
    g->SetColor(mBackgroundColor);
    g->FillRect(0, 0, mWidth, mHeight);
  }
  if (mBackgroundImage != nullptr) {
    if (mBackgroundSrcRect.width != 0 && mBackgroundSrcRect.height != 0)
      g->DrawImage(mBackgroundImage, 0, 0, mBackgroundSrcRect);
    else
      g->DrawImage(mBackgroundImage, 0, 0);
  }
}

void FlashWidget::Draw(Graphics* g) {
  if (!mImage) return;
  if (mInvalid) {
    Graphics offscreen(mImage.get());
    DrawBackground(&offscreen);
    if (mPlayer) {
      const IntPoint abs = GetAbsPos();
      // The area is held in the coordinates the widget's position is given in, while the image
      // starts at 0, 0. For a widget at 100, 50 an area at 110, 60 becomes 10, 10 here.
      offscreen.ClipRect(mInvalidRect.x - abs.x, mInvalidRect.y - abs.y, mInvalidRect.width,
                         mInvalidRect.height);
      mPlayer->Draw(&offscreen, Rect(0, 0, mWidth, mHeight));
    }
    mInvalid = false;
  }
  g->DrawImage(mImage.get(), 0, 0);
}

void FlashWidget::SysColorChanged() {
  mInvalid = true;
  mInvalidRect = GetRect();
  MarkDirty();
}

void FlashWidget::Resize(int x, int y, int width, int height) {
  Widget::Resize(x, y, width, height);
  mInvalidRect = Rect(x, y, width, height);
  mImage.reset();
  // An empty size leaves mImage null, and Draw then returns at once.
  if (width > 0 && height > 0) {
    std::unique_ptr<MemoryImage> image = std::make_unique<DDImage>();
    // Without a display the picture lives in memory only.
    if (static_cast<DDImage*>(image.get())->display == nullptr) image = std::make_unique<MemoryImage>();
    image->Create(width, height);
    image->SetImageMode(false, false);
    mImage = std::move(image);
  }
  // This follows Widget::Resize because GetRect must already give the new rectangle.
  if (mPlayer) mPlayer->SetObjectRects(GetRect(), GetRect());
}

void FlashWidget::SendMouse(uint32_t message, uintptr_t flags, int x, int y) {
  if (!mPlayer) return;
  const IntPoint abs = GetAbsPos();
  // The player gets positions with the widget's absolute position added: 5, 5 in a widget at 100,
  // 50 is sent as 105, 55.
  mPlayer->OnWindowMessage(message, flags, platform::PackPoint(x + abs.x, y + abs.y));
}

void FlashWidget::ClearCursor() {
  mCursorState = 0;
  if (gWidgetApp == nullptr) return;
  // The override has to be dropped first, because it is the next SetCursor that applies the
  // change.
  gWidgetApp->SetOverrideCursor(nullptr);
  gWidgetApp->SetCursor(CURSOR_POINTER);
}

void FlashWidget::MirrorCursor() {
  using platform::SystemCursor;
  const platform::Cursor current = platform::GetCursor();
  if (current == platform::Cursor::System(SystemCursor::Arrow)) {
    ClearCursor();
    return;
  }
  // A hidden cursor is no cursor to mirror.
  if (!current.IsCustom() && current.Kind() == SystemCursor::None) return;
  mCursorState = 1;
  if (gWidgetApp == nullptr) return;
  gWidgetApp->SetOverrideCursor(&current);
  gWidgetApp->SetCursor(CURSOR_HAND);
}

void FlashWidget::OnMouseMove(int x, int y) {
  SendMouse(platform::msg::MouseMove, 0, x, y);
  if (mIsOver) MirrorCursor();
}

void FlashWidget::OnMouseDrag(int x, int y) {
  if (mWidgetManager == nullptr || !mWidgetManager->LeftButtonHeld()) return;
  SendMouse(platform::msg::MouseMove, platform::MouseFlagLeft, x, y);
  MirrorCursor();
}

void FlashWidget::OnMouseDown(int x, int y, int button, int) {
  if (button != 0) return;
  SendMouse(platform::msg::LButtonDown, platform::MouseFlagLeft, x, y);
  MirrorCursor();
}

void FlashWidget::OnMouseUp(int x, int y, int button, int) {
  if (button != 0) return;
  SendMouse(platform::msg::LButtonUp, 0, x, y);
  MirrorCursor();
}

// The position -1, -1 lies outside the widget, which tells the player that the mouse has gone. The
// cursor is cleared last, as the move may have mirrored one.
void FlashWidget::OnMouseLeave() {
  OnMouseMove(-1, -1);
  ClearCursor();
}

Rect FlashWidget::GetSiteRect() { return GetRect(); }

void FlashWidget::InvalidateRect(const Rect* rect) {
  // A pending area is merged with the new one; once Draw has cleared mInvalid, the old area is
  // stale and is replaced.
  if (rect == nullptr)
    mInvalidRect = GetRect();
  else if (mInvalid)
    mInvalidRect = mInvalidRect.Union(*rect);
  else
    mInvalidRect = *rect;
  mInvalid = true;
}

void FlashWidget::InvalidateRgn() {
  mInvalidRect = GetRect();
  mInvalid = true;
}

void FlashWidget::MovieCommand(const std::string& command, const std::string& arguments) {
  if (mListener != nullptr) mListener->OnMovieCommand(mId, command, arguments);
}

}  // namespace Kivo
