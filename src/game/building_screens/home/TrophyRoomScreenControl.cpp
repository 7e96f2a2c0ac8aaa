/*
 * Runs the trophy room from a single clock: on_update adds the frame time, and layout marks decide
 * when lines start and end, when the new trophy lands and when the exit slides in. Clicks and the
 * end of the game only push that clock forward, so the next update performs whatever was skipped.
 * Pointer moves choose a hovered trophy by pixel, and the update then grows or retires its card.
 * Leaving freezes the room into a snapshot that on_draw fades. set_new_trophy must come before the
 * first update if the button is to carry the ceremony caption.
 */
#include "game/building_screens/home/TrophyRoomScreenControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/base/ControlMovers.h"
#include "game/interface/PanelTooltip.h"
#include "game/scene/SceneResources.h"
#include "game/interface/ShopSupport.h"
#include "game_framework/LanguageId.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/ResourceLoaders.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/render/ImageUtils.h"

#include "framework/display/DDImage.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/MTRand.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/Sound.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "quobel/xml/Document.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/util/Text.h"
#include "quobel/ContentNumbers.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

constexpr int screen_width = 1024;
constexpr int screen_height = 768;

std::u16string trophy_decimal(long long value)
{
    const std::string digits = std::to_string(value);
    // Widening char by char is enough because to_string yields only ASCII digits and a minus sign.
    return std::u16string(digits.begin(), digits.end());
}

std::u16string format(const std::string& key, const std::u16string& param, const std::u16string& value)
{
    quobel::Skin* skin = quobel::Skin::instance();
    // Without a skin the bare value is returned, so the fourth place reads "4" with no words
    // around it.
    return skin ? skin->format_text(key, {{param, value}}) : value;
}

// The path is loaded into a sound id, and playing that id gives a separate play id. Load, play and
// release deal in the first kind of number, playing and stop in the second, so the two must not be
// mixed.
TrophyRoomScreenControl::Voices game_voices()
{
    return {[](const std::string& path) { return quobel::load_sound(path, false); },
            [](int id) { return quobel::play_sound(id, false); }, [](int play) { return quobel::is_sound_playing(play); },
            [](int play) { quobel::stop_sound(play); }, [](int id) { quobel::release_sound(id); }};
}

bool has_pixel(const quobel::a3d::AnimationRender& player, const math::Point2<int>& point)
{
    // The top eight bits are the pixel's alpha, so even a faint pixel counts as a hit while the
    // fully transparent surroundings of a trophy do not.
    return (player.get_pixel(point.x, point.y) >> 24) != 0;
}

} // namespace

// --- The card ------------------------------------------------------------------------

gui::SpotsPanel trophy_card_panel(const Trophies::Trophy& trophy, const std::shared_ptr<BaseImageLoader>& images,
                                  const std::shared_ptr<BaseFontLoader>& fonts, const std::string& layout_path,
                                  const std::string& manager_id)
{
    quobel::QuobelPropertyHolder layout(layout_path, manager_id);
    gui::SpotsPanel panel;
    panel.add_spot(gui::make_text_spot_with_text(skin_text("root/task_names/@" + trophy.name), layout_path + "/title",
                                                 manager_id, fonts));
    // The unsigned cast sends a negative place down the text branch instead of asking for a medal:
    // -1 becomes 4294967295, which is above 2. Adding one then wraps it to 0, and the line shows
    // "0". Ordinary places count from zero, so 0 loads medal_1 and 3 is written as "4".
    const auto place = static_cast<std::uint32_t>(trophy.place);
    if (place <= 2) {
        const std::shared_ptr<Kivo::Image> medal =
            images ? images->load("gui/windows/trophies/medals/medal_" + std::to_string(place + 1)) : nullptr;
        panel.add_spot(gui::make_image_spot_with_image(medal, layout_path + "/medal", manager_id, images));
    } else {
        panel.add_spot(gui::make_text_spot_with_text(
            format("root/trophy_room/places/@tooltip_info_text", u"%place%",
                   trophy_decimal(static_cast<std::uint32_t>(place + 1))),
            layout_path + "/place", manager_id, fonts));
    }
    const int gap = layout.get_int("description_offset_y", 20);
    math::Point2<int> offset{0, 0};
    for (const std::u16string& task : trophy.tasks) {
        auto line = gui::make_text_spot_with_text(task, layout_path + "/description", manager_id, fonts);
        line->set_offset(offset);
        // The height is read from the finished spot, so a taller task pushes down everything after
        // it.
        const int height = line->dimensions().height;
        auto check = gui::make_image_spot(layout_path + "/check", manager_id, images);
        check->set_offset({offset.x, offset.y + (height + gap) / 2});
        panel.add_spot(line);
        panel.add_spot(check);
        offset.y += height + gap;
    }
    return panel;
}

std::shared_ptr<Kivo::Image> create_tooltip_info(const Trophies::Trophy& trophy,
                                                 const std::shared_ptr<BaseImageLoader>& images,
                                                 const std::shared_ptr<BaseFontLoader>& fonts,
                                                 const std::string& layout_path, const std::string& manager_id)
{
    vanto::ScopeProfiler scope("create_tooltip_info(const Trophies::Trophy& trophy)");
    // The card is drawn twice over: the spots are first flattened into one picture, which becomes
    // the content of a framed tooltip, and that tooltip is then rendered to the image returned.
    // Later frames only scale and fade this image and lay out no text.
    gui::SpotsPanel panel = trophy_card_panel(trophy, images, fonts, layout_path, manager_id);
    auto content = std::make_shared<quobel::StaticImage>();
    content->set_shared_image(draw_panel_picture(panel));
    const std::string frame_path = "root/common/tooltips/trophy_room";
    quobel::Tooltip card(frame_path);
    quobel::QuobelPropertyHolder frame(frame_path, manager_id);
    const std::string frame_name = frame.text("frame_image", "");
    // The tooltip receives a raw pointer, so this local keeps the frame picture held while
    // create_control_image draws the card. A missing loader or an empty frame name gives a null
    // background.
    const std::shared_ptr<Kivo::Image> frame_image = images && !frame_name.empty() ? images->load(frame_name) : nullptr;
    card.set_background(frame_image.get());
    card.set_content(content);
    return create_control_image(card);
}

TrophyRoomScreenControl::TooltipRenderable::TooltipRenderable(std::shared_ptr<Kivo::Image> image,
                                                              std::string trophy_name, float show_scale_k,
                                                              float show_alpha_k, float hide_scale_k,
                                                              float hide_alpha_k)
    : image_(std::move(image)), trophy_name_(std::move(trophy_name)), show_scale_k_(show_scale_k),
      show_alpha_k_(show_alpha_k), hide_scale_k_(hide_scale_k), hide_alpha_k_(hide_alpha_k)
{
}

// Scale and alpha run at their own speeds, and the state changes only when both have arrived. At a
// speed of 5 either takes 0.2 seconds. Hiding starts from the current values, so a card caught at
// 0.4 shrinks from 0.4 without first growing to full size.
void TrophyRoomScreenControl::TooltipRenderable::on_update(float dt)
{
    if (state_ == appearing) {
        scale_ = std::clamp(scale_ + dt * show_scale_k_, 0.0f, 1.0f);
        alpha_ = std::clamp(alpha_ + dt * show_alpha_k_, 0.0f, 1.0f);
        // Comparing floats for equality works here because clamp returns the bound itself once a
        // value reaches or passes it.
        if (scale_ == 1.0f && alpha_ == 1.0f)
            state_ = shown;
    } else if (state_ == hiding) {
        scale_ = std::clamp(scale_ - dt * hide_scale_k_, 0.0f, 1.0f);
        alpha_ = std::clamp(alpha_ - dt * hide_alpha_k_, 0.0f, 1.0f);
        if (scale_ == 0.0f && alpha_ == 0.0f) {
            state_ = gone;
            // The owner polls is_dead() after each update and drops the card then.
            kill();
        }
    }
}

math::Point2<int> TrophyRoomScreenControl::TooltipRenderable::resting_corner() const
{
    const int w = image_ ? image_->GetWidth() : 0;
    const int h = image_ ? image_->GetHeight() : 0;
    // A card 200 by 150 anchored at (1000, 100) starts at (900, -50), is pushed down to (900, 0),
    // and then left to (824, 0) on a 1024-wide screen. The right and bottom limits are applied
    // last, so a card wider than the screen keeps its right edge in view and loses its left.
    math::Point2<int> corner{anchor.x - w / 2, anchor.y - h};
    corner.x = std::max(corner.x, 0);
    corner.y = std::max(corner.y, 0);
    if (corner.x + w > screen.width)
        corner.x = screen.width - w;
    if (corner.y + h > screen.height)
        corner.y = screen.height - h;
    return corner;
}

void TrophyRoomScreenControl::TooltipRenderable::on_draw(Kivo::Graphics& g)
{
    if (!image_)
        return;
    const math::Point2<int> corner = resting_corner();
    // The corner travels from the anchor to its resting place in step with the scale, which keeps
    // the card growing out of one point. For a 200 by 100 card anchored at (500, 400), the corner
    // rests at (400, 300) and at half scale is (450, 350), with the bottom centre still on the
    // anchor.
    const float x = static_cast<float>(anchor.x) + static_cast<float>(corner.x - anchor.x) * scale_;
    const float y = static_cast<float>(anchor.y) + static_cast<float>(corner.y - anchor.y) * scale_;
    quobel::draw_image_scaled_alpha(image_.get(), &g, x, y, alpha_, scale_, 0);
}

// --- The room ------------------------------------------------------------------------

std::map<int, std::vector<std::u16string>>& TrophyRoomScreenControl::place_phrases()
{
    // One map serves every room and outlives each of them, so texts already read stay in use until
    // clear_texts() empties them. Keys are zero-based places.
    static std::map<int, std::vector<std::u16string>> phrases;
    return phrases;
}

std::map<std::string, std::u16string>& TrophyRoomScreenControl::task_set_texts()
{
    static std::map<std::string, std::u16string> texts;
    return texts;
}

void TrophyRoomScreenControl::clear_texts()
{
    place_phrases().clear();
    task_set_texts().clear();
}

TrophyRoomScreenControl::TrophyRoomScreenControl(std::shared_ptr<Kivo::Image> hero_picture,
                                                 const std::string& character_set, const Trophies& trophies,
                                                 std::shared_ptr<BaseAnimationLoader> animations,
                                                 std::shared_ptr<BaseImageLoader> images,
                                                 std::shared_ptr<BaseFontLoader> fonts)
    : trophies_(trophies), animation_loader_(std::move(animations)), image_loader_(std::move(images)),
      font_loader_(std::move(fonts)), path_(game_screen_layout_path("trophies")), voices_(game_voices())
{
    set_dimensions({screen_width, screen_height});
    // The button and its mover are created before the early return below because the destructor
    // and on_update use both without a null check.
    exit_button_ = std::make_shared<gui::ButtonWithSpots>();
    exit_mover_ = std::make_unique<MoveControlsController>("root/common/arrive_controllers/exit_button", manager);
    // With no such property manager the room stays bare: no holder, pictures, shelf or texts, and
    // the exit button is never added as a child.
    if (quobel::PropertyManagers::find_by_id(manager) == nullptr)
        return;
    holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager, math::Point2<int>{0, 0},
                                                             math::Dimensions2<int>{screen_width, screen_height});
    quobel::QuobelPropertyHolder layout(path_, manager);
    folder_ = layout.text("folder", folder_);
    // Each setting passes its own current value as the default, so a key absent from the layout
    // leaves the member's initial value in force.
    time_to_first_talk_ = layout.get_float("time_to_first_talk", time_to_first_talk_);
    time_to_end_first_talk_ = layout.get_float("time_to_end_first_talk", time_to_end_first_talk_);
    time_to_second_talk_ = layout.get_float("time_to_second_talk", time_to_second_talk_);
    time_to_end_second_talk_ = layout.get_float("time_to_end_second_talk", time_to_end_second_talk_);
    time_to_show_trophy_ = layout.get_float("time_to_show_trophy", time_to_show_trophy_);
    show_scale_k_ = layout.get_float("show_scale_k", show_scale_k_);
    show_alpha_k_ = layout.get_float("show_alpha_k", show_alpha_k_);
    hide_scale_k_ = layout.get_float("hide_scale_k", hide_scale_k_);
    hide_alpha_k_ = layout.get_float("hide_alpha_k", hide_alpha_k_);

    if (image_loader_)
        background_ = image_loader_->load(folder_ + "/trophyroom");
    speaker_ = player_of(folder_ + "/dumb_speaking_anim/dumb_speaking");
    dust_ = player_of(folder_ + "/dumb_speaking_anim/air_dust");
    if (hero_picture) {
        painting_ = player_of(folder_ + "/dumb_speaking_anim/painting");
        if (painting_) {
            const std::string scale_name = character_set + "_painting_scale_k";
            const float scale = quobel::content_scale(layout.get_float(scale_name, 1.0f), quobel::content_scale_limit,
                                                      1.0f, path_, scale_name);
            const math::Vector2<int> offset = layout.get_vector(character_set + "_painting_offset", {0, 0});
            const math::Dimensions2<int> size = layout.get_dimensions("painting_dim", {128, 256});
            auto texture = std::make_shared<Kivo::MemoryImage>();
            // The clamp keeps the texture usable whatever the layout says: a side of 0 becomes 1
            // and one of 9000 becomes 4096.
            texture->Create(std::clamp(size.width, 1, 4096), std::clamp(size.height, 1, 4096));
            texture->Clear();
            {
                // The inner block ends the Graphics object's life before the finished texture is
                // handed to the painting.
                Kivo::Graphics g(texture.get());
                quobel::draw_image_scaled_alpha(hero_picture.get(), &g, static_cast<float>(offset.x),
                                                static_cast<float>(offset.y), 1.0f, scale, 0);
            }
            // The hero's picture takes the place of the animation's "@character" texture, so it
            // moves with the painting.
            painting_->set_texture("@character", texture);
        }
    }
    for (const Trophies::Trophy& trophy : trophies_.trophies) {
        std::shared_ptr<quobel::a3d::AnimationRender> player = trophy_player(trophy.name, "");
        if (!player)
            continue;
        // Old trophies are set to their end time and never updated afterwards, which holds them on
        // the last frame. A trophy with no animation gets no shelf entry, so it can be neither
        // drawn nor pointed at, and every entry here has a player that is not null.
        player->set_time(player->play_time());
        shelf_.push_back({trophy.name, player});
    }

    const std::string exit_path = path_ + "/exit";
    auto exit_holder = std::make_shared<quobel::PropertyControlHolder>(exit_button_.get(), exit_path, manager);
    exit_button_->add_spot(gui::make_image_button_spot(exit_path + "/back", manager, image_loader_), 0);
    if (design_mode_value.value()) {
        const math::Point2<int> extent = exit_button_->extent();
        exit_holder->set_dimensions({extent.x, extent.y});
    }
    exit_button_->set_holder(exit_holder);
    exit_button_->set_on_click([this] { exit(); });
    add_child(exit_button_.get());
    // The position is read only after the holder is set, and is taken as the place to slide to.
    // The hidden place has the same x with the button's top at the screen's bottom edge: (800,
    // 650) gives (800, 768). The button waits there until show_exit_button().
    const math::Point2<int> shown = exit_button_->position();
    const math::Point2<int> hidden{shown.x, screen_height};
    exit_mover_->add_control(exit_mover_name, exit_button_.get(), shown, hidden);
    exit_button_->set_position(hidden);

    // Either map being empty triggers a full reread, so a language document that lacks one of the
    // two sections is read again by each new room.
    if (place_phrases().empty() || task_set_texts().empty())
        init_task_texts();
}

// Both lines are ended first, which stops and releases any voice still held; end_line does no harm
// for a line that never began. The mover goes next because it was given a raw pointer to the
// button.
TrophyRoomScreenControl::~TrophyRoomScreenControl()
{
    for (const bool first : {true, false})
        end_line(first);
    exit_mover_.reset();
    exit_button_->detach();
}

std::shared_ptr<quobel::a3d::AnimationRender> TrophyRoomScreenControl::player_of(const std::string& name) const
{
    if (!animation_loader_)
        return nullptr;
    quobel::a3d::AnimationRef animation = animation_loader_->load(name);
    if (!animation)
        return nullptr;
    // Every call makes a new player with its own time, so a trophy's highlight runs without
    // disturbing the frozen player on the shelf. Callers must expect null when the loader or the
    // animation is absent.
    auto player = std::make_shared<quobel::a3d::AnimationRender>();
    player->set_animation(animation);
    return player;
}

std::shared_ptr<quobel::a3d::AnimationRender> TrophyRoomScreenControl::trophy_player(const std::string& name,
                                                                                     const char* suffix) const
{
    // A name from a saved game becomes a resource path only when it is a
    // plain scene name.
    if (!is_valid_scene_name(name)) {
        vanto::warning_log().line() << "trophy room: the trophy name '" << name
                                    << "' is not a scene name; it has no animation";
        return nullptr;
    }
    return player_of(folder_ + "/trophies_anim/" + name + suffix);
}

void TrophyRoomScreenControl::init_task_texts()
{
    vanto::ScopeProfiler scope("TrophyRoomScreenControl::init_task_texts");
    // The maps are emptied before loading, so a document that fails to load leaves them empty and
    // the next room tries again.
    clear_texts();
    quobel::xml::Document document;
    if (!document.load(language_text_file_path()))
        return;
    if (const quobel::xml::NodePtr places = quobel::xml::find_node(document, "root/trophy_room/places")) {
        for (const quobel::xml::NodePtr& child : places->children()) {
            int number = 1;
            if (!vanto::parse_trailing_number(child->name(), &number))
                number = 1;
            // The number at the end of the node's name counts from one and the key from zero, so a
            // name ending in 2 fills place 1. A name without a number counts as 1. Nodes sharing a
            // number add to the same list, and the order of attributes matters because start_line
            // builds the voice file's number from the phrase's index.
            std::vector<std::u16string>& list = place_phrases()[number - 1];
            for (const quobel::xml::Attribute& attribute : child->attributes())
                list.push_back(attribute.text());
        }
    }
    if (const quobel::xml::NodePtr tasks = quobel::xml::find_node(document, "root/trophy_room/tasks"))
        for (const quobel::xml::Attribute& attribute : tasks->attributes())
            task_set_texts()[attribute.name()] = attribute.text();
}

void TrophyRoomScreenControl::set_new_trophy(const Trophies::Trophy& trophy)
{
    // The trophy is copied, so the caller's object may go away. ceremony_ is set together with it,
    // and the ceremony code relies on that when it dereferences new_trophy_ unchecked.
    new_trophy_ = std::make_shared<Trophies::Trophy>(trophy);
    ceremony_ = true;
}

void TrophyRoomScreenControl::set_end_of_game()
{
    end_of_game_ = true;
    // The clock is never moved back. From 4 seconds it jumps to 11 with the default marks; the
    // trophy's mark at 5 is then also past, so the next update still puts the trophy on its shelf.
    if (clock_ < time_to_second_talk_)
        clock_ = time_to_second_talk_;
    // A first line already spoken is cut at the next update, as a click
    // past it cuts it; one not yet begun never starts.
    first_talk_started_ = true;
}

// Picks the line's text, builds its spot and tries to play its voice. The started flag is set
// whatever happens, so a missing phrase or sound leads to a silent or empty line that ends on the
// clock, not to another attempt every frame.
void TrophyRoomScreenControl::start_line(bool first)
{
    auto panel = std::make_shared<gui::SpotsPanel>();
    std::u16string text;
    std::string voice;
    const std::string voices = "data_" + get_language_id() + "/voices/trophy_room/";
    if (first) {
        first_talk_started_ = true;
        int phrase = -1;
        const auto found = place_phrases().find(new_trophy_->place);
        if (found != place_phrases().end() && !found->second.empty()) {
            // The cast to unsigned keeps a negative random number from giving a negative index.
            phrase = static_cast<int>(static_cast<unsigned>(Kivo::Rand()) % found->second.size());
            text = found->second[static_cast<std::size_t>(phrase)];
        }
        // Place 1 with phrase index 2 gives "places/place_2/phrase_3". When the place has no
        // phrases both parts fall to zero, "places/place_0/phrase_0". The sum is done in long long
        // so the largest int cannot overflow.
        const int place = phrase < 0 ? -1 : new_trophy_->place;
        voice = voices + "places/place_" + std::to_string(static_cast<long long>(place) + 1) + "/phrase_" +
                std::to_string(phrase + 1);
    } else {
        second_talk_started_ = true;
        const auto found = task_set_texts().find(new_trophy_->name);
        if (found != task_set_texts().end())
            text = found->second;
        if (is_valid_scene_name(new_trophy_->name))
            voice = voices + "tasks/" + new_trophy_->name;
        else
            vanto::warning_log().line() << "trophy room: the trophy name '" << new_trophy_->name
                                        << "' is not a scene name; its line has no voice";
    }
    panel->add_spot(gui::make_text_spot_with_text(text, path_ + (first ? "/first_text" : "/second_text"), manager,
                                                  font_loader_));
    int sound = voice.empty() ? -1 : voices_.load(voice);
    int play = sound == -1 ? 0 : voices_.play(sound);
    // A silent sound system takes the play but never plays it: the line
    // then keeps its own times, as a missing voice does, instead of ending
    // in the next update.
    if (play != 0 && !voices_.playing(play)) {
        if (voices_.stop)
            voices_.stop(play);
        play = 0;
    }
    // A sound that is not playing is released at once. From here on the two handles agree: either
    // both are real, or the sound is -1 and the play is 0.
    if (play == 0 && sound != -1) {
        voices_.release(sound);
        sound = -1;
    }
    if (first) {
        first_text_ = panel;
        first_line_ = text;
        first_voice_path_ = voice;
        first_voice_ = sound;
        first_voice_play_ = play;
    } else {
        second_text_ = panel;
        second_line_ = text;
        second_voice_path_ = voice;
        second_voice_ = sound;
        second_voice_play_ = play;
    }
}

// Dropping the panel is what marks the line as over, since on_update tests the text pointer. The
// voice is stopped before its sound is released, and resetting both handles makes a second call
// harmless.
void TrophyRoomScreenControl::end_line(bool first)
{
    int& play = first ? first_voice_play_ : second_voice_play_;
    int& sound = first ? first_voice_ : second_voice_;
    (first ? first_text_ : second_text_).reset();
    if (play != 0 && voices_.stop)
        voices_.stop(play);
    if (sound != -1 && voices_.release)
        voices_.release(sound);
    play = 0;
    sound = -1;
}

void TrophyRoomScreenControl::show_exit_button()
{
    // on_update calls this every frame once the exit is due, so the check keeps the slide from
    // being started again while it runs or after it has finished.
    if (!exit_mover_->is_showing(exit_mover_name) && !exit_mover_->is_shown(exit_mover_name))
        exit_mover_->show(exit_mover_name);
}

void TrophyRoomScreenControl::on_update(float dt)
{
    vanto::ScopeProfiler scope("TrophyRoomScreenControl::on_update");
    // The caption waits for the first update because set_new_trophy can only be called after
    // construction. It is added once, so a trophy set later does not change it.
    if (!caption_set_ && holder_) {
        caption_set_ = true;
        exit_button_->add_spot(
            gui::make_text_button_spot_with_text(
                skin_text(ceremony_ ? "root/buttons/@exit_trophy_room" : "root/buttons/@exit_trophy_room_home"),
                path_ + "/exit/text", manager, font_loader_),
            0);
    }
    // The mover is updated ahead of the leaving branch so that the button can slide away while the
    // room fades.
    exit_mover_->update(dt);
    if (leaving_) {
        // Fade falls by one per second, so updates of 0.25 raise done_ on the fourth. The early
        // return stops the ceremony clock, and a voice still playing is no longer followed; the
        // destructor ends it.
        fade_ -= dt;
        if (fade_ <= 0.0f) {
            fade_ = 0.0f;
            done_ = true;
        }
        return;
    }
    clock_ += dt;
    // A line's clock waits for its voice, and moves on when it ends early.
    const auto follow_voice = [this, dt](const std::shared_ptr<gui::SpotsPanel>& text, int play, float end) {
        if (!text || play == 0)
            return;
        const bool playing = voices_.playing(play);
        // With an end mark of 10 and dt of 0.1, a voice still playing at 10.05 puts the clock back
        // to 9.95, so the text stays up. Once the voice stops, the clock jumps to 10 and the line
        // ends in this same update. A click that jumped to 11 still cuts the line, because taking
        // off one dt leaves the clock past 10.
        if (playing && clock_ >= end)
            clock_ -= dt;
        else if (!playing && clock_ < end)
            clock_ = end;
    };
    follow_voice(first_text_, first_voice_play_, time_to_end_first_talk_);
    follow_voice(second_text_, second_voice_play_, time_to_end_second_talk_);

    if (ceremony_) {
        // The running animation is advanced before a new one can be created, so the new trophy is
        // first drawn at its start. Resetting the pointer at the end only stops the updates: the
        // shelf shares the same player and keeps it on its last frame.
        if (new_trophy_anim_) {
            new_trophy_anim_->update(dt);
            if (new_trophy_anim_->get_time() >= new_trophy_anim_->play_time())
                new_trophy_anim_.reset();
        }
        if (!trophy_shown_ && clock_ >= time_to_show_trophy_) {
            trophy_shown_ = true;
            new_trophy_anim_ = trophy_player(new_trophy_->name, "");
            if (new_trophy_anim_)
                shelf_.push_back({new_trophy_->name, new_trophy_anim_});
        }
        // The first line is handled before the second, so when a click skips ahead the old voice
        // is stopped before the next one starts.
        if (first_talk_started_) {
            if (first_text_ && clock_ >= time_to_end_first_talk_)
                end_line(true);
        } else if (clock_ >= time_to_first_talk_) {
            start_line(true);
        }
        if (second_talk_started_) {
            if (second_text_ && clock_ >= time_to_end_second_talk_)
                end_line(false);
        } else if (clock_ >= time_to_second_talk_) {
            start_line(false);
        }
        if (speaker_)
            speaker_->update(dt);
        if (clock_ >= time_to_end_second_talk_)
            show_exit_button();
    } else {
        show_exit_button();
    }
    for (const auto& player : {dust_, painting_, hover_anim_})
        if (player)
            player->update(dt);

    if (tooltip_) {
        // Once told to hide, a card finishes hiding even if the pointer comes back to its trophy.
        // Only one card exists at a time, and the next is made below as soon as the old one is
        // gone.
        if (tooltip_->trophy_name() != hovered_)
            tooltip_->start_hiding();
        tooltip_->update(dt);
        if (tooltip_->is_dead())
            tooltip_.reset();
    }
    if (!hovered_.empty() && !tooltip_) {
        // The new trophy is tried first because the list copied at construction need not contain
        // it.
        const Trophies::Trophy* trophy = new_trophy_ && new_trophy_->name == hovered_
                                             ? new_trophy_.get()
                                             : find_trophy(trophies_, hovered_);
        if (trophy != nullptr) {
            tooltip_ = std::make_shared<TooltipRenderable>(
                create_tooltip_info(*trophy, image_loader_, font_loader_, path_ + "/tooltip", manager), hovered_,
                show_scale_k_, show_alpha_k_, hide_scale_k_, hide_alpha_k_);
            // The card stays anchored where the cursor was when it opened and does not follow
            // later moves over the same trophy.
            tooltip_->anchor = cursor_;
            tooltip_->screen = {screen_width, screen_height};
        }
    }
}

std::string TrophyRoomScreenControl::trophy_under(const math::Point2<int>& point) const
{
    // The shelf is searched from the back because later entries are drawn over earlier ones, so
    // the topmost trophy wins. The new trophy cannot be pointed at until its arrival animation has
    // finished.
    for (auto entry = shelf_.rbegin(); entry != shelf_.rend(); ++entry) {
        if (new_trophy_anim_ && new_trophy_ && entry->name == new_trophy_->name)
            continue;
        if (entry->player && has_pixel(*entry->player, point))
            return entry->name;
    }
    return {};
}

quobel::AcceptResult TrophyRoomScreenControl::accepts(const quobel::events::Event&)
{
    return true;
}

quobel::HandleResult TrophyRoomScreenControl::handle(const quobel::events::Event& event)
{
    // An event already addressed to another control is left alone. All others are reported as
    // handled, including kinds that change nothing here.
    if (event.handler() != nullptr && event.handler() != this)
        return false;
    if (const auto* moved = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        cursor_ = moved->position();
        const std::string name = trophy_under(cursor_);
        // The highlight is replaced only when the name changes, so moving within one trophy does
        // not restart its animation.
        if (name != hovered_) {
            hover_anim_.reset();
            hovered_ = name;
            if (!hovered_.empty())
                hover_anim_ = trophy_player(hovered_, "_active");
        }
    } else if (dynamic_cast<const quobel::SelectPressEvent*>(&event) != nullptr) {
        // A click moves the clock to the next mark ahead.
        if (clock_ < time_to_first_talk_)
            clock_ = time_to_first_talk_;
        else if (clock_ < time_to_second_talk_)
            clock_ = time_to_second_talk_;
        else if (clock_ < time_to_end_second_talk_)
            clock_ = time_to_end_second_talk_;
    }
    return true;
}

void TrophyRoomScreenControl::on_draw(Kivo::Graphics& g)
{
    // Once the snapshot exists it stands for the whole room, and none of the live parts are drawn.
    if (snapshot_) {
        if (fade_ > 0.0f)
            quobel::draw_image_alpha(snapshot_.get(), &g, 0.0f, 0.0f, fade_, 0);
        return;
    }
    if (background_)
        quobel::draw_image(background_.get(), &g, 0.0f, 0.0f);
    if (painting_)
        painting_->draw(g);
    if (ceremony_ && speaker_)
        speaker_->draw(g);
    if (dust_)
        dust_->draw(g);
    for (const ShelfEntry& entry : shelf_)
        if (entry.name != hovered_)
            entry.player->draw(g);
    if (hover_anim_)
        hover_anim_->draw(g);
    if (ceremony_) {
        if (first_text_)
            first_text_->draw(g);
        if (second_text_)
            second_text_->draw(g);
    }
    if (tooltip_)
        tooltip_->draw(g);
}

// The room's picture, whole and opaque, covers everything behind it until
// the room fades out over a snapshot.
bool TrophyRoomScreenControl::draws_opaque(math::Point2<int>& origin, math::Dimensions2<int>& size)
{
    auto* picture = dynamic_cast<Kivo::MemoryImage*>(background_.get());
    if (snapshot_ || !picture || picture->parent != nullptr || picture->isVolatile)
        return false;
    picture->CommitBits();
    if (picture->hasAlpha || picture->hasTrans)
        return false;
    // A surface copied with a colour key leaves the key's pixels as they were.
    if (auto* surface = dynamic_cast<Kivo::DDImage*>(picture); surface && surface->surface &&
                                                                surface->surface->ColorKey())
        return false;
    origin = {0, 0};
    size = {picture->GetWidth(), picture->GetHeight()};
    return true;
}

void TrophyRoomScreenControl::exit()
{
    if (leaving_)
        return;
    if (on_exit)
        on_exit();
    fade_ = 1.0f;
    leaving_ = true;
    exit_button_->hide();
    snapshot_ = create_control_image(*this);
    exit_button_->set_visible(true);
    exit_mover_->hide(exit_mover_name);
}

} // namespace vanto::quobel_game::vor_lane
