/*
 * Checks FlashWidget's handling of a movie: starting, nested pausing, noticing the end,
 * repainting, and passing the mouse, the cursor and movie commands back and forth. The widget owns
 * a fake player that writes each request it gets to a log, while tests act as the movie by
 * changing the player's state or calling its site. Since the widget finds out about the end of a
 * movie and about lost focus in Update, those tests have to run updates before looking at the
 * result. A separate group covers a widget that has no player.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/FlashListener.h"
#include "framework/widgets/FlashPlayer.h"
#include "framework/widgets/FlashWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestSupport.h"
#include "platform/window/Cursor.h"
#include "platform/window/Events.h"

namespace Kivo::test {
namespace {

using Log = std::vector<std::string>;

// Keeps its own log, so what the widget tells its owner can be checked apart from what it asks of
// the player.
class RecordingFlashListener : public FlashListener {
 public:
  void OnMovieEnded(int id) override { log.push_back("ended " + std::to_string(id)); }
  void OnMovieCommand(int id, const std::string& command, const std::string& args) override {
    log.push_back("command " + std::to_string(id) + " " + command + "(" + args + ")");
  }
  Log log;
};

// A player that logs what the widget asks of it. It shows the hand cursor
// while the mouse is over its "button" area, x < 20 of the screen.
class FakeFlashPlayer : public FlashPlayer {
 public:
  explicit FakeFlashPlayer(Log* log) : mLog(log) {}

  // The site is the player's way back to the widget; tests call it to play the movie's part, with
  // invalidations and commands.
  void SetSite(FlashPlayerSite* site) override { mSite = site; }
  void SetWindowMode(const std::string& mode) override { mLog->push_back("wmode " + mode); }
  void SetMovie(const std::string& path) override { mLog->push_back("movie " + path); }
  bool Play() override {
    mLog->push_back("play");
    // With playAccepted false the call is logged but the movie does not run, as with a player that
    // cannot start it.
    playing = playAccepted;
    return playAccepted;
  }
  void StopPlay() override {
    mLog->push_back("stop");
    playing = false;
  }
  // The widget polls this to notice the end, so setting `playing` to false stands for a movie
  // running out.
  bool IsPlaying() override { return playing; }
  void SetObjectRects(const Rect& pos, const Rect& clip) override {
    mLog->push_back("rects " + RecordingImage::RectText(pos) + " " + RecordingImage::RectText(clip));
  }
  void OnWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    // The position arrives packed into lParam, as in a window message, and is unpacked here so the
    // log shows readable coordinates.
    const int x = platform::PointX(lParam);
    const int y = platform::PointY(lParam);
    mLog->push_back("msg " + std::to_string(message) + " " + std::to_string(wParam) + " " +
                    std::to_string(x) + "," + std::to_string(y));
    if (message == platform::msg::MouseMove && x >= 0) {
      using platform::SystemCursor;
      // Changes the platform's cursor directly, as a real player would. The widget has to pick
      // that up and turn it into the application's cursor.
      platform::SetCursor(platform::Cursor::System(x < 20 ? SystemCursor::Hand : SystemCursor::Arrow));
    }
  }
  void Draw(Graphics* g, const Rect& bounds) override {
    // Logs the clip rectangle, which is the area to repaint, and the bounds, which are the full
    // widget.
    mLog->push_back("draw clip " + RecordingImage::RectText(g->clipRect) + " bounds " +
                    RecordingImage::RectText(bounds));
  }

  FlashPlayerSite* mSite = nullptr;
  bool playAccepted = true;
  bool playing = false;

 private:
  Log* mLog;
};

// A widget with a fake player at (10, 20), 100 x 80, in a headless manager.
class FlashWidgetTest : public ::testing::Test {
 protected:
  FlashWidgetTest() {
    auto fake = std::make_unique<FakeFlashPlayer>(&log);
    // The pointer is taken before ownership moves to the widget; it stays usable as long as flash
    // lives.
    player = fake.get();
    flash = std::make_unique<FlashWidget>(7, &listener, std::move(fake));
    flash->Resize(10, 20, 100, 80);
    manager.AddWidget(flash.get());
    // The platform cursor outlives a single test, so a hand left by an earlier one is reset here.
    platform::SetCursor(platform::Cursor::System(platform::SystemCursor::Arrow));
    // Drops the lines from construction and Resize, so tests see just their own calls.
    log.clear();
  }
  // The manager must let go of the widget before flash, the last member declared, is destroyed.
  ~FlashWidgetTest() override { manager.RemoveAllWidgets(); }

  // Calls the widget's Update directly, so the count is exact and no other widget work is
  // involved.
  void Updates(int count) {
    for (int i = 0; i < count; ++i) flash->Update();
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : log) n += l == line ? 1 : 0;
    return n;
  }

  FakeWidgetApp app;
  WidgetManager manager{&app};
  Log log;
  RecordingFlashListener listener;
  FakeFlashPlayer* player = nullptr;
  std::unique_ptr<FlashWidget> flash;
};

TEST(FlashWidgetNoPlayerTest, MovieCannotPlayAndEndsAtTheNextUpdate) {
  // Paused or not, the movie is over at the next update; only a movie that
  // ends unpaused is reported, and only once.
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "unpaused");
    FakeWidgetApp app;
    RecordingFlashListener listener;
    // No player is passed, so there is nothing to start and both start calls answer false.
    FlashWidget flash(3, &listener);
    flash.Resize(0, 0, 40, 30);
    if (paused) flash.PauseMovie();
    EXPECT_FALSE(flash.StartAnimation("logo.swf"));
    EXPECT_FALSE(flash.PlayMovie("logo.swf"));
    flash.Update();
    EXPECT_EQ(flash.mState, FlashWidget::STATE_FINISHED);
    flash.Update();
    // A finished movie stays finished: neither this resume nor the further updates may add a
    // report. In the unpaused round there is no pause for it to match, which must not matter
    // either.
    flash.ResumeMovie();
    flash.Update();
    EXPECT_EQ(listener.log, paused ? Log{} : Log{"ended 3"});
  }
}

TEST(FlashWidgetNoPlayerTest, DrawsItsBackgroundIntoTheImageItBlits) {
  FakeWidgetApp app;
  FlashWidget flash(0, nullptr);
  flash.Resize(0, 0, 8, 6);
  flash.mBackgroundColor = Color(200, 10, 20);
  MemoryImage screen;
  screen.Create(8, 6);
  Graphics g(&screen);
  flash.Draw(&g);
  // Index 5 * 8 + 7 is the last pixel of the 8 by 6 image, so the fill reaches the far corner.
  // 200, 10, 20 are C8, 0A, 14 in hex, behind an opaque alpha of FF.
  EXPECT_EQ(flash.mImage->GetBits()[5 * 8 + 7], 0xFFC80A14u);
  // Allows the red on the screen to be a little under 200, since blitting may lose some precision.
  EXPECT_GE((screen.GetBits()[5 * 8 + 7] >> 16) & 0xFF, 190u);

  // Drawn once: a new colour shows only after the widget is invalidated.
  flash.mBackgroundColor = Color(0, 0, 255);
  flash.Draw(&g);
  EXPECT_EQ(flash.mImage->GetBits()[0], 0xFFC80A14u);
  // Serves as the invalidation: it makes the next Draw fill the cached image again.
  flash.SysColorChanged();
  flash.Draw(&g);
  EXPECT_EQ(flash.mImage->GetBits()[0], 0xFF0000FFu);
}

TEST_F(FlashWidgetTest, ConstructionSetsTransparentModeAndResizePlacesThePlayer) {
  FlashWidget other(1, nullptr, std::make_unique<FakeFlashPlayer>(&log));
  EXPECT_EQ(log, Log{"wmode Transparent"});
  log.clear();
  // Position and clip are both the widget's full rectangle in screen coordinates.
  other.Resize(5, 6, 30, 40);
  EXPECT_EQ(log, Log{"rects 5,6,30,40 5,6,30,40"});
}

TEST_F(FlashWidgetTest, PlayGivesAnAbsolutePathAndARefusalAnswersFalse) {
  EXPECT_TRUE(flash->PlayMovie("/movies/intro.swf"));
  EXPECT_EQ(log, (Log{"movie /movies/intro.swf", "play"}));
  EXPECT_EQ(flash->mState, FlashWidget::STATE_PLAYING);

  FlashWidget refused(2, nullptr, std::make_unique<FakeFlashPlayer>(&log));
  // The flag has to be changed before PlayMovie; the widget owns this fake, so it is reached
  // through GetPlayer.
  static_cast<FakeFlashPlayer*>(refused.GetPlayer())->playAccepted = false;
  log.clear();
  EXPECT_FALSE(refused.PlayMovie("intro.swf"));
  ASSERT_EQ(log.size(), 2u);
  // A relative name is made absolute before it reaches the player. The directory depends on where
  // the test runs, so only the leading slash is checked.
  EXPECT_EQ(log[0].rfind("movie /", 0), 0u) << log[0];
  // A refused start leaves the widget idle, not finished, although the movie was already set.
  EXPECT_EQ(refused.mState, FlashWidget::STATE_IDLE);
}

TEST_F(FlashWidgetTest, PausesNestAndTheEndIsReportedOnceUnlessPaused) {
  ASSERT_TRUE(flash->PlayMovie("/m.swf"));
  log.clear();
  flash->PauseMovie();
  flash->PauseMovie();
  // Two pauses need two resumes. The player is stopped by the first pause and started by the last
  // resume, and the calls between do not reach it.
  flash->ResumeMovie();
  EXPECT_EQ(log, Log{"stop"});
  flash->ResumeMovie();
  EXPECT_EQ(log, (Log{"stop", "play"}));
  Updates(2);
  EXPECT_TRUE(listener.log.empty());

  player->playing = false;  // the movie reaches its end
  // The first of these updates sees that the player has stopped and reports it; the other two must
  // stay quiet.
  Updates(3);
  EXPECT_EQ(listener.log, Log{"ended 7"});
  // Finished: pausing and resuming leave the player alone.
  log.clear();
  flash->PauseMovie();
  flash->ResumeMovie();
  Updates(1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(listener.log, Log{"ended 7"});
}

TEST_F(FlashWidgetTest, MovieEndingWhilePausedIsFinishedSilently) {
  flash->PauseMovie();
  // Answers true even though "play" is not sent: the movie is loaded, but the pause holds back the
  // start.
  ASSERT_TRUE(flash->PlayMovie("/m.swf"));  // paused: not started
  EXPECT_EQ(Count("play"), 0);
  // The player is not playing, so the update takes the movie as over. The pause suppresses the
  // report, and resuming later does not start it.
  Updates(1);
  EXPECT_EQ(flash->mState, FlashWidget::STATE_FINISHED);
  flash->ResumeMovie();
  Updates(2);
  EXPECT_EQ(Count("play"), 0);
  EXPECT_TRUE(listener.log.empty());
}

TEST_F(FlashWidgetTest, LosingFocusPausesOnceAndRegainingResumesOnce) {
  ASSERT_TRUE(flash->PlayMovie("/m.swf"));
  log.clear();
  app.focusApplied = false;
  // Several updates without focus must count as one pause; pausing again on each would need just
  // as many resumes afterwards.
  Updates(5);
  EXPECT_EQ(log, Log{"stop"});
  EXPECT_TRUE(flash->mPausedForInactivity);
  app.focusApplied = true;
  Updates(5);
  EXPECT_EQ(log, (Log{"stop", "play"}));
  EXPECT_FALSE(flash->mPausedForInactivity);
  EXPECT_TRUE(listener.log.empty());

  // With the switch off, focus does not matter.
  flash->mPauseWhenInactive = false;
  app.focusApplied = false;
  player->playing = false;
  Updates(1);
  EXPECT_EQ(log, (Log{"stop", "play"}));
  EXPECT_EQ(listener.log, Log{"ended 7"});
}

TEST_F(FlashWidgetTest, InvalidationsBeforeADrawRepaintTheirUnion) {
  RecordingImage screen(200, 200, nullptr);
  Graphics g(&screen);
  flash->Draw(&g);  // the first draw repaints the whole widget
  EXPECT_EQ(log, Log{"draw clip 0,0,100,80 bounds 0,0,100,80"});
  log.clear();

  flash->Draw(&g);  // nothing to repaint
  EXPECT_TRUE(log.empty());

  // Two separate areas, in the widget rectangle's coordinates.
  const Rect a(20, 30, 10, 10);
  const Rect b(60, 70, 20, 5);
  player->mSite->InvalidateRect(&a);
  player->mSite->InvalidateRect(&b);
  // Cleared by hand to show that Update itself marks the widget dirty while an invalidated area is
  // waiting.
  flash->mDirty = false;
  Updates(1);
  EXPECT_TRUE(flash->mDirty);
  flash->Draw(&g);
  // Taking off the widget's origin (10, 20) turns the areas into (10, 10, 10, 10) and (50, 50, 20,
  // 5). Their union reaches from (10, 10) to (70, 55), hence 60 by 45.
  EXPECT_EQ(log, Log{"draw clip 10,10,60,45 bounds 0,0,100,80"});

  // No rectangle, and a region, stand for the whole widget.
  for (const bool region : {false, true}) {
    log.clear();
    // A partial area comes first, to show that a full invalidation widens the pending one instead
    // of being lost in it.
    player->mSite->InvalidateRect(&a);
    if (region)
      player->mSite->InvalidateRgn();
    else
      player->mSite->InvalidateRect(nullptr);
    flash->Draw(&g);
    EXPECT_EQ(log, Log{"draw clip 0,0,100,80 bounds 0,0,100,80"});
  }
}

TEST_F(FlashWidgetTest, MouseReachesThePlayerAtScreenPositionsLeftButtonOnly) {
  // The number after the message is wParam: 1 while the left button is held, 0 otherwise.
  const std::string down = "msg " + std::to_string(platform::msg::LButtonDown) + " 1 ";
  const std::string up = "msg " + std::to_string(platform::msg::LButtonUp) + " 0 ";
  const std::string move = "msg " + std::to_string(platform::msg::MouseMove) + " ";

  manager.MouseMove(50, 40);
  EXPECT_EQ(log, Log{move + "0 50,40"});
  log.clear();
  manager.MouseDown(50, 40, -1);  // right button
  manager.MouseUp(50, 40, -1);
  manager.MouseDown(50, 40, 3);  // middle button
  manager.MouseUp(50, 40, 3);
  // log.front() is evaluated only when the check fails, that is, when the log has a line to show.
  EXPECT_TRUE(log.empty()) << log.front();

  manager.MouseDown(50, 40, 1);
  manager.MouseDrag(60, 45);
  manager.MouseUp(60, 45, 1);
  EXPECT_EQ(log, (Log{down + "50,40", move + "1 60,45", up + "60,45"}));

  // A drag with only the right button held is not passed on.
  log.clear();
  manager.MouseDown(60, 45, -1);
  manager.MouseDrag(70, 45);
  manager.MouseUp(70, 45, -1);
  EXPECT_TRUE(log.empty()) << log.front();

  manager.MouseMove(300, 300);  // leaves the widget
  // On leaving, the player is sent a point one pixel outside the widget's corner, (10 - 1, 20 -
  // 1), rather than the real position, so the movie no longer sees the mouse over itself.
  EXPECT_EQ(log, Log{move + "0 9,19"});
}

TEST_F(FlashWidgetTest, CursorFollowsThePlayerAndIsClearedOnLeave) {
  // x 15 is inside the widget, which starts at 10, and also within the fake's button area below
  // 20.
  manager.MouseMove(15, 40);  // the player shows its hand
  EXPECT_TRUE(app.hasOverrideCursor);
  EXPECT_TRUE(app.overrideCursor == platform::Cursor::System(platform::SystemCursor::Hand));
  EXPECT_EQ(app.LastCursor(), 1);
  EXPECT_EQ(flash->mCursorState, 1);

  manager.MouseMove(50, 40);  // back to the arrow
  EXPECT_FALSE(app.hasOverrideCursor);
  EXPECT_EQ(app.LastCursor(), 0);
  EXPECT_EQ(flash->mCursorState, 0);

  manager.MouseMove(15, 40);
  ASSERT_TRUE(app.hasOverrideCursor);
  // The leave message carries x 9, for which the fake shows its hand once more; the override must
  // be gone in spite of that.
  manager.MouseMove(300, 300);
  EXPECT_FALSE(app.hasOverrideCursor);
  EXPECT_EQ(app.LastCursor(), 0);
}

TEST_F(FlashWidgetTest, PlayingUnderTheMouseTellsThePlayerWhereItIs) {
  manager.MouseMove(50, 40);
  log.clear();
  // The mouse does not move after the movie starts, so the widget passes on the last known
  // position itself.
  ASSERT_TRUE(flash->PlayMovie("/m.swf"));
  EXPECT_EQ(log.back(), "msg " + std::to_string(platform::msg::MouseMove) + " 0 50,40");
}

TEST_F(FlashWidgetTest, MovieCommandsReachTheListener) {
  // The widget adds its own id, 7, so a listener shared by several widgets can tell them apart.
  player->mSite->MovieCommand("quit", "now");
  EXPECT_EQ(listener.log, Log{"command 7 quit(now)"});
}

}  // namespace
}  // namespace Kivo::test
