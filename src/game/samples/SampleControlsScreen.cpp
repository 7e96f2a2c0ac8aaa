/*
 * Builds a screen of working sample controls from skin entries under one root path and keeps them
 * all in a single Parts object. Parts creates and places the controls, joins each list view to its
 * scroll bar as the bar's callback, and sets the spinner and the route badge moving. The
 * ControlsScreen constructor then hooks up the clicks and the music controls, and last of all
 * shows the current music volume, because that step relies on the hooked callbacks. Afterwards the
 * hosts' update calls drive the animation, while the accessors hand out references into Parts.
 */
#include "game/samples/SampleControlsScreen.h"

#include "quobel/PropertyManagers.h"
#include "quobel/Sound.h"
#include "quobel/gui/AnimationSpot.h"
#include "quobel/gui/CheckSlide.h"
#include "quobel/gui/ComicPhrases.h"
#include "quobel/gui/EditBox.h"
#include "quobel/gui/PositionsPath.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/ScrollBar.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Spots.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/StringButton.h"

#include "framework/app/KivoAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

#include <cmath>
#include <string>
#include <vector>

namespace vanto::quobel {

namespace {

constexpr const char* controls_path = "root/screens/controls";
constexpr const char* intro_animation = "data/images/intro.a3d";

std::string under(const char* part)
{
    return std::string(controls_path) + "/" + part;
}

// The lines of a text, split at its line breaks: a line feed or, as the
// texts write it, a backslash followed by n.
std::vector<std::u16string> split_lines(const std::u16string& text)
{
    // Starting with one empty line means the result is never empty: an empty text gives one empty
    // line, and a text ending in a break gives an empty last line. For example "ab\ncd" fills the
    // first line with "ab", opens a second at the break and ends as two lines.
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            lines.emplace_back();
        } else if (text[i] == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            lines.emplace_back();
            // Skips the n of the written break as well, or it would begin the next line. A
            // backslash at the end of the text or before another character is kept as ordinary
            // text.
            ++i;
        } else {
            lines.back() += text[i];
        }
    }
    return lines;
}

// Tries the entry as a font key first and only then as a resource id. The result can be null,
// which LinesControl copes with.
Kivo::Font* skin_font(const std::string& path)
{
    Skin& skin = *Skin::instance();
    if (Kivo::Font* font = skin.font_by_key(path + "/font"))
        return font;
    return skin.find_font(path + "/font");
}

// The content of a list: its lines one under another, as tall as they are.
class LinesControl : public Control {
public:
    static constexpr int padding = 4;
    static constexpr int indent = 8;

    LinesControl(Control* parent, std::vector<std::u16string> lines, Kivo::Font* font, const Kivo::Color& color,
                 int width)
        : Control(parent, std::string(), common_property_manager_id), lines_(std::move(lines)), font_(font),
          color_(color)
    {
        const int count = static_cast<int>(lines_.size());
        // The height follows from the lines, so the scroll bar can learn the full extent from the
        // content's dimensions. With 30 lines and a font height of 14 the step is 18, giving 2 * 4
        // + 30 * 18 = 548.
        set_dimensions({width, 2 * padding + count * line_step()});
    }

    // Without a font a height of 12 stands in, so the step is 16 and the list still has a sensible
    // size although on_draw paints nothing.
    int line_step() const { return (font_ ? font_->GetHeight() : 12) + 4; }

    void on_draw(Kivo::Graphics& g) override
    {
        if (!font_)
            return;
        g.SetFont(font_);
        g.SetColor(color_);
        const int step = line_step();
        // Adding the ascent turns a line's top into its text baseline, and 2 of the step's 4 spare
        // pixels go above the text. With a step of 18 and an ascent of 11, the first two lines are
        // drawn at y 17 and 35.
        for (std::size_t i = 0; i < lines_.size(); ++i)
            g.DrawString(lines_[i], indent, padding + static_cast<int>(i) * step + font_->GetAscent() + 2);
    }

private:
    std::vector<std::u16string> lines_;
    Kivo::Font* font_;
    Kivo::Color color_;
};

// A clipping view over a content control, scrolled through the callback by
// the bar beside it.
class ListView : public Control, public ScrollBarControl::ScrollCallback {
public:
    // The content is built before the body gives this view its size, so its width is read straight
    // from the skin and not from dimensions().
    ListView(Control* parent, const std::string& path, const std::vector<std::u16string>& lines, Kivo::Font* font,
             const Kivo::Color& color)
        : Control(parent, std::string(), common_property_manager_id),
          content(this, lines, font, color, Skin::instance()->dimensions(path).width)
    {
        Skin& skin = *Skin::instance();
        set_position(skin.position(path));
        set_dimensions(skin.dimensions(path));
    }

    // The content's own position is the scroll position. No second offset is stored that could
    // fall out of step with what is drawn.
    math::Point2<int> scroll_position() override { return content.position(); }
    math::Dimensions2<int> content_dimensions() override { return content.dimensions(); }
    math::Dimensions2<int> view_dimensions() override { return dimensions(); }
    void set_scroll_position(const math::Point2<int>& position) override { content.set_position(position); }
    // Tests the view's rectangle, not the taller content inside it, in absolute coordinates. The
    // right and bottom edges are outside: a view at x 10 with width 100 takes x from 10 to 109.
    bool is_over_content(const math::Point2<int>& point) override
    {
        const math::Point2<int> at = absolute_position();
        const math::Dimensions2<int> size = dimensions();
        return point.x >= at.x && point.y >= at.y && point.x < at.x + size.width && point.y < at.y + size.height;
    }

    LinesControl content;
};

// Spots drawn and moved on by the control that holds them.
class SpotsHost : public Control {
public:
    SpotsHost(Control* parent, const math::Point2<int>& position, const math::Dimensions2<int>& dimensions)
        : Control(parent, std::string(), common_property_manager_id)
    {
        set_position(position);
        set_dimensions(dimensions);
    }

    // Keeps only the pointer and does not own the spot, so the spot has to exist for as long as
    // this host updates or draws.
    void add(BasicSpot* spot) { spots_.push_back(spot); }
    void set_on_update(std::function<void(float)> callback) { on_update_ = std::move(callback); }

    // The callback runs before the spots, so a position it sets is in place when they update and
    // draw. Only a spot whose update returns true marks the host dirty here; a callback that moves
    // something must mark the host itself.
    void on_update(float dt) override
    {
        if (on_update_)
            on_update_(dt);
        for (BasicSpot* spot : spots_)
            if (spot->update(dt))
                mark_dirty();
    }
    void on_draw(Kivo::Graphics& g) override
    {
        for (BasicSpot* spot : spots_)
            spot->draw(&g);
    }

private:
    std::vector<BasicSpot*> spots_;
    std::function<void(float)> on_update_;
};

// The intro's phrases name the screen's font by its resource id.  The font
// belongs to the screen's resource group, which stays loaded while the
// screen (and so the intro) exists.
class ControlsFontLoader : public TextRenderControl::BaseFontLoader {
public:
    std::shared_ptr<Kivo::Font> load(const std::string& name) override
    {
        Kivo::Font* font = Skin::instance()->find_font(name);
        if (!font)
            return {};
        // The deleter does nothing because the resource group owns the font; deleting it here
        // would free it under its owner.
        return std::shared_ptr<Kivo::Font>(font, [](Kivo::Font*) {});
    }
};

void skin_vertical_bar(ScrollBarControl& bar, const std::string& path)
{
    Skin& skin = *Skin::instance();
    auto image = [&](const std::string& id) { return skin.find_image(path + id).GetImage(); };
    bar.set_background(image("/background"));
    // The order has to match the look numbers 0 to 3 passed to the bar. Look 2, for instance,
    // loads "/up/selected", "/down/selected" and "/thumb/selected" below the bar's path.
    const char* looks[] = {"/normal", "/active", "/selected", "/disabled"};
    for (int look = 0; look < 4; ++look) {
        bar.set_arrow_image(image(std::string("/up") + looks[look]), ScrollBarControl::decrease, look);
        bar.set_arrow_image(image(std::string("/down") + looks[look]), ScrollBarControl::increase, look);
        bar.set_thumb_image(image(std::string("/thumb") + looks[look]), look);
    }
}

void place(Control& control, const std::string& path)
{
    Skin& skin = *Skin::instance();
    control.set_position(skin.position(path));
    control.set_dimensions(skin.dimensions(path));
}

int current_music_percent()
{
    if (!Kivo::gApp)
        return 100;
    // Rounds to the nearest percent, as plain truncation could turn a volume of 0.29, whose
    // product may fall just below 29, into 28.
    return static_cast<int>(std::lround(Kivo::gApp->GetMusicVolume() * 100));
}

} // namespace

// Owns every control, spot and path of the screen. Members are built in the order they are
// declared, which matters where one takes another's address, as the walker does with the route.
// The object must stay where it was made, because the update callback captures its address and the
// hosts and bars hold pointers to its members.
struct ControlsScreen::Parts {
    Parts(Control& root, const std::vector<std::u16string>& lines, Kivo::Font* lines_font,
          const Kivo::Color& lines_color)
        : title(&root, under("title")),
          skinned_label(&root, under("skinned_label")),
          plain_label(&root, under("plain_label")),
          name_label(&root, under("name_label")),
          music_label(&root, under("music_label")),
          volume_label(&root, under("volume_label")),
          spinner_label(&root, under("spinner_label")),
          intro_label(&root, under("intro_label")),
          route_label(&root, under("route_label")),
          skinned(&root, under("skinned"), lines, lines_font, lines_color),
          skinned_bar(ScrollBarControl::vertical),
          plain(&root, under("plain"), lines, lines_font, lines_color),
          plain_bar(ScrollBarControl::vertical),
          name(root.impl(), under("name")),
          music(&root, under("music")),
          volume(root.impl(), under("volume")),
          spinner_host(&root, Skin::instance()->position(under("spinner")), {0, 0}),
          route_image(&root, under("route")),
          route(Skin::instance()->find_image(under("route")).GetImage()),
          walker(&route),
          walker_host(&root, Skin::instance()->position(under("route")), Skin::instance()->dimensions(under("route"))),
          replay(&root, under("replay"), under("link_style")),
          clear(&root, under("clear"), under("link_style")),
          back(&root, under("back")),
          intro(&root, std::make_shared<ControlsFontLoader>(), intro_animation)
    {
        // The scroll bars are constructed without a parent, unlike the other controls, so they
        // have to be added to the root by hand before they are placed and linked to their views.
        root.add_child(&skinned_bar);
        place(skinned_bar, under("skinned/bar"));
        skin_vertical_bar(skinned_bar, under("skinned/bar"));
        skinned_bar.set_callback(&skinned);
        root.add_child(&plain_bar);
        place(plain_bar, under("plain/bar"));
        plain_bar.use_default_images();
        plain_bar.set_callback(&plain);

        load_animation_spot(spinner, under("spinner"));
        // The host already stands at the spinner's skin position, so the spot goes to the host's
        // origin. Keeping a skin position here as well would shift it twice.
        spinner.set_position({0, 0});
        // The host was made with an empty size because the frame size is known only once the
        // animation is loaded.
        spinner_host.set_dimensions(animation_frame_size(spinner));
        spinner_host.add(&spinner);
        spinner.play();

        Kivo::Image* badge = Skin::instance()->find_image(under("route/walker")).GetImage();
        walker_badge.set_image(badge);
        if (badge)
            badge_size = {badge->GetWidth(), badge->GetHeight()};
        walker_badge.set_dimensions(badge_size);
        walker_host.add(&walker_badge);
        walker.set_speed(Skin::instance()->float_value(under("route/walker"), "speed", 90.0f));
        walker.set_loop(true);
        if (!route.empty()) {
            walker.start(false);
            // Places the badge at once, so it does not wait for the first update to reach the
            // start of the route.
            follow_walker();
        } else {
            // An empty route leaves the walker unstarted, so the badge is hidden and the update
            // callback below returns early.
            walker_badge.hide();
        }
        walker_host.set_on_update([this](float dt) {
            if (route.empty())
                return;
            walker.update(dt);
            follow_walker();
            // The badge is moved from outside its own update, so the host is marked dirty here to
            // have the new position drawn.
            walker_host.mark_dirty();
        });

        place(intro, under("intro"));
    }

    // Centres the badge on the walker's point, relative to the host that lies over the route
    // picture. At (100.6, 50.2) a badge of 24 by 20 goes to (101 - 12, 50 - 10), which is (89,
    // 40).
    void follow_walker()
    {
        const math::Vector2<float>& at = walker.current_position();
        walker_badge.set_position({static_cast<int>(std::lround(at.x)) - badge_size.width / 2,
                                   static_cast<int>(std::lround(at.y)) - badge_size.height / 2});
    }

    StaticText title;
    StaticText skinned_label;
    StaticText plain_label;
    StaticText name_label;
    StaticText music_label;
    StaticText volume_label;
    StaticText spinner_label;
    StaticText intro_label;
    StaticText route_label;
    ListView skinned;
    ScrollBarControl skinned_bar;
    ListView plain;
    ScrollBarControl plain_bar;
    EditBox name;
    ImageCheckButton music;
    Slidebar volume;
    SpotsHost spinner_host;
    AnimationSpot spinner;
    StaticImage route_image;
    // Must stay declared before the walker, whose constructor is given its address.
    PositionsPath route;
    PositionsPathWalker walker;
    SpotsHost walker_host;
    ImageSpot walker_badge;
    math::Dimensions2<int> badge_size;
    StringPushButton replay;
    StringPushButton clear;
    StringPushButton back;
    TextRenderControl intro;
    // Filled in by the ControlsScreen constructor after Parts is built; it is 0 until then.
    int line_count = 0;
};

ControlsScreen::ControlsScreen(ScreenSystem& system) : BasicScreen(system, controls_path)
{
    const std::string lines_path = under("lines");
    Skin& skin = *Skin::instance();
    const std::vector<std::u16string> lines = split_lines(skin.text(lines_path));
    parts_ = std::make_unique<Parts>(control(), lines, skin_font(lines_path), skin.color(lines_path));
    parts_->line_count = static_cast<int>(lines.size());

    Parts& p = *parts_;
    p.music.set_on_checked_changed([this](bool on) {
        Parts& q = *parts_;
        // Checking the button with the bar at 0 would leave the music silent, so the bar goes to
        // 100 first and the volume is then read from it.
        if (on && q.volume.value() == 0)
            q.volume.set_value(100);
        set_music_volume(on ? q.volume.value() : 0);
    });
    p.volume.set_on_change([this](int percent) {
        set_music_volume(percent);
        // The check follows the bar: dragging to 0 unchecks it, and any value above 0 checks it
        // again.
        parts_->music.set_checked(percent > 0);
    });
    p.replay.set_on_click([this] { parts_->intro.reset(); });
    p.clear.set_on_click([this] { parts_->name.set_text(u""); });
    p.back.set_on_click([this] { close(); });

    // Runs after the callbacks are set, since set_music may leave the volume change to one of
    // them. A music volume of 0.4 becomes set_music(true, 40), and silence becomes
    // set_music(false, 0).
    const int percent = current_music_percent();
    set_music(percent > 0, percent);
}

// Defined here because destroying the unique_ptr needs the complete Parts type, which the header
// only declares.
ControlsScreen::~ControlsScreen() = default;

void ControlsScreen::on_escape() { close(); }

void ControlsScreen::close()
{
    // pop_screen takes no argument, so without this test a late call could remove another screen
    // lying on top.
    if (screen_system().top_screen() == this)
        screen_system().pop_screen();
}

// The bar is set first because the check's callback reads its value. If the check already has the
// wanted state there is no change to react to, so the volume is applied directly; otherwise
// changing the check leaves that to the callback.
void ControlsScreen::set_music(bool on, int percent)
{
    parts_->volume.set_value(percent);
    if (parts_->music.checked() == on)
        set_music_volume(on ? parts_->volume.value() : 0);
    else
        parts_->music.set_checked(on);
}

// These accessors return references into Parts, which are valid only while the screen exists.
Control& ControlsScreen::skinned_list() const { return parts_->skinned; }
Control& ControlsScreen::skinned_list_content() const { return parts_->skinned.content; }
ScrollBarControl& ControlsScreen::skinned_bar() const { return parts_->skinned_bar; }
Control& ControlsScreen::plain_list() const { return parts_->plain; }
Control& ControlsScreen::plain_list_content() const { return parts_->plain.content; }
ScrollBarControl& ControlsScreen::plain_bar() const { return parts_->plain_bar; }
int ControlsScreen::line_count() const { return parts_->line_count; }
EditBox& ControlsScreen::name_box() const { return parts_->name; }
ImageCheckButton& ControlsScreen::music_check() const { return parts_->music; }
Slidebar& ControlsScreen::volume() const { return parts_->volume; }
StringPushButton& ControlsScreen::replay_button() const { return parts_->replay; }
StringPushButton& ControlsScreen::clear_button() const { return parts_->clear; }
StringPushButton& ControlsScreen::back_button() const { return parts_->back; }
AnimationSpot& ControlsScreen::spinner() const { return parts_->spinner; }
const PositionsPath& ControlsScreen::route() const { return parts_->route; }
PositionsPathWalker& ControlsScreen::walker() const { return parts_->walker; }
ImageSpot& ControlsScreen::walker_badge() const { return parts_->walker_badge; }
TextRenderControl& ControlsScreen::intro() const { return parts_->intro; }
StaticText& ControlsScreen::title() const { return parts_->title; }

} // namespace vanto::quobel
