/*
 * Checks the two hooks through which a derived application takes part in the window procedure.
 * CanCloseHook is asked before a close is queued and can stop it there; MessageHandledHook is
 * called once the framework has dealt with a main window message. A queued close takes effect only
 * when the deferred messages are processed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AppTestSupport.h"

namespace Kivo::testing {
namespace {

namespace msg = platform::msg;

// An application whose layer may refuse closes and watches every message.
class HookedApp : public TestApp {
 public:
  using TestApp::TestApp;
  bool CanCloseHook() override {
    ++closeQueries;
    return allowClose;
  }
  void MessageHandledHook(const platform::Event& event) override {
    // The framework has queued the message by the time the hook sees it.
    seen.push_back({event.message, deferredMessages.size()});
  }
  struct Seen {
    uint32_t message;
    // Length of the queue as the hook saw it, the message itself included: 1 after a cleared
    // queue.
    size_t queuedBefore;
  };
  bool allowClose = false;
  int closeQueries = 0;
  std::vector<Seen> seen;
};

TEST_F(AppTest, TheLayerMayRefuseACloseButNotAForcedOne) {
  HookedApp app(folder);
  app.Init();
  const platform::WindowId w = app.mainWindow.Id();
  app.deferredMessages.clear();

  app.WndProc({w, msg::Close, 0, 0});
  EXPECT_EQ(app.closeQueries, 1);
  EXPECT_TRUE(app.deferredMessages.empty());
  EXPECT_TRUE(app.seen.empty());  // a refused close never reached the framework

  // A wParam of 1 forces the close: the hook is not asked, so the count stays at 1 although
  // allowClose is still false.
  app.WndProc({w, msg::Close, 1, 0});
  EXPECT_EQ(app.closeQueries, 1);
  ASSERT_EQ(app.deferredMessages.size(), 1u);

  app.deferredMessages.clear();
  app.allowClose = true;
  app.WndProc({w, msg::Close, 0, 0});
  EXPECT_EQ(app.closeQueries, 2);
  EXPECT_EQ(app.deferredMessages.size(), 1u);
  app.ProcessDeferredMessages(false);
  EXPECT_TRUE(app.shutdown);
}

TEST_F(AppTest, TheMessageHookSeesMainWindowMessagesAfterTheFramework) {
  HookedApp app(folder);
  app.Init();
  const platform::WindowId w = app.mainWindow.Id();
  app.deferredMessages.clear();
  app.WndProc({w, msg::KeyDown, 'A', 0});
  app.WndProc({w, msg::Paint, 0, 0});
  // Sent to another window, so it must leave no third entry in seen.
  app.WndProc({w + 1000, msg::KeyDown, 'B', 0});
  ASSERT_EQ(app.seen.size(), 2u);
  EXPECT_EQ(app.seen[0].message, msg::KeyDown);
  EXPECT_EQ(app.seen[0].queuedBefore, 1u);
  EXPECT_EQ(app.seen[1].message, msg::Paint);
}

}  // namespace
}  // namespace Kivo::testing
