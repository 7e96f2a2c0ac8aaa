/*
 * Runs a clock in seconds that decides which text boxes stand over an animation. Loading fills the
 * phrase and loop lists and then builds one hidden view per phrase, matched to it by index. While
 * a player exists, updates advance the clock, show or hide views by the phrase times and send the
 * clock back at the end of the current loop unless a click has set continue_. Editing the phrase
 * list through its accessor makes no views; load_phrases_from does.
 */
#include "quobel/gui/ComicPhrases.h"

#include "framework/pak/PakInterface.h"
#include "platform/text/CodePage.h"
#include "platform/window/MessageBox.h"
#include "quobel/ColorText.h"
#include "quobel/PakFiles.h"
#include "quobel/PropertyManagers.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/TextSpot.h"
#include "quobel/gui/TextSpotProp.h"
#include "quobel/xml/Document.h"
#include "vanto/log/Channels.h"
#include "vanto/io/MemoryStream.h"

namespace vanto::quobel {

namespace {

// The smallest records: every string empty.
constexpr std::uint32_t min_phrase_bytes = 4 + 4 + 7 * 4 + 4 + 4 + 4 + 3 * 4;
// Version, start and end at 4 bytes each. A phrase comes to 60: the version, three strings at 4
// each, eight integers and three floats. Both sums must follow any change to the records below.
constexpr std::uint32_t min_loop_bytes = 12;

// The field order is that of the file, not of the struct, and must match write_phrases one for
// one. The version is read only to step past it. good() is asked once at the end, so after a
// failure `p` may be partly filled and the caller drops it.
bool read_phrase(io::IStream& in, TextRenderControl::ComicsPhrase& p)
{
    std::uint32_t version = 0;
    in >> version >> p.text_path >> p.position.x >> p.position.y >> p.dimensions.width >> p.dimensions.height >>
        p.alignment >> p.rect_alignment_hor >> p.rect_alignment_ver >> p.font_name >> p.color_text >>
        p.chars_per_step >> p.step_time >> p.start_time >> p.end_time;
    return in.good();
}

Kivo::Color parse_color(const std::string& text)
{
    // The result of the parse is not checked; a text that leaves `color` untouched gives this
    // opaque black.
    Kivo::Color color(0, 0, 0, 255);
    properties::ValueText<Kivo::Color>::parse_argument(text, color);
    return color;
}

void show_box(const std::string& caption, const std::string& text)
{
    // Both strings are taken as Windows-1251 bytes, so a path shown here must be in that code page
    // to read correctly.
    platform::MessageBoxRequest box;
    box.caption = platform::Cp1251ToWide(caption);
    box.text = platform::Cp1251ToWide(text);
    box.icon = platform::MessageBoxIcon::Information;
    platform::ShowMessageBox(box);
}

} // namespace

TextRenderControl::TextRenderControl(Control* parent, std::shared_ptr<BaseFontLoader> font_loader,
                                     const std::string& animation_path,
                                     std::shared_ptr<BaseAnimationLoader> animation_loader)
    : Control(parent, std::string(), lang_property_manager_id),
      animation_path_(animation_path),
      font_loader_(std::move(font_loader))
{
    // A given loader is the only source: when it returns nothing, the skin is not asked. Without
    // an animation player_ stays null, on_update returns at once and only seek() or reset() moves
    // the clock.
    if (Kivo::PakFileExists(animation_path_)) {
        std::shared_ptr<a3d::Animation> animation;
        if (animation_loader)
            animation = animation_loader->load(animation_path_);
        else if (Skin* skin = Skin::instance())
            animation = skin->get_a3d_animation(animation_path_, true);
        if (animation) {
            player_ = std::make_shared<a3d::AnimationRender>();
            player_->set_animation(animation);
        }
    }
    // Done without an animation too, so that seek() and save_phrases() still have the phrases to
    // work on.
    load_phrases();
}

TextRenderControl::TextRenderControl(std::shared_ptr<BaseFontLoader> font_loader) : font_loader_(std::move(font_loader))
{
}

TextRenderControl::~TextRenderControl() = default;

std::string TextRenderControl::phrases_path(const std::string& animation_path)
{
    return Kivo::StripExtension(animation_path) + "_phrases.bin";
}

bool TextRenderControl::read_phrases(io::IStream& in, Phrases& phrases, Loops& loops)
{
    phrases.clear();
    loops.clear();
    std::uint32_t version = 0;
    in >> version;
    std::uint32_t count = 0;
    // A failed phrase count does not return here; the loop count is still tried, and good() at the
    // end decides the result.
    if (in.read_count(count, false, min_phrase_bytes)) {
        for (std::uint32_t i = 0; i < count; ++i) {
            // Appended only after a complete read, so no half-read record gets into the list. If
            // the third of five phrases fails, two are kept and the loops stay empty.
            auto phrase = std::make_shared<ComicsPhrase>();
            if (!read_phrase(in, *phrase))
                return false;
            phrases.push_back(std::move(phrase));
        }
    }
    if (in.read_count(count, false, min_loop_bytes)) {
        for (std::uint32_t i = 0; i < count; ++i) {
            auto loop = std::make_shared<ComicsLoop>();
            in >> version >> loop->loop_start >> loop->loop_end;
            if (!in.good())
                return false;
            loops.push_back(std::move(loop));
        }
    }
    return in.good();
}

void TextRenderControl::write_phrases(io::OStream& out, const Phrases& phrases, const Loops& loops)
{
    // Stream errors are left for the caller to ask for with good(). Null entries are not allowed
    // in either list.
    out << std::uint32_t(0) << static_cast<std::uint32_t>(phrases.size());
    for (const auto& p : phrases)
        out << std::uint32_t(0) << p->text_path << p->position.x << p->position.y << p->dimensions.width
            << p->dimensions.height << p->alignment << p->rect_alignment_hor << p->rect_alignment_ver << p->font_name
            << p->color_text << p->chars_per_step << p->step_time << p->start_time << p->end_time;
    out << static_cast<std::uint32_t>(loops.size());
    for (const auto& l : loops)
        out << std::uint32_t(0) << l->loop_start << l->loop_end;
}

void TextRenderControl::load_phrases()
{
    load_phrases_from(phrases_path(animation_path_));
}

void TextRenderControl::load_phrases_from(const std::string& path)
{
    // A missing file leaves the lists as they are, a file that cannot be opened empties them, and
    // a damaged one keeps the records before the damage. The views are rebuilt in all three cases.
    if (Kivo::PakFileExists(path)) {
        PakIFStream in;
        in.exceptions(0);
        in.open(path);
        if (in.is_open()) {
            if (!read_phrases(in, phrases_, loops_))
                warning_log().line() << "phrases '" << path << "' are damaged: " << phrases_.size()
                                     << " phrases and " << loops_.size() << " loops read" << std::endl;
        } else {
            phrases_.clear();
            loops_.clear();
        }
    }
    create_views();
}

void TextRenderControl::create_views()
{
    // Phrase i is shown by view i: the views follow the phrases anew.
    views_.clear();
    // Cleared after the views, which hold bare font pointers into this list.
    view_fonts_.clear();
    for (const auto& phrase : phrases_) {
        auto view = std::make_shared<TextSpotProp>(this, std::string(), std::string(), lang_property_manager_id,
                                                   lang_property_manager_id);
        TextSpot& spot = *view->spot();
        if (font_loader_) {
            // The spot gets only a bare pointer, so view_fonts_ keeps the font alive. A font that
            // fails to load is not listed, so this list need not run parallel to views_; on_draw
            // skips its view.
            std::shared_ptr<Kivo::Font> font = font_loader_->load(phrase->font_name);
            spot.set_font(font.get());
            if (font)
                view_fonts_.push_back(std::move(font));
        }
        view->set_text_key(phrase->text_path + "/@text");
        spot.set_position(phrase->position);
        spot.set_dimensions(phrase->dimensions);
        spot.set_alignment(phrase->alignment);
        spot.set_rect_alignment_hor(phrase->rect_alignment_hor);
        spot.set_rect_alignment_ver(phrase->rect_alignment_ver);
        spot.set_color(parse_color(phrase->color_text));
        view->set_typing(phrase->chars_per_step, phrase->step_time);
        view->restart_typing();
        // Views start hidden; on_update or seek() reveals them when their time comes.
        spot.hide();
        views_.push_back(std::move(view));
    }
}

bool TextRenderControl::save_phrases(const std::string& path)
{
    io::OMemoryStream out(true, 0);
    write_phrases(out, phrases_, loops_);
    // The data is built in memory first, so if that fails the file is not touched. The language
    // document is saved either way, and its outcome does not affect the result.
    const bool written = out.good() && xml::write_file_replacing(path, out.data());
    if (Skin* skin = Skin::instance())
        skin->save_language();
    if (!written) {
        io_error_log().line() << "phrases '" << path << "' not saved" << std::endl;
        show_box("Save", "Not saved: " + path);
        return false;
    }
    show_box("Save", "Saved");
    return true;
}

void TextRenderControl::reset()
{
    continue_ = false;
    current_loop_ = -1;
    // Needed because seek() hides only phrases that have ended: one running from 8 to 10 would
    // stay on screen after seek(0). paused_ is left alone.
    for (const auto& view : views_)
        view->spot()->hide();
    if (player_)
        player_->set_time(0);
    seek(0);
}

void TextRenderControl::seek(float time)
{
    time_ = time;
    // Moving both times together keeps the jump from counting as passing a loop start: with a loop
    // from 4 to 6, neither seek(4) nor seek(5) enters it, while seek(3.9) lets the next updates do
    // so.
    previous_time_ = time;
    for (std::size_t i = 0; i < phrases_.size() && i < views_.size(); ++i) {
        const ComicsPhrase& p = *phrases_[i];
        TextSpot& spot = *views_[i]->spot();
        // A visible phrase whose start still lies ahead matches neither branch and stays visible.
        // Revealing a phrase here does not restart its typing, as on_update does.
        if (p.end_time <= time)
            spot.hide();
        else if (!spot.visible() && p.start_time < time && time < p.end_time)
            spot.set_visible(true);
    }
    if (player_)
        player_->set_time(time);
}

AcceptResult TextRenderControl::accepts(const events::Event& event)
{
    return dynamic_cast<const events::KeyboardEvent*>(&event) != nullptr ||
           dynamic_cast<const events::CursorEvent*>(&event) != nullptr;
}

HandleResult TextRenderControl::handle(const events::Event& event)
{
    if (event.handler())
        return false;
    if (const auto* press = dynamic_cast<const SelectPressEvent*>(&event)) {
        const math::Point2<int> at = absolute_position();
        const math::Dimensions2<int> size = dimensions();
        const math::Point2<int> p = press->position();
        // The right and bottom edges are outside: at x 100 with width 50, 149 hits and 150 misses.
        // The flag only lets the running pass go on beyond its end; it does not cut the pass
        // short.
        if (p.x >= at.x && p.y >= at.y && p.x < at.x + size.width && p.y < at.y + size.height)
            continue_ = true;
    }
    return false;
}

void TextRenderControl::on_update(float dt)
{
    if (!player_)
        return;
    step_ = dt;
    if (!paused_) {
        time_ += dt;
        // Typing advances before new phrases are shown, so a phrase that appears in this update
        // starts with none of its dt used up.
        for (const auto& view : views_)
            if (view->spot()->visible())
                view->advance_typing(dt);
    }
    // While the control is hidden the clock still runs and previous_time_ follows it, so a loop
    // start passed in that time is not caught up later.
    if (visible()) {
        for (std::size_t i = 0; i < phrases_.size() && i < views_.size(); ++i) {
            const ComicsPhrase& p = *phrases_[i];
            TextSpotProp& view = *views_[i];
            TextSpot& spot = *view.spot();
            // A start after the end means no end: start 5 with end 0 shows from 5 on. Otherwise
            // the end is excluded, so 2 to 5 shows at 2 and is gone at 5, and equal times show
            // nothing.
            if (p.start_time <= time_ && (p.start_time > p.end_time || time_ < p.end_time)) {
                if (!spot.visible()) {
                    spot.set_visible(true);
                    view.restart_typing();
                }
            } else if (time_ >= p.end_time && spot.visible()) {
                spot.hide();
            }
        }
        if (!paused_)
            for (std::size_t j = 0; j < loops_.size(); ++j)
                if (previous_time_ < loops_[j]->loop_start && loops_[j]->loop_start <= time_) {
                    current_loop_ = static_cast<int>(j);
                    continue_ = false;
                }
        // The index is checked again because loops() lets callers shrink the list.
        if (current_loop_ >= 0 && static_cast<std::size_t>(current_loop_) < loops_.size()) {
            const ComicsLoop& loop = *loops_[static_cast<std::size_t>(current_loop_)];
            // Any overshoot is dropped: with a loop from 4 to 6, a clock at 6.03 goes to 4, not
            // 4.03. previous_time_ then becomes 4 as well, so the next pass does not count as a
            // new entry.
            if (loop.loop_end <= time_ && !continue_)
                time_ = loop.loop_start;
        }
    }
    step_ = time_ - previous_time_;
    previous_time_ = time_;
    if (!paused_)
        player_->update(dt);
}

void TextRenderControl::on_draw(Kivo::Graphics& g)
{
    // Drawn first so that the phrases lie on top; hiding the animation leaves them on screen.
    if (!hide_animation_ && player_)
        player_->draw(g);
    for (const auto& view : views_)
        if (view->spot()->font())
            view->spot()->draw(&g);
}

} // namespace vanto::quobel
