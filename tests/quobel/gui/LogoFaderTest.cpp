// The logo sequence: its phases in drawn frames, the fades' alpha, standing
// still without a drawn frame, show times of a3d logos, cancelling through
// the input router, the finish callback once per emptied queue, and the
// looks of the three kinds of logo.

#include "quobel/gui/LogoFader.h"

#include "quobel/animation/AnimationFixtures.h"
#include "quobel/gui/InputRouter.h"
#include "quobel/gui/ScreenTestSupport.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace screen_test;

namespace {

constexpr int W = 64, H = 48;

// Logs the alpha of every drawing and the time of every update.
class RecordingLogo : public LogoFaderObject {
public:
    explicit RecordingLogo(float show = -1) : show_(show) {}
    void update(float seconds) override { updates.push_back(seconds); }
    void draw(Kivo::Graphics&, float alpha) override { alphas.push_back(alpha); }
    float show_time(LogoFaderScreen&) override { return show_; }

    std::vector<float> updates;
    std::vector<float> alphas;

private:
    float show_;
};

struct LogoScreen : ScreenFixture {
    std::unique_ptr<LogoFaderScreen> screen;
    Kivo::MemoryImage target;
    int finished = 0;

    void SetUp() override
    {
        ScreenFixture::SetUp();
        app->width = W;
        app->height = H;
        Kivo::TriangleRasteriser::FillTable();
        target.Create(W, H);
        screen = std::make_unique<LogoFaderScreen>(*sys);
        screen->set_finish_callback([this] { ++finished; });
        sys->push_screen(*screen);
    }
    void TearDown() override
    {
        screen.reset();
        ScreenFixture::TearDown();
    }

    // One frame of the application: a calculation, then the drawing of
    // the screen's controls.
    void calculate() { sys->calculate(); }
    void draw()
    {
        target.Clear();
        Kivo::Graphics g(&target);
        screen->control().draw_to(g, 0, 0);
    }
    void frame()
    {
        calculate();
        draw();
    }
    // Frames until the callback ran (at most `limit`).
    int frames_to_finish(int limit = 2000)
    {
        const int before = finished;
        int n = 0;
        while (finished == before && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
    std::uint32_t pixel(int x, int y) { return target.GetBits()[y * W + x]; }
};

std::shared_ptr<Kivo::MemoryImage> solid(std::uint32_t argb)
{
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(4, 4);
    std::fill(image->GetBits(), image->GetBits() + 16, argb);
    image->BitsChanged();
    return image;
}

// Channel by channel, within the blends' rounding.
bool near(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

TEST_F(LogoScreen, EachPhaseOfALogoTakes63DrawnFramesAndTheCallbackRunsWhileTheQueueIsEmpty)
{
    std::vector<std::shared_ptr<RecordingLogo>> logos;
    for (int i = 0; i < 3; ++i) {
        logos.push_back(std::make_shared<RecordingLogo>());
        screen->add_logo(logos.back());
    }
    draw();
    EXPECT_EQ(screen->phase(), 0) << "the background alone is drawn before the first calculation";
    EXPECT_EQ(pixel(W / 2, H / 2), 0xFF000000u);

    // The frames after which the phase changed.
    std::vector<int> changes;
    int n = 0;
    int phase = screen->phase();
    while (finished == 0 && n < 2000) {
        frame();
        ++n;
        if (screen->phase() != phase)
            changes.push_back(n);
        phase = screen->phase();
    }
    EXPECT_EQ(n, 3 * 3 * 63);
    EXPECT_EQ(changes, (std::vector<int>{1, 63, 126, 189, 252, 315, 378, 441, 504, 567}))
        << "idle to fading in at the first frame, then a phase every 63 frames, idle after the last";
    for (const auto& logo : logos)
        EXPECT_EQ(logo->updates.size(), 189u) << "each logo moves only while it is in front";
    EXPECT_EQ(screen->logo_count(), 0u);

    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(finished, 1 + 5) << "an empty queue calls back at every calculation";

    screen->add_logo(std::make_shared<RecordingLogo>());
    EXPECT_EQ(frames_to_finish(), 189) << "not while logos are shown";
    EXPECT_EQ(finished, 7);
}

TEST_F(LogoScreen, FadesFollowTheTimerAndAStandStillWithoutADrawnFrame)
{
    auto logo = std::make_shared<RecordingLogo>();
    screen->add_logo(logo);
    frame();
    ASSERT_EQ(logo->alphas.size(), 1u);
    EXPECT_NEAR(logo->alphas[0], 0.016f, 1e-5) << "the first drawn frame is one step into the fade";
    EXPECT_NEAR(screen->timer(), 2.0f - 0.032f, 1e-6);

    // Calculations without a drawing in between leave everything as it was.
    calculate();
    const float timer = screen->timer();
    calculate();
    calculate();
    EXPECT_FLOAT_EQ(screen->timer(), timer);
    EXPECT_EQ(logo->updates.size(), 2u);

    // Half-second steps: fade-in, stay and fade-out of two seconds each.
    // The logo is not drawn at alpha 0.
    auto stepped = std::make_shared<RecordingLogo>();
    LogoFaderScreen second(*sys);
    second.set_step(0.5f);
    second.add_logo(stepped);
    Kivo::Graphics g(&target);
    for (int i = 0; i < 12; ++i) {
        second.on_calculate();
        second.on_draw(g);
    }
    EXPECT_EQ(stepped->alphas,
              (std::vector<float>{0.25f, 0.5f, 0.75f, 1, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f}));
    EXPECT_EQ(second.logo_count(), 0u);
}

TEST_F(LogoScreen, ALogosOwnShowTimeReplacesTheDefault)
{
    const struct {
        float own, fade, default_show;
        int frames;
    } cases[] = {
        {-1, 1, 3, 4 + 12 + 4}, // the default show time
        {0, 1, 3, 4 + 1 + 4},   // a show time of 0 still spends its frame
        {1, 1, 3, 4 + 4 + 4},
        {2, 0, 3, 1 + 8 + 1},   // without fades a logo shows at once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        screen->set_step(0.25f);
        screen->set_fade_time(c.fade);
        screen->set_default_show_time(c.default_show);
        screen->add_logo(std::make_shared<RecordingLogo>(c.own));
        EXPECT_EQ(frames_to_finish(), c.frames);
    }
}

TEST_F(LogoScreen, AnA3dLogoStaysForItsPlayTimeLessBothFades)
{
    auto with_play_time = [](float seconds) {
        auto animation = std::make_shared<vanto::quobel::a3d::Animation>();
        anim_test::add_quad(*animation, 0, 0, 8, 8, anim_test::solid_image(2, 2, 0xFFFFFFFF))
            .transform.range_end = seconds;
        return animation;
    };
    const struct {
        float play;
        float shown;
    } cases[] = {{5, 1}, {4, 0}, {3, 0}};
    for (const auto& c : cases) {
        vanto::quobel::A3DLogoFaderObject logo(with_play_time(c.play));
        EXPECT_FLOAT_EQ(logo.show_time(*screen), c.shown) << c.play;
    }
    screen->set_fade_time(1);
    vanto::quobel::A3DLogoFaderObject logo(with_play_time(5));
    EXPECT_FLOAT_EQ(logo.show_time(*screen), 3);

    // Drawn until its play time has passed; the sequence's alpha is not used.
    Kivo::Graphics g(&target);
    target.Clear();
    logo.draw(g, 0.01f);
    EXPECT_EQ(pixel(4, 4) >> 24, 0xFFu);
    logo.update(5.5f);
    target.Clear();
    logo.draw(g, 1);
    EXPECT_EQ(pixel(4, 4), 0u);
}

TEST_F(LogoScreen, AClickOrAKeyCancelsTheSequenceWhenAllowed)
{
    InputRouter router(widgets(), *app, *sys);
    calculate(); // the screen enters the stack; its queue was empty
    ASSERT_EQ(finished, 1);

    struct Input {
        const char* name;
        std::uint32_t message;
        std::uintptr_t wparam;
    };
    for (const Input& input : {Input{"click", 0x0201, 0}, Input{"key", 0x0100, 65}}) {
        SCOPED_TRACE(input.name);
        finished = 0;
        for (int i = 0; i < 3; ++i)
            screen->add_logo(std::make_shared<RecordingLogo>());
        for (int i = 0; i < 200; ++i) // into the second logo
            frame();
        ASSERT_EQ(screen->logo_count(), 2u);

        screen->disable_cancel();
        router.on_input_message(input.message, input.wparam, 0);
        EXPECT_EQ(screen->logo_count(), 2u) << "ignored while cancelling is disabled";
        EXPECT_EQ(finished, 0);

        screen->set_cancel_enabled(true);
        router.on_input_message(input.message, input.wparam, 0);
        EXPECT_EQ(screen->logo_count(), 0u);
        EXPECT_EQ(finished, 1) << "at once";
        router.on_input_message(input.message, input.wparam, 0);
        EXPECT_EQ(finished, 2) << "a second cancel calls back again";
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(finished, 5) << "and so does every later calculation";
        EXPECT_EQ(screen->phase(), 0);
        router.on_input_message(0x0101, 65, 0); // let the key up again
        router.on_input_message(0x0202, 0, 0);
    }

    // Other input does not cancel.
    screen->add_logo(std::make_shared<RecordingLogo>());
    frame();
    router.on_input_message(0x0200, 0, 5 | (5 << 16));
    router.on_input_message(0x0204, 0, 0);
    router.on_input_message(0x0102, 'a', 0);
    EXPECT_EQ(screen->logo_count(), 1u);
    EXPECT_EQ(screen->phase(), 1);
}

TEST_F(LogoScreen, ImageLogosCoverTheWindowAndFlashLogosShowOnlyTheirFader)
{
    Kivo::Graphics g(&target);
    auto white = [&] { std::fill(target.GetBits(), target.GetBits() + W * H, 0xFFFFFFFFu); };

    vanto::quobel::ImageLogoFaderObject image(solid(0xFF2040FFu));
    target.Clear();
    image.draw(g, 1);
    EXPECT_TRUE(near(pixel(0, 0), 0xFF2040FFu));
    EXPECT_TRUE(near(pixel(W - 1, H - 1), 0xFF2040FFu)) << "stretched over the whole window";
    white();
    image.draw(g, 0.5f);
    EXPECT_NEAR(int((pixel(W / 2, H / 2) >> 16) & 0xFF), (0x20 + 0xFF) / 2, 2) << "half over white";

    // The movie cannot play: black with the logo's alpha turned round.
    vanto::quobel::FlashLogoFaderObject flash("logo.swf");
    for (const float alpha : {0.0f, 0.25f, 1.0f}) {
        white();
        flash.draw(g, alpha);
        const int expected = 255 - int((1 - alpha) * 255 + 0.5f);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((pixel(W / 2, H / 2) >> shift) & 0xFF), expected, 2) << alpha;
    }

    // A coloured background under every logo.
    screen->set_background_color(Kivo::Color(0, 128, 0, 255));
    draw();
    EXPECT_TRUE(near(pixel(1, 1), 0xFF008000u));
}

} // namespace
