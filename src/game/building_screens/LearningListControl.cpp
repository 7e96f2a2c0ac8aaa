/*
 * Teaches the hero in paid lessons, with the lessons, their stored progress and the wording
 * reached through hooks such as find_lesson, lesson_progress and words. add_lesson_button turns
 * that state into a button, and its click leads to take_lesson. There the refusals come first,
 * then the charge, the time and the progress, and last the buttons are marked for rebuilding.
 * While a button has its tooltip, the scene's interface object previews the time the hero would
 * have left; time_preview works it out with the same time test as take_lesson.
 */
#include "game/building_screens/LearningListControl.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/Catalogues.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/interface/ImageProgressSpots.h"
#include "game/scene/NotEatAlarm.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/ResourceLoaders.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

// A float that is a number, or 0.
float number_or_zero(float value) { return std::isfinite(value) ? value : 0.0f; }

} // namespace

std::u16string LearningListControl::decimal(long long value) { return widen(std::to_string(value)); }

LearningListControl::LearningListControl(Scene& scene, const std::string& layout_key, std::string back_image,
                                         std::string title_key)
    : ScrolledListControl(scene, layout_key, "/panel"), back_image_(std::move(back_image))
{
    if (has_common_layout()) {
        auto title = std::make_shared<gui::SpotsPanelTextSpot>(layout_path() + "/title/text", manager, game_fonts());
        title->set_text(skin_text(title_key));
        title->set_style(title_text_style_path());
        title->load();
        title_.add_spot(title);
    }
    // Without a game or a session no handler is registered, and the list then does not hear of
    // job_maked_id.
    if (scene.game() != nullptr && scene.game()->session() != nullptr) {
        job_maked_ = std::make_unique<logic::PacketActionRegistrator>(scene.dispatcher());
        job_maked_->add_handler(job_maked_id, [this](const logic::BaseAction&) { on_job_maked(); });
    }
    // Marks the list instead of filling it here, because a virtual hook called during construction
    // would not reach a derived class.
    set_buttons_dirty();
}

LearningListControl::~LearningListControl()
{
    // The handler captures this, so it goes before the rest of the object does. The preview is
    // held by the interface object and not by the list, so it has to be cleared by hand or it
    // would stay on display.
    job_maked_.reset();
    clear_time_preview();
}

int LearningListControl::percent(float progress, float learn_units)
{
    // Written as a negation so that zero, a negative amount and NaN all count as fully learned and
    // never reach the division.
    if (!(learn_units > 0.0f))
        return 100;
    const float share = progress / learn_units * 100.0f;
    // Cut off and not rounded, so that a lesson nearly done does not read as finished: 59.9 of 60
    // is 99.83 and shows 99.
    return Kivo::TruncToInt(static_cast<double>(share));
}

// Progress that is no finite number counts as 0, and a negative gain takes nothing away.
float LearningListControl::progress_after(float progress, float gain, float learn_units)
{
    const float before = number_or_zero(progress);
    // A gain that is no number (a stat that is none) teaches nothing.
    const float added = std::isfinite(gain) && gain > 0.0f ? gain : 0.0f;
    const float after = before + added;
    // Overshoot is dropped: 50 plus 20 of 60 gives 60. The result is then learn_units itself,
    // which the exact comparison in take_lesson relies on to notice the end.
    return std::min(learn_units, after);
}

// The order of the tests decides which refusal the player sees: a hero short of both time and
// money hears about the time. Each refusal returns before the hero's money or time is touched.
LearningListControl::Outcome LearningListControl::take_lesson(const std::string& group, const std::string& name,
                                                              bool available)
{
    if (!available) {
        show_message({});
        if (!explain_requirements(group, name))
            show_message(skin_text("root/common/@cant_learn_now"));
        return Outcome::unmet;
    }
    Lesson lesson;
    HeroSceneObject* hero = scene().hero().get();
    if (hero == nullptr || !find_lesson(group, name, lesson))
        return Outcome::none;
    // The alarm is asked with the length of this lesson; when it answers true, only the action
    // goes out and the lesson is not given.
    if (scene().not_eat_alarm().alarm(lesson.time)) {
        dispatch(logic::BaseAction(not_eat_alarm_id));
        return Outcome::none;
    }
    HeroParams& params = hero->params;
    const float left = params.time_units - lesson.time;
    // A lesson time that is no number is refused like one too long, so the
    // hero's time never becomes one.
    if (!(left >= 0.0f)) {
        show_message(skin_text("root/common/@not_enough_time_units"));
        show_go_sleep_button();
        return Outcome::no_time;
    }
    float progress = 0.0f;
    // No stored progress means that the lesson has not been begun, which is the one case where the
    // price is charged; later lessons of the same subject cost only time.
    const bool first = !lesson_progress(group, name, progress);
    // Tested before the first lesson is charged: what has nothing left to
    // learn never costs money.
    if (!(lesson.learn_units > progress)) {
        show_message(skin_text("root/common/@already_learned"));
        return Outcome::already_learned;
    }
    if (first) {
        const float price = hero->discounted_price(lesson.price, charging_place());
        // Likewise a price that is no number never reaches the purse.
        if (!(price <= params.money)) {
            show_message(skin_text("root/common/@not_enough_money"));
            return Outcome::no_money;
        }
        // The purse is reduced before the enrolment hook and the money-spent action, so whoever
        // handles them sees the new amount.
        hero->set_money(params.money - price);
        on_enrolled(group, name);
        dispatch(make_money_spent_action(charging_place(), price));
    }
    show_message({});
    // Stores the value worked out above, once nothing can refuse the lesson any more: 8 units and
    // a lesson of 3 leave 5.
    params.time_units = left;
    dispatch(make_spend_stat_param_effect(time_units_stat));

    const float gain = lesson_gain(hero->stat_value(lesson.skill), hero->stat_max(lesson.skill),
                                   hero->stat_value(morale_stat), hero->stat_max(morale_stat), lesson.time,
                                   params.gains_halved);
    progress = progress_after(progress, gain, lesson.learn_units);
    // Stored before on_learned is called, so a hook that reads the progress back finds it
    // complete.
    set_lesson_progress(group, name, progress);
    set_buttons_dirty();
    const Words& w = words();
    // Safe to compare exactly, since progress_after returns learn_units unchanged at the cap. A
    // first lesson that already reaches it skips this branch and plays the completion sound, not
    // the starting one.
    if (progress != lesson.learn_units) {
        TextParams message;
        set_text_param_wstring(message, u"%percent%", decimal(percent(progress, lesson.learn_units)));
        show_message(skin_format(w.complete_prc, message));
        last_sound_ = first ? w.started_sound : w.continue_sound;
        play_scene_sound(last_sound_, scene());
        return Outcome::progressed;
    }
    on_learned(group, name);
    show_message(skin_text(w.complete));
    last_sound_ = w.complete_sound;
    play_scene_sound(last_sound_, scene());
    return Outcome::completed;
}

// Gives the time left after the lesson, or nothing when the lesson is unknown, locked, learned or
// too long. Money is not looked at, so a lesson the hero cannot pay for still has a preview.
std::optional<float> LearningListControl::time_preview(const std::string& group, const std::string& name) const
{
    Lesson lesson;
    const HeroSceneObject* hero = scene().hero().get();
    if (hero == nullptr || !find_lesson(group, name, lesson))
        return std::nullopt;
    const float left = hero->params.time_units - lesson.time;
    if (!(left >= 0.0f) || !lesson_available(group, name) || lesson_learned(group, name))
        return std::nullopt;
    // std::clamp needs an upper bound no lower than the lower one, so a negative maximum is raised
    // to 0 first.
    return std::clamp(left, 0.0f, std::max(hero->max_time_units(), 0.0f));
}

void LearningListControl::show_time_preview(const std::string& group, const std::string& name)
{
    const std::optional<float> left = time_preview(group, name);
    if (!left)
        return;
    if (const std::shared_ptr<InterfaceSceneObject>& hud = scene().interface_object())
        hud->set_stat_preview(time_units_stat, *left);
}

void LearningListControl::clear_time_preview()
{
    if (const std::shared_ptr<InterfaceSceneObject>& hud = scene().interface_object())
        hud->clear_stat_preview(time_units_stat);
}

void LearningListControl::on_tooltip_changed(const ButtonData* button)
{
    if (button == nullptr) {
        clear_time_preview();
        return;
    }
    // The cast is not checked: it relies on the buttons of this list being LessonButton objects,
    // as add_lesson_button makes them.
    const auto& plate = static_cast<const LessonButton&>(*button);
    show_time_preview(plate.group, plate.name);
}

void LearningListControl::on_buttons_rebuilt()
{
    // The hovered plate was found again: its tooltip stays as it was, its
    // preview follows the hero's new time.
    if (const ButtonData* hovered = tooltip_button()) {
        const auto& plate = static_cast<const LessonButton&>(*hovered);
        show_time_preview(plate.group, plate.name);
    }
}

std::shared_ptr<ImageProgressButtonSpot> LearningListControl::make_progress_button_spot(const std::string& path,
                                                                                     float fraction) const
{
    return create_image_progress_button_spot(path, scene_pictures(), fraction);
}

// Works out the state of the lesson first, since it picks the layout branch and with it the spots:
// a tick for a learned lesson, progress for a begun one, the price for one not yet begun.
void LearningListControl::add_lesson_button(const std::string& group, const std::string& name, const Lesson& lesson,
                                            bool available, const std::u16string& label,
                                            const std::string& label_node,
                                            const std::array<std::shared_ptr<Kivo::Image>, 4>& icons)
{
    float progress = 0.0f;
    const bool begun = lesson_progress(group, name, progress);
    const bool learned = begun && progress >= lesson.learn_units;
    const float fraction = lesson.learn_units > 0.0f ? progress / lesson.learn_units : 0.0f;
    const HeroSceneObject* hero = scene().hero().get();
    const float price = hero ? hero->discounted_price(lesson.price, charging_place()) : lesson.price;
    // Affects the look alone. A lesson that is open but too dear is drawn as denied, yet its click
    // passes available as true, and take_lesson then answers that the money is short.
    const bool deny = !available || (hero != nullptr && hero->money() < price);
    // The order matters: progress outranks denial, so a lesson begun earlier keeps its
    // "_in_progress" look even when the hero has no money left, as the price is behind him.
    const char* suffix = learned ? "_complete" : begun ? "_in_progress" : deny ? "_deny" : "";
    const std::string path = layout_path() + "/button" + suffix;

    auto entry = std::make_shared<LessonButton>();
    entry->name = name;
    entry->group = group;
    entry->available = available;
    entry->button = std::make_shared<gui::ButtonWithSpots>();
    gui::ButtonWithSpots& button = *entry->button;
    math::Dimensions2<int> step{0, 0};
    if (has_common_layout()) {
        const std::shared_ptr<BaseImageLoader> images = scene_pictures();
        const std::shared_ptr<BaseFontLoader> fonts = game_fonts();
        button.set_holder(std::make_shared<quobel::QuobelPropertyHolder>(path, manager));
        button.add_spot(gui::make_image_button_spot(path + "/back", manager, images), 0);
        const math::Point2<int> back = button.extent();
        step = {std::max(back.x, 0), std::max(back.y, 0)};
        // The size is fixed from the back picture alone, so the spots added after this do not
        // enlarge the button or the step to the next one.
        button.set_dimensions(step);
        if (learned) {
            button.add_spot(gui::make_image_button_spot(path + "/complete", manager, images), 0);
        } else if (begun) {
            button.add_spot(make_progress_button_spot(path + "/progress", number_or_zero(fraction)), 0);
            TextParams params;
            set_text_param_wstring(params, u"%percent%", decimal(percent(progress, lesson.learn_units)));
            button.add_spot(gui::make_text_button_spot_with_text(skin_format(words().in_progress, params),
                                                                 path + "/in_progress", manager, fonts),
                            0);
        } else {
            TextParams params;
            // Goes through the float form, so a discounted price of 2.5 is shown as "2.5" and not
            // rounded.
            set_text_param_float(u"%price%", params, price);
            button.add_spot(gui::make_text_button_spot_with_text(skin_format("root/common/@price", params), path + "/price",
                                                                 manager, fonts),
                            0);
        }
        button.add_spot(gui::make_text_button_spot_with_text(label, path + "/" + label_node, manager, fonts), 0);
        button.add_spot(gui::make_image_button_spot_with_images(icons[0], icons[1], icons[2], icons[3], path + "/icon",
                                                                manager, images),
                        0);
    }
    // Group and name are copied into the handler, which runs long after these references may have
    // ended.
    button.set_on_click([this, group, name, available] { take_lesson(group, name, available); });
    button.use_own_cursor();
    add_button(std::move(entry), step);
}

// Adds a heading and one row per requirement below what the caller has already placed, starting at
// height y. y is passed by value, so the caller does not learn where the rows end. Without lines
// the heading is left out too.
void LearningListControl::add_requirement_rows(gui::SpotsPanel& panel, const std::vector<RequirementText>& lines,
                                               long long y)
{
    if (lines.empty() || !has_common_layout())
        return;
    const std::string path = tooltip_path();
    const std::shared_ptr<BaseFontLoader> fonts = game_fonts();
    const std::shared_ptr<BaseImageLoader> images = scene_pictures();
    quobel::QuobelPropertyHolder layout(path, manager);
    const int step = layout.get_int("requirements_y_offset", 20);
    const auto at = [&y] { return math::Point2<int>{0, clamp_layout(y)}; };
    auto heading = gui::make_text_spot_with_text(skin_text(words().requirements_text), path + "/requirements_text", manager,
                                                 fonts);
    heading->set_offset(at());
    panel.add_spot(heading);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first row stays level with the heading: from y = 40 with a step of 20 the rows lie
        // at 40, 60 and 80.
        if (i > 0)
            y = clamp_layout(y + step);
        auto check = gui::make_image_spot_with_image(
            images->load(std::string("gui/tooltips/") + (lines[i].met ? "positive" : "negative")),
            path + "/requirements_check_box", manager, images);
        check->set_offset(at());
        panel.add_spot(check);
        auto line = gui::make_text_spot_with_text(lines[i].text, path + "/requirements_param", manager, fonts);
        line->set_offset(at());
        panel.add_spot(line);
    }
}

// Turns the layout's lower left corner into the upper left one for a tooltip of the given height:
// 500 less 180 gives 320. It takes a bare height, so it can be used without a Tooltip object.
math::Point2<int> LearningListControl::tooltip_corner(int height) const
{
    math::Point2<int> at{100, 500};
    if (has_common_layout()) {
        quobel::QuobelPropertyHolder layout(tooltip_path(), manager);
        at = layout.get_point("left_bottom_pos", at);
    }
    return {clamp_layout(at.x), clamp_layout(static_cast<long long>(at.y) - height)};
}

math::Point2<int> LearningListControl::tooltip_position(const quobel::Tooltip& tooltip)
{
    return tooltip_corner(tooltip.dimensions().height);
}

void LearningListControl::add_buttons()
{
    // Loaded again at each rebuild and fitted before the lessons are added, because their buttons
    // are placed by the fitted layout.
    back_ = scene().scene_image(back_image_);
    fit_layout_to_pictures(back_.get());
    add_lessons();
}

void LearningListControl::on_draw(Kivo::Graphics& graphics)
{
    if (back_)
        quobel::draw_image(back_.get(), &graphics, 0.0f, 0.0f);
    // Without a common layout the title was given no spot, so only the picture is drawn then.
    title_.draw(graphics);
}

} // namespace vanto::quobel_game::vor_lane
