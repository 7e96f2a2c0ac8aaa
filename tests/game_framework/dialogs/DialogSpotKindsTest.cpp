// The text, colour, frame animation and a3d spots of dialog pages: their
// fades, what they draw and where they are hit, when they fetch their media
// and rebuild what they drew, and the kinds a page makes from its
// description.

#include "game_framework/dialogs/DialogPage.h"
#include "game_framework/dialogs/DialogPageAnimation3dSpot.h"
#include "game_framework/dialogs/DialogPageAnimationSpot.h"
#include "game_framework/dialogs/DialogPageBaloonSpot.h"
#include "game_framework/dialogs/DialogPageColorSpot.h"
#include "game_framework/dialogs/DialogPageImageSpot.h"
#include "game_framework/dialogs/DialogPageTextSpot.h"
#include "game_framework/dialogs/DialogSpotKindsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>
#include "support/DynamicType.h"

using namespace dialog_test;
using vanto::math::Dimensions2;
using vanto::math::Point2;
using vanto::quobel::a3d::Animation;

namespace {

// One node for each kind, so a test can lay out several spots without their settings mixing.
constexpr const char* text_node = "root/dlg/page_1/text";
constexpr const char* color_node = "root/dlg/page_1/color";
constexpr const char* anim_node = "root/dlg/page_1/animation";
constexpr const char* a3d_node = "root/dlg/page_1/animation_3d_1";

// The kind becomes the action's name, and the map's entries its float parameters; times are in
// seconds.
NamedProperties action(const std::string& kind, std::map<std::string, float> floats)
{
    NamedProperties a(kind);
    for (const auto& [key, value] : floats)
        a.set_float(key, value);
    return a;
}

// A 10 x 10 quad of one colour from the origin.
std::shared_ptr<Animation> quad(std::uint32_t argb = 0xFFFF0000u)
{
    auto animation = std::make_shared<Animation>();
    anim_test::add_quad(*animation, 0, 0, 10, 10, anim_test::solid_image(4, 4, argb));
    return animation;
}

// A strip of frames of 10 x 10 side by side: frame i is opaque only in its
// column i (of 10), the rest transparent.
std::shared_ptr<Kivo::MemoryImage> strip(int frames)
{
    auto image = spot_test::solid(10 * frames, 10, 0x00000000u);
    std::uint32_t* bits = image->GetBits();
    // A row of the strip is 10 * frames pixels long, and frame f starts at column 10 f, so its
    // opaque column is 11 f: 0, 11, 22 and 33 for four frames. With more than 10 frames the column
    // would fall outside its own frame.
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < 10; ++y)
            bits[y * 10 * frames + f * 10 + f] = 0xFF00FF00u;
    image->BitsChanged();
    return image;
}

// The source rectangle of the one blit a drawing made, or "<none>".
std::string blitted_source(const std::vector<std::string>& calls)
{
    // Takes the first call that begins with "Blt" and cuts out its first bracketed part, brackets
    // included: "Blt img 100,50 (0,0,40,20) 80FFFFFF m0" gives "(0,0,40,20)".
    for (const std::string& call : calls)
        if (call.rfind("Blt", 0) == 0) {
            const std::size_t open = call.find('(');
            return call.substr(open, call.find(')') - open + 1);
        }
    // A text that no rectangle can equal, so a drawing without a blit fails the comparison
    // readably.
    return "<none>";
}

} // namespace

TEST_F(DialogSpotKinds, FadesFillsFrameGridsAndA3dTimeFollowTheirRules)
{
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    // The cases run in this order on one fixture, so what one writes to the layout is still there
    // for the next. They stay apart because those that write use different nodes.
    const Case cases[] = {
        {"a fade from 1 to 0 over 2 s reads 0.75, 0.5, 0.25, then exactly 0, and ends",
         [&] {
             auto spot = make<DialogPageColorSpot>(color_node);
             spot->fade_to(1, 0, 2);
             for (const float expected : {0.75f, 0.5f, 0.25f}) {
                 spot->update(0.5f);
                 EXPECT_FLOAT_EQ(spot->alpha(), expected);
                 EXPECT_TRUE(spot->fade());
             }
             spot->update(0.5f);
             // Compared exactly, not nearly: a finished fade must end on its target with no
             // rounding remainder, or a hidden spot would still count as faintly visible.
             EXPECT_EQ(spot->alpha(), 0.0f);
             EXPECT_FALSE(spot->fade());
         }},
        {"a colour 0; 0; 0; 150 at alpha 0.5 fills with alpha 75",
         [&] {
             set_layout(color_node, "position", "10; 20");
             set_layout(color_node, "dimensions", "30; 40");
             auto spot = make<DialogPageColorSpot>(color_node);
             // The test writes no colour to the node, so this is what a spot has without one. Its
             // alpha of 150 times 0.5 is 75, the 4B at the front of the recorded colour.
             EXPECT_EQ(spot->color(), Kivo::Color(0, 0, 0, 150));
             spot->set_alpha(0.5f);
             EXPECT_EQ(recorded(*spot), std::vector<std::string>{"FillRect (10,20,30,40) 4B000000 m0"});
         }},
        {"a frame animation with cols -3 plays as with 1",
         [&] {
             kinds->scene_images["strip"] = strip(4);
             set_layout(anim_node, "image", "strip");
             set_layout(anim_node, "cols", "-3");
             auto spot = make<DialogPageAnimationSpot>(anim_node);
             // With a single column the whole 40 x 10 strip is one frame, which is why the source
             // rectangle and the stored dimensions both span the full strip.
             EXPECT_EQ(spot->cols(), 1);
             EXPECT_EQ(blitted_source(recorded(*spot)), "(0,0,40,10)");
             EXPECT_EQ(value(vanto::quobel::common_property_manager_id, anim_node, "dimensions"), "40; 10");
             ASSERT_TRUE(spot->player());
             EXPECT_EQ(spot->player()->frame_count(), 1);
         }},
        {"an a3d spot's time stays 0 until the first draw loads it, and a new animation starts it again",
         [&] {
             kinds->animations["wave"] = quad();
             kinds->animations["bow"] = quad();
             set_layout(a3d_node, "animation", "wave");
             auto spot = make<DialogPageAnimation3dSpot>(a3d_node);
             // This second is lost on purpose: time begins to count only once the animation is
             // loaded, so a spot that waited unseen starts from its beginning. After the draw,
             // 0.25 and 0.5 add up to 0.75.
             spot->update(1);
             EXPECT_EQ(spot->time(), 0.0f);
             recorded(*spot);
             spot->update(0.25f);
             spot->update(0.5f);
             EXPECT_FLOAT_EQ(spot->time(), 0.75f);
             // Naming another animation drops the loaded one and resets the time at once, before
             // any draw. The update that follows finds nothing loaded and so leaves the time at 0.
             set_layout(a3d_node, "animation", "bow");
             EXPECT_EQ(spot->time(), 0.0f);
             EXPECT_FALSE(spot->animation());
             spot->update(1);
             EXPECT_EQ(spot->time(), 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST_F(DialogSpotKinds, AHideAtOnceToAlphaZeroLeavesTextAndColourSpotsUndrawn)
{
    kinds->fonts["f"] = std::make_shared<PaintingFont>(6, 10, 8);
    set_layout(text_node, "font", "f");
    set_layout(text_node, "text_key", "Hi");
    set_layout(text_node, "dimensions", "40; 20");
    std::vector<std::unique_ptr<DialogPageSpot>> spots;
    spots.push_back(make<DialogPageTextSpot>(text_node));
    spots.push_back(make<DialogPageColorSpot>(color_node));
    for (auto& spot : spots) {
        SCOPED_TRACE(test_support::dynamic_type(spot).name());
        // Shows that the spot does draw before the hide; without this, a spot that was laid out
        // wrongly would pass the empty check below.
        EXPECT_FALSE(recorded(*spot).empty()) << "drawn at alpha 1";
        spot->apply_action(action("hide", {{"hide_time", 0}, {"alpha", 0}}));
        EXPECT_EQ(spot->alpha(), 0.0f);
        EXPECT_TRUE(recorded(*spot).empty());
        // Kinds other than "show" and "hide" change nothing here.
        spot->apply_action(action("wave", {{"alpha", 1}}));
        EXPECT_EQ(spot->alpha(), 0.0f);
    }
}

TEST_F(DialogSpotKinds, EveryKindOfTheDescriptionMakesItsSpot)
{
    struct Case {
        const char* kind;
        const std::type_info* type;
    };
    const Case cases[] = {
        {"text", &typeid(DialogPageTextSpot)},
        {"color", &typeid(DialogPageColorSpot)},
        {"image", &typeid(DialogPageImageSpot)},
        {"baloon", &typeid(DialogPageBaloonSpot)},
        {"animation", &typeid(DialogPageAnimationSpot)},
        {"animation_3d", &typeid(DialogPageAnimation3dSpot)},
    };
    for (const Case& c : cases) {
        // The kind is passed ready-made, without a number at its end; the node path here merely
        // ends in the same word.
        const DialogPageSpotPtr spot = create_dialog_spot(c.kind, std::string("root/dlg/page_1/") + c.kind,
                                                          vanto::quobel::common_property_manager_id, nullptr,
                                                          kinds.get(), false);
        ASSERT_TRUE(spot) << c.kind;
        // Compares the exact dynamic type. A dynamic_cast would also accept a class derived from
        // the expected one.
        EXPECT_EQ(test_support::dynamic_type(spot), *c.type) << c.kind;
        EXPECT_EQ(spot->die_on_page(), 1u) << c.kind;
    }
    // Kinds are matched whole and by case, and an unknown or empty one gives a null pointer
    // instead of some default spot.
    for (const char* kind : {"Text", "Image", "colour", "animation3d", "", "123"})
        EXPECT_FALSE(create_dialog_spot(kind, "root/x", vanto::quobel::common_property_manager_id, nullptr,
                                        kinds.get(), false))
            << kind;
}

TEST_F(DialogSpotKinds, APageMakesTheNewKindsFromItsSpotListAndFadesThemIn)
{
    kinds->scene_images["strip"] = strip(2);
    kinds->animations["wave"] = quad();
    describe({{"root/dlg", "pages_count", "1"},
              {"root/dlg/page_1", "spots", "text_1; color; animation_2; animation_3d_1"},
              {"root/dlg/page_1/animation_2", "image", "strip"},
              {"root/dlg/page_1/animation_3d_1", "animation", "wave"}});
    // The actions setting names a child node, here "show", and that node holds the action's
    // parameters.
    for (const char* spot : {"text_1", "color", "animation_2", "animation_3d_1"}) {
        set_layout(std::string("root/dlg/page_1/") + spot, "actions", "show");
        set_layout(std::string("root/dlg/page_1/") + spot + "/show", "show_time", "1");
    }
    DialogPage page(nullptr, kinds, "root/dlg/page_1", vanto::quobel::common_property_manager_id, read_actions,
                    sound_player, false);
    const DialogPage::SpotMap& spots = page.spots();
    // Must hold before the lookups below, because at() throws for a name the page did not make.
    ASSERT_EQ(spots.size(), 4u);
    // Each kind follows from the spot's name without its number: "animation_3d_1" becomes an a3d
    // spot, not a frame animation, since only the last number goes.
    EXPECT_TRUE(dynamic_cast<DialogPageTextSpot*>(spots.at("text_1").get()));
    EXPECT_TRUE(dynamic_cast<DialogPageColorSpot*>(spots.at("color").get()));
    EXPECT_TRUE(dynamic_cast<DialogPageAnimationSpot*>(spots.at("animation_2").get()));
    EXPECT_TRUE(dynamic_cast<DialogPageAnimation3dSpot*>(spots.at("animation_3d_1").get()));
    // The first update starts the fades: the actions' start time is 0.
    page.update(0.5f);
    // The first update's 0.5 s does not count towards the fades it starts. This second one brings
    // them half way through their 1 s, to 0.5, and the third brings them to 1.
    page.update(0.5f);
    for (const auto& [name, spot] : spots)
        EXPECT_FLOAT_EQ(spot->alpha(), 0.5f) << name;
    page.update(0.5f);
    for (const auto& [name, spot] : spots)
        EXPECT_FLOAT_EQ(spot->alpha(), 1.0f) << name;
}

// --- Text -------------------------------------------------------------------------

namespace {

// Lays out the text "Hi" in a 40 x 20 rectangle at (100, 50) before each test. Both fonts write to
// one shared log, so renders() counts the text drawings whichever font made them.
struct DialogTextSpots : DialogSpotKinds {
    std::shared_ptr<PaintingFont> font = std::make_shared<PaintingFont>(6, 10, 8);
    void SetUp() override
    {
        DialogSpotKinds::SetUp();
        kinds->fonts["f"] = font;
        // Given the first font's log; with a log of its own, the drawing after a change to "g"
        // would not be counted.
        kinds->fonts["g"] = std::make_shared<PaintingFont>(6, 10, 8, font->log);
        describe({{text_node, "font", "f"},
                  {text_node, "text_key", "Hi"},
                  {text_node, "position", "100; 50"},
                  {text_node, "dimensions", "40; 20"}});
    }
    std::size_t renders() const { return font->log->size(); }
};

} // namespace

TEST_F(DialogTextSpots, TheTextIsCentredInItsRectangleAndHitOnlyWhereItWasDrawn)
{
    set_layout(text_node, "color", "200; 0; 0");
    auto spot = make<DialogPageTextSpot>(text_node);
    EXPECT_EQ(spot->position(), Point2<int>(100, 50));
    // "Hi" is 12 x 10: from (14, 5) in the 40 x 20 rectangle.
    const std::pair<Point2<int>, bool> cases[] = {
        {{114, 55}, true},  {{125, 64}, true},  {{113, 55}, false}, {{126, 55}, false},
        {{114, 54}, false}, {{114, 65}, false}, {{14, 5}, false},
    };
    // Centring leaves (40 - 12) / 2 = 14 and (20 - 10) / 2 = 5, so on the page the text covers x
    // 114 to 125 and y 55 to 64. The outside points are one pixel beyond an edge, and (14, 5)
    // would hit only if page points were taken for points of the rectangle.
    for (const auto& [point, inside] : cases)
        EXPECT_EQ(spot->inside(point), inside) << point.x << "," << point.y;
    // The hit tests alone have made this picture; nothing was drawn yet. It has the size of the
    // rectangle, not of the text, and its pixels count from the rectangle's corner.
    ASSERT_TRUE(spot->cache());
    EXPECT_EQ(spot->cache()->GetWidth(), 40);
    EXPECT_EQ(spot->cache()->GetHeight(), 20);
    EXPECT_EQ(spot->cache()->get_pixel(14, 5), Kivo::Color(200, 0, 0));
    EXPECT_EQ(font->log->back().color, Kivo::Color(200, 0, 0));
    // The text's own rectangle keeps its place after the picture is drawn.
    EXPECT_EQ(spot->text().position(), Point2<int>(100, 50));
}

TEST_F(DialogTextSpots, ThePictureIsBlittedWithTheAlphaAndDrawnAgainOnlyAfterATextSettingChanges)
{
    auto spot = make<DialogPageTextSpot>(text_node);
    spot->set_alpha(0.5f);
    // Half of 255 is 127.5, which rounds up to 128, the 80 in the blit's colour. The text's own
    // colour is already in the picture, so the rest of the blit's colour is plain white.
    EXPECT_EQ(recorded(*spot), std::vector<std::string>{"Blt img 100,50 (0,0,40,20) 80FFFFFF m0"});
    recorded(*spot);
    // Even a miss needs the picture's pixels, yet it must reuse the one already there: two draws
    // and a hit test cost one rendering.
    spot->inside({0, 0});
    EXPECT_EQ(renders(), 1u);

    set_layout(text_node, "position", "10; 10");
    recorded(*spot);
    EXPECT_EQ(renders(), 1u) << "a move only blits elsewhere";

    const std::pair<const char*, const char*> changes[] = {
        {"font", "g"}, {"color", "0; 0; 200"}, {"text_key", "Hello"}, {"dimensions", "60; 20"}};
    std::size_t before = renders();
    // Each of these settings shows in the picture's pixels or size, so the picture is dropped as
    // soon as the setting changes and made once at the next draw. The count is taken anew each
    // round, since the changes add up.
    for (const auto& [key, text] : changes) {
        set_layout(text_node, key, text);
        EXPECT_FALSE(spot->cache()) << key;
        recorded(*spot);
        EXPECT_EQ(renders(), before + 1) << key;
        before = renders();
    }
}

TEST_F(DialogTextSpots, AnEmptyRectangleDrawsNothingAndIsNeverInside)
{
    // One empty side is enough, and a negative one counts as empty. Neither the draw nor the hit
    // test may make a picture of such a size.
    for (const char* dimensions : {"0; 0", "40; 0", "0; 20", "-5; 20"}) {
        SCOPED_TRACE(dimensions);
        set_layout(text_node, "dimensions", dimensions);
        auto spot = make<DialogPageTextSpot>(text_node);
        EXPECT_TRUE(recorded(*spot).empty());
        EXPECT_FALSE(spot->inside({100, 50}));
        EXPECT_FALSE(spot->cache());
    }
}

TEST_F(DialogTextSpots, ARectangleBeyondAnyScreenGetsNoPicture)
{
    // This would be 10,000,000,000 pixels, more than a 32-bit count can hold, so the size has to
    // be refused before an image is made.
    set_layout(text_node, "dimensions", "100000; 100000");
    auto spot = make<DialogPageTextSpot>(text_node);
    EXPECT_TRUE(recorded(*spot).empty());
    EXPECT_FALSE(spot->inside({100, 50}));
}

TEST_F(DialogTextSpots, TheFontComesFromTheResourcesTheCommonFlagNames)
{
    auto common = make<DialogPageTextSpot>(text_node);
    // A text spot asks for its font when it is made, without waiting for a draw. With no flag
    // written by the test it asks the common resources, where an image or animation spot asks the
    // scene's.
    EXPECT_EQ(kinds->lookups.back(), "font f common");
    set_layout(text_node, "common_resource", "false");
    auto scene = make<DialogPageTextSpot>(text_node);
    EXPECT_EQ(kinds->lookups.back(), "font f scene");
    EXPECT_FALSE(scene->common_resource());

    // A font the resources lack draws no text: the picture stays clear.
    set_layout(text_node, "font", "missing");
    // Both spots read the same node, so the older one gets the missing font too. The point is
    // where the "H" used to begin.
    EXPECT_FALSE(common->inside({114, 55}));
}

// --- Colour -----------------------------------------------------------------------

TEST_F(DialogSpotKinds, AColourSpotFillsItsRectangleWithTheAlphaScaledColour)
{
    describe({{color_node, "color", "10; 20; 30; 200"},
              {color_node, "position", "5; 6"},
              {color_node, "dimensions", "7; 8"}});
    auto spot = make<DialogPageColorSpot>(color_node);
    EXPECT_EQ(spot->position(), Point2<int>(5, 6));
    // A fade below 0 fills with nothing rather than a wrapped alpha.
    const std::pair<float, std::vector<std::string>> cases[] = {
        {1.0f, {"FillRect (5,6,7,8) C80A141E m0"}},
        {2.0f, {"FillRect (5,6,7,8) C80A141E m0"}},
        {0.25f, {"FillRect (5,6,7,8) 320A141E m0"}},
        {0.001f, {}},
        {-0.5f, {}},
    };
    // The colour's alpha of 200 is scaled and kept in range: 0.25 gives 50, hex 32, and 2.0 counts
    // as 1, leaving 200, hex C8. At 0.001 the result is 0.2, which comes to 0, and then the fill
    // is left out altogether.
    for (const auto& [alpha, calls] : cases) {
        spot->set_alpha(alpha);
        EXPECT_EQ(recorded(*spot), calls) << alpha;
    }

    // The Graphics keeps its own colour.
    Kivo::testing::RecordingImage dest(64, 64);
    Kivo::Graphics g(&dest);
    // Differs from the spot's colour, so a draw that left its fill colour behind would be seen, as
    // would later drawings of the caller.
    g.SetColor(Kivo::Color(1, 2, 3, 4));
    spot->draw(g);
    EXPECT_EQ(g.GetColor(), Kivo::Color(1, 2, 3, 4));
}

TEST_F(DialogSpotKinds, AColourSpotIsHitInsideItsRectangleAndFollowsItsChanges)
{
    describe({{color_node, "position", "10; 20"}, {color_node, "dimensions", "30; 40"}});
    auto spot = make<DialogPageColorSpot>(color_node);
    const std::pair<Point2<int>, bool> cases[] = {
        {{10, 20}, true}, {{39, 59}, true}, {{40, 20}, false}, {{10, 60}, false}, {{9, 30}, false},
        {{-2147483647 - 1, -2147483647 - 1}, false},
    };
    // The right and bottom edges are outside: from 10 with width 30 the last column is 39, and
    // from 20 with height 40 the last row is 59. For the smallest int, subtracting the position
    // first would overflow, so that point guards the order of the arithmetic.
    for (const auto& [point, inside] : cases)
        EXPECT_EQ(spot->inside(point), inside) << point.x << "," << point.y;
    set_layout(color_node, "position", "100; 100");
    // No draw comes between the move and this check: the hit test has to use the new rectangle at
    // once.
    EXPECT_FALSE(spot->inside({10, 20}));
    EXPECT_TRUE(spot->inside({100, 100}));
    EXPECT_EQ(spot->position(), Point2<int>(100, 100));
}

// --- Frame animation --------------------------------------------------------------

namespace {

// Four frames of 10 x 10 in 0.4 s, so each shows for 0.1 s. The loop setting is left to the tests
// that need it.
struct DialogFrameSpots : DialogSpotKinds {
    void SetUp() override
    {
        DialogSpotKinds::SetUp();
        kinds->scene_images["strip"] = strip(4);
        describe({{anim_node, "image", "strip"},
                  {anim_node, "cols", "4"},
                  {anim_node, "play_time", "0.4"},
                  {anim_node, "position", "20; 30"}});
    }
};

} // namespace

TEST_F(DialogFrameSpots, ThePlayerIsMadeOnFirstUseFromTheScenesImageAndSizesTheSpot)
{
    auto spot = make<DialogPageAnimationSpot>(anim_node);
    // There is no player yet, so this time is lost and the first draw shows frame 0, not frame 1.
    spot->update(0.1f);
    EXPECT_FALSE(spot->player());
    EXPECT_TRUE(kinds->lookups.empty()) << "nothing is fetched when the page is built";
    EXPECT_EQ(blitted_source(recorded(*spot)), "(0,0,10,10)");
    EXPECT_EQ(kinds->lookups, std::vector<std::string>{"image strip scene"});
    // The size stored is that of one frame, not of the 40 x 10 strip.
    EXPECT_EQ(value(vanto::quobel::common_property_manager_id, anim_node, "dimensions"), "10; 10");
    EXPECT_EQ(spot->frame_spot_rect().dimensions(), Dimensions2<int>(10, 10));
    const std::vector<std::string> calls = recorded(*spot);
    ASSERT_FALSE(calls.empty());
    // The spaces around the position keep it from matching inside longer numbers such as 120,305.
    EXPECT_NE(calls[0].find(" 20,30 "), std::string::npos) << calls[0];

    set_layout(anim_node, "common_resource", "true");
    set_layout(anim_node, "image", "strip_b");
    EXPECT_FALSE(spot->player());
    EXPECT_TRUE(recorded(*spot).empty()) << "no common image of that name";
    EXPECT_FALSE(spot->inside({20, 30}));
    EXPECT_EQ(kinds->lookups.back(), "image strip_b common");
}

TEST_F(DialogFrameSpots, FramesFollowThePlayTimeAndAPassWithoutLoopStaysOnItsLastFrame)
{
    struct Case {
        const char* loop;
        std::vector<const char*> sources; // after each update of 0.1 s
    };
    // Without loop the last frame stays for good. With loop the update that reaches 0.4 s still
    // shows frame 3, and the pass starts over at the next one: 0.5 s shows frame 0 and 0.6 s frame
    // 1.
    const Case cases[] = {
        {"false", {"(10,0,10,10)", "(20,0,10,10)", "(30,0,10,10)", "(30,0,10,10)", "(30,0,10,10)", "(30,0,10,10)"}},
        {"true", {"(10,0,10,10)", "(20,0,10,10)", "(30,0,10,10)", "(30,0,10,10)", "(0,0,10,10)", "(10,0,10,10)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("loop ") + c.loop);
        set_layout(anim_node, "loop", c.loop);
        auto spot = make<DialogPageAnimationSpot>(anim_node);
        // This draw also makes the player. Without it the first update would pass unused and all
        // the later frames would come one step late.
        EXPECT_EQ(blitted_source(recorded(*spot)), "(0,0,10,10)");
        for (const char* source : c.sources) {
            spot->update(0.1f);
            EXPECT_EQ(blitted_source(recorded(*spot)), source);
        }
    }
}

TEST_F(DialogFrameSpots, AChangedSettingRebuildsThePlayerFromTheStart)
{
    kinds->scene_images["strip_b"] = strip(4);
    struct Change {
        const char* key;
        const char* text;
        const char* first_source;
    };
    // Each change stays for the later ones.
    const Change changes[] = {
        {"image", "strip_b", "(0,0,10,10)"}, {"play_time", "0.8", "(0,0,10,10)"}, {"loop", "true", "(0,0,10,10)"},
        {"cols", "2", "(0,0,20,10)"},        {"rows", "2", "(0,0,20,5)"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.key);
        auto spot = make<DialogPageAnimationSpot>(anim_node);
        recorded(*spot);
        // Moves the player off its start, so that keeping the old one would show: at first 0.25 s
        // of 0.4 is frame 2, whose source is (20,0,10,10). The later grid changes also show in the
        // frame's size: 40 / 2 = 20 wide, then 10 / 2 = 5 high.
        spot->update(0.25f);
        ASSERT_TRUE(spot->player());
        set_layout(anim_node, c.key, c.text);
        EXPECT_FALSE(spot->player());
        EXPECT_EQ(blitted_source(recorded(*spot)), c.first_source);
    }
}

// The hit area is larger than what is drawn. At position (20, 30) the frame covers x 20 to 29, yet
// (31, 35) hits, because it falls on column 11 of the strip; x 60 is the first column past the
// strip.
TEST_F(DialogFrameSpots, TheHitTestLooksAtTheWholeStripWhicheverFrameIsShown)
{
    auto spot = make<DialogPageAnimationSpot>(anim_node);
    // Frame f of the 40 x 10 strip is opaque in the strip's column 11 f only.
    const std::pair<Point2<int>, bool> cases[] = {
        {{20, 35}, true},  {{21, 35}, false}, {{31, 35}, true},  {{53, 35}, true},
        {{52, 35}, false}, {{60, 35}, false}, {{20, 39}, true},  {{20, 40}, false},
        {{19, 35}, false}, {{20, 29}, false}, {{-2147483647 - 1, 35}, false},
    };
    // The hit tests of the first round make the player, so the two later steps count in full: 0.1
    // + 0.25 = 0.35 s, which is frame 3. The expected hits are the same in every round.
    for (const float step : {0.0f, 0.1f, 0.25f}) {
        spot->update(step);
        SCOPED_TRACE(spot->player() ? spot->player()->current_frame() : -1);
        for (const auto& [point, inside] : cases)
            EXPECT_EQ(spot->inside(point), inside) << point.x << "," << point.y;
    }
    ASSERT_TRUE(spot->player());
    EXPECT_EQ(spot->player()->current_frame(), 3);

    set_layout(anim_node, "image", "missing");
    EXPECT_FALSE(spot->inside({20, 35}));
}

TEST_F(DialogFrameSpots, TheFramesAreDrawnWithTheSpotsAlphaAsAByte)
{
    auto spot = make<DialogPageAnimationSpot>(anim_node);
    const std::pair<float, const char*> cases[] = {
        {1.0f, "FFFFFFFF"}, {0.5f, "80FFFFFF"}, {0.1f, "1AFFFFFF"}, {3.0f, "FFFFFFFF"},
    };
    // The alpha becomes a byte by rounding, not by cutting off: 0.1 gives 25.5 and so 26, hex 1A.
    // Values above 1 count as 1.
    for (const auto& [alpha, colour] : cases) {
        spot->set_alpha(alpha);
        const std::vector<std::string> calls = recorded(*spot);
        ASSERT_EQ(calls.size(), 1u) << alpha;
        EXPECT_NE(calls[0].find(colour), std::string::npos) << alpha << ": " << calls[0];
    }
}

TEST_F(DialogFrameSpots, GridCountsBeyondTheImagesPixelsAreCutToOnePixelFrames)
{
    // Multiplied as they stand, these counts would overflow an int. Each is first cut to the
    // pixels along its side, 40 columns and 10 rows, which makes 400 frames of 1 x 1.
    set_layout(anim_node, "cols", "2000000000");
    set_layout(anim_node, "rows", "2000000000");
    auto spot = make<DialogPageAnimationSpot>(anim_node);
    recorded(*spot);
    ASSERT_TRUE(spot->player());
    EXPECT_EQ(spot->player()->frame_count(), 40 * 10);
    EXPECT_EQ(value(vanto::quobel::common_property_manager_id, anim_node, "dimensions"), "1; 1");
}

// --- a3d animation ----------------------------------------------------------------

TEST_F(DialogSpotKinds, AnA3dSpotDrawsItsAnimationAtItsPositionWhileItsAlphaIsAboveZero)
{
    kinds->animations["wave"] = quad(0xFFFF0000u);
    describe({{a3d_node, "animation", "wave"}, {a3d_node, "position", "20; 30"}});
    auto spot = make<DialogPageAnimation3dSpot>(a3d_node);
    EXPECT_TRUE(kinds->lookups.empty());
    // Point (5, 5) of the quad, as the spot stands at (20, 30). Red must be high, and green with
    // blue, read as one 16-bit number, must stay below 0x2020, which holds green to 0x20 at most.
    const std::uint32_t drawn = pixel_after_draw(*spot, 25, 35);
    EXPECT_GT((drawn >> 16) & 0xFF, 0xE0u) << std::hex << drawn;
    EXPECT_LT(drawn & 0xFFFF, 0x2020u) << std::hex << drawn;
    EXPECT_EQ(pixel_after_draw(*spot, 15, 35), 0u);
    // Two draws but one lookup: the animation is kept once it is loaded.
    EXPECT_EQ(kinds->lookups, std::vector<std::string>{"animation wave scene"});
    EXPECT_EQ(value(vanto::quobel::common_property_manager_id, a3d_node, "dimensions"), "10; 10");
    // Half the spot's alpha leaves a half-covered pixel on the cleared target.
    spot->set_alpha(0.5f);
    const std::uint32_t half = pixel_after_draw(*spot, 25, 35);
    EXPECT_NEAR(static_cast<int>(half >> 24), 0x80, 0x08) << std::hex << half;
    // Only the pixel's alpha is halved; its red stays as high as before.
    EXPECT_GT((half >> 16) & 0xFF, 0xE0u) << std::hex << half;
    spot->set_alpha(0);
    EXPECT_EQ(pixel_after_draw(*spot, 25, 35), 0u);
    // A negative alpha is treated like 0 and must not wrap round to a visible value.
    spot->set_alpha(-1);
    EXPECT_EQ(pixel_after_draw(*spot, 25, 35), 0u);
}

TEST_F(DialogSpotKinds, AnA3dSpotIsHitOnItsOpaquePixelsAndAHitTestAlsoLoadsIt)
{
    kinds->animations["wave"] = quad();
    kinds->animations["clear"] = quad(0x00FFFFFFu);
    describe({{a3d_node, "animation", "wave"}, {a3d_node, "position", "20; 30"}});
    auto spot = make<DialogPageAnimation3dSpot>(a3d_node);
    const std::pair<Point2<int>, bool> cases[] = {
        {{25, 35}, true}, {{20, 30}, true}, {{15, 35}, false}, {{31, 35}, false}, {{25, 41}, false}};
    // On the page the quad reaches from (20, 30) to (30, 40). The missing points lie clear of its
    // edges, so the result does not hang on how an edge pixel is covered.
    for (const auto& [point, inside] : cases)
        EXPECT_EQ(spot->inside(point), inside) << point.x << "," << point.y;
    EXPECT_TRUE(spot->animation());
    // Nothing has been drawn, yet the time runs, because the hit tests above loaded the animation.
    spot->update(0.5f);
    EXPECT_FLOAT_EQ(spot->time(), 0.5f);

    set_layout(a3d_node, "animation", "clear");
    // This quad covers the same place with an alpha of 0, so a test of the rectangle alone would
    // wrongly hit.
    EXPECT_FALSE(spot->inside({25, 35}));
    set_layout(a3d_node, "animation", "missing");
    EXPECT_FALSE(spot->inside({25, 35}));
    EXPECT_FALSE(spot->animation());
    EXPECT_EQ(pixel_after_draw(*spot, 25, 35), 0u);
}

TEST_F(DialogSpotKinds, AnA3dSpotAsksTheCommonResourcesWhenTold)
{
    kinds->animations["wave"] = quad();
    describe({{a3d_node, "animation", "wave"}, {a3d_node, "common_resource", "true"}});
    auto spot = make<DialogPageAnimation3dSpot>(a3d_node);
    // The point misses the quad, but any hit test is enough to fetch the animation.
    spot->inside({0, 0});
    EXPECT_EQ(kinds->lookups, std::vector<std::string>{"animation wave common"});
}
