// The comic-phrase control: the timeline with its loops held until a click,
// the phrase windows, the phrase views, and the "_phrases.bin" files.

#include "quobel/gui/ComicPhrases.h"

#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/RecordingFont.h"
#include "quobel/gui/ScreenTestSupport.h"
#include "quobel/gui/TextSpot.h"
#include "quobel/gui/TextSpotProp.h"

#include "framework/graphics/Graphics.h"
#include "platform/headless/HeadlessControl.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel;
using Phrase = TextRenderControl::ComicsPhrase;
using Loop = TextRenderControl::ComicsLoop;
using quobel_test::RecordingFont;

namespace {

// "MAIN" is a recording font; every other name has none.
struct Fonts : TextRenderControl::BaseFontLoader {
    // A null font is a valid answer: the phrase view is still made, it just draws no text.
    std::shared_ptr<Kivo::Font> load(const std::string& name) override
    {
        return name == "MAIN" ? main : nullptr;
    }
    // Shared by the control and the test, so what the views draw can be read here. Draws pile up
    // until the record is cleared.
    std::shared_ptr<RecordingFont> main = std::make_shared<RecordingFont>();
};

// An empty animation for every path.
struct Animations : TextRenderControl::BaseAnimationLoader {
    std::shared_ptr<a3d::Animation> load(const std::string& path) override
    {
        paths.push_back(path);
        return std::make_shared<a3d::Animation>();
    }
    std::vector<std::string> paths;
};

TextRenderControl::Phrases phrases_of(std::vector<Phrase> list)
{
    TextRenderControl::Phrases out;
    for (Phrase& p : list)
        out.push_back(std::make_shared<Phrase>(std::move(p)));
    return out;
}

TextRenderControl::Loops loops_of(std::vector<Loop> list)
{
    TextRenderControl::Loops out;
    for (Loop& l : list)
        out.push_back(std::make_shared<Loop>(l));
    return out;
}

std::string file_bytes(const TextRenderControl::Phrases& phrases, const TextRenderControl::Loops& loops)
{
    vanto::io::OMemoryStream out;
    TextRenderControl::write_phrases(out, phrases, loops);
    return out.data();
}

// An end that is not after the start is allowed: window(4, 0) gives a phrase that stays once an
// update has shown it, and window(2, 2) one that does not show.
Phrase window(float start, float end)
{
    Phrase p;
    p.text_path = "root/intro/p";
    p.start_time = start;
    p.end_time = end;
    p.font_name = "MAIN";
    p.dimensions = {200, 40};
    return p;
}

struct ComicPhrases : screen_test::ScreenFixture {
    std::shared_ptr<Fonts> fonts = std::make_shared<Fonts>();
    std::shared_ptr<Animations> animations = std::make_shared<Animations>();
    Input input;

    // A control over "intro/scene1.a3d" with these phrases and loops in its
    // phrases file, at (10, 20), 100 x 100.
    std::unique_ptr<TextRenderControl> make(const std::vector<Phrase>& phrases, const std::vector<Loop>& loops)
    {
        // The animation file has to exist before the control is built, or its time stands still.
        // The phrases file is also read during construction, under the name phrases_path()
        // derives, so both writes come first. A further call overwrites the files without touching
        // controls made before.
        files.Write("intro/scene1.a3d", "a3d");
        files.Write("intro/scene1_phrases.bin", file_bytes(phrases_of(phrases), loops_of(loops)));
        auto c = std::make_unique<TextRenderControl>(nullptr, fonts, "intro/scene1.a3d", animations);
        c->set_position({10, 20});
        c->set_dimensions({100, 100});
        return c;
    }
    void press(TextRenderControl& c, int x, int y, Control* handled_by = nullptr)
    {
        input.set_position({x, y});
        SelectPressEvent event(input);
        event.set_handler(handled_by);
        // A handler set on the event marks it as taken by another control. A press that frees the
        // loop returns false just like one that is ignored, so the result does not tell them
        // apart.
        EXPECT_FALSE(c.handle(event)) << "never reported as handled";
    }
    static std::vector<bool> shown(const TextRenderControl& c)
    {
        std::vector<bool> out;
        for (const auto& view : c.phrase_views())
            out.push_back(view->spot()->visible());
        return out;
    }
};

TEST_F(ComicPhrases, ALoopHoldsTheTimelineUntilAClickInside)
{
    const auto c = make({}, {{2.0f, 5.0f}});
    Control other;
    struct Step {
        const char* name;
        float dt;           // an update, or
        int x = -1, y = -1; // a select press there
        bool handled = false;
        float time;
        int loop;
    };
    // The loop's end is inclusive: 4.5 + 0.5 reaches 5 and goes back to 2. No remainder is
    // carried, as 2 + 3.5 = 5.5 also returns to exactly 2. The control covers x 10 to 109 and y 20
    // to 119, so 110 and 120 are the first points outside. After the corner press the same 5.5 is
    // kept, and the loop stays current.
    const Step steps[] = {
        {"before the loop", 1.0f, -1, -1, false, 1.0f, -1},
        {"entering it", 1.5f, -1, -1, false, 2.5f, 0},
        {"inside it", 2.0f, -1, -1, false, 4.5f, 0},
        {"its end jumps back", 0.5f, -1, -1, false, 2.0f, 0},
        {"a press right of the control", 0, 110, 50, false, 2.0f, 0},
        {"a press below the control", 0, 50, 120, false, 2.0f, 0},
        {"a press another control handled", 0, 50, 50, true, 2.0f, 0},
        {"past the end again jumps back", 3.5f, -1, -1, false, 2.0f, 0},
        {"a press on the top left corner", 0, 10, 20, false, 2.0f, 0},
        {"the next pass goes on", 3.5f, -1, -1, false, 5.5f, 0},
        {"and on", 1.0f, -1, -1, false, 6.5f, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.x >= 0)
            press(*c, s.x, s.y, s.handled ? &other : nullptr);
        else
            c->on_update(s.dt);
        EXPECT_FLOAT_EQ(c->time(), s.time);
        EXPECT_EQ(c->current_loop(), s.loop);
    }
}

TEST_F(ComicPhrases, OfLoopsEnteredInOneUpdateTheLaterOneIsCurrent)
{
    struct Case {
        const char* name;
        std::vector<Loop> loops;
        std::vector<float> updates;
        int loop;
        float time;
    };
    // "Later" goes by the place in the list, not by the start time. In the last two rows the time
    // goes to 1.0 and then 3.5, entering both loops. With {2.5, 8} last, 3.5 is before its end and
    // stays. With {2, 3} last, 3.5 is past 3 and goes back to 2. The end of the other loop has no
    // effect.
    const Case cases[] = {
        {"three loops, two entered", {{1, 10}, {2, 10}, {4, 10}}, {3.0f}, 1, 3.0f},
        {"the later loop ends later: no jump", {{2, 3}, {2.5f, 8}}, {1.0f, 2.5f}, 1, 3.5f},
        {"the later loop has ended: back to its start", {{2.5f, 8}, {2, 3}}, {1.0f, 2.5f}, 1, 2.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto c = make({}, k.loops);
        for (float dt : k.updates)
            c->on_update(dt);
        EXPECT_EQ(c->current_loop(), k.loop);
        EXPECT_FLOAT_EQ(c->time(), k.time);
    }
}

TEST_F(ComicPhrases, PhrasesShowBetweenTheirStartAndEnd)
{
    // The second phrase ends before it starts: once shown it stays; the
    // third never shows.
    Phrase typed = window(1.0f, 3.0f);
    typed.chars_per_step = 1;
    typed.step_time = 0.1f;
    const auto c = make({typed, window(4.0f, 0.0f), window(2.0f, 2.0f)}, {});
    ASSERT_EQ(c->phrase_views().size(), 3u);
    struct Step {
        float dt;
        float time;
        std::vector<bool> shown;
    };
    // The start counts as inside the window and the end as outside: the first phrase shows at 1.0
    // and is gone at 3.0. The step from 1.0 to 2.5 passes over 2.0, where the third phrase both
    // starts and ends.
    const Step steps[] = {
        {0.5f, 0.5f, {false, false, false}}, {0.5f, 1.0f, {true, false, false}},
        {1.5f, 2.5f, {true, false, false}},  {0.5f, 3.0f, {false, false, false}},
        {1.0f, 4.0f, {false, true, false}},  {2.0f, 6.0f, {false, true, false}},
    };
    for (const Step& s : steps) {
        c->on_update(s.dt);
        EXPECT_FLOAT_EQ(c->time(), s.time);
        EXPECT_EQ(shown(*c), s.shown) << "at " << s.time;
    }

    // A phrase shown again types from the start; only shown phrases type.
    c->seek(0.5f);
    EXPECT_EQ(shown(*c), (std::vector<bool>{false, false, false}));
    c->on_update(0.5f);
    // The update that shows the phrase types nothing, although 0.5 seconds passed in it. The next
    // one, of 0.25 seconds, completes two steps of 0.1.
    EXPECT_EQ(c->phrase_views()[0]->visible_chars(), 0);
    c->on_update(0.25f);
    EXPECT_EQ(c->phrase_views()[0]->visible_chars(), 2);
}

TEST_F(ComicPhrases, SeekingAndPausing)
{
    const auto c = make({window(1.0f, 3.0f), window(4.0f, 0.0f)}, {{2.0f, 5.0f}});
    c->seek(2.0f);
    EXPECT_EQ(shown(*c), (std::vector<bool>{true, false}));
    // Seeking never shows a phrase that ends before it starts.
    c->seek(4.5f);
    EXPECT_EQ(shown(*c), (std::vector<bool>{false, false}));
    // The player's time moves along with the control's, so the animation and the phrases stay in
    // step.
    EXPECT_FLOAT_EQ(c->player()->get_time(), 4.5f);

    c->seek(1.0f);
    c->pause();
    c->on_update(2.0f);
    EXPECT_FLOAT_EQ(c->time(), 1.0f);
    EXPECT_EQ(c->current_loop(), -1);
    EXPECT_FLOAT_EQ(c->player()->get_time(), 1.0f) << "the animation stands still";
    c->resume();
    // The 2 seconds spent paused are not made up: 1.0 + 1.5 gives 2.5, which enters the loop that
    // starts at 2.
    c->on_update(1.5f);
    EXPECT_FLOAT_EQ(c->time(), 2.5f);
    EXPECT_EQ(c->current_loop(), 0);
    EXPECT_FLOAT_EQ(c->player()->get_time(), 2.5f);

    c->reset();
    EXPECT_FLOAT_EQ(c->time(), 0.0f);
    EXPECT_EQ(c->current_loop(), -1);
    EXPECT_EQ(shown(*c), (std::vector<bool>{false, false}));
    EXPECT_FLOAT_EQ(c->player()->get_time(), 0.0f);

    // A hidden control keeps time but shows and loops nothing.
    c->hide();
    // 3.0 lies inside the loop from 2 to 5, so a visible control would have entered it.
    c->on_update(3.0f);
    EXPECT_FLOAT_EQ(c->time(), 3.0f);
    EXPECT_EQ(c->current_loop(), -1);
    EXPECT_EQ(shown(*c), (std::vector<bool>{false, false}));
}

TEST_F(ComicPhrases, WithoutAnAnimationFileNothingPlays)
{
    files.Write("intro/gone_phrases.bin", file_bytes(phrases_of({window(0.0f, 5.0f)}), loops_of({})));
    TextRenderControl c(nullptr, fonts, "intro/gone.a3d", animations);
    EXPECT_TRUE(animations->paths.empty());
    EXPECT_EQ(c.player(), nullptr);
    EXPECT_EQ(c.phrases().size(), 1u);
    // The phrase window opens at 0, yet the phrase stays hidden: without a player an update
    // neither moves the time nor shows phrases.
    c.on_update(1.0f);
    EXPECT_FLOAT_EQ(c.time(), 0.0f);
    EXPECT_EQ(shown(c), std::vector<bool>{false});
}

TEST_F(ComicPhrases, ViewsShowThePhrasesAsStored)
{
    Skin::instance()->set_text("root/intro/one/@text", u"Hi there");
    Phrase one = window(0.0f, 9.0f);
    one.text_path = "root/intro/one";
    one.position = {5, 6};
    one.dimensions = {80, 30};
    one.alignment = 2;
    one.color_text = "10;20;30;40";
    Phrase unfonted = window(0.0f, 9.0f);
    unfonted.font_name = "NONE";
    const auto c = make({one, unfonted}, {});
    const TextSpot& spot = *c->phrase_views()[0]->spot();
    EXPECT_EQ(spot.text(), u"Hi there");
    EXPECT_EQ(c->phrase_views()[0]->text_key(), "root/intro/one/@text");
    EXPECT_EQ(spot.rect(), Kivo::Rect(5, 6, 80, 30));
    EXPECT_EQ(spot.font(), fonts->main.get());

    struct Colour {
        const char* text;
        Kivo::Color color;
    };
    // Semicolons and commas both separate. Three numbers get alpha 255; with fewer than three the
    // whole text gives way to opaque black, so "5;6" does not make a partial colour.
    const Colour colours[] = {
        {"10;20;30;40", {10, 20, 30, 40}}, {"1,2,3", {1, 2, 3, 255}}, {"5;6", {0, 0, 0, 255}}, {"", {0, 0, 0, 255}}};
    for (const Colour& k : colours) {
        one.color_text = k.text;
        // Each pass rewrites the phrases file and builds a temporary control, which lives until
        // this statement ends, so its view may be read here.
        EXPECT_EQ(make({one}, {})->phrase_views()[0]->spot()->color(), k.color) << k.text;
    }

    // Only phrases with a font draw; the text lies within the control.
    c->on_update(0.1f);
    fonts->main->drawn.clear();
    Kivo::Graphics g;
    c->on_draw(g);
    // Both phrases are within their time, but one has no font, so a single text appears. Its place
    // is counted from the control's corner, without the control's own (10, 20), and a40 matches
    // the last number of the colour text.
    EXPECT_EQ(fonts->main->briefs(), std::vector<std::string>{"Hi there@10,14 a40"});
}

TEST_F(ComicPhrases, PhrasesFilesRoundTrip)
{
    // Neighbouring fields get different values, so two of them swapped between writing and reading
    // would fail the comparison. The spaces in the colour text must survive as well, since it is
    // kept as text and not as a parsed colour.
    Phrase full;
    full.text_path = "root/intro/scene1/first";
    full.start_time = 0.5f;
    full.end_time = 3.25f;
    full.font_name = "FONT_COMIC";
    full.color_text = "1; 2; 3; 4";
    full.chars_per_step = 3;
    full.step_time = 0.05f;
    full.alignment = 1;
    full.rect_alignment_hor = 2;
    full.rect_alignment_ver = 1;
    full.position = {-7, 300};
    full.dimensions = {420, 96};
    Phrase second = window(4.0f, 0.0f);
    const std::vector<Loop> loops = {{2.0f, 5.0f}, {6.5f, 7.0f}};

    const auto c = make({full, second}, loops);
    EXPECT_EQ(animations->paths, std::vector<std::string>{"intro/scene1.a3d"});
    ASSERT_EQ(c->phrases().size(), 2u);
    EXPECT_EQ(*c->phrases()[0], full);
    EXPECT_EQ(*c->phrases()[1], second);
    ASSERT_EQ(c->loops().size(), 2u);
    EXPECT_EQ(*c->loops()[1], loops[1]);

    // Saved and read again by another control.
    c->phrases()[1]->end_time = 8.0f;
    const std::string saved = files.Path("intro/saved_phrases.bin");
    // Saves the phrases as they stand in the control, with the end time just changed, not as they
    // were in the file it loaded.
    ASSERT_TRUE(c->save_phrases(saved));
    TextRenderControl again(nullptr, fonts, files.Path("intro/other.a3d"), animations);
    EXPECT_EQ(again.phrases().size(), 0u) << "no animation file needed for the phrases";
    again.load_phrases_from(saved);
    ASSERT_EQ(again.phrases().size(), 2u);
    EXPECT_FLOAT_EQ(again.phrases()[1]->end_time, 8.0f);
    ASSERT_EQ(again.loops().size(), 2u);
    EXPECT_EQ(again.phrase_views().size(), 2u);
    // Loading again replaces the views with those of the phrases read.
    again.load_phrases_from(saved);
    EXPECT_EQ(again.phrase_views().size(), 2u);

    // The designer is told; a file that cannot be written is not "Saved".
    EXPECT_FALSE(c->save_phrases(files.Path("no/such/folder/x_phrases.bin")));
    // Both saves have shown a box, the failed one too, and the boxes are listed in the order
    // shown.
    const auto boxes = platform::headless::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"Save");
    EXPECT_EQ(boxes[0].text, u"Saved");
    EXPECT_EQ(boxes[1].caption, u"Save");
    EXPECT_NE(boxes[1].text, u"Saved");
}

TEST_F(ComicPhrases, DamagedPhrasesFilesKeepTheRecordsBeforeTheDamage)
{
    // Both phrases use the same strings, so their records are equally long; the division by 2
    // below relies on that.
    const std::string good = file_bytes(phrases_of({window(1, 2), window(3, 4)}), loops_of({{1, 2}}));
    const std::size_t header = 21;
    // What is taken off is the header, three 4-byte words, the last of them the loop count, and
    // the one loop record of 12 bytes. The offsets below follow from this: the phrase count is at
    // header + 4, the first phrase at header + 8, and the loop count after both phrases.
    const std::size_t phrase_size = (good.size() - header - 4 - 4 - 4 - 12) / 2;
    // A count word of all ones at the offset, the rest unchanged.
    const auto huge_count_at = [&](std::size_t offset) {
        std::string bytes = good;
        bytes.replace(offset, 4, "\xFF\xFF\xFF\xFF");
        return bytes;
    };
    // From memory a count is checked against the bytes left; the file
    // stream cannot tell them, so its records are read until one fails.
    struct Case {
        const char* name;
        std::string bytes;
        bool good;
        std::size_t phrases, loops;           // from memory
        std::size_t file_phrases, file_loops; // from the file
    };
    // With a phrase count that is too large, the file version reads both phrases and then takes
    // the loop data for a third, which fails, so the loops are lost too. From memory the count is
    // refused and no phrase is kept.
    const Case cases[] = {
        {"whole", good, true, 2, 1, 2, 1},
        {"cut in the second phrase", good.substr(0, header + 8 + phrase_size + 10), false, 0, 0, 1, 0},
        {"cut before the loops", good.substr(0, header + 8 + 2 * phrase_size), false, 2, 0, 2, 0},
        {"a phrase count past the file", huge_count_at(header + 4), false, 0, 0, 2, 0},
        {"a loop count past the file", huge_count_at(header + 8 + 2 * phrase_size), false, 2, 0, 2, 1},
        {"only the header", good.substr(0, header), false, 0, 0, 0, 0},
        {"no phrases and no loops", file_bytes({}, {}), true, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        vanto::io::IMemoryStream in(k.bytes, true, 0);
        TextRenderControl::Phrases phrases;
        TextRenderControl::Loops loops;
        // A false result does not mean empty lists: records read before the damage can still be in
        // them.
        EXPECT_EQ(TextRenderControl::read_phrases(in, phrases, loops), k.good);
        EXPECT_EQ(phrases.size(), k.phrases);
        EXPECT_EQ(loops.size(), k.loops);

        files.Write("intro/scene1_phrases.bin", k.bytes);
        TextRenderControl c(nullptr, fonts, "intro/scene1.a3d", animations);
        EXPECT_EQ(c.phrases().size(), k.file_phrases);
        EXPECT_EQ(c.loops().size(), k.file_loops);
        EXPECT_EQ(c.phrase_views().size(), k.file_phrases);
    }
}

TEST_F(ComicPhrases, PhrasesFileNames)
{
    // Only an extension in the last part of the path is removed: the dot in "intro.v2/scene"
    // belongs to the folder and is kept.
    const std::pair<const char*, const char*> cases[] = {
        {"intro/scene1.a3d", "intro/scene1_phrases.bin"},
        {"intro/scene", "intro/scene_phrases.bin"},
        {"intro.v2/scene", "intro.v2/scene_phrases.bin"},
    };
    for (const auto& [animation, phrases] : cases)
        EXPECT_EQ(TextRenderControl::phrases_path(animation), phrases);
}

TEST_F(ComicPhrases, AcceptsKeyboardAndCursorEventsOnly)
{
    const auto c = make({}, {});
    EXPECT_TRUE(c->accepts(KeyPressEvent(input, 65, false)));
    EXPECT_TRUE(c->accepts(WheelEvent(input, 120)));
    EXPECT_TRUE(c->accepts(SelectReleaseEvent(input)));
    EXPECT_FALSE(c->accepts(vanto::quobel::events::Event()));
}

} // namespace
