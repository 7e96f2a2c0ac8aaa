// The edit box: its look from the skin (a background image silencing the
// frame colours), the default and given fonts, the text-changed callback at
// the next update only, the shared listener routing by widget id, Cyrillic
// typing through the widget manager, and its drawing.

#include "quobel/gui/EditBox.h"

#include "quobel/gui/FixedMetricFont.h"
#include "quobel/gui/SkinResourcesFixture.h"

#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel;
using Kivo::Color;
using quobel_test::DrawnText;
using quobel_test::FixedMetricFont;

namespace {

// Each test builds real edit boxes on the widget manager of a headless application and checks what
// can be seen from outside. The fixture supplies the input: skin nodes for place and colours, and
// resources whose ids match those nodes for image and font. A test then drives a box through its
// setters or through keys sent to the manager. It reads the result from the box, from a callback
// counter, from strings logged by a fixed-width font, or from the calls a recording image has
// received.
const char* const kSkinXml = R"(<?xml version="1.0" encoding="windows-1251"?>
<root>
  <boxes>
    <plain position="10;20" dimensions="200;30">
      <background color="11;12;13;255"/>
      <border color="14;15;16;128"/>
      <hilite color="21;22;23;255"/>
      <hilite_text color="24;25;26;255"/>
    </plain>
    <pictured position="5;6" dimensions="120;24">
      <background color="1;2;3;255"/>
      <border color="4;5;6;255"/>
      <text color="7;8;9;255"/>
    </pictured>
    <bare/>
  </boxes>
</root>
)";

// A headless application, a language skin over a scratch folder and the
// resource group "Common" with the image "root/boxes/pictured" and the
// system font "root/boxes/plain/font".
struct EditBoxes : quobel_test::SkinResourcesFixture {
    // The resource ids repeat the skin paths, with "/font" added for the font. A box given only
    // its path finds both that way, so renaming a skin node means renaming its resource too. The
    // node "bare" has no resource at all and serves as the case with nothing to find.
    void write_files() override
    {
        files.Write("xml/skin.xml", kSkinXml);
        files.Png("data/images/field.png", 4, 4);
        files.Manifest("xml/resources.xml", R"(<Resources id="Common">
  <Image id="root/boxes/pictured" path="data/images/field"/>
  <Font id="root/boxes/plain/font" path="!sys:Arial" size="12"/>
</Resources>)");
    }

    Kivo::WidgetManager& manager() { return *app->widgetManager; }
};

// Slots are read by index, so an expected list has to follow the index order: background, outline,
// text, highlight, highlighted text.
std::vector<Color> colours(EditBox& box)
{
    std::vector<Color> out;
    for (int i = 0; i < Kivo::EditWidget::NUM_COLORS; ++i)
        out.push_back(box.GetColorOrBlack(i));
    return out;
}

} // namespace

TEST_F(EditBoxes, TakesItsPlaceAndColoursFromTheSkinAndABackgroundImageSilencesTheFrame)
{
    // Transparent and black differ only in alpha, and the cases depend on it. A missing background
    // or border ends up transparent, while a missing text colour ends up opaque black. For
    // "pictured" the skin does name a background and a border, yet both are expected clear because
    // the image replaces them.
    const Color clear(0, 0, 0, 0), black(0, 0, 0), white(255, 255, 255);
    const struct {
        const char* path;
        Kivo::Rect rect;
        std::vector<Color> colours; // background, outline, text, highlight, highlighted text
        bool image;
    } cases[] = {
        {"root/boxes/plain", {10, 20, 200, 30},
         {Color(11, 12, 13), Color(14, 15, 16, 128), black, Color(21, 22, 23), Color(24, 25, 26)}, false},
        {"root/boxes/pictured", {5, 6, 120, 24}, {clear, clear, Color(7, 8, 9), black, white}, true},
        {"root/boxes/bare", {0, 0, 0, 0}, {clear, clear, black, black, white}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        {
            // The inner block destroys the box before the check on the manager's children below.
            EditBox box(&manager(), c.path);
            EXPECT_EQ(box.skin_path(), c.path);
            EXPECT_EQ(box.GetRect(), c.rect);
            EXPECT_EQ(colours(box), c.colours);
            EXPECT_EQ(box.background_image() != nullptr, c.image);
            EXPECT_TRUE(manager().HasWidget(&box));
        }
        EXPECT_TRUE(manager().GetChildren().empty()) << "the box leaves its container";
    }

    // Without a path nothing is read: the widget's own colours stay.
    EditBox plain(&manager());
    // This differs from the "bare" case, where a path was given but its node is empty: there the
    // background and outline became transparent, here they stay white and black.
    EXPECT_EQ(colours(plain), (std::vector<Color>{white, black, black, black, white}));
    EXPECT_EQ(plain.background_image(), nullptr);
    EXPECT_EQ(plain.GetRect(), (Kivo::Rect{0, 0, 0, 0}));
}

TEST_F(EditBoxes, DrawsWithTheSkinFontOrTheDefaultOneUntilAFontIsGiven)
{
    EditBox skinned(&manager(), "root/boxes/plain");
    Kivo::Font* own = resources->FindLoadedFont("root/boxes/plain/font");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(skinned.mFont, nullptr);
    // The box must not share the loaded font, since that object belongs to the resources and other
    // users may draw with it.
    EXPECT_NE(skinned.mFont, own) << "a duplicate of its own";

    for (const char* path : {"", "root/boxes/bare"}) {
        SCOPED_TRACE(path);
        EditBox box(&manager(), path);
        EXPECT_EQ(box.mFont, nullptr);
        Kivo::testing::RecordingImage dest(300, 100);
        Kivo::Graphics g(&dest);
        // Before this call the font is still null. Drawing creates it, so code that needs the font
        // earlier has to set one.
        box.Draw(&g);
        ASSERT_NE(box.mFont, nullptr) << "the system-font substitute, made at the first drawing";

        FixedMetricFont fixed(8, 12, 10);
        box.set_font(&fixed);
        ASSERT_NE(box.mFont, nullptr);
        EXPECT_NE(box.mFont, &fixed);
        // Three characters of 8 pixels: the copy held by the box keeps the metrics of the font it
        // was given.
        EXPECT_EQ(box.mFont->StringWidth(u"abc"), 24);
        box.set_font(nullptr);
        EXPECT_EQ(box.mFont, nullptr);
    }
}

TEST_F(EditBoxes, ReportsEachChangeOnceAtTheNextUpdate)
{
    EditBox box(&manager());
    FixedMetricFont font(8, 12, 10);
    box.set_font(&font);
    int calls = 0;
    box.set_on_text_changed([&] { ++calls; });

    // The steps share one box and one counter, so they only work in this order, and the counts are
    // running totals.
    const struct {
        const char* step;
        std::function<void()> act;
        int before_update, after_update;
    } steps[] = {
        {"nothing changed", [] {}, 0, 0},
        {"set a text", [&] { box.set_text(u"Ann"); }, 0, 1},
        {"a second update", [] {}, 1, 1},
        {"the same text again", [&] { box.set_text(u"Ann"); }, 1, 1},
        {"typed over the selection set_text leaves", [&] {
             box.set_focus();
             manager().KeyChar(u'a');
         },
         1, 2},
        {"changed and changed back between updates", [&] {
             const std::u16string now = box.text();
             box.set_text(u"x");
             box.set_text(now);
         },
         2, 2},
        {"undone", [&] { manager().KeyChar(26); }, 2, 3},
    };
    // Checking on both sides of Update shows that no change calls back by itself. Typing replaces
    // the selected "Ann" with "a". The next step goes to "x" and back to "a", so the update finds
    // the same text and the count stays at 2. Character 26 is Ctrl+Z, which brings "Ann" back and
    // raises the count to 3.
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(calls, s.before_update) << s.step;
        box.Update();
        EXPECT_EQ(calls, s.after_update) << s.step;
    }
    EXPECT_EQ(box.text(), u"Ann");

    // A text set by the callback is reported at the update after.
    box.set_on_text_changed([&] {
        // The callback writes only when it sees "one". Its own change to "two" is reported once
        // more and then nothing follows, so the calls do not go on for ever.
        ++calls;
        if (box.text() == u"one")
            box.set_text(u"two");
    });
    calls = 0;
    box.set_text(u"one");
    box.Update();
    EXPECT_EQ(calls, 1);
    box.Update();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(box.text(), u"two");

    // Without a callback the update still goes by.
    box.set_on_text_changed({});
    box.set_text(u"three");
    box.Update();
    EXPECT_EQ(calls, 2);
}

namespace {

// Refuses the Home key.
class NoHomeBox : public EditBox {
public:
    using EditBox::EditBox;
    // The shared listener reaches this override through the box's id, so the refusal works for
    // keys that come through the manager as well.
    bool allow_key(int key) override { return key != Kivo::KEYCODE_HOME; }
};

} // namespace

TEST_F(EditBoxes, TheSharedListenerAsksTheBoxOfTheIdAndRefusesUnknownIds)
{
    Kivo::EditListener& listener = EditBox::listener();
    auto first = std::make_unique<EditBox>(&manager());
    // The id is kept apart because the box is destroyed below while its id is still being asked
    // about.
    const int id = first->id();
    EditBox second(&manager());
    EXPECT_EQ(second.id(), id + 1);
    EXPECT_EQ(first->mEditListener, &listener);
    EXPECT_EQ(EditBox::find(id), first.get());
    EXPECT_TRUE(listener.AcceptKey(id, Kivo::KEYCODE_HOME));
    first.reset();
    // Destruction takes the id out of the lookup, so a late question gets a refusal instead of
    // reaching a dead box.
    EXPECT_EQ(EditBox::find(id), nullptr);
    EXPECT_FALSE(listener.AcceptKey(id, Kivo::KEYCODE_HOME)) << "destroyed";
    EXPECT_FALSE(listener.AcceptKey(second.id() + 1000, Kivo::KEYCODE_HOME)) << "never registered";
    EXPECT_FALSE(listener.AcceptKey(0, Kivo::KEYCODE_HOME));
    EditBox third(&manager());
    EXPECT_EQ(third.id(), second.id() + 1) << "ids are not reused";
    EXPECT_TRUE(listener.AcceptChar(third.id(), u'x'));
    EXPECT_TRUE(listener.AcceptText(third.id(), u"x"));

    // A box's own answer decides which keys edit.
    NoHomeBox box(&manager());
    FixedMetricFont font(8, 12, 10);
    box.set_font(&font);
    box.set_text(u"abc");
    box.set_focus();
    manager().KeyDown(Kivo::KEYCODE_HOME);
    manager().KeyUp(Kivo::KEYCODE_HOME);
    // set_text left the cursor after "abc", and the refused Home key did not move it.
    EXPECT_EQ(box.mCursorPos, 3);
    // End leaves the cursor at 3 and Left takes it to 2, so keys other than Home still get
    // through.
    for (int key : {Kivo::KEYCODE_END, Kivo::KEYCODE_LEFT}) {
        manager().KeyDown(key);
        manager().KeyUp(key);
    }
    EXPECT_EQ(box.mCursorPos, 2);
}

TEST_F(EditBoxes, TakesCyrillicTypingAsSixteenBitUnitsAndLimitsIt)
{
    EditBox box(&manager(), "root/boxes/plain");
    auto log = std::make_shared<std::vector<DrawnText>>();
    FixedMetricFont font(8, 12, 10, log);
    box.set_font(&font);
    box.set_focus();
    ASSERT_EQ(manager().mFocusWidget, &box);
    // Each call carries one UTF-16 unit. The sample includes a space and Ё, which lies outside the
    // run of letters from А to я.
    for (char16_t c : std::u16string(u"Жанна Ёлкина"))
        manager().KeyChar(c);
    EXPECT_EQ(box.text(), u"Жанна Ёлкина");

    box.set_text(u"");
    box.set_max_chars(4);
    // Five letters are typed against a limit of four, so the last one is dropped and the earlier
    // ones stay.
    for (char16_t c : std::u16string(u"Щукин"))
        manager().KeyChar(c);
    EXPECT_EQ(box.text(), u"Щуки");

    box.set_text(u"");
    box.set_max_chars(-1);
    box.set_max_pixels(20); // two characters of 8 pixels
    // The third letter would widen the text from 16 to 24 pixels, past the limit of 20, so it is
    // refused.
    for (char16_t c : std::u16string(u"Юля"))
        manager().KeyChar(c);
    EXPECT_EQ(box.text(), u"Юл");
}

TEST_F(EditBoxes, DrawsTheBackgroundImageUnderTheWidgetsColours)
{
    EditBox box(&manager(), "root/boxes/pictured");
    // The box draws with a duplicate of the font. Copying the font copies the shared pointer, so
    // the duplicate writes to this same log.
    auto log = std::make_shared<std::vector<DrawnText>>();
    FixedMetricFont font(8, 12, 10, log);
    box.set_font(&font);
    box.set_text(u"Имя");
    // The name given here is the one under which the recording shows the image.
    Kivo::testing::NamedImage name(box.background_image(), "field");
    Kivo::testing::RecordingImage dest(300, 100);
    Kivo::Graphics g(&dest);
    box.Draw(&g);
    // The transparent background and outline draw nothing over the image.
    EXPECT_EQ(dest.calls, std::vector<std::string>{"Blt field 0,0 (0,0,4,4) FFFFFFFF m0"});
    ASSERT_FALSE(log->empty());
    EXPECT_EQ(log->front().text, u"Имя");
    EXPECT_EQ(log->front().color, Color(7, 8, 9));

    // Colours given later are used; the image may be taken away.
    box.set_background_color(Color(1, 1, 1));
    box.set_outline_color(Color(2, 2, 2));
    box.set_text_color(Color(3, 3, 3));
    box.set_hilite_color(Color(4, 4, 4));
    box.set_hilite_text_color(Color(5, 5, 5));
    EXPECT_EQ(colours(box), (std::vector<Color>{Color(1, 1, 1), Color(2, 2, 2), Color(3, 3, 3), Color(4, 4, 4),
                                                Color(5, 5, 5)}));
    box.set_background_image(nullptr);
    dest.calls.clear();
    box.Draw(&g);
    ASSERT_FALSE(dest.calls.empty());
    // With the image gone the background colour fills the whole box first: opaque alpha FF, then
    // 01 for each channel.
    EXPECT_EQ(dest.calls[0], "FillRect (0,0,120,24) FF010101 m0");
}
