/*
 * Builds the spots, timed actions and sounds of one dialog page from property nodes and plays them
 * against the page's own clock. The constructor binds the keys, and the read functions turn the
 * lists into spots_, spot_actions_ and sounds_. start then brings over spots of the previous page
 * and needs that page to be still there. update moves the render layer, advances elapsed_, hands
 * due actions to their spots by name and starts due sounds, until complete_ is set. The bindings
 * capture this, so a page has to stay at its address.
 */
#include "game_framework/dialogs/DialogPage.h"

#include "game_framework/dialogs/DialogPageAnimation3dSpot.h"
#include "game_framework/dialogs/DialogPageAnimationSpot.h"
#include "game_framework/dialogs/DialogPageBaloonSpot.h"
#include "game_framework/dialogs/DialogPageColorSpot.h"
#include "game_framework/dialogs/DialogPageImageSpot.h"
#include "game_framework/dialogs/DialogPageTextSpot.h"
#include "quobel/Sound.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/ValueUpdater.h"

#include <cctype>

namespace vanto::quobel_game::gui {

using properties::make_property_value_updater;
using properties::make_value_updater;

namespace {

// A plain range test: unlike std::isdigit it does not depend on the locale and is defined for
// negative char values.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// With a start position of 0, rfind can match only at the very beginning, so the rest of the text
// is not searched.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Removes every occurrence of what.
void erase_all(std::string& text, const std::string& what)
{
    // The search goes on from the last cut, so a match formed across the cut is kept: taking ab
    // out of aabb leaves ab. what must not be empty, as an empty string would be found at the same
    // place for ever.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

// The name without its trailing decimal digits (and nothing more).
std::string without_trailing_digits(const std::string& name)
{
    std::size_t end = name.size();
    while (end > 0 && is_digit(name[end - 1]))
        --end;
    return name.substr(0, end);
}

void add_show_hide_picker(const std::string& holder_name)
{
    if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters())
        selecters->add(holder_name, "actions", properties::make_selecter_from_text("show; hide", false, true, true));
}

} // namespace

// text_12 gives text and animation_3d2 gives animation_3d, while animation_3d stays whole because
// it ends in a letter. Action names go through here as well, so show_2 is a show.
std::string dialog_spot_kind(const std::string& name)
{
    std::string kind = without_trailing_digits(name);
    // Digits only, or no digits at the end: the name stands as it is, so text_ keeps its
    // underscore.
    if (kind.empty() || kind.size() == name.size())
        return name;
    if (kind.back() == '_')
        kind.pop_back();
    return kind;
}

DialogPageSpotPtr create_dialog_spot(const std::string& kind, const std::string& node, const std::string& manager_id,
                                     quobel::Control* control, DialogResources* resources, bool design_mode)
{
    if (kind == "text")
        return std::make_shared<DialogPageTextSpot>(resources, control, node, manager_id);
    if (kind == "color")
        return std::make_shared<DialogPageColorSpot>(resources, control, node, manager_id);
    if (kind == "image")
        return std::make_shared<DialogPageImageSpot>(resources, control, node, manager_id);
    if (kind == "baloon")
        return std::make_shared<DialogPageBaloonSpot>(resources, control, node, manager_id, design_mode);
    if (kind == "animation")
        return std::make_shared<DialogPageAnimationSpot>(resources, control, node, manager_id);
    if (kind == "animation_3d")
        return std::make_shared<DialogPageAnimation3dSpot>(resources, control, node, manager_id);
    // read_spots leaves a name of such a kind out of spots_ and reads no actions for it.
    return nullptr;
}

DialogPage::DialogPage(quobel::Control* control, std::shared_ptr<DialogResources> resources,
                       const std::string& page_name, const std::string& manager_id, DialogActionReader action_reader,
                       DialogSoundPlayer sound_player, bool design_mode)
    : control_(control),
      resources_(std::move(resources)),
      manager_id_(manager_id),
      action_reader_(std::move(action_reader)),
      sound_player_(std::move(sound_player)),
      design_mode_(design_mode),
      page_holder_(page_name, manager_id),
      sounds_holder_(page_name + "/sounds", manager_id),
      actions_holder_(page_name + "/actions", manager_id)
{
    ScopeProfiler scope("DialogPage::DialogPage");
    // The spots are read before the sounds, because in design mode read_sounds looks in spots_ for
    // a balloon with the sound's name.
    page_holder_.text("spots", "", make_property_value_updater<const std::string&>(
                                       [this](const std::string& v) { read_spots(v); }));
    // The returned value sets the member now; the updater refers to the same member for later
    // changes.
    duration_ = page_holder_.get_float("duration", 0, make_value_updater(duration_));
    can_skip_ = page_holder_.get_bool("can_skip", true, make_value_updater(can_skip_));
    page_holder_.text("input_transparancy", "unset",
                      make_property_value_updater<const std::string&>([this](const std::string& v) {
                          if (v == "transparent")
                              input_transparency_ = InputTransparency::transparent;
                          else if (v == "non_transparent")
                              input_transparency_ = InputTransparency::non_transparent;
                          else
                              input_transparency_ = InputTransparency::unset;
                      }));
    sounds_holder_.text("sounds", "", make_property_value_updater<const std::string&>(
                                          [this](const std::string& v) { read_sounds(v); }));
    actions_holder_.text("actions", "",
                         make_property_value_updater<const std::string&>([this](const std::string& v) {
                             if (action_reader_)
                                 action_reader_(v, actions_holder_.name(), manager_id_, scene_actions_);
                         }));
    if (properties::PropertyValueSelecters* selecters = properties::property_value_selecters()) {
        selecters->add(page_holder_.name(), "spots",
                       properties::make_selecter_from_text("text; color; image; baloon; animation; animation_3d",
                                                           false, true, true));
        selecters->add(page_holder_.name(), "input_transparancy",
                       properties::make_selecter_from_text("unset; transparent; non_transparent", false, false,
                                                           false));
    }
}

DialogPage::~DialogPage()
{
    // A sound still waiting has no valid id, and one that update found finished is already out of
    // the list.
    for (const Sound& sound : sounds_)
        if (sound.play_id != quobel::invalid_play_id)
            quobel::stop_sound(sound.play_id);
}

// Fills spot_actions_ under spot_name through read_spot_actions. The lambda copies both strings,
// since it can run after this call has returned.
void DialogPage::bind_spot_actions(const std::string& node, const std::string& spot_name,
                                   std::vector<std::shared_ptr<quobel::QuobelPropertyHolder>>& kept)
{
    auto holder = std::make_shared<quobel::QuobelPropertyHolder>(node, manager_id_);
    const std::string holder_node = holder->name();
    holder->text("actions", "", make_property_value_updater<const std::string&>(
                                    [this, spot_name, holder_node](const std::string& v) {
                                        read_spot_actions(v, spot_name, holder_node);
                                    }));
    // Only design mode stores the holder past this call; otherwise nothing here keeps it.
    if (design_mode_) {
        kept.push_back(holder);
        add_show_hide_picker(holder_node);
    }
}

// Rebuilds spots_ but keeps the objects whose names are still listed, with their alpha and state.
// When text_1 and color become color and image, color is reused, image is created and text_1 is
// killed.
void DialogPage::read_spots(const std::string& list)
{
    own_design_holders_.clear();
    SpotMap previous;
    previous.swap(spots_);
    for (const std::string& name : split_list(list)) {
        DialogPageSpotPtr spot;
        if (const auto found = previous.find(name); found != previous.end()) {
            spot = found->second;
            previous.erase(found);
        } else {
            const std::string node = page_holder_.name() + "/" + name;
            spot = create_dialog_spot(dialog_spot_kind(name), node, manager_id_, control_, resources_.get(),
                                      design_mode_);
            if (spot) {
                // At alpha 0 the spot is not found by spot_at either, until something raises its
                // alpha.
                spot->set_alpha(0);
                render_layer_.add(spot, 0);
                // Entered before its actions are read, so that they find it.
                spots_[name] = spot;
                bind_spot_actions(node, name, own_design_holders_);
            }
        }
        if (spot)
            spots_[name] = spot;
    }
    for (auto& [name, spot] : previous)
        spot->kill();
}

void DialogPage::read_action_params(NamedProperties& action, quobel::QuobelPropertyHolder& holder)
{
    // Without entries of their own, show aims at alpha 1 and hide at alpha 0, both with a time of
    // 0. An action of another name goes on with just its spot name and start time.
    if (action.name() == "show") {
        action.set_float("show_time", holder.get_float("show_time", 0));
        action.set_float("alpha", holder.get_float("alpha", 1));
    } else if (action.name() == "hide") {
        action.set_float("hide_time", holder.get_float("hide_time", 0));
        action.set_float("alpha", holder.get_float("alpha", 0));
    }
}

void DialogPage::read_spot_actions(const std::string& list, const std::string& spot_name,
                                   const std::string& base_node)
{
    // Reading again replaces the whole list, including actions that have already run: one whose
    // start time is not past elapsed_ is due again at once.
    std::list<NamedProperties>& actions = spot_actions_[spot_name];
    actions.clear();
    for (const std::string& item : split_list(list)) {
        // The kind decides what the action does, the full item name where its settings are: show
        // and show_2 are both show actions, each read from its own node below base_node.
        NamedProperties action(dialog_spot_kind(item));
        quobel::QuobelPropertyHolder holder(base_node + "/" + item, manager_id_);
        read_action_params(action, holder);
        // update finds the spot through this entry, so it has to match the key in spots_.
        action.set_string("name", spot_name);
        action.set_float("start_time", holder.get_float("start_time", 0));
        actions.push_back(std::move(action));
    }
}

void DialogPage::read_sounds(const std::string& list)
{
    sounds_.clear();
    for (const std::string& item : split_list(list)) {
        Sound sound;
        sound.name = item;
        sound.play_id = quobel::invalid_play_id;
        quobel::QuobelPropertyHolder holder(sounds_holder_.name() + "/" + item, manager_id_);
        std::string default_res = item;
        // In design mode a sound named like a balloon takes its default resource from the
        // balloon's text key: @root/intro/line1 becomes intro/line1.
        if (design_mode_) {
            if (const auto found = spots_.find(item); found != spots_.end()) {
                if (auto* balloon = dynamic_cast<DialogPageBaloonSpot*>(found->second.get())) {
                    default_res = balloon->text_key();
                    erase_all(default_res, "@");
                    erase_all(default_res, "root/");
                }
            }
        }
        sound.start_time = holder.get_float("start_time", 0);
        sound.res_id = holder.text("res_id", default_res);
        sound.complete_on_play_over = holder.get_bool("page_complete_on_play_over", false);
        sounds_.push_back(std::move(sound));
    }
}

void DialogPage::update(float dt)
{
    ScopeProfiler scope("DialogPage::update");
    // A complete page stands still: its layer, clock, actions and sounds get no more steps from
    // here.
    if (complete_)
        return;
    // start only queues the carried spots; they are revived and enter this page's layer here,
    // ahead of the layer's step.
    if (!arrivals_.empty()) {
        for (DialogPageSpotPtr& spot : arrivals_) {
            spot->revive();
            render_layer_.add(spot, 0);
        }
        arrivals_.clear();
    }
    render_layer_.update(dt);
    // The clock moves after the layer, so a spot gets its first layer step after an action in the
    // following update.
    elapsed_ += dt;

    for (auto by_spot = spot_actions_.begin(); by_spot != spot_actions_.end();) {
        std::list<NamedProperties>& actions = by_spot->second;
        for (auto it = actions.begin(); it != actions.end();) {
            float start = 0;
            it->get_float("start_time", start);
            // With a start time of 0.5 and a dt of 0.2 the clock reads 0.2, 0.4 and 0.6, so the
            // action runs in the third update. The list is not sorted by time, so the walk goes on
            // past an action that is not due.
            if (start > elapsed_) {
                ++it;
                continue;
            }
            std::string target;
            it->get_string("name", target);
            if (const auto spot = spots_.find(target); spot != spots_.end())
                spot->second->apply_action(*it);
            // A due action is erased whether or not its spot was found, so it runs at most once
            // per reading.
            it = actions.erase(it);
        }
        if (actions.empty())
            by_spot = spot_actions_.erase(by_spot);
        else
            ++by_spot;
    }

    for (auto it = sounds_.begin(); it != sounds_.end();) {
        // From 0.3 with a dt of 0.2 the start time goes to 0.1 and then to -0.1, which starts the
        // sound in the second update. A start time of 0 starts it in the first.
        if (it->start_time >= 0) {
            it->start_time -= dt;
            if (it->start_time <= 0) {
                it->start_time = -1;
                it->play_id = sound_player_ ? sound_player_(it->res_id) : quobel::invalid_play_id;
                // A sound that could not be started, or has no player, goes away without
                // completing the page, even when it is flagged to do so.
                if (it->play_id == quobel::invalid_play_id) {
                    it = sounds_.erase(it);
                    continue;
                }
            }
            ++it;
        } else if (quobel::is_sound_playing(it->play_id)) {
            ++it;
        } else {
            // The sound is over. The loop goes on, so the remaining sounds still get their step in
            // the update that completes the page.
            if (it->complete_on_play_over)
                complete_ = true;
            it = sounds_.erase(it);
        }
    }

    // A duration of 0 sets no time limit, which leaves the end of the page to a flagged sound.
    if (!complete_)
        complete_ = duration_ != 0 && duration_ <= elapsed_;
}

// The surviving spots are shared with the previous page, not copied, and get the action lists
// meant for this page.
void DialogPage::start(DialogPage& previous, int page_index)
{
    const auto index = static_cast<std::uint32_t>(page_index);
    for (auto& [name, spot] : previous.spots_) {
        // die_on_page is the number, from 1, of the last page a spot stays on. With 3 it still
        // comes along to index 2, as 2 < 2 fails, but not to index 3. A value of 0 wraps to the
        // largest unsigned number, so the spot stays on.
        if (spot->die_on_page() - 1u < index)
            continue;
        std::string new_name;
        std::string home;
        if (!starts_with(name, "page_")) {
            // On the first move page_index equals the previous page's number from 1, so text_1 of
            // the first page becomes page_1_text_1 and cannot clash with a text_1 of this page.
            new_name = "page_" + std::to_string(page_index) + "_" + name;
            home = previous.name() + "/" + name;
        } else {
            // A spot moved before keeps its name, which leads back to its first page.
            // page_1_text_1 splits into 1 and text_1; with a previous page named dlg/page_2 the
            // home is dlg/page_1/text_1. The 5 is the length of page_.
            std::size_t digits_end = 5;
            while (digits_end < name.size() && is_digit(name[digits_end]))
                ++digits_end;
            const std::string number = name.substr(5, digits_end - 5);
            const std::string first_name = digits_end < name.size() ? name.substr(digits_end + 1) : std::string();
            new_name = name;
            std::string prefix = without_trailing_digits(previous.name());
            if (!prefix.empty() && prefix.back() == '_')
                prefix.pop_back();
            home = prefix + "_" + number + "/" + first_name;
        }
        arrivals_.push_back(spot);
        spots_[new_name] = spot;
        // Each page a spot stays on has its own list below the spot's home, such as
        // dlg/page_1/text_1/page_3_actions for index 2.
        bind_spot_actions(home + "/page_" + std::to_string(page_index + 1) + "_actions", new_name,
                          carried_design_holders_);
    }
}

DialogPageSpotPtr DialogPage::spot_at(const math::Point2<int>& point) const
{
    // The alpha is asked first because inside can fetch an animation or build a picture, which a
    // hidden spot does not need here.
    for (const auto& [name, spot] : spots_)
        if (spot->alpha() > 0 && spot->inside(point))
            return spot;
    return nullptr;
}

void DialogPage::draw(Kivo::Graphics& g) { render_layer_.draw(g); }

} // namespace vanto::quobel_game::gui
