// The message box: panel and buttons from the layout, the answer of the
// button pressed, its size and its hold on cursor input.

#include "game_framework/screens/MessageBoxControl.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/SpotTestSupport.h"

#include "quobel/QuobelTestSupport.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/FixedMetricFont.h"
#include "quobel/gui/InputRouter.h"
#include "quobel/gui/WindowMessages.h"
#include "platform/window/Events.h"

#include <gtest/gtest.h>

using namespace vanto::quobel_game::gui;
using vanto::math::Dimensions2;
using vanto::math::Point2;
namespace msg = platform::msg;
using window_messages::at;

namespace {

// Builds message boxes from an in-memory layout and checks their answers, sizes and event
// handling. SetUp writes one panel and two buttons under a single path. Most tests then call
// open(), which loads a box from those nodes and hangs it on a pushed screen, and either click
// through the screen system or call the box directly. The layout is shared within a test, so a
// property changed between two calls of open() shapes the later box.
constexpr const char* layout = vanto::quobel::common_property_manager_id;
const std::string box_path = "root/gui/message_box/confirm_quit";

struct MessageBoxTest : spot_test::SpotFixture {
    std::shared_ptr<spot_test::MapImageLoader> images = std::make_shared<spot_test::MapImageLoader>();
    std::shared_ptr<spot_test::MapFontLoader> fonts = std::make_shared<spot_test::MapFontLoader>();
    std::shared_ptr<std::vector<quobel_test::DrawnText>> drawn = std::make_shared<std::vector<quobel_test::DrawnText>>();
    std::unique_ptr<screen_test::SizedScreen> screen;

    void SetUp() override
    {
        SpotFixture::SetUp();
        fonts->fonts["fonts/main"] = std::make_shared<quobel_test::FixedMetricFont>(1, 20, 15, drawn);
        images->images["gui/back"] = spot_test::solid(300, 120);
        // The image sizes carry the size checks: the 300 x 120 back decides the panel, and 80 x 30
        // is what each button adds to its position.
        images->images["gui/button"] = spot_test::solid(80, 30);
        vanto::quobel::Skin::instance()->set_text("root/texts/quit", u"Quit the game?");

        // The fixture box: a back image and a text, and two image buttons.
        const std::string panel = box_path + "/back_panel";
        // The third item is of no known kind, so a test can see that it is passed over.
        set_layout(panel, "spots", "image; text; other");
        set_layout(panel + "/image", "image", "gui/back");
        set_layout(panel + "/text", "text_key", "root/texts/quit");
        set_layout(panel + "/text", "position", "10; 10");
        // The font goes into the language properties under the same node path that holds the
        // text's layout.
        set_language(panel + "/text", "font", "fonts/main");
        for (const auto& [name, position] : {std::pair{"yes", "20; 80"}, std::pair{"no", "200; 80"}}) {
            const std::string button = box_path + "/buttons/" + name;
            set_layout(button, "position", position);
            set_layout(button, "dimensions", "80; 30");
            set_layout(button, "spots", "image");
            set_layout(button + "/image", "normal_image", "gui/button");
            set_layout(button + "/image", "active_image", "gui/button");
            set_layout(button + "/image", "selected_image", "gui/button");
        }
        screen = std::make_unique<screen_test::SizedScreen>(*sys, "");
        sys->push_screen(*screen);
        sys->calculate();
    }
    void TearDown() override
    {
        // The screen was built on the screen system, so it goes before the base fixture is torn
        // down.
        screen.reset();
        images.reset();
        SpotFixture::TearDown();
    }

    // A box on the screen at (100, 100), sized to what it covers.
    std::unique_ptr<MessageBoxControl> open(const std::string& buttons, bool transparent = false)
    {
        auto box = std::make_unique<MessageBoxControl>();
        box->load_layout(box_path, layout, buttons, images, fonts, transparent);
        box->set_dimensions(box->dimensions());
        box->set_position({100, 100});
        // The screen gets a plain pointer while the caller owns the box. A box held by a test dies
        // with the test body, before TearDown resets the screen.
        screen->control().add_child(box.get());
        return box;
    }
    void click(int x, int y)
    {
        // The move comes first, so that the cursor is at the point when the button goes down.
        // Coordinates are the screen's, not the box's.
        sys->on_input_message(msg::MouseMove, 0, at(x, y));
        sys->on_input_message(msg::LButtonDown, 1, at(x, y));
        sys->on_input_message(msg::LButtonUp, 0, at(x, y));
    }
};

} // namespace

TEST_F(MessageBoxTest, PressingNoAnswersNo)
{
    const auto box = open("yes; no");
    ASSERT_EQ(box->buttons().size(), 2u);
    EXPECT_EQ(box->buttons().at("no")->position(), (Point2<int>{200, 80}));
    EXPECT_EQ(box->buttons().at("no")->parent(), box.get());
    EXPECT_EQ(box->panel().spots().size(), 2u) << "the unknown item makes no spot";
    EXPECT_FALSE(box->is_closed());

    click(50, 50); // outside the box
    EXPECT_FALSE(box->is_closed());
    // Box origin, button position and 10 pixels inside: (310, 190) falls in the "no" button, which
    // starts at (300, 180) and is 80 x 30.
    click(100 + 200 + 10, 100 + 80 + 10);
    EXPECT_TRUE(box->is_closed());
    EXPECT_EQ(box->result(), "no");
    // The closed box is still a child of the screen, and its buttons still answer: (130, 190) lies
    // in "yes".
    click(100 + 20 + 10, 100 + 80 + 10);
    EXPECT_EQ(box->result(), "yes") << "a later press overwrites the answer";
}

TEST_F(MessageBoxTest, SizeCoversPanelAndButtons)
{
    // The furthest edges count: the panel reaches 300 x 120, while "no" ends at 200 + 80 = 280 and
    // 80 + 30 = 110.
    EXPECT_EQ(open("yes; no")->dimensions(), (Dimensions2<int>{300, 120}));
    set_layout(box_path + "/buttons/no", "position", "280; 100");
    // Now "no" ends at 280 + 80 = 360 and 100 + 30 = 130, beyond the panel both ways.
    EXPECT_EQ(open("yes; no")->dimensions(), (Dimensions2<int>{360, 130})) << "the button reaches further";
    set_layout(box_path + "/back_panel", "spots", "");
    EXPECT_EQ(open("")->dimensions(), (Dimensions2<int>{0, 0}));
}

TEST_F(MessageBoxTest, SuppliedTextAndImageReplaceTheSpotsOwn)
{
    auto box = std::make_unique<MessageBoxControl>();
    // The text and the image are keyed by the item names in the panel's spots list, and are given
    // before the layout is loaded.
    box->set_text_param("text", u"Really?");
    const auto picture = spot_test::solid(10, 10);
    box->set_spot_image("image", picture);
    box->load_layout(box_path, layout, "yes; no", images, fonts, false);
    ASSERT_EQ(box->panel().spots().size(), 2u);
    // Front and back rely on the order of the spots list, image before text; a spot of another
    // type would give null and stop the test below.
    const auto* image = dynamic_cast<SpotsPanelImageSpot*>(box->panel().spots().front().get());
    const auto* text = dynamic_cast<SpotsPanelTextSpot*>(box->panel().spots().back().get());
    ASSERT_NE(image, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(image->image(), picture);
    EXPECT_EQ(const_cast<SpotsPanelTextSpot*>(text)->markup().text(), u"Really?");

    // Without them the spots show the layout's own.
    const auto plain = open("yes");
    EXPECT_EQ(dynamic_cast<SpotsPanelTextSpot&>(*plain->panel().spots().back()).markup().text(), u"Quit the game?");
    // A second load changes nothing.
    box->load_layout(box_path, layout, "a; b; c", images, fonts, true);
    // The second list names three buttons, so a count of two shows that it was not read.
    EXPECT_EQ(box->buttons().size(), 2u);
}

TEST_F(MessageBoxTest, OpenBoxTakesTheCursorEventsItsButtonsLeaveUnlessTransparent)
{
    vanto::quobel::Input input;
    vanto::quobel::SelectPressEvent press(input);
    vanto::quobel::KeyPressEvent key(input, 27, false);
    for (const bool transparent : {false, true}) {
        const auto box = open("yes; no", transparent);
        EXPECT_TRUE(box->accepts(press));
        EXPECT_FALSE(box->accepts(key));
        // With no handler set on the event, a plain box takes the press and a transparent one lets
        // it through, although both accept it.
        EXPECT_EQ(static_cast<bool>(box->handle(press)), !transparent);
        press.set_handler(box->buttons().at("yes").get());
        EXPECT_FALSE(box->handle(press)) << "a button had it first";
        // The event outlives the box of this pass. Left set, the handler would point to a
        // destroyed button, and the transparent box would return false for the wrong reason.
        press.set_handler(nullptr);
    }
}

TEST_F(MessageBoxTest, BoxWithoutButtonsIsClosedAtOnceWithAnEmptyAnswer)
{
    quobel_test::LogCapture log;
    // The second list has separators but only blanks between them, so it yields no button names
    // either.
    for (const char* list : {"", " ; ;"}) {
        const auto box = open(list);
        EXPECT_TRUE(box->buttons().empty());
        EXPECT_TRUE(box->is_closed()) << "'" << list << "'";
        EXPECT_EQ(box->result(), "");
    }
    EXPECT_NE(log.text().find("no buttons"), std::string::npos) << log.text();
}

TEST_F(MessageBoxTest, EmptyLoadersFindNothing)
{
    auto box = std::make_unique<MessageBoxControl>();
    box->load_layout(box_path, layout, "yes; no", nullptr, nullptr, false);
    ASSERT_EQ(box->panel().spots().size(), 2u);
    EXPECT_EQ(dynamic_cast<SpotsPanelImageSpot&>(*box->panel().spots().front()).image(), nullptr);
    // The corners (20, 80) and (200, 80) give 200 x 80: the 80 x 30 written in the layout adds
    // nothing when there is no image.
    EXPECT_EQ(box->dimensions(), (Dimensions2<int>{200, 80})) << "imageless buttons reach only their corners";
}
