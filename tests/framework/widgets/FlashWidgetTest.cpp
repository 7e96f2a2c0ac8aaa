#include <gtest/gtest.h>

#include "framework/widgets/FlashWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestSupport.h"

namespace Kivo::test {
namespace {

TEST(FlashWidgetTest, MovieNeverStartsAndNothingIsDrawn) {
  FakeWidgetApp app;
  WidgetManager manager(&app);
  FlashWidget flash(0, nullptr);
  flash.Resize(0, 0, 40, 30);
  manager.AddWidget(&flash);
  EXPECT_FALSE(flash.StartAnimation("logo.swf"));
  EXPECT_FALSE(flash.PlayMovie("logo.swf"));

  std::vector<std::string> log;
  RecordingImage screen(40, 30, &log);
  Graphics g(&screen);
  flash.Draw(&g);
  EXPECT_TRUE(log.empty());
  manager.RemoveAllWidgets();
}

}  // namespace
}  // namespace Kivo::test
