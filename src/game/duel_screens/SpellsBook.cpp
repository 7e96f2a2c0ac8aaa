/*
 * Shows the spells of one group as a scrolled column of buttons with a tooltip for the hovered
 * one, and reports a click through on_select. The constructor builds the entries from the
 * catalogue and the scene's images; candidates then hands out their masks. Cursor events arrive in
 * handle, which keeps hovered_, cursor_ and tooltip_ in step, while on_update catches entries that
 * move without such an event. In design mode a context press opens a points editor over the book,
 * and ending the recording redraws that entry's mask. Closing sets a flag and leaves the removal
 * of the book to its owner.
 */
#include "game/duel_screens/SpellsBook.h"

#include "game/base/DesignPickers.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/scene/SceneSupport.h"
#include "game/duel/DuelSpells.h"
#include "game/scene/Helpers.h"
#include "game/interface/PanelTooltip.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game_framework/resources/GameResources.h"
#include "game/base/ActionRecords.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/render/ImageUtils.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string back_image = "gui/windows/spells_book/spells_book_back";
const std::string icons_prefix = "gui/windows/spells_book/icons/";

// The text holds just ASCII digits and perhaps a minus, so widening char by char gives correct
// UTF-16.
std::u16string book_decimal(long long value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

std::u16string replace_all(std::u16string text, const std::u16string& key, const std::u16string& value)
{
    // The search goes on behind the inserted value, so a value that contains the key is not
    // replaced again. The key must not be empty: it would match at each position and the loop
    // would not end.
    for (std::size_t at = text.find(key); at != std::u16string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

} // namespace

std::optional<std::string> design_mask_file(const std::string& scene, const std::string& group,
                                            const std::string& spell)
{
    // All three names become parts of the file path, so one bad name is enough to give up the
    // file. The caller still gets to use the mask in memory.
    for (const std::string* part : {&scene, &group, &spell}) {
        if (!is_valid_scene_name(*part)) {
            vanto::warning_log().line() << "no mask is saved for the spell \"" << spell << "\" of the group \""
                                        << group << "\" in the scene \"" << scene
                                        << "\": the names may hold only a-z, 0-9 and _";
            return std::nullopt;
        }
    }
    return level_data_path(scene) + "/" + spell_mask_name(group, spell) + ".png";
}

SpellsBookControl::SpellsBookControl(std::shared_ptr<Kivo::Image> brush, std::string group,
                                     const std::string& layout_path, const std::string& manager_id, Scene& owner,
                                     bool learned_only, std::shared_ptr<SpellsBookCatalogue> catalogue)
    : owner_(owner), group_(std::move(group)), brush_(std::move(brush)), catalogue_(std::move(catalogue)),
      learned_only_(learned_only), holder_(layout_path, manager_id), scroll_bar_(1)
{
    ScopeProfiler scope("SpellsBookControl::ctor");
    panel_holder_ = std::make_unique<quobel::PropertyControlHolder>(&panel_, layout_path + "/panel", manager_id);
    // The content lies in the panel and the panel in the book: scrolling moves the content while
    // the panel stays as the window onto it.
    panel_.add_child(&content_);
    scroll_holder_ = std::make_unique<quobel::PropertyControlHolder>(&scroll_bar_, layout_path + "/scroll", manager_id);
    // The bar reads and moves the content through the scroll methods at the end of the class.
    scroll_bar_.set_callback(this);
    init_scroll_bar(scroll_bar_, get_game_resources(owner_).get());
    add_child(&scroll_bar_);
    add_child(&panel_);

    back_ = owner_.scene_image(back_image);
    if (back_)
        set_dimensions({back_->GetWidth(), back_->GetHeight()});

    // Without a brush the book stays empty, so spells and candidates return nothing. Code that
    // works on an entry can therefore count on a brush, as design_mask does.
    if (brush_)
        build_entries();

    // The close button.
    const std::string close_path = layout_path + "/close";
    close_button_ = std::make_shared<gui::ButtonWithSpots>();
    close_button_->set_holder(
        std::make_shared<quobel::PropertyControlHolder>(close_button_.get(), close_path, manager_id));
    close_button_->add_spot(gui::make_image_button_spot(close_path + "/back", manager_id, scene_picture_loader(owner_)),
                            0);
    close_button_->add_spot(gui::make_text_button_spot_with_text(skin_text_or_key("root/buttons/@close"), close_path + "/text",
                                                                 manager_id, scene_font_loader(owner_)),
                            0);
    close_button_->set_on_click([this] { close(); });
    const math::Point2<int> close_extent = close_button_->extent();
    // A button whose spots cover nothing keeps the size it already has.
    if (close_extent.x > 0 && close_extent.y > 0)
        close_button_->set_dimensions({close_extent.x, close_extent.y});
    add_child(close_button_.get());

    // The title.
    auto title = std::make_shared<gui::SpotsPanelTextSpot>(layout_path + "/title/text", manager_id,
                                                           scene_font_loader(owner_));
    title->set_text(skin_text_or_key("root/screens/titles/@spells_book"));
    title->set_style(title_text_style_path());
    title->load();
    title_.add_spot(title);
}

SpellsBookControl::~SpellsBookControl()
{
    // The parents were given raw pointers, so the buttons are detached before their owners release
    // them. The scroll bar loses its callback first, so that it cannot call into a book that is
    // going away.
    drop_tooltip();
    if (recording_editor_)
        recording_editor_->detach();
    scroll_bar_.set_callback(nullptr);
    for (SpellEntry& entry : entries)
        if (entry.button)
            entry.button->detach();
    if (close_button_)
        close_button_->detach();
}

void SpellsBookControl::build_entries()
{
    quobel::QuobelPropertyHolder panel_layout(holder_.name() + "/panel", holder_.manager_id());
    const math::Point2<int> first = panel_layout.get_point("first_position", {0, 0});
    const int y_offset = panel_layout.get_int("y_offset", 0);
    int x = first.x;
    int y = first.y;
    // The far right and lower edges, measured from the content's origin. With a first position of
    // (10, 5), two buttons of 100 by 40 and a y_offset of 8, the second button starts at y 53 and
    // the extent is 110 by 93; no offset is counted after the last one.
    math::Point2<int> extent{0, 0};

    const std::vector<std::string> spells = catalogue_ ? catalogue_->spells(group_) : std::vector<std::string>{};
    for (const std::string& id : spells) {
        if (id.empty())
            continue;
        // The catalogue is not null here, since without one the list is empty. A spell can pass
        // is_learned and still fail learning_complete below; it is then listed, but with the
        // denying button.
        if (learned_only_ && !catalogue_->is_learned(group_, id))
            continue;
        SpellEntry entry;
        entry.spell_id = id;
        entry.display_name = skin_text_or_key("root/spell_names/@" + id);
        entry.learned = catalogue_->learning_complete(group_, id);
        entry.mask = owner_.scene_image(spell_mask_name(group_, id));
        // In design mode a missing mask is drawn from the level's way points, which also writes it
        // to disk.
        if (!entry.mask && design_mode_value.value())
            entry.mask = design_mask(id);
        entry.picture = owner_.scene_image(spell_image_name(group_, id));
        // The picture then shares the mask's pointer, which is how finish_recording later tells a
        // stand-by picture from a real one.
        if (!entry.picture)
            entry.picture = entry.mask;
        // Made after the fields above are filled, because the button reads the id, the name and
        // the learned flag.
        entry.button = make_entry_button(entry);

        const math::Dimensions2<int> size = entry.button->dimensions();
        entry.button->set_position({x, y});
        extent.x = std::max(extent.x, x + size.width);
        extent.y = std::max(extent.y, y + size.height);
        // The entry is moved into the vector next, but the button itself stays where it is on the
        // heap, so the raw pointer remains valid.
        content_.add_child(entry.button.get());
        entries.push_back(std::move(entry));
        y += size.height + y_offset;
    }
    content_.set_dimensions({extent.x, extent.y});
}

std::shared_ptr<gui::ButtonWithSpots> SpellsBookControl::make_entry_button(const SpellEntry& entry)
{
    const std::string& manager = holder_.manager_id();
    // The learned flag picks a whole layout node: back, icon and text are all read below "button"
    // or "button_deny".
    const std::string path = holder_.name() + "/button" + (entry.learned ? "" : "_deny");
    auto button = std::make_shared<gui::ButtonWithSpots>();
    button->set_holder(std::make_shared<quobel::QuobelPropertyHolder>(path, manager));
    const std::shared_ptr<BaseImageLoader> images = scene_picture_loader(owner_);
    button->add_spot(gui::make_image_button_spot(path + "/back", manager, images), 0);
    const std::string icon = icons_prefix + entry.spell_id;
    button->add_spot(gui::make_image_button_spot_with_images(
                         owner_.scene_image(icon + "_normal"), owner_.scene_image(icon + "_active"),
                         owner_.scene_image(icon + "_selected"), owner_.scene_image(icon + "_disabled"),
                         path + "/icon", manager, images),
                     0);
    button->add_spot(
        gui::make_text_button_spot_with_text(entry.display_name, path + "/text", manager, scene_font_loader(owner_)),
        0);
    // The click handler keeps its own copy of the id, because the entry passed in is a local of
    // build_entries and is gone when the click comes.
    const std::string id = entry.spell_id;
    button->set_on_click([this, id] { select_spell(id); });
    const math::Point2<int> extent = button->extent();
    button->set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
    return button;
}

// Draws the spell's way points with the brush and saves the result as a side effect. Null comes
// back when the level has no property manager or the points give no picture.
std::shared_ptr<Kivo::Image> SpellsBookControl::design_mask(const std::string& spell)
{
    const properties::PropertyManager* level = quobel::PropertyManagers::instance()
                                                   ? quobel::PropertyManagers::instance()->find(owner_.name())
                                                   : nullptr;
    if (level == nullptr)
        return nullptr;
    std::shared_ptr<Kivo::MemoryImage> mask =
        way_points_mask(spell_way_points(*level, spell_points_path(owner_.name(), group_, spell)), brush_.get());
    if (!mask)
        return nullptr;
    // A refused name or a failed write costs just the file: the new mask is returned all the same.
    if (const std::optional<std::string> file = design_mask_file(owner_.name(), group_, spell)) {
        if (!save_png(*file, *mask))
            vanto::warning_log().line() << "the mask of the spell \"" << spell << "\" could not be written to "
                                        << *file;
    }
    return mask;
}

std::vector<std::string> SpellsBookControl::spells() const
{
    std::vector<std::string> out;
    for (const SpellEntry& entry : entries)
        out.push_back(entry.spell_id);
    return out;
}

// The mask pointers are borrowed from the entries, so they must not be kept past the end of a
// recording, which replaces a mask, or past the book. A spell without a mask is listed with null.
std::vector<SpellCandidate> SpellsBookControl::candidates() const
{
    std::vector<SpellCandidate> out;
    out.reserve(entries.size());
    for (const SpellEntry& entry : entries)
        out.push_back({entry.spell_id, entry.learned, entry.mask.get()});
    return out;
}

void SpellsBookControl::select_spell(const std::string& spell)
{
    // Without a callback the click changes nothing, and the tooltip stays up.
    if (!on_select)
        return;
    // The entry stays the hovered one: a cursor event on it while the book
    // leaves brings no new tooltip.
    tooltip_.reset();
    // A copy: the owner may replace the callback while it runs.
    const auto callback = on_select;
    callback(group_, spell);
}

void SpellsBookControl::close()
{
    drop_tooltip();
    closed = true;
    // Ending the recording here lets the points drawn so far still reach the mask and its file. A
    // second close finds no editor and does no harm.
    finish_recording();
}

// Design mode: the way points of the entry's spell, edited on the book.
void SpellsBookControl::start_recording(SpellEntry& entry)
{
    // An earlier recording is completed first, while recording_spell_ still names its entry.
    finish_recording();
    recording_points_ =
        std::make_shared<SubjectPointsHolder>(spell_points_path(owner_.name(), group_, entry.spell_id), owner_.name());
    recording_editor_ = make_ways_editor(recording_points_);
    // Without an editor the points go too, so that recording_editor_ alone tells whether a
    // recording runs.
    if (!recording_editor_) {
        recording_points_.reset();
        return;
    }
    // Way points can lie far from the scene's origin. A smallest corner of (300, 120) gives the
    // offset (-300, -120), which brings the drawing to the book's top left.
    const math::Point2<int> corner = points_min_corner(*recording_points_);
    recording_editor_->set_offset({-corner.x, -corner.y});
    recording_editor_->set_position({0, 0});
    recording_editor_->set_dimensions(dimensions());
    add_child(recording_editor_.get());
    recording_spell_ = entry.spell_id;
    drop_tooltip();
}

void SpellsBookControl::finish_recording()
{
    // Start, close and the key handler all call this without asking first, so it has to do nothing
    // when no recording runs.
    if (!recording_editor_)
        return;
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [this](const SpellEntry& e) { return e.spell_id == recording_spell_; });
    if (entry != entries.end()) {
        // Points that draw no picture (one row or one column) leave the
        // entry without a mask: the drawing the designer recorded is what
        // the spell is recognised by, not the one before it.
        const std::shared_ptr<Kivo::Image> mask = design_mask(entry->spell_id);
        // Compared before the mask is replaced, since afterwards the two would differ. An entry
        // with a picture of its own keeps it; one that showed its mask, or had neither, takes the
        // new mask.
        const bool picture_was_mask = entry->picture == entry->mask;
        entry->mask = mask;
        if (picture_was_mask)
            entry->picture = mask;
    }
    // Detached before it is released, because the book holds it as a child by raw pointer. The
    // points it edits are released after it.
    recording_editor_->detach();
    recording_editor_.reset();
    recording_points_.reset();
    recording_spell_.clear();
}

// Takes the smallest x and y separately, so the corner need not be a point itself: (5, 9) and (8,
// 2) give (5, 2). No points give (0, 0).
math::Point2<int> points_min_corner(const SubjectPointsHolder& points)
{
    const std::vector<SubjectPointPtr> all = points.all_points();
    if (all.empty())
        return {0, 0};
    math::Point2<int> corner = all.front()->position;
    for (const SubjectPointPtr& point : all) {
        corner.x = std::min(corner.x, point->position.x);
        corner.y = std::min(corner.y, point->position.y);
    }
    return corner;
}

// Both go together: handle shows a tooltip only for an entry other than hovered_, so a name left
// behind would keep the same entry from getting its tooltip again.
void SpellsBookControl::drop_tooltip()
{
    hovered_.reset();
    tooltip_.reset();
}

void SpellsBookControl::show_tooltip(const std::string& spell)
{
    const std::string path = holder_.name() + "/tooltip";
    const std::string& manager = holder_.manager_id();
    quobel::QuobelPropertyHolder layout(path, manager);
    const std::shared_ptr<BaseFontLoader> fonts = scene_font_loader(owner_);
    gui::SpotsPanel panel;
    panel.add_spot(gui::make_text_spot_with_text(skin_text_or_key("root/spell_names/@" + spell), path + "/title", manager,
                                                 fonts));
    const int desc_offset_y = layout.get_int("desc_offset_y", 20);
    std::vector<std::u16string> lines;
    read_duel_spells(lines, owner_.name(), spell);
    // Counts the lines placed so far. With an offset of 20, three description lines are shifted by
    // 0, 20 and 40, and the mana line by 60, each from its own layout position.
    int k = 0;
    for (const std::u16string& line : lines) {
        auto desc = gui::make_text_spot_with_text(line, path + "/desc", manager, fonts);
        desc->set_offset({0, k * desc_offset_y});
        panel.add_spot(desc);
        ++k;
    }
    // A missing catalogue, a missing cost or one that is not finite is shown as 0, as llround has
    // no defined result for infinity or NaN. Halves round away from zero: 12.5 becomes 13.
    const std::optional<float> cost = catalogue_ ? catalogue_->use_units(group_, spell) : std::nullopt;
    const long long mana = cost && std::isfinite(*cost) ? std::llround(static_cast<double>(*cost)) : 0;
    auto need = gui::make_text_spot_with_text(
        replace_all(skin_text_or_key("root/spell_descs/@need_mana"), u"%mana%", book_decimal(mana)), path + "/need_mana", manager,
        fonts);
    need->set_offset({0, k * desc_offset_y});
    panel.add_spot(need);

    tooltip_ = make_panel_tooltip(owner_, panel);
    const math::Point2<int> bottom = layout.get_point("center_bottom_pos", {512, 334});
    const math::Dimensions2<int> size = tooltip_->dimensions();
    // The layout point is the middle of the lower edge, so longer descriptions grow upwards. At
    // (512, 334) a tooltip of 200 by 100 is placed at (412, 234).
    tooltip_->set_position({bottom.x - size.width / 2, bottom.y - size.height});
    // The tooltip is attached by a scene action and not as a child of the book. The action gets a
    // raw pointer, while tooltip_ keeps the control alive.
    dispatch_scene_action(owner_, make_attach_control_action(tooltip_.get(), 2, 0));
}

quobel::AcceptResult SpellsBookControl::accepts(const quobel::events::Event&)
{
    // Everything is let through, and handle does the sorting.
    return true;
}

quobel::HandleResult SpellsBookControl::handle(const quobel::events::Event& event)
{
    // Tested before the handler check below, which would turn away an event that the editor has
    // handled.
    if (recording_editor_ && event.handler() == recording_editor_.get())
        if (const auto* key = dynamic_cast<const quobel::KeyPressEvent*>(&event); key && key->key() == 27) {
            finish_recording();
            return true;
        }
    // An event that a control has already handled is dropped unless that control is an entry's
    // button: moves over a button still have to reach the tooltip code.
    if (const quobel::Control* by = event.handler()) {
        const bool by_entry = std::any_of(entries.begin(), entries.end(),
                                          [by](const SpellEntry& e) { return e.button.get() == by; });
        if (!by_entry)
            return false;
    }
    if (const auto* move = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        // No tooltip hides the points being recorded.
        if (recording_editor_) {
            drop_tooltip();
            return false;
        }
        const math::Point2<int> at = move->position();
        // Remembered for on_update, which has no event to take the position from.
        cursor_ = at;
        const SpellEntry* found = nullptr;
        // Searched from the back, so where buttons overlap the one added last wins.
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->button->inside(at)) {
                found = &*it;
                break;
            }
        }
        if (found == nullptr) {
            drop_tooltip();
        } else if (!hovered_ || *hovered_ != found->spell_id) {
            const std::string spell = found->spell_id;
            drop_tooltip();
            // Set after drop_tooltip, which clears it. After a click select_spell leaves it set,
            // so the entry shows no tooltip again until the cursor has left it.
            hovered_ = spell;
            show_tooltip(spell);
        }
        return false;
    }
    if (const auto* press = dynamic_cast<const quobel::SelectPressEvent*>(&event)) {
        // A press on the book is used up here. One outside closes the book and is reported as not
        // handled.
        if (inside(press->position()))
            return true;
        close();
        return false;
    }
    // Design mode: a context press on an entry records its spell's points.
    if (const auto* context = dynamic_cast<const quobel::ContextPressEvent*>(&event);
        context && design_mode_value.value() && inside(context->position())) {
        for (SpellEntry& entry : entries)
            if (entry.button->inside(context->position())) {
                start_recording(entry);
                // The press counts as handled even when no editor could be made.
                return true;
            }
    }
    return false;
}

// A book that slides away from under a resting cursor takes the tooltip of
// the entry it leaves with it.
void SpellsBookControl::on_update(float dt)
{
    quobel::Control::on_update(dt);
    if (!tooltip_ || !hovered_ || !cursor_)
        return;
    // The entry is looked up by its id and tested against the last known cursor position.
    // Scrolling moves the buttons as well, so it can end a tooltip in the same way.
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [this](const SpellEntry& e) { return e.spell_id == *hovered_; });
    if (entry == entries.end() || !entry->button->inside(*cursor_))
        drop_tooltip();
}

void SpellsBookControl::on_draw(Kivo::Graphics& g)
{
    if (back_)
        quobel::draw_image(back_.get(), &g, 0.0f, 0.0f);
    // Drawn after the back, so that the title lies on top of it.
    title_.draw(g);
}

math::Point2<int> SpellsBookControl::scroll_position()
{
    return content_.position();
}

math::Dimensions2<int> SpellsBookControl::content_dimensions()
{
    // The extent measured by build_entries; it stays the same while the book lives, as entries are
    // not added later.
    return content_.dimensions();
}

math::Dimensions2<int> SpellsBookControl::view_dimensions()
{
    return panel_.dimensions();
}

void SpellsBookControl::set_scroll_position(const math::Point2<int>& position)
{
    // The buttons are children of the content, so the whole column moves with it.
    content_.set_position(position);
}

bool SpellsBookControl::is_over_content(const math::Point2<int>& point)
{
    // Tests the content and not the panel, so the free space below a short list does not count.
    return content_.inside(point);
}

} // namespace vanto::quobel_game::vor_lane
