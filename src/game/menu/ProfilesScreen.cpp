/*
 * Shows the saved profiles as a scrolling list of button rows beside Select, Delete and New
 * buttons, and lets the player take one over, remove one or ask for a new one. The inner list
 * loads each user with its last game and keeps the selection by name. The outer screen reads that
 * selection to set the session's user, fill the confirmation box and draw the hero. Clicks mostly
 * just record state, and advance() acts on it: it settles the box's answer, notices double clicks
 * and refreshes the buttons. Closing only starts the slide out; advance() reports closed once the
 * list is hidden.
 */
#include "game/menu/ProfilesScreen.h"

#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/scene/Helpers.h"
#include "game/base/MenuIds.h"
#include "game/session/GameSession.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/logic/User.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "game_framework/screens/LayoutSize.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string profiles_root = "root/gui/profiles";
const std::string list_root = "root/gui/profiles/profiles";
// Every row reads its spots from this one node, so rows differ only in position, texts and head
// picture.
const std::string row_skin = "root/gui/profiles/profiles/buttons/common_skin";
const std::string profiles_arrive_path = "root/common/arrive_controllers/main_menu_profiles";
const std::string delete_box_layout = "root/gui/message_box/confirm_delete_profile";

quobel::Skin* profiles_skin() { return quobel::Skin::instance(); }

// Without a skin this gives an empty string, as profiles_skin_format() does, so captions come out
// blank instead of a null pointer being followed.
std::u16string profiles_skin_text(const std::string& key) { return profiles_skin() ? profiles_skin()->text(key) : std::u16string(); }

std::u16string profiles_skin_format(const std::string& key, const quobel::Skin::Replacements& replacements)
{
    return profiles_skin() ? profiles_skin()->format_text(key, replacements) : std::u16string();
}

// Widening char by char is enough because std::to_string gives only ASCII digits and perhaps a
// minus sign: 12 becomes u"12".
std::u16string profile_decimal(std::int32_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The cast is unchecked: the system must already have a session, and it must be a GameSession.
GameSession& game_session(gui::GameScreenSystem& system)
{
    return static_cast<GameSession&>(*system.session());
}

} // namespace

// --- The rows -----------------------------------------------------------------

ProfilesScreenControl::ProfilesControl::ProfilesControl(gui::GameScreenSystem& system)
    : system_(system), resources_(system.session()->resources()),
      holder_(this, list_root, quobel::common_property_manager_id),
      panel_holder_(&panel_, list_root + "/panel", quobel::common_property_manager_id),
      scroll_(quobel::ScrollBarControl::vertical),
      scroll_holder_(&scroll_, list_root + "/scroll", quobel::common_property_manager_id)
{
    // Read before layout_rows() runs below, which uses it as the distance between the tops of
    // neighbouring rows.
    row_step_ = holder_.get_int("button_y_offset", 50);
    background_ = resources_ ? resources_->get_image("profiles/profiles") : nullptr;
    // In design mode the picture's size goes into the layout, which the
    // list follows.
    if (background_ && design_mode_value.value())
        holder_.set_dimensions({background_->GetWidth(), background_->GetHeight()});

    GameSession& session = game_session(system);
    logic::UserManager& users = session.user_manager();
    const std::u16string last = users.last_user_name();
    // Sorting works on a copy, so the manager's own names keep their order. std::unique drops only
    // neighbouring repeats, hence the sort first: B, A, B becomes A, B. A repeated name would
    // otherwise put its row into names_ twice. The order is by UTF-16 code unit, so "Zed" comes
    // before "adam".
    std::vector<std::u16string> listed(users.names().begin(), users.names().end());
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    for (const std::u16string& name : listed) {
        // A user file that cannot be read gives a fresh user under the same
        // folder; the row stays, with the profile's name.
        std::shared_ptr<logic::User> user = users.load_user(name);
        // A name without a user gets neither a map entry nor a place in names_, so the two stay in
        // step.
        if (!user)
            continue;
        Row& row = rows_by_name_[name];
        row.user = user;
        row.last_game = GameSession::load_last_game_info(resources_, user);
        row.button = std::make_shared<gui::ButtonWithSpots>();
        // names_ holds the order on screen, while rows_by_name_ is for lookup; layout_rows() walks
        // the first and asks the second.
        names_.push_back(name);
        // Set directly and not through select(), which would also restart the double-click timer.
        // If the last user is not among the rows, nothing is selected here.
        if (name == last) {
            selected_ = name;
            row.button->set_mode(true);
        }
        // Gives the button its size, which layout_rows() needs afterwards to find the bottom of
        // the content.
        fill_row(name, row);
        // The tree gets a raw pointer; the shared pointer in the row is what keeps the button
        // alive, so a row must be detached before it is erased.
        rows_.add_child(row.button.get());
    }
    layout_rows();

    scroll_.set_callback(this);
    init_scroll_bar(scroll_, resources_.get());
    // The rows sit inside the panel, which stays put while they move. The scroll bar is a sibling
    // of the panel, so it does not travel with them.
    panel_.add_child(&rows_);
    add_child(&panel_);
    add_child(&scroll_);

    if (resources_) {
        auto title = std::make_shared<gui::SpotsPanelTextSpot>(list_root + "/title/text",
                                                               quobel::common_property_manager_id,
                                                               gui::make_font_loader(resources_));
        title->set_text(profiles_skin_text("root/screens/titles/@profiles"));
        title->set_style(title_text_style_path());
        title->load();
        title_.add_spot(title);
    }
}

ProfilesScreenControl::ProfilesControl::~ProfilesControl()
{
    // The callback is cut first, so the scroll bar cannot call into a list that is being taken
    // apart. The children were added by raw pointer and are detached while both ends still exist.
    scroll_.set_callback(nullptr);
    for (auto& [name, row] : rows_by_name_)
        row.button->detach();
    rows_.detach();
    panel_.detach();
    scroll_.detach();
}

// Builds a row in two stages: the back and the selection frame fix the button's size, then the
// head, name, faculty and days are laid over them. A row without a last game gets the name alone.
void ProfilesScreenControl::ProfilesControl::fill_row(const std::u16string& name, Row& row)
{
    gui::ButtonWithSpots& button = *row.button;
    const std::shared_ptr<BaseImageLoader> images = gui::make_image_loader(resources_);
    const std::shared_ptr<BaseFontLoader> fonts = gui::make_font_loader(resources_);
    const std::string& manager = quobel::common_property_manager_id;
    button.add_spot(std::make_shared<gui::ImageButtonSpot>(nullptr, nullptr, nullptr, nullptr, row_skin + "/back",
                                                           manager, images, false),
                    0);
    button.add_spot(std::make_shared<gui::ImageButtonSpot>(nullptr, nullptr, nullptr, nullptr,
                                                           row_skin + "/selected_frame", manager, images, false),
                    1);
    // Measured before the head and the texts are added, so a long name cannot widen the button.
    // The floor of 1 keeps an empty extent from giving a zero size: 0 by 0 becomes 1 by 1.
    const math::Point2<int> extent = button.extent();
    button.set_dimensions({std::max(extent.x, 1), std::max(extent.y, 1)});
    const LastGameInfo* game = row.last_game.get();
    if (game && game->head_image)
        button.add_spot(std::make_shared<gui::ImageButtonSpot>(game->head_image, game->head_image, game->head_image,
                                                               game->head_image, row_skin + "/head", manager, images,
                                                               true),
                        0);
    // Without a readable last game the row names the profile alone.
    const std::u16string hero = game ? game->hero_name : name;
    button.add_spot(std::make_shared<gui::TextButtonSpot>(
                        profiles_skin_format("root/screens/profiles/@character_name", {{u"%name%", hero}}), row_skin + "/name",
                        manager, fonts, true),
                    0);
    if (game) {
        // Two lookups: the faculty's key first gives its display name, which then replaces
        // %faculty% in the row's phrase.
        const std::u16string faculty = profiles_skin_text("root/faculty_names/@" + game->faculty);
        button.add_spot(std::make_shared<gui::TextButtonSpot>(
                            profiles_skin_format("root/screens/profiles/@faculty", {{u"%faculty%", faculty}}),
                            row_skin + "/faculty", manager, fonts, true),
                        0);
        button.add_spot(std::make_shared<gui::TextButtonSpot>(
                            profiles_skin_format("root/screens/profiles/@days_elapsed", {{u"%count%", profile_decimal(game->day)}}),
                            row_skin + "/days", manager, fonts, true),
                        0);
    }
    // The name is captured by value because the parameter refers to an element of the
    // constructor's local vector, which is gone by the time of a click.
    button.set_on_click([this, name] { select(name); });
}

// Places the rows from first_row_ downwards in the order of names_, then sizes their container.
// Needed again after any change to names_ or to a button's height.
void ProfilesScreenControl::ProfilesControl::layout_rows()
{
    math::Point2<int> at = first_row_;
    int bottom = 0;
    for (const std::u16string& name : names_) {
        const auto found = rows_by_name_.find(name);
        if (found == rows_by_name_.end())
            continue;
        found->second.button->set_position(at);
        // The bottom comes from the button's own height, not from the step. With a first row at 0,
        // a step of 50 and buttons 60 high, three rows stand at 0, 50 and 100 and end at 160, not
        // 150.
        bottom = std::max(bottom, at.y + found->second.button->dimensions().height);
        at.y += row_step_;
    }
    const math::Dimensions2<int> view = panel_.dimensions();
    // The content is never shorter than the view, so with few rows or none it just fills the
    // panel.
    rows_.set_dimensions({view.width, std::max(view.height, bottom)});
}

// Runs on each click on a row. A repeat click on the selected row within double_click_time sets
// double_click_, which the screen picks up in advance(). A click on another row moves the
// selection and restarts the timer, so A then B in quick succession is no double click, but B
// again is.
void ProfilesScreenControl::ProfilesControl::select(const std::u16string& name)
{
    if (name == selected_) {
        if (click_timer_ <= double_click_time)
            double_click_ = true;
        click_timer_ = 0;
        return;
    }
    click_timer_ = 0;
    // The lookup gives null when nothing was selected or when the old row has just been deleted.
    if (gui::ButtonWithSpots* old = row_button(selected_))
        old->set_mode(false);
    selected_ = name;
    if (gui::ButtonWithSpots* now = row_button(selected_))
        now->set_mode(true);
}

// Removes the user and its row, then selects a neighbour if needed. An unknown name changes
// nothing. The name must not refer into names_ or rows_by_name_, since it is still compared after
// both have dropped their entries.
void ProfilesScreenControl::ProfilesControl::delete_profile(const std::u16string& name)
{
    const auto found = rows_by_name_.find(name);
    if (found == rows_by_name_.end())
        return;
    game_session(system_).user_manager().remove_user(name);
    const auto place = std::find(names_.begin(), names_.end(), name);
    // Taken before the erase, so it afterwards points at the profile that moved up. From A, B, C,
    // deleting B (index 1) selects C; deleting C (index 2, two names left) falls back to B.
    const std::size_t index = static_cast<std::size_t>(place - names_.begin());
    names_.erase(std::remove(names_.begin(), names_.end(), name), names_.end());
    // Detached before the erase, which drops the row's hold on the button.
    found->second.button->detach();
    rows_by_name_.erase(found);
    if (name == selected_ || selected_.empty()) {
        // Cleared first so that removing the last profile leaves no selection; the screen then
        // disables Select and Delete.
        selected_.clear();
        if (!names_.empty())
            select(index < names_.size() ? names_[index] : names_.back());
    }
    layout_rows();
}

gui::ButtonWithSpots* ProfilesScreenControl::ProfilesControl::row_button(const std::u16string& name) const
{
    const auto found = rows_by_name_.find(name);
    return found == rows_by_name_.end() ? nullptr : found->second.button.get();
}

std::shared_ptr<logic::User> ProfilesScreenControl::ProfilesControl::selected_user() const
{
    const auto found = rows_by_name_.find(selected_);
    return found == rows_by_name_.end() ? nullptr : found->second.user;
}

// Null has two meanings here: no row is selected, or the selected profile has no last game.
// Callers that must tell them apart check selected() too.
std::shared_ptr<LastGameInfo> ProfilesScreenControl::ProfilesControl::selected_game_info() const
{
    const auto found = rows_by_name_.find(selected_);
    return found == rows_by_name_.end() ? nullptr : found->second.last_game;
}

quobel::AcceptResult ProfilesScreenControl::ProfilesControl::accepts(const quobel::events::Event& event)
{
    (void)event;
    return quobel::AcceptResult(true);
}

// Claims presses anywhere inside the list, including the gaps between rows, and leaves other
// events unclaimed.
quobel::HandleResult ProfilesScreenControl::ProfilesControl::handle(const quobel::events::Event& event)
{
    const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event);
    return quobel::HandleResult(press != nullptr && inside(press->position()));
}

void ProfilesScreenControl::ProfilesControl::on_draw(Kivo::Graphics& graphics)
{
    if (background_)
        graphics.DrawImage(background_.get(), 0, 0);
    title_.draw(graphics);
}

// The scroll bar works the list through this and the methods below. The position of rows_ is
// itself the scroll offset, with no second copy to keep in step; panel_ is the view and rows_ the
// content.
math::Point2<int> ProfilesScreenControl::ProfilesControl::scroll_position() { return rows_.position(); }

math::Dimensions2<int> ProfilesScreenControl::ProfilesControl::content_dimensions() { return rows_.dimensions(); }

math::Dimensions2<int> ProfilesScreenControl::ProfilesControl::view_dimensions() { return panel_.dimensions(); }

void ProfilesScreenControl::ProfilesControl::set_scroll_position(const math::Point2<int>& position)
{
    rows_.set_position(position);
}

bool ProfilesScreenControl::ProfilesControl::is_over_content(const math::Point2<int>& point)
{
    return rows_.inside(point);
}

// --- The screen ---------------------------------------------------------------

ProfilesScreenControl::ProfilesScreenControl(gui::GameScreenSystem& system)
    : system_(system), resources_(system.session()->resources()),
      holder_(profiles_root, quobel::common_property_manager_id),
      list_(std::make_shared<ProfilesControl>(system)),
      movers_(profiles_arrive_path, quobel::common_property_manager_id)
{
    const math::Dimensions2<int> layout = gui::application_layout_size();
    set_dimensions(layout);
    hero_position_ = holder_.get_point("subject_image_pos", {0, 0});

    if (resources_)
        back_panel_.add_spot(gui::make_image_spot(profiles_root + "/background/back",
                                                  quobel::common_property_manager_id,
                                                  gui::make_image_loader(resources_)));
    // Without a picture the backdrop has no width to slide.
    const int back_right = back_panel_.spots().empty() ? 0 : std::max(0, back_panel_.extent().x);
    // Shown at x 0, hidden one full width to the left: a backdrop 600 wide slides between -600 and
    // 0. The mover drives an anchor, and on_draw() moves the picture and the hero with it.
    movers_.add_control(back_control_name, &back_anchor_, {0, 0}, {-back_right, 0});
    // Put at the hidden place before show(), so the slide starts off the screen.
    back_anchor_.set_position({-back_right, 0});
    movers_.show(back_control_name);

    add_child(list_.get());
    select_ = make_button("select", "root/gui/profile/@select", &ProfilesScreenControl::on_select);
    delete_ = make_button("delete", "root/gui/profile/@delete", &ProfilesScreenControl::on_delete);
    new_ = make_button("new", "root/gui/profile/@new", &ProfilesScreenControl::on_new);

    const math::Point2<int> list_at = list_->position();
    // The shift that takes the list's left edge to the right edge of the layout. The buttons use
    // the same shift and so keep their distance from the list: with a layout 1024 wide and the
    // list at 600 it is 424, and a button at 650 hides at 1074.
    const int dx = layout.width - list_at.x;
    movers_.add_control(profiles_control_name, list_.get(), list_at, {layout.width, list_at.y});
    list_->set_position({layout.width, list_at.y});
    movers_.show(profiles_control_name);
    const std::pair<const std::string*, gui::ButtonWithSpots*> buttons[] = {
        {&select_button_name, select_.get()}, {&delete_button_name, delete_.get()}, {&new_button_name, new_.get()}};
    for (const auto& [key, button] : buttons) {
        // The layout position must be read before the button is moved, as it becomes the place the
        // button slides to.
        const math::Point2<int> at = button->position();
        movers_.add_control(*key, button, at, {at.x + dx, at.y});
        button->set_position({at.x + dx, at.y});
        movers_.show(*key);
    }
}

// Children were added by raw pointer, so each is detached before its owner is released. The
// confirmation box may still be open at this point.
ProfilesScreenControl::~ProfilesScreenControl()
{
    for (gui::ButtonWithSpots* button : {select_.get(), delete_.get(), new_.get()})
        if (button)
            button->detach();
    if (delete_box_)
        delete_box_->detach();
    list_->detach();
}

// Builds a button from the layout node of that name and binds its click to a method of this
// screen. The returned pointer is the owning one and has to be kept, because add_child() gets only
// a raw pointer.
std::shared_ptr<gui::ButtonWithSpots> ProfilesScreenControl::make_button(const std::string& name,
                                                                          const std::string& text_key,
                                                                          void (ProfilesScreenControl::*action)())
{
    const std::string path = profiles_root + "/" + name;
    auto button = std::make_shared<gui::ButtonWithSpots>();
    auto holder = std::make_shared<quobel::PropertyControlHolder>(button.get(), path,
                                                                  quobel::common_property_manager_id);
    // The holder knows the button by raw pointer, so handing the holder to the button makes no
    // ownership cycle.
    button->set_holder(holder);
    button->add_spot(std::make_shared<gui::ImageButtonSpot>(nullptr, nullptr, nullptr, nullptr, path + "/back",
                                                            quobel::common_property_manager_id,
                                                            gui::make_image_loader(resources_), false),
                     0);
    // In design mode the layout takes the size of the button's back alone,
    // before its caption is added.
    if (design_mode_value.value()) {
        const math::Point2<int> extent = button->extent();
        holder->set_dimensions({std::max(extent.x, 1), std::max(extent.y, 1)});
    }
    button->add_spot(std::make_shared<gui::TextButtonSpot>(profiles_skin_text(text_key), path + "/text",
                                                           quobel::common_property_manager_id,
                                                           gui::make_font_loader(resources_), true),
                     0);
    button->set_on_click([this, action] { (this->*action)(); });
    add_child(button.get());
    return button;
}

// Also reached by a double click and by a press outside the controls, neither of which passes
// through the button, so the enabled state is checked here. With no user selected the session's
// user becomes null, but the remembered last user stays.
void ProfilesScreenControl::on_select()
{
    if (!select_->enabled() || delete_box_)
        return;
    const std::shared_ptr<logic::User> user = list_->selected_user();
    system_.session()->set_user(user);
    if (user)
        game_session(system_).user_manager().set_last_user(user->name());
    close();
}

void ProfilesScreenControl::on_delete()
{
    if (!delete_->enabled() || delete_box_ || list_->selected().empty())
        return;
    // Copied because the answer comes in a later advance(), which then deletes the profile the
    // question was about, whatever is selected by then.
    deleting_ = list_->selected();
    // The question names the profile as its row does: by its hero, or by the
    // profile's own name when its last game cannot be read.
    const std::shared_ptr<LastGameInfo> game = list_->selected_game_info();
    const std::u16string shown = game && !game->hero_name.empty() ? game->hero_name : deleting_;
    delete_box_ = std::make_shared<gui::MessageBoxControl>();
    delete_box_->set_text_param("text", profiles_skin_format("root/messages/@confirm_delete_profile", {{u"%name%", shown}}));
    // The names "yes" and "no" are the answers offered; advance() compares the box's result with
    // the first.
    delete_box_->load_layout(delete_box_layout, quobel::common_property_manager_id, "yes; no",
                             make_town_box_image_loader(nullptr), make_town_box_font_loader(nullptr), false);
    // The size is asked for only after the layout is loaded, and is then used to centre the box:
    // 400 by 200 in a layout of 1024 by 768 goes to (312, 284).
    const math::Dimensions2<int> size = delete_box_->box_dimensions();
    delete_box_->set_dimensions(size);
    const math::Dimensions2<int> layout = gui::application_layout_size();
    delete_box_->set_position({(layout.width - size.width) / 2, (layout.height - size.height) / 2});
    add_child(delete_box_.get());
}

void ProfilesScreenControl::on_new()
{
    if (delete_box_)
        return;
    // Only the wish is recorded; no profile is created here and the session's user is left alone.
    new_profile_wanted_ = true;
    close();
}

// Starts the slide out and nothing more. From here closing_ keeps double clicks and stray presses
// from selecting again while the controls move.
void ProfilesScreenControl::close()
{
    for (const std::string* key :
         {&back_control_name, &profiles_control_name, &select_button_name, &delete_button_name, &new_button_name})
        movers_.hide(*key);
    closing_ = true;
}

quobel::AcceptResult ProfilesScreenControl::accepts(const quobel::events::Event& event)
{
    (void)event;
    return quobel::AcceptResult(true);
}

// Reports every event as handled. A press that no other control has taken counts as Select, except
// while the screen is closing or the confirmation box is open.
quobel::HandleResult ProfilesScreenControl::handle(const quobel::events::Event& event)
{
    const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event);
    if (press != nullptr && event.handler() == nullptr && !closing_ && !delete_box_)
        on_select();
    return quobel::HandleResult(true);
}

// The order matters: the movers and the list are brought up to date first, then the box's answer
// is applied, and only then are the selection and the slide examined.
void ProfilesScreenControl::advance(float dt)
{
    movers_.update(dt);
    list_->advance(dt);
    if (delete_box_ && delete_box_->is_closed()) {
        // The result is read before the box is released. Any answer but "yes" keeps the profile.
        const bool yes = delete_box_->result() == "yes";
        delete_box_->detach();
        delete_box_.reset();
        if (yes)
            list_->delete_profile(deleting_);
        deleting_.clear();
    }
    // Comes after the box is dropped, because on_select() refuses to act while one exists.
    if (!closing_ && list_->double_clicked())
        on_select();
    // Evaluated after a possible deletion, so removing the last profile disables both buttons in
    // the same step.
    const bool chosen = !list_->selected().empty();
    select_->set_enabled(chosen);
    delete_->set_enabled(chosen);
    // Only the list's slide is waited for; the backdrop and the buttons do not hold up closing.
    if (closing_ && movers_.is_hidden(profiles_control_name))
        closed_ = true;
}

void ProfilesScreenControl::on_draw(Kivo::Graphics& graphics)
{
    vanto::ScopeProfiler scope("ProfilesScreenControl::on_draw");
    back_panel_.set_origin(back_anchor_.position());
    back_panel_.draw(graphics);
    const std::shared_ptr<LastGameInfo> game = list_->selected_game_info();
    // The picture is made anew only when the selection leads to a different last game, told by
    // address, and not on every frame. A missing picture is remembered as null in the same way.
    if (pictured_ != game.get()) {
        pictured_ = game.get();
        hero_picture_ = game && game->hero_image && game->hero_image->created() ? game->hero_image->create_image()
                                                                                : nullptr;
    }
    if (hero_picture_) {
        // The hero's place is relative to the backdrop, so both slide together: with the anchor at
        // -300 and an offset of 40 it is drawn at -260.
        const math::Point2<int> at = back_anchor_.position();
        graphics.DrawImage(hero_picture_.get(), at.x + hero_position_.x, at.y + hero_position_.y);
    }
}

} // namespace vanto::quobel_game::vor_lane
