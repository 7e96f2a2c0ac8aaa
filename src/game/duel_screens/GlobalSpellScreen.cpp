/*
 * Lets the hero pick or trace a global spell, charges the magic and runs the spell's effect on the
 * town map. Pointer events reach handle(), which gathers stroke_ in spell-window coordinates and
 * hands it to apply() on release; apply() recognises the shape, takes the magic and leaves the
 * spell's name in applied_spell_. on_update() then waits for the hint to finish and calls
 * finish_cast(), which runs apply_global_spell_effect() and close(). hint_ ties these steps
 * together: it raises the price, blocks input while the cast plays, and its end releases the
 * effect.
 */
#include "game/duel_screens/GlobalSpellScreen.h"

#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/duel_screens/DrawSpellControl.h"
#include "game/scene/SceneSupport.h"
#include "game/duel_screens/DuelScreen.h"
#include "game/duel_screens/SpellsBook.h"
#include "game/hero/HeroSceneObject.h"
#include "game/hud/HudSupport.h"
#include "game/scene/Helpers.h"
#include "game/minigames/GatherGold.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/minigames/Teleport.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/base/ActionRecords.h"
#include "game/tasks/CloudsRepairSkillSleepTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/hud/InterfaceControl.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/render/Animation3DRenderable.h"
#include "game_framework/screens/MessageBoxControl.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/SpotPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/utils.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"

#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string back_image = "gui/windows/use_global_spell_back";
const std::string star_animation = "gui/common/magic_wand_star";
const std::string movers_path = "root/common/arrive_controllers/interface_screens";
const std::string applied_sound = "global_spell_applied";
const std::string failed_sound = "global_spell_failed";
// Surcharge for casting with a hint on screen: a spell of 20 units then costs 23. select_spell()
// and apply() must share this factor, or a pick could be accepted at one price and charged at
// another.
constexpr float hint_cost_k = 1.15f;
// Measured along the traced path in pixels, not as the straight distance between two stars.
constexpr float star_spacing = 25.0f;
constexpr int escape_key = 27;
constexpr int space_key = 32;

// Layout nodes are read only when this holds. Without the manager the screen still builds, but
// with no book, holders or button pictures.
bool global_spell_common_layout()
{
    return has_property_manager(quobel::common_property_manager_id);
}

// Half-open test on a point relative to the window: with a width of 300, x from 0 to 299 is inside
// and 300 is not. A window of zero size contains no point.
bool inside_window(const math::Point2<int>& p, const math::Dimensions2<int>& size)
{
    return p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height;
}

// The HUD's buttons under the point.
bool on_hud_buttons(const Scene& scene, const math::Point2<int>& point)
{
    // A scene without an interface object, or one whose control is not there, counts as having no
    // buttons under the pointer.
    const InterfaceSceneObject* owner = scene.interface_object().get();
    InterfaceControl* hud = owner != nullptr ? owner->control().get() : nullptr;
    return hud != nullptr && hud->menu_and_buttons().inside_buttons(point);
}

// The wind over the locked buildings, blowing the clouds of the first open
// clouds task.
void blow_wind(Scene& scene)
{
    // One unfinished clouds task is enough, so the search stops at the first; finished ones are
    // passed over.
    bool clouds_open = false;
    if (scene.tasks()) {
        for (const auto& task : scene.tasks()->tasks()) {
            if (const auto* clouds = dynamic_cast<const RemoveCloudsTaskSceneObject*>(task.get());
                clouds != nullptr && !clouds->complete) {
                clouds_open = true;
                break;
            }
        }
    }
    if (clouds_open) {
        if (quobel::a3d::AnimationRef wind = scene.scene_animation("locked_buildings/wind")) {
            auto renderable = std::make_shared<Animation3DRenderable>();
            renderable->set_animation(wind);
            // The origin is used when the common layout is absent or has no "position" for this
            // node.
            math::Point2<int> at{0, 0};
            if (global_spell_common_layout()) {
                quobel::QuobelPropertyHolder node("root/common/clouds/small_wind", quobel::common_property_manager_id);
                at = node.get_point("position", {0, 0});
            }
            renderable->set_position(at);
            // The scene gets the renderable and nothing here keeps it, so it has to remove itself
            // when its animation ends.
            renderable->set_kill_when_done();
            dispatch_scene_action(scene, make_add_renderable_action(renderable, 0, 2));
        }
    }
    // This second wind does not depend on the clouds tasks. The sound is tied to it, so a scene
    // lacking this animation stays silent too.
    if (quobel::a3d::AnimationRef wind = scene.scene_animation("locked_buildings/global_wind")) {
        auto renderable = std::make_shared<Animation3DRenderable>();
        renderable->set_animation(wind);
        renderable->set_position({0, 0});
        renderable->set_kill_when_done();
        dispatch_scene_action(scene, make_add_renderable_action(renderable, 0, 2));
        play_mini_game_sound("spell_wind", scene);
    }
}

} // namespace

logic::SpellAppliedAction make_spell_applied_action(const std::string& group, const std::string& spell)
{
    return logic::SpellAppliedAction(group, spell);
}

// The result tells finish_cast() whether to announce the spell as applied right away. Cases that
// return false have only added an input handler to the scene, so nothing is announced from here
// for them.
bool apply_global_spell_effect(Scene& scene, const std::string& spell)
{
    if (spell == "home") {
        auto teleport = std::make_shared<TeleportToBuildingRenderable>(&scene, "dom");
        dispatch_scene_action(scene, make_add_renderable_action(teleport, 0, 1));
        return true;
    }
    if (spell == "teleport") {
        scene.add_object(std::make_shared<TeleportInputHandler>());
        return false;
    }
    // One handler class serves these three spells and receives the name to tell them apart.
    if (spell == "vezun" || spell == "blagodat" || spell == "pir") {
        scene.add_object(std::make_shared<GatherGoldInputHandler>(spell));
        return false;
    }
    if (spell == "fanatizm") {
        blow_wind(scene);
        return true;
    }
    // This spell does nothing to the scene here, yet it counts as complete, so its applied action
    // is still sent.
    return spell == "obrazec";
}

// Builds what the available property managers allow. Without the common layout there is no book
// and the thresholds keep their in-class values; without the language layout the book, title, hint
// and percent texts are left out, while the buttons still exist and react.
UseSpellScreenControl::UseSpellScreenControl(Scene& owner, std::string group,
                                             std::shared_ptr<SpellsBookCatalogue> catalogue)
    : owner_(owner), group_(std::move(group)), node_(game_screen_layout_path("use_spell")),
      catalogue_(catalogue ? std::move(catalogue) : make_scene_spells_book_catalogue(owner)),
      mover_(std::make_unique<MoveControlsController>(movers_path, quobel::common_property_manager_id))
{
    play_sound = [this](const std::string& name) { play_mini_game_sound(name, owner_); };
    const std::string& manager = quobel::common_property_manager_id;
    const bool layout = global_spell_common_layout();
    set_dimensions(hud_application_size());
    if (layout) {
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, node_, manager);
        spell_window_holder_ =
            std::make_unique<quobel::PropertySpotHolder>(&spell_window_, this, node_ + "/spell_window", manager);
        quobel::QuobelPropertyHolder node(node_, manager);
        // The field's current value is passed as the default, so a layout that omits the number
        // leaves the threshold as it was. The same holds for the next one.
        min_equal_prc = node.get_float("min_equal_prc", min_equal_prc, properties::make_value_updater(min_equal_prc));
        max_not_equal_prc =
            node.get_float("max_not_equal_prc", max_not_equal_prc, properties::make_value_updater(max_not_equal_prc));
    }

    // The brush and the dot have separate jobs: the brush goes into normalising the stroke for
    // recognition and into the book, while the dot is what the player sees stamped on the canvas.
    brush_ = make_spell_brush();
    dot_ = owner_.scene_image(spell_dot_image_name());
    back_ = owner_.scene_image(back_image);

    // The book's texts need the language's layout as well.
    if (layout && has_property_manager(quobel::lang_property_manager_id)) {
        book_ = std::make_shared<SpellsBookControl>(brush_, group_, "root/gui/spells_book", manager, owner_, true,
                                                    catalogue_);
        book_->on_select = [this](const std::string& g, const std::string& spell) { select_spell(g, spell); };
        add_child(book_.get());
    }

    make_button(open_book_button_, node_ + "/open_book", "root/buttons/@duel_open_spell_book", [this] { open_book(); });
    make_button(exit_button_, node_ + "/exit", "root/buttons/@exit", [this] { close(); });

    if (layout && has_property_manager(quobel::lang_property_manager_id)) {
        const std::shared_ptr<BaseFontLoader> fonts = scene_font_loader(owner_);
        hint_text_.add_spot(gui::make_text_spot(node_ + "/hint", manager, fonts));
        percent_text_.add_spot(gui::make_text_spot(node_ + "/prc_text", manager, fonts));
        auto title = std::make_shared<gui::SpotsPanelTextSpot>(node_ + "/title/text", manager, fonts);
        title->set_text(skin_text_or_key("root/screens/titles/@global_spell"));
        title->set_style(title_text_style_path());
        title->load();
        title_.add_spot(title);
    }

    // The resting place centres the book and the hidden place puts its bottom edge on the top of
    // the screen. On a 1024 by 768 screen a book of 600 by 500 rests at (212, 134) and hides at
    // (212, -500). It is also moved to the hidden place at once, so the screen opens with the book
    // out of sight.
    if (book_) {
        const math::Dimensions2<int> size = dimensions();
        const math::Dimensions2<int> book_size = book_->dimensions();
        const math::Point2<int> book_at{(size.width - book_size.width) / 2, (size.height - book_size.height) / 2};
        mover_->add_control(book_name, book_.get(), book_at, {book_at.x, -book_size.height});
        book_->set_position({book_at.x, -book_size.height});
    }
}

UseSpellScreenControl::~UseSpellScreenControl() = default;

// Pictures need the common layout and the caption needs the language layout as well. With neither,
// the button is still given its click handler and added as a child, so the screen's logic does not
// depend on the skin.
void UseSpellScreenControl::make_button(gui::ButtonWithSpots& button, const std::string& node,
                                        const std::string& text_key, std::function<void()> on_click)
{
    const std::string& manager = quobel::common_property_manager_id;
    if (global_spell_common_layout()) {
        button.set_holder(std::make_shared<quobel::PropertyControlHolder>(&button, node, manager));
        button.add_spot(gui::make_image_button_spot(node + "/back", manager, scene_picture_loader(owner_)), 0);
    }
    if (global_spell_common_layout() && has_property_manager(quobel::lang_property_manager_id)) {
        button.add_spot(gui::make_text_button_spot_with_text(skin_text_or_key(text_key), node + "/text", manager,
                                                             scene_font_loader(owner_)),
                        0);
    }
    button.set_on_click(std::move(on_click));
    add_child(&button);
}

// An active hint counts as playing until both its alpha and its grey are zero. Input, open_book()
// and close() are blocked for that time, so a paid spell cannot be interrupted from here.
bool UseSpellScreenControl::casting() const
{
    return hint_ && hint_->active && (hint_->alpha() != 0.0f || hint_->grey() != 0.0f);
}

// A missing hero reads as zero magic, so a spell with a positive cost leads to the mana box.
float UseSpellScreenControl::hero_magic() const
{
    return owner_.hero() ? owner_.hero()->params.magic_units : 0.0f;
}

// Returns false and leaves cost untouched when the catalogue has no units for the spell; callers
// must not use cost then.
bool UseSpellScreenControl::spell_cost(const std::string& spell, float& cost) const
{
    const std::optional<float> units = catalogue_->use_units(group_, spell);
    if (!units)
        return false;
    cost = *units;
    return true;
}

void UseSpellScreenControl::show_mana_box()
{
    // An open box is reused: further refusals do nothing until on_update() sees it closed and
    // releases it.
    if (message_box_)
        return;
    message_box_ = make_message_box("cant_continue", "ok", owner_, skin_text_or_key("root/messages/@not_enough_mana"),
                                    nullptr);
    const math::Dimensions2<int> size = message_box_->box_dimensions();
    const math::Dimensions2<int> app = hud_application_size();
    message_box_->set_dimensions(size);
    message_box_->set_position({(app.width - size.width) / 2, (app.height - size.height) / 2});
    // The action carries a bare pointer, so message_box_ has to keep the box alive while it is
    // attached.
    dispatch_scene_action(owner_, make_attach_control_action(message_box_.get(), 2, 0));
}

// Turns the finished stroke into a paid spell, or into a failure sound or the mana box. It runs no
// world effect itself: it records the name, and finish_cast() picks it up from on_update().
void UseSpellScreenControl::apply()
{
    ScopeProfiler scope("UseSpellScreenControl::apply()");
    // Cleared first, so that each early return below leaves finish_cast() with nothing to cast.
    applied_spell_.clear();
    std::shared_ptr<Kivo::MemoryImage> drawing = normalize_spell_drawing(stroke_, brush_.get());
    if (!drawing)
        return;
    // Without a book there are no masks to compare with, so the list is empty. A successful choice
    // is an index into this same list.
    const std::vector<SpellCandidate> candidates = book_ ? book_->candidates() : std::vector<SpellCandidate>{};
    const std::optional<std::size_t> chosen =
        vor_lane::select_spell(*drawing, candidates, RecognitionThresholds{min_equal_prc, max_not_equal_prc});
    // Must be read before show_hint() below, which creates a hint for an unaided cast as well;
    // read later, it would put the surcharge on casts made without help.
    const bool had_hint = hint_ != nullptr;
    if (!chosen) {
        if (play_sound)
            play_sound(failed_sound);
        return;
    }
    const std::string spell = candidates[*chosen].id;
    // A hint already showing the recognised spell is kept and simply goes on into its cast.
    // Otherwise a new one starts at alpha 0, replacing a hint for some other spell.
    if (!hint_ || hint_spell_ != spell)
        show_hint(spell, 0.0f);
    if (hint_)
        hint_->active = true;
    float cost = 0.0f;
    if (!spell_cost(spell, cost))
        return;
    // What counts is that a hint was up when the stroke ended, even if the traced spell turned out
    // to be a different one.
    if (had_hint)
        cost *= hint_cost_k;
    if (hero_magic() < cost) {
        show_mana_box();
        return;
    }
    owner_.hero()->params.magic_units -= cost;
    // From here on finish_cast() has a spell to run, so this follows the payment.
    applied_spell_ = spell;
    // Registers how to undo the payment while the effect is still to come. The captured cost
    // includes the surcharge, so a refund returns exactly what was taken.
    if (const std::shared_ptr<SpellsSceneObject>& spells = owner_.spells()) {
        // Held weakly, so the stored refund does not keep the hero alive; if the hero is gone, the
        // refund does nothing.
        std::weak_ptr<HeroSceneObject> hero = owner_.hero();
        spells->owe_cast([hero, cost] {
            if (const std::shared_ptr<HeroSceneObject> paid = hero.lock())
                paid->params.magic_units += cost;
        });
    }
    dispatch_scene_action(owner_, make_spend_stat_param_effect(magic_units_stat));
    if (play_sound)
        play_sound(applied_sound);
}

// Prepares a cast for the picked spell without paying; payment waits for the traced shape. The old
// hint is dropped before the checks, so even a refused pick removes it, and with it the surcharge
// on the next cast.
void UseSpellScreenControl::select_spell(const std::string& group, const std::string& spell)
{
    hint_.reset();
    hint_spell_.clear();
    (void)group;
    // The check uses the screen's own group_; the group passed in is ignored.
    if (!catalogue_->is_learned(group_, spell))
        return;
    float cost = 0.0f;
    if (!spell_cost(spell, cost))
        return;
    // Checks the price apply() will charge with a hint up. With 21 units of magic a spell of 20 is
    // refused here, since it would cost 23, though it can still be traced unaided.
    cost *= hint_cost_k;
    if (hero_magic() < cost) {
        show_mana_box();
        return;
    }
    if (book_)
        mover_->hide(book_name);
    // Shown at half alpha as a pattern to trace. It does not block input yet, because apply() is
    // what marks the hint active.
    show_hint(spell, 0.5f);
}

// Replaces the current hint. Both fields are cleared first, so a missing picture leaves no hint
// and no name, and on_update() then finishes the cast without waiting.
void UseSpellScreenControl::show_hint(const std::string& spell, float alpha)
{
    hint_.reset();
    hint_spell_.clear();
    std::shared_ptr<Kivo::Image> picture = owner_.scene_image(spell_image_name(group_, spell));
    if (!picture)
        return;
    const math::Point2<int> at = spell_window_.position();
    const math::Dimensions2<int> window = spell_window_.dimensions();
    // The size is read now because the picture is moved into the hint just below and must not be
    // used after that.
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    hint_ = std::make_shared<SpellHintRenderable>(std::move(picture), alpha);
    // Centres the picture on the window: with the window at x 100 and 300 wide, a picture 200 wide
    // lands at 150. One 400 wide lands at 50 and overhangs both sides equally.
    hint_->x = at.x + (window.width - width) / 2;
    hint_->y = at.y + (window.height - height) / 2;
    hint_spell_ = spell;
}

void UseSpellScreenControl::open_book()
{
    // Refused during a cast, so the book cannot slide over the playing hint or change the pick.
    if (!casting() && book_)
        mover_->show(book_name);
}

void UseSpellScreenControl::close()
{
    if (casting())
        return;
    NamedProperties record("close_screen");
    record.set_float("action_delay", -1.0f);
    owner_.run_actions({record});
    // The screen goes at the scene's next update: a stroke still held
    // would otherwise be recognised and paid for on its release, and its
    // spell never cast.
    stroke_.clear();
    canvas_.reset();
    // A pointer that rests where the spell was traced would keep the wand
    // over the map until it moved.
    if (wand_cursor_)
        set_cursor(normal_cursor);
}

// Sends the action even when the cursor is unchanged. Cursor changes of this screen must go
// through here, or close() would not know that the wand is still showing.
void UseSpellScreenControl::set_cursor(const std::string& name)
{
    wand_cursor_ = name == magic_wand_cursor;
    dispatch_scene_action(owner_, logic::SetCursorAction(name));
}

// The point is in the screen's coordinates, so callers add the window's position to a stroke
// point. A missing animation means no star, and the stroke goes on without it.
void UseSpellScreenControl::spawn_wand_star(const math::Point2<int>& point)
{
    quobel::a3d::AnimationRef star = owner_.scene_animation(star_animation);
    if (!star)
        return;
    auto render = std::make_unique<quobel::a3d::AnimationRender>();
    render->set_animation(star);
    render->set_position(static_cast<float>(point.x), static_cast<float>(point.y));
    stars_.push_back(std::move(render));
}

// Takes everything, so that handle() alone decides what passes on to others.
quobel::AcceptResult UseSpellScreenControl::accepts(const quobel::events::Event&)
{
    return true;
}

// Filters in a fixed order: events already handled, then the HUD, then a playing cast, then keys,
// then the pointer. Returning true keeps the event from others, which makes the screen modal.
quobel::HandleResult UseSpellScreenControl::handle(const quobel::events::Event& event)
{
    if (event.handler() != nullptr)
        return false;
    const auto* cursor = dynamic_cast<const quobel::CursorEvent*>(&event);
    // Over the HUD's buttons events stay not handled, so the HUD keeps
    // working under the screen; a stroke still goes on there and a button
    // let go there still casts it.
    const bool over_hud = cursor != nullptr && on_hud_buttons(owner_, cursor->position());
    // Moves and releases are the events that can continue or end a stroke. A press is not among
    // them, so one over a HUD button goes to the HUD even while a stroke is held.
    const bool stroke_event = dynamic_cast<const quobel::PositionEvent*>(&event) != nullptr ||
                              dynamic_cast<const quobel::SelectReleaseEvent*>(&event) != nullptr;
    if (over_hud && (stroke_.empty() || !stroke_event))
        return false;
    // Swallows keys as well as the pointer, so neither Escape nor a second stroke can disturb a
    // paid cast.
    if (casting())
        return true;

    if (const auto* key = dynamic_cast<const quobel::KeyPressEvent*>(&event)) {
        if (key->key() == escape_key || key->key() == space_key)
            close();
        return true;
    }
    if (cursor == nullptr)
        return true;

    const math::Point2<int> window_at = spell_window_.position();
    const math::Dimensions2<int> window = spell_window_.dimensions();
    const math::Point2<int> origin = absolute_position();
    // Turns the cursor into window coordinates: a cursor at x 500, with the screen at 0 and the
    // window at 300, gives 200. Points left of or above the window come out negative.
    const math::Point2<int> p{cursor->position().x - origin.x - window_at.x,
                              cursor->position().y - origin.y - window_at.y};

    if (dynamic_cast<const quobel::PositionEvent*>(&event) != nullptr) {
        // An empty stroke means that no press began inside the window, so a plain move draws and
        // records nothing. Once begun, the stroke also records points outside the window.
        if (!stroke_.empty()) {
            const math::Point2<int> last = stroke_.back();
            if (canvas_) {
                Kivo::Graphics g(canvas_.get());
                stamp_stroke_segment(p, dot_.get(), g, last);
            }
            const double dx = static_cast<double>(p.x) - last.x;
            const double dy = static_cast<double>(p.y) - last.y;
            star_distance_ += static_cast<float>(std::sqrt(dx * dx + dy * dy));
            // With moves of 10 pixels the sum runs 10, 20, 30, so the third move drops a star and
            // restarts from 0. Outside the window the sum keeps growing, and a star appears on the
            // first move back inside.
            if (star_distance_ >= star_spacing && inside_window(p, window)) {
                spawn_wand_star({p.x + window_at.x, p.y + window_at.y});
                star_distance_ = 0.0f;
            }
            stroke_.push_back(p);
        }
        if (over_hud)
            return false; // the HUD's button shows its own cursor
        set_cursor(inside_window(p, window) ? magic_wand_cursor : normal_cursor);
        return true;
    }
    if (dynamic_cast<const quobel::SelectPressEvent*>(&event) != nullptr) {
        // Forgets the old stroke before the window test, so a press outside leaves nothing for
        // later moves to extend.
        stroke_.clear();
        if (inside_window(p, window)) {
            star_distance_ = 0.0f;
            spawn_wand_star({p.x + window_at.x, p.y + window_at.y});
            stroke_.push_back(p);
            canvas_ = std::make_shared<Kivo::MemoryImage>();
            // The canvas has the window's size, so stroke points can be drawn on it unchanged and
            // on_draw() only has to place it at the window's corner.
            canvas_->Create(std::max(window.width, 1), std::max(window.height, 1));
            canvas_->Clear();
            // Stamps the first dot centred on the press, so the stroke is visible before the
            // pointer moves.
            if (dot_) {
                Kivo::Graphics g(canvas_.get());
                quobel::draw_image(dot_.get(), &g, static_cast<float>(p.x - dot_->GetWidth() / 2),
                                   static_cast<float>(p.y - dot_->GetHeight() / 2));
            }
        }
        return true;
    }
    if (dynamic_cast<const quobel::SelectReleaseEvent*>(&event) != nullptr) {
        // apply() reads stroke_, so it must run before the clearing. The drawing goes away whether
        // or not a spell was recognised.
        apply();
        stroke_.clear();
        canvas_.reset();
    }
    return !over_hud;
}

// Called on each update that has no hint left to play, so it must be cheap and harmless when no
// spell was paid for.
void UseSpellScreenControl::finish_cast()
{
    if (applied_spell_.empty())
        return;
    // Copied and cleared before the effect runs, so a spell is cast once even though this method
    // is called again on later updates.
    const std::string spell = applied_spell_;
    applied_spell_.clear();
    // A game saved while the cast played gave its magic back: the spell
    // is not cast after all.
    if (const std::shared_ptr<SpellsSceneObject>& spells = owner_.spells(); spells && !spells->drop_owed_cast()) {
        close();
        return;
    }
    // A false result means that no applied action is sent from here, but the screen closes all the
    // same.
    if (apply_global_spell_effect(owner_, spell))
        dispatch_scene_action(owner_, make_spell_applied_action(group_, spell));
    close();
}

// Drives everything that takes time: the message box, the sliding book, the hint with the cast
// behind it, and the stars.
void UseSpellScreenControl::on_update(float dt)
{
    if (message_box_ && message_box_->is_closed())
        message_box_.reset();
    mover_->update(dt);
    // The book only raises a flag; it is lowered here and turned into the slide upwards, so one
    // request starts one slide.
    if (book_ && book_->closed) {
        book_->closed = false;
        mover_->hide(book_name);
    }
    if (hint_) {
        if (hint_->alpha() != 0.0f || hint_->grey() != 0.0f) {
            hint_->update(dt);
        } else {
            // The hint must go before finish_cast(), so that close() finds no cast playing and is
            // not refused.
            hint_.reset();
            hint_spell_.clear();
            finish_cast();
        }
    } else {
        // A spell without a hint picture has no cast to wait for.
        finish_cast();
    }
    // Stars get half the elapsed time and so last twice as long as at full speed. Erasing returns
    // the next star, so the iterator advances by itself only when the star stays.
    for (auto it = stars_.begin(); it != stars_.end();) {
        (*it)->update(dt * 0.5f);
        if ((*it)->get_time() >= (*it)->play_time())
            it = stars_.erase(it);
        else
            ++it;
    }
}

// Later items cover earlier ones: the stroke lies over the hint it follows, and the stars lie on
// top of both and of the texts.
void UseSpellScreenControl::on_draw(Kivo::Graphics& g)
{
    ScopeProfiler scope("UseSpellScreenControl::on_draw");
    if (back_)
        g.DrawImage(back_.get(), 0, 0);
    title_.draw(g);
    if (hint_)
        hint_->draw(g);
    if (canvas_) {
        const math::Point2<int> at = spell_window_.position();
        quobel::draw_image(canvas_.get(), &g, static_cast<float>(at.x), static_cast<float>(at.y));
    }
    hint_text_.draw(g);
    percent_text_.draw(g);
    for (const auto& star : stars_)
        star->draw(g);
}

} // namespace vanto::quobel_game::vor_lane
