#include "game/duel_screens/DuelScreen.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/duel/DuelIds.h"
#include "game/duel_screens/DrawSpellControl.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/duel_screens/ShieldsPanel.h"
#include "game/duel_screens/SpellHint.h"
#include "game/duel/SpellRecognition.h"
#include "game/duel_screens/SpellsBook.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/GoodsTooltip.h"
#include "game/scene/Helpers.h"
#include "game/interface/ImageProgressSpots.h"
#include "game/interface/SpellTooltip.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneResources.h"
#include "game/session/Game.h"
#include "game_framework/Identifiers.h"
#include "game_framework/dialogs/DialogManager.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"
#include "quobel/ContentNumbers.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

// Size in pixels of the off-screen picture that make_opponent_texture draws the opponent into;
// whatever falls outside it is cut off.
constexpr int opponent_texture_width = 120;
constexpr int opponent_texture_height = 140;
// Sets how long a bar takes to follow a change: at 10 units a second a hit of 5 drains for half a
// second.
constexpr float bar_speed = 10.0f; // units a second
// Used when there is no layout, and when the layout's width or height is not positive.
const math::Dimensions2<int> default_screen_size{1024, 768};

// The first path configures the controller as a whole, the second is passed with each of the two
// sliding buttons.
const char* const arrive_layout = "root/common/arrive_controllers/interface_screens";
const char* const button_speeds_layout = "root/common/arrive_controllers/exit_button";
// The names under which arrive_ knows the book and the two buttons. The constructor registers
// them, and later calls to show, hide or query must use the same strings.
const std::string book_key{spells_book_control_name};
const std::string book_button_key{spells_book_button_name};
const std::string skip_button_key{skip_button_name};

// The order is shared with bars_ and with the array bar_progress returns, as build_bars and
// update_bars pair them by index: hero morale, hero mana, opponent morale, opponent mana.
const std::array<const char*, 4> bar_nodes{"/hero_morale", "/hero_mana", "/opponent_morale", "/opponent_mana"};

// The position of a dialog here is also its index in DuelTutorialFlags, so reordering the list
// would make update_hints show the wrong dialog for a step.
const std::array<const char*, 6> hint_dialogs{
    "tutorial/duel/spells_book_button", "tutorial/duel/select_spell",   "tutorial/duel/draw_spell",
    "tutorial/duel/opponent_morale",    "tutorial/duel/opponent_spell", "tutorial/duel/skip_button"};

std::string duel_screen_layout_path()
{
    return game_screen_layout_path(duel_screen_layout_name);
}

// Tells whether layouts can be read at all. Without the manager the screen still runs, with plain
// parts, default sizes and positions at 0, 0.
bool common_manager_exists()
{
    return quobel::PropertyManagers::find_by_id(common_property_manager_id) != nullptr;
}

std::u16string duel_screen_skin_text(const std::string& path)
{
    // Without a skin the text is empty, so callers need no check of their own.
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(path) : std::u16string();
}

// Moves towards the target by at most `step`, never past it.
float approach(float value, float target, float step)
{
    // With a step of 1, a value of 3 heading for 5 becomes 4, and 4.5 becomes 5.
    if (value < target)
        return std::min(target, value + step);
    // Equal values also come here, and max() then gives back the target unchanged.
    return std::max(target, value - step);
}

// Asks the scene for its catalogues at each call and keeps only a reference, so the scene must
// outlive this object. A catalogue the scene lacks reads as an unknown cost, a spell not learned
// or no defences.
class SceneDuelCatalogue : public DuelScreenCatalogue {
public:
    explicit SceneDuelCatalogue(Scene& scene) : scene_(scene) {}

    // The duel spells' costs and the hero's learning come from the town's
    // spells catalogue.
    std::optional<float> spell_use_units(const std::string& spell) const override
    {
        const std::shared_ptr<SpellsSceneObject>& spells = scene_.spells();
        const SpellDataProp* record = spells ? spells->find_spell(duel_spell_group, spell) : nullptr;
        return record ? std::optional<float>(record->use_units) : std::nullopt;
    }
    bool spell_learned(const std::string& group, const std::string& spell) const override
    {
        const std::shared_ptr<SpellsSceneObject>& spells = scene_.spells();
        return spells && spells->is_learned(group, spell);
    }
    // Every worn item of every clothing group, in catalogue order.
    std::vector<ElementTable> worn_clothing_defences() const override
    {
        std::vector<ElementTable> tables;
        const std::shared_ptr<ClothingsSceneObject>& clothing = scene_.clothings();
        if (!clothing)
            return tables;
        // A worn entry whose item is not found is passed over, so there can be fewer tables than
        // worn items.
        for (const std::string& group : clothing->group_names())
            for (std::uint32_t i = 0; i < clothing->worn_count(group); ++i)
                if (const ClothingDataProp* item = clothing->find_clothing(group, clothing->worn_at(group, i)))
                    tables.emplace_back(item->defence.begin(), item->defence.end());
        return tables;
    }
    // No value means the goods are unknown; an empty table means they are known and list no
    // defence.
    std::optional<ElementTable> goods_defence(const std::string& group, const std::string& name) const override
    {
        if (!scene_.goods())
            return std::nullopt;
        const GoodsDataProp* goods = scene_.goods()->find_goods(group, name);
        if (goods == nullptr)
            return std::nullopt;
        return ElementTable(goods->defence.begin(), goods->defence.end());
    }

private:
    Scene& scene_;
};

// The drawing area until the duel's drawing control takes its place: it
// shows and hides at once and recognises nothing, so rounds come from the
// skip button.
class PlainDrawingArea : public DuelDrawingArea {
public:
    quobel::Control* control() override { return nullptr; }
    bool is_fully_shown() const override { return shown; }
    // Always idle, so the steps that wait for a hint to finish are not held up.
    bool is_hint_idle() const override { return true; }
    // Jumps straight between 1 and 0, so the exact comparisons in start_round_if_ready hold as
    // soon as `shown` changes.
    float fade() const override { return shown ? 1.0f : 0.0f; }
    // The false result ends up in hint_used, so a round is not counted as played with a hint.
    bool show_hint(const std::string&, const std::string&, float) override { return false; }
};

// The book's view of the town's spells catalogue: the group's spells in
// catalogue order and the hero's learning of each.
class SceneBookCatalogue : public SpellsBookCatalogue {
public:
    // Holds the scene by reference, which therefore has to live longer than the book using this
    // view.
    explicit SceneBookCatalogue(Scene& scene) : scene_(scene) {}

    std::vector<std::string> spells(const std::string& group) const override
    {
        std::vector<std::string> names;
        const std::shared_ptr<SpellsSceneObject>& catalogue = scene_.spells();
        if (!catalogue)
            return names;
        // Indexes without a spell are skipped, so positions in the result need not match catalogue
        // indexes.
        for (std::uint32_t i = 0; i < catalogue->spell_count(group); ++i)
            if (const SpellDataProp* spell = catalogue->spell_at(group, i))
                names.push_back(spell->name);
        return names;
    }
    bool is_learned(const std::string& group, const std::string& spell) const override
    {
        const std::shared_ptr<SpellsSceneObject>& catalogue = scene_.spells();
        return catalogue && catalogue->is_learned(group, spell);
    }
    // Goes by the progress made and not by the learned mark: with learn_units of 10, a progress of
    // 10 is complete and 9.5 is not. A spell without progress or without a record counts as
    // incomplete.
    bool learning_complete(const std::string& group, const std::string& spell) const override
    {
        const std::shared_ptr<SpellsSceneObject>& catalogue = scene_.spells();
        if (!catalogue)
            return false;
        float progress = 0.0f;
        if (!catalogue->learn_progress(group, spell, progress))
            return false;
        const SpellDataProp* record = catalogue->find_spell(group, spell);
        return record != nullptr && record->learn_units <= progress;
    }
    // Looks in the group it is given, while the duel catalogue's method of the same name is tied
    // to the duel group.
    std::optional<float> use_units(const std::string& group, const std::string& spell) const override
    {
        const std::shared_ptr<SpellsSceneObject>& catalogue = scene_.spells();
        const SpellDataProp* record = catalogue ? catalogue->find_spell(group, spell) : nullptr;
        return record ? std::optional<float>(record->use_units) : std::nullopt;
    }

private:
    Scene& scene_;
};

// With no control there is nothing for the constructor to add, centre or register with arrive_,
// and the empty list leaves the mana check no spells to look at.
class EmptySpellsBook : public DuelSpellsBook {
public:
    quobel::Control* control() override { return nullptr; }
    std::vector<std::string> spells() const override { return {}; }
};

// Exists so that parts_.shields is never null: begin_round and update_round write its round_over
// without a check.
class PlainShieldsPanel : public DuelShieldsPanel {
public:
    quobel::Control* control() override { return nullptr; }
};

} // namespace

// These two factories hand out the catalogues while the classes behind them stay private to this
// file.
std::shared_ptr<SpellsBookCatalogue> make_scene_spells_book_catalogue(Scene& scene)
{
    return std::make_shared<SceneBookCatalogue>(scene);
}

std::shared_ptr<DuelScreenCatalogue> make_scene_duel_catalogue(Scene& scene)
{
    return std::make_shared<SceneDuelCatalogue>(scene);
}

// Builds the full parts when the common property manager exists and the plain ones when it
// doesn't, since the full ones take their settings from it. The catalogue needs only the scene and
// is the same in both cases.
DuelScreenParts make_duel_screen_parts(Scene& scene)
{
    DuelScreenParts parts;
    parts.catalogue = make_scene_duel_catalogue(scene);
    if (!common_manager_exists()) {
        parts.drawing = std::make_shared<PlainDrawingArea>();
        parts.book = std::make_shared<EmptySpellsBook>();
        parts.shields = std::make_shared<PlainShieldsPanel>();
        return parts;
    }
    // The drawing area over its layout node, with its recognition keys and
    // the pictures the layout names.
    auto drawing = std::make_shared<DrawSpellControl>(scene);
    quobel::QuobelPropertyHolder area(duel_screen_layout_path() + "/draw_spell", common_property_manager_id);
    // An empty name means the layout sets no picture, so the control is left without one and no
    // image is looked up.
    if (const std::string back = area.text("back_image", ""); !back.empty())
        drawing->set_back_image(scene.scene_image(back));
    if (const std::string mask = area.text("mask_image", ""); !mask.empty())
        drawing->set_draw_mask(scene.scene_image(mask));
    drawing->set_position(area.get_point("position", {0, 0}));
    // A missing or non-positive size leaves the control with the dimensions it already has.
    if (const math::Dimensions2<int> size = area.get_dimensions("dimensions", {0, 0}); size.width > 0 && size.height > 0)
        drawing->set_dimensions(size);
    drawing->set_min_equal_prc(area.get_float("min_equal_prc", 0.7f));
    drawing->set_max_not_equal_prc(area.get_float("max_not_equal_prc", 0.3f));
    const math::Vector2<int> offset = area.get_vector("mask_offset", {0, 0});
    drawing->set_mask_offset({offset.x, offset.y});

    auto book = std::make_shared<SpellsBookControl>(make_spell_brush(), duel_spell_group, "root/gui/spells_book",
                                                    common_property_manager_id, scene, true,
                                                    std::make_shared<SceneBookCatalogue>(scene));
    // The drawing area and the screen share this one book, so what the hero does in it reaches
    // both.
    drawing->set_spells_book(book);
    parts.drawing = drawing;
    parts.book = book;
    parts.shields = std::make_shared<DuelCurrentShieldsControl>(scene, duel_screen_layout_path() + "/current_shields");
    return parts;
}

// ---- construction --------------------------------------------------------------

DuelScreenControl2::DuelScreenControl2(Scene& scene, DuelScreenParts parts) : scene_(scene), parts_(std::move(parts))
{
    // Each missing part gets a default here, once, which is why the rest of the class uses the
    // parts without null checks.
    if (!parts_.drawing)
        parts_.drawing = std::make_shared<PlainDrawingArea>();
    if (!parts_.book)
        parts_.book = std::make_shared<EmptySpellsBook>();
    if (!parts_.shields)
        parts_.shields = std::make_shared<PlainShieldsPanel>();
    if (!parts_.catalogue)
        parts_.catalogue = make_scene_duel_catalogue(scene);

    // Gives the screen a usable size before the layout is read; centring the book and hiding the
    // buttons below both depend on it.
    set_dimensions(default_screen_size);
    if (common_manager_exists()) {
        layout_ = std::make_shared<quobel::QuobelPropertyHolder>(duel_screen_layout_path(), common_property_manager_id);
        const math::Dimensions2<int> size = layout_->get_dimensions("dimensions", default_screen_size);
        if (size.width > 0 && size.height > 0)
            set_dimensions(size);
    }
    // Has to exist before the end of the constructor, where the book and the buttons are
    // registered with it.
    arrive_ = std::make_unique<MoveControlsController>(arrive_layout, common_property_manager_id);

    if (layout_) {
        skip_round_mana_prc_ =
            layout_->get_float("skip_round_mana_prc", 0.1f, properties::make_value_updater(skip_round_mana_prc_));
        opponent_spell_icon_scale_ = layout_->get_float("opponent_spell_icon_scale", 1.0f,
                                                        properties::make_value_updater(opponent_spell_icon_scale_));
        opponent_spell_icon_scale_ = quobel::content_scale(opponent_spell_icon_scale_, quobel::content_scale_limit,
                                                           1.0f, duel_screen_layout_path(), "opponent_spell_icon_scale");
        opponent_spell_icon_pos_ = layout_->get_point("opponent_spell_icon_pos", {0, 0},
                                                      properties::make_value_updater(opponent_spell_icon_pos_));
    }

    // A duel not yet in progress starts now; a loaded one goes on.
    DuelState& state = duel_state();
    if (!state.in_progress) {
        // Without an opponents object or a hero, that side starts as a default participant.
        DuelOpponentsSceneObject* owner = opponents();
        DuelParticipant opponent = owner ? owner->make_opponent_stats() : DuelParticipant();
        DuelParticipant hero_side = hero() ? make_hero_stats(*hero()) : DuelParticipant();
        // The flag is tested again because the calls above run while the state is still untouched:
        // should one of them put a duel in progress, that duel is kept and not overwritten.
        if (!state.in_progress) {
            state.in_progress = true;
            state.round = 0;
            state.hero = hero_side;
            state.opponent = opponent;
        }
    }
    // Taken from the state and not from the catalogue, so a resumed duel keeps its opponent.
    opponent_name_ = state.opponent.name();
    // The prize is copied now, so the result text needs no second lookup; without a record prize_
    // keeps its initial value.
    if (const DuelOpponentRecord* record = find_opponent(opponent_name_))
        prize_ = record->win_prize;

    background_.set_animation(scene_.scene_animation(duel_animation_folder + "background"));
    opponent_idle_.set_animation(scene_.scene_animation(duel_animation_folder + "enemy_idle"));
    // The picture is drawn for the idle figure. If that animation is missing, opponent_texture_
    // stays null and is passed to the rounds as such.
    if (opponent_idle_.has_animation())
        make_opponent_texture();

    // Plain parts have no control, so there is nothing to add for them.
    if (quobel::Control* drawing = parts_.drawing->control())
        add_child(drawing);
    if (quobel::Control* shields = parts_.shields->control())
        add_child(shields);

    // The book only reports the pick; whether the spell is learned and affordable is decided in
    // select_book_spell.
    parts_.book->on_select = [this](const std::string& group, const std::string& spell) {
        select_book_spell(group, spell);
    };
    quobel::Control* book = parts_.book->control();
    if (book) {
        book->set_position(centred(book->dimensions()));
        add_child(book);
    }

    const std::string path = duel_screen_layout_path();
    // In design mode the buttons write their measured size back to their layout nodes, see
    // make_button.
    const bool design = design_mode_value.value();
    book_button_ = make_button(path + "/spells_book", duel_screen_skin_text("root/buttons/@duel_open_spell_book"),
                               [this] { open_spells_book(); }, design);
    skip_button_ =
        make_button(path + "/skip", duel_screen_skin_text("root/buttons/@duel_skip_turn"), [this] { skip_round(); }, design);
    menu_button_ =
        make_button(path + "/menu", duel_screen_skin_text("root/interface/@menu"), [this] { open_game_menu(); }, design);
    // The button is created only if cheats are on at this moment; turning them on later does not
    // add it to an open screen. Its size is written back whatever the design mode.
    if (cheat_enabled_value.value())
        cheat_button_ = make_button(path + "/cheat_win", u"\u041f\u043e\u0431\u0435\u0434\u0438\u0442\u044c",
                                    [this] { cheat_win(); }, true);

    // Shown and target values start equal, so the bars open at the duel's current values and don't
    // slide to them.
    hero_morale_shown_ = hero_morale_target_ = state.hero.stat(morale_stat);
    opponent_morale_shown_ = opponent_morale_target_ = state.opponent.stat(morale_stat);
    hero_magic_shown_ = state.hero.stat(magic_units_stat);
    opponent_magic_shown_ = state.opponent.stat(magic_units_stat);
    // Must follow the assignments above, because the bars take their first fill from the shown
    // values.
    build_bars();

    // The book waits above the screen, the two buttons below it.
    const int height = dimensions().height;
    if (book) {
        // The centred position is read as the shown one before the book is moved away. A book 500
        // high then waits at y -500, just above the screen.
        const math::Point2<int> shown = book->position();
        const math::Point2<int> hidden{shown.x, -book->dimensions().height};
        arrive_->add_control(book_key, book, shown, hidden);
        book->set_position(hidden);
    }
    // For the buttons the hidden place is at y equal to the screen height, for example 768, so
    // their top edge lies just under the visible area; x stays the same and they slide straight
    // up.
    for (const auto& [key, button] : {std::pair{book_button_key, book_button_}, std::pair{skip_button_key, skip_button_}}) {
        const math::Point2<int> shown = button->position();
        const math::Point2<int> hidden{shown.x, height};
        arrive_->add_control_with_config(key, button.get(), shown, hidden, button_speeds_layout,
                                         common_property_manager_id);
        // Done last, as the position set until now is the one the button has to come back to.
        button->set_position(hidden);
    }
}

// The boxes and the spell tooltip were attached by raw pointer while this screen owns them, so
// they are detached before their owners let go; otherwise the controls holding them would keep
// dangling pointers.
DuelScreenControl2::~DuelScreenControl2()
{
    update_spell_tooltip(nullptr);
    drop_item_tooltip();
    if (result_box_)
        result_box_->detach();
    if (mana_box_)
        mana_box_->detach();
}

// Builds a button with a picture and a text from one layout node and makes it a child of the
// screen. The child is added by raw pointer, so the caller has to keep the returned pointer as
// long as the button is in use.
std::shared_ptr<gui::ButtonWithSpots> DuelScreenControl2::make_button(const std::string& node,
                                                                      const std::u16string& text,
                                                                      std::function<void()> action,
                                                                      bool write_dimensions)
{
    auto button = std::make_shared<gui::ButtonWithSpots>();
    std::shared_ptr<quobel::PropertyControlHolder> holder;
    // Without the manager the button has no holder, and the size is not written back below even if
    // asked for.
    if (common_manager_exists()) {
        holder = std::make_shared<quobel::PropertyControlHolder>(button.get(), node, common_property_manager_id);
        button->set_holder(holder);
    }
    button->add_spot(gui::make_image_button_spot(node + "/back", common_property_manager_id,
                                                 make_scene_image_loader(scene_.resources())),
                     0);
    button->add_spot(
        gui::make_text_button_spot_with_text(text, node + "/text", common_property_manager_id, scene_font_loader(scene_)),
        0);
    button->set_on_click(std::move(action));
    add_child(button.get());
    // Comes after both spots are added, so that the extent written to the layout takes them into
    // account.
    if (write_dimensions && holder) {
        const math::Point2<int> extent = button->extent();
        holder->set_dimensions({extent.x, extent.y});
    }
    return button;
}

// Draws the opponent's character picture into a fixed-size image and puts it in place of the idle
// animation's "@character_texture". The same image is later handed to each round, so the figure
// looks alike in both.
void DuelScreenControl2::make_opponent_texture()
{
    if (opponent_name_.empty())
        return;
    CharacterTable& characters = scene_.characters();
    SubjectImage& character = characters.get_character(opponent_name_);
    const std::shared_ptr<Kivo::Image> picture = character.create_image();
    const std::string set = character.set_name();
    // Defaults for a character set the layout says nothing about. The keys start with the set's
    // name, so characters of one set share their offset and scale.
    math::Vector2<int> offset{0, 0};
    float scale = 0.75f;
    if (layout_) {
        offset = layout_->get_vector(set + "_opponent_image_offset", offset);
        scale = quobel::content_scale(layout_->get_float(set + "_opponent_image_scale", scale),
                                      quobel::content_scale_limit, 0.75f, duel_screen_layout_path(), set + "_opponent_image_scale");
    }
    // The image is cleared and used even when the character has no picture; the figure then simply
    // shows nothing there.
    auto texture = std::make_shared<Kivo::MemoryImage>();
    texture->Create(opponent_texture_width, opponent_texture_height);
    texture->Clear();
    if (picture) {
        Kivo::Graphics g(texture.get());
        // At a scale of 0.75 and no offset, a picture of 160 by 200 becomes 120 by 150: it fills
        // the width of the texture and loses its lowest 10 rows.
        g.DrawImage(picture.get(), offset.x, offset.y,
                    quobel::pixel_int(static_cast<float>(picture->GetWidth()) * scale),
                    quobel::pixel_int(static_cast<float>(picture->GetHeight()) * scale));
    }
    opponent_texture_ = texture;
    opponent_idle_.set_texture("@character_texture", opponent_texture_);
}

// Gives each bar a frame, a fill and an icon. The fill is also kept in bar.progress, because
// update_bars sets its value in each frame.
void DuelScreenControl2::build_bars()
{
    const std::string path = duel_screen_layout_path();
    const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene_.resources());
    const std::array<float, 4> progress = bar_progress();
    for (std::size_t i = 0; i < bars_.size(); ++i) {
        Bar& bar = bars_[i];
        const std::string node = path + bar_nodes[i];
        bar.panel.add_spot(gui::make_image_spot(node + "/frame", common_property_manager_id, images));
        bar.progress = create_image_progress_spot(node + "/progress", images, progress[i]);
        bar.panel.add_spot(bar.progress);
        bar.panel.add_spot(gui::make_image_spot(node + "/icon", common_property_manager_id, images));
    }
}

// ---- the scene and the hero ----------------------------------------------------

HeroSceneObject* DuelScreenControl2::hero() const
{
    // May be null, so the methods below test it before use.
    return scene_.hero().get();
}

DuelOpponentsSceneObject* DuelScreenControl2::opponents() const
{
    return scene_.duel_opponents().get();
}

// Without a game or a session the action is dropped silently, which lets the screen run in a bare
// scene.
void DuelScreenControl2::dispatch(const logic::BaseAction& action)
{
    if (scene_.game() != nullptr && scene_.game()->session() != nullptr)
        scene_.dispatcher().dispatch(action);
}

std::string DuelScreenControl2::scene_name() const
{
    return scene_.name();
}

// Returns a reference, so what callers change is the duel itself. Without an opponents object they
// get one static state, which is shared by such screens and keeps what was written to it.
DuelState& DuelScreenControl2::duel_state()
{
    static DuelState none;
    return opponents() ? opponents()->duel : none;
}

const DuelOpponentRecord* DuelScreenControl2::find_opponent(const std::string& name) const
{
    return opponents() ? opponents()->find_opponent(name) : nullptr;
}

void DuelScreenControl2::next_opponent()
{
    if (opponents())
        opponents()->next_opponent();
}

void DuelScreenControl2::select_special_opponent(const std::string& name)
{
    if (opponents())
        opponents()->select_special_opponent(name);
}

std::optional<float> DuelScreenControl2::spell_use_units(const std::string& spell) const
{
    return parts_.catalogue->spell_use_units(spell);
}

std::vector<ElementTable> DuelScreenControl2::worn_clothing_defences() const
{
    return parts_.catalogue->worn_clothing_defences();
}

std::optional<ElementTable> DuelScreenControl2::goods_defence(const std::string& group, const std::string& name) const
{
    return parts_.catalogue->goods_defence(group, name);
}

void DuelScreenControl2::dispatch_duel_win()
{
    dispatch(logic::BaseAction(duel_win_id));
}

// Without a hero, this getter and those below read 0, and the setters do nothing.
float DuelScreenControl2::hero_stat(const std::string& name) const
{
    return hero() ? hero()->stat_value(name) : 0.0f;
}

float DuelScreenControl2::hero_stat_max(const std::string& name) const
{
    return hero() ? hero()->stat_max(name) : 0.0f;
}

float DuelScreenControl2::hero_max_magic_units() const
{
    return hero() ? hero()->max_magic_units() : 0.0f;
}

float DuelScreenControl2::hero_max_morale() const
{
    return hero() ? hero()->max_morale() : 0.0f;
}

float DuelScreenControl2::hero_magic_units() const
{
    return hero() ? hero()->params.magic_units : 0.0f;
}

void DuelScreenControl2::set_hero_morale(float value)
{
    if (hero())
        hero()->params.morale = value;
}

void DuelScreenControl2::set_hero_magic_units(float value)
{
    if (hero())
        hero()->params.magic_units = value;
}

float DuelScreenControl2::hero_money() const
{
    return hero() ? hero()->params.money : 0.0f;
}

void DuelScreenControl2::set_hero_money(float value)
{
    if (hero())
        hero()->params.money = value;
}

// Adds to the running total only; the hero's purse is changed separately through set_hero_money.
void DuelScreenControl2::add_total_earned(float value)
{
    if (hero())
        hero()->params.money_earned += value;
}

// ---- the round host ----------------------------------------------------------------

void DuelScreenControl2::begin_round()
{
    // Cleared here and set again by update_round when the round's animation is over, so the
    // shields panel can tell the two phases apart.
    parts_.shields->round_over = false;
}

// A null result is accepted: start_round_animation checks for it, and the screen then behaves as
// if no round were playing.
std::shared_ptr<DuelRoundSpellsRenderable> DuelScreenControl2::create_round_renderable(
    Scene& scene, std::shared_ptr<Kivo::Image> texture)
{
    return std::make_shared<DuelRoundSpellsRenderable>(scene, std::move(texture));
}

// From here on round_ is set, which blocks the hero's input, makes the morale bars follow the hits
// and lets the round decide whether the idle figure is drawn.
void DuelScreenControl2::start_round_animation(const DuelRoundEffects& hero_effects,
                                               const DuelRoundEffects& opponent_effects, bool hero_skipped)
{
    round_ = create_round_renderable(scene_, opponent_texture_);
    if (round_)
        round_->start(hero_effects, opponent_effects, hero_skipped);
}

// Records the outcome without showing it. finished_ is a one-time request that on_update clears
// when it opens the result box, while won_ or lost_ stays set and keeps further rounds out.
void DuelScreenControl2::finish_duel(bool won, bool animated)
{
    finished_ = true;
    won_ = won;
    lost_ = !won;
    // The duel's object keeps the way to pay until the result is closed;
    // the link is weak, so a screen already gone pays nothing.
    if (won && opponents())
        opponents()->owe_prize([self = std::weak_ptr<DuelScreenControl2*>(self_)] {
            if (const std::shared_ptr<DuelScreenControl2*> screen = self.lock())
                (*screen)->pay_prize();
        });
    // The round must already have been created for the outcome to reach it; otherwise the result
    // box follows without that animation.
    if (animated && round_) {
        round_->won = won;
        round_->finished = true;
    }
}

// ---- the frame -----------------------------------------------------------------------

quobel::AcceptResult DuelScreenControl2::accepts(const quobel::events::Event&)
{
    // Accepts everything, so that handle() also sees events meant for child controls and can close
    // the tooltips.
    return true;
}

// Keeps the two tooltips in step with the pointer. An event for another control closes both and
// ends there, except for the drawing control: its events go on to the hover tests, so items and
// the spell icon react while it is the handler.
quobel::HandleResult DuelScreenControl2::handle(const quobel::events::Event& event)
{
    quobel::Control* handler = event.handler();
    if (handler != nullptr && handler != this) {
        drop_item_tooltip();
        update_spell_tooltip(nullptr);
        if (handler != parts_.drawing->control())
            return true;
    }
    const auto* position = dynamic_cast<const quobel::PositionEvent*>(&event);
    if (position == nullptr)
        return true;
    const math::Point2<int> pointer = position->position();
    ItemData* item = item_at(pointer);
    const bool dialog = scene_.dialog_manager().current() != nullptr;
    // While a dialog is open a null pointer is passed, which closes the spell tooltip wherever the
    // pointer is.
    update_spell_tooltip(dialog ? nullptr : &pointer);
    // The comparison with hovered_item_ keeps the tooltip from being rebuilt at each move within
    // the same item.
    if (item == nullptr || dialog)
        drop_item_tooltip();
    else if (item != hovered_item_)
        show_item_tooltip(*item);
    return true;
}

// hovered_item_ points into items_ without owning anything, so this must run before that list is
// cleared.
void DuelScreenControl2::drop_item_tooltip()
{
    hovered_item_ = nullptr;
    if (item_tooltip_) {
        item_tooltip_->detach();
        item_tooltip_.reset();
    }
}

void DuelScreenControl2::show_item_tooltip(ItemData& item)
{
    drop_item_tooltip();
    // Set before the lookup, so an item without a goods record is looked up once per hover and not
    // at each pointer event.
    hovered_item_ = &item;
    const GoodsSceneObject* goods = scene_.goods().get();
    const GoodsDataProp* record = goods ? goods->find_goods(item.group, item.name) : nullptr;
    if (record == nullptr)
        return;
    item_tooltip_ = create_tooltip_info(scene_, *record, false);
    // The place is fixed by the layout and doesn't depend on the pointer.
    item_tooltip_->set_position(layout_ ? layout_->get_point("tooltip_hero_item_info_pos", {0, 0})
                                        : math::Point2<int>{0, 0});
    add_child(item_tooltip_.get());
}

// One frame of the screen, in an order that matters: the round advances before its numbers, and
// the result is tested after both, so it can open in the very frame the last round ends. After
// close_result has set closed_, further frames do nothing.
void DuelScreenControl2::on_update(float dt)
{
    vanto::ScopeProfiler scope("DuelScreenControl2::on_update");
    if (closed_)
        return;
    arrive_->update(dt);
    // The box is released here, a frame or more after the player closes it; until then
    // select_book_spell opens no second one.
    if (mana_box_ && mana_box_->is_closed()) {
        mana_box_->detach();
        mana_box_.reset();
    }
    // The book only raises this flag; it is taken back at once so that the book slides away a
    // single time.
    if (parts_.book->closed) {
        parts_.book->closed = false;
        arrive_->hide(book_key);
    }
    background_.update(dt);
    opponent_idle_.update(dt);
    update_buttons();
    update_bars(dt);
    // Only the number of items is compared, which keeps the spots from being rebuilt in each
    // frame.
    if (duel_state().hero.items().size() != items_.size())
        rebuild_items();
    // A damage number created in here gets its first update in the loop right below.
    update_round(dt);
    for (auto* value : {&hero_value_, &opponent_value_})
        if (*value) {
            (*value)->update(dt);
            if ((*value)->is_dead())
                value->reset();
        }
    // Goes before start_round_if_ready because outside the casual mode the icon is made while
    // spell_applied is set, and that call clears it.
    update_spell_icon(dt);
    start_round_if_ready();
    // Waits until the last round has played out. Clearing finished_ first makes sure the result is
    // shown once.
    if (finished_ && parts_.drawing->is_hint_idle() && !round_) {
        finished_ = false;
        show_result();
    }
    if (result_box_ && result_box_->is_closed())
        close_result();
    offer_skip();
    if (hints_)
        update_hints();
}

// While the drawing area is ready the book button is brought in; otherwise both buttons leave. The
// skip button is not shown from here, since offer_skip has further conditions for it.
void DuelScreenControl2::update_buttons()
{
    DuelDrawingArea& drawing = *parts_.drawing;
    if (drawing.is_fully_shown() && drawing.is_hint_idle()) {
        // Asking whether the button is already on its way keeps the movement from being started
        // anew in each frame.
        if (!arrive_->is_shown(book_button_key) && !arrive_->is_showing(book_button_key))
            arrive_->show(book_button_key);
        return;
    }
    for (const std::string& key : {book_button_key, skip_button_key})
        if (!arrive_->is_hidden(key) && !arrive_->is_hiding(key))
            arrive_->hide(key);
}

// Fill of the four bars in the order of bar_nodes. The hero's maximum comes from the hero, the
// opponent's from the catalogue record, as the duel state is read only for current values.
std::array<float, 4> DuelScreenControl2::bar_progress() const
{
    const DuelOpponentRecord* record = find_opponent(opponent_name_);
    const float opponent_morale = record ? record->morale : 0.0f;
    const float opponent_magic = record ? record->magic_units : 0.0f;
    return {progress_share(hero_morale_shown_, hero_max_morale()),
            progress_share(hero_magic_shown_, hero_max_magic_units()),
            progress_share(opponent_morale_shown_, opponent_morale),
            progress_share(opponent_magic_shown_, opponent_magic)};
}

std::array<math::Point2<int>, 4> DuelScreenControl2::bar_origins() const
{
    std::array<math::Point2<int>, 4> origins{};
    for (std::size_t i = 0; i < bars_.size(); ++i)
        origins[i] = bars_[i].progress ? bars_[i].progress->position() : math::Point2<int>{0, 0};
    return origins;
}

void DuelScreenControl2::update_bars(float dt)
{
    const DuelState& state = duel_state();
    if (round_) {
        hero_morale_shown_ = approach(hero_morale_shown_, hero_morale_target_, dt * bar_speed);
        opponent_morale_shown_ = approach(opponent_morale_shown_, opponent_morale_target_, dt * bar_speed);
    } else {
        // Outside a round shown value and target are both set from the state, so the next round
        // starts from exact numbers.
        hero_morale_shown_ = hero_morale_target_ = state.hero.stat(morale_stat);
        opponent_morale_shown_ = opponent_morale_target_ = state.opponent.stat(morale_stat);
    }
    hero_magic_shown_ = approach(hero_magic_shown_, state.hero.stat(magic_units_stat), dt * bar_speed);
    opponent_magic_shown_ = approach(opponent_magic_shown_, state.opponent.stat(magic_units_stat), dt * bar_speed);
    const std::array<float, 4> progress = bar_progress();
    for (std::size_t i = 0; i < bars_.size(); ++i)
        if (bars_[i].progress)
            bars_[i].progress->progress = progress[i];
}

void DuelScreenControl2::rebuild_items()
{
    // Has to come before the clear, as the tooltip's item is about to be destroyed.
    drop_item_tooltip();
    items_.clear();
    const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene_.resources());
    // Layout nodes count from 1: the first item takes its places from item_1, the second from
    // item_2.
    int number = 1;
    for (const auto& [group, name] : duel_state().hero.items()) {
        auto item = std::make_shared<ItemData>();
        item->group = group;
        item->name = name;
        const std::string node = duel_screen_layout_path() + "/hero_items/item_" + std::to_string(number++);
        item->add_spot(gui::make_image_spot_with_image(scene_.scene_image(duel_animation_folder + "circle_back"),
                                                       node + "/back", common_property_manager_id, images));
        item->add_spot(gui::make_image_spot_with_image(
            scene_.scene_image("gui/icons/goods/" + group + "/" + name + "_normal"), node + "/item",
            common_property_manager_id, images));
        items_.push_back(std::move(item));
    }
}

// Advances the round and turns its hits into floating numbers and lower bar targets. Each hit has
// to be picked up in the frame it lands, because the damage is read afresh after each update.
void DuelScreenControl2::update_round(float dt)
{
    // Numbers still floating when the round ended are removed in the frame after it.
    if (!round_) {
        hero_value_.reset();
        opponent_value_.reset();
        return;
    }
    round_->update(dt);
    // The hits of this frame, also of the frame in which the round ends.
    const std::string values = duel_screen_layout_path() + "/attacked_value";
    // Ties each side's damage to its layout position, its floating number and its bar target, so
    // both sides run through the same loop.
    const struct {
        float damage;
        const char* pos;
        std::shared_ptr<AttackedValueRenderable>* value;
        float* target;
    } hits[] = {{round_->hero_damage(), "hero_attacked_value_pos", &hero_value_, &hero_morale_target_},
                {round_->opponent_damage(), "opponent_attacked_value_pos", &opponent_value_,
                 &opponent_morale_target_}};
    for (const auto& hit : hits) {
        // Written as a negation so that a value that is not a number is skipped along with zero.
        if (!(hit.damage > 0.0f))
            continue;
        // A new number replaces one still floating on the same side. The bar loses the exact
        // damage while the text is rounded: 7.5 takes 7.5 off the target and reads "-8".
        auto value = std::make_shared<AttackedValueRenderable>(scene_, hit.damage, values);
        const math::Point2<int> at = layout_ ? layout_->get_point(hit.pos, {0, 0}) : math::Point2<int>{0, 0};
        value->player().set_position(static_cast<float>(at.x), static_cast<float>(at.y));
        *hit.value = std::move(value);
        *hit.target -= hit.damage;
    }
    // Tested only after the hits are read, so one landing in the last frame still counts.
    if (round_->is_dead()) {
        round_.reset();
        parts_.shields->round_over = true;
        // After a win or a loss the drawing area stays hidden, which leaves the way free for the
        // result box.
        if (!won_ && !lost_)
            parts_.drawing->shown = true;
    }
}

// Takes care of the icon showing the opponent's spell: at most one exists, it lives until it has
// faded out, and a new one is made in a later frame at the earliest.
void DuelScreenControl2::update_spell_icon(float dt)
{
    // Closes the tooltip as soon as its icon is gone or on its way out, even if the pointer
    // doesn't move.
    if (spell_tooltip_ && (!spell_icon_ || !spell_icon_->visible))
        update_spell_tooltip(nullptr);
    if (spell_icon_) {
        spell_icon_->update(dt);
        if (spell_icon_->faded_out())
            spell_icon_.reset();
        return;
    }
    const auto* game = dynamic_cast<const Game*>(scene_.game());
    // Without a Game, or at difficulty 0, the icon appears as soon as no round is playing and the
    // duel is undecided, so the hero can prepare for it. At other difficulties it appears only
    // once the hero's spell has been cast.
    const bool casual = game == nullptr || game->difficulty == 0;
    const bool make = casual ? !round_ && !won_ && !lost_ : parts_.drawing->spell_applied;
    if (!make)
        return;
    spell_icon_name_ = choose_opponent_spell(*this);
    spell_icon_ = std::make_shared<OpponentSpellIconRenderable>(scene_, spell_icon_name_, opponent_spell_icon_scale_);
    spell_icon_->x = opponent_spell_icon_pos_.x;
    spell_icon_->y = opponent_spell_icon_pos_.y;
}

// Opens, moves or closes the tooltip of the opponent's spell; a null pointer always closes it.
void DuelScreenControl2::update_spell_tooltip(const math::Point2<int>* pointer)
{
    const bool over = pointer != nullptr && spell_icon_ && spell_icon_->visible && spell_icon_->contains(*pointer);
    if (!over) {
        if (spell_tooltip_) {
            spell_tooltip_->detach();
            spell_tooltip_.reset();
        }
        return;
    }
    // Created when the pointer enters the icon and merely moved afterwards. A spell missing from
    // the catalogue gets no tooltip.
    if (!spell_tooltip_) {
        const SpellsSceneObject* spells = scene_.spells().get();
        const SpellDataProp* spell = spells ? spells->find_spell("duel", spell_icon_name_) : nullptr;
        if (spell == nullptr)
            return;
        spell_tooltip_ = create_spell_tooltip_info(scene_, *spell);
        add_child(spell_tooltip_.get());
    }
    // Centred under the pointer: a tooltip 200 wide with the pointer at x 500 starts at x 400.
    spell_tooltip_->set_position({pointer->x - spell_tooltip_->dimensions().width / 2, pointer->y});
}

// Spreads the start of a round over several frames: the applied spell waits for the hint to
// finish, the area completes its fade in, is told to hide, and the round is resolved once it has
// faded out entirely.
void DuelScreenControl2::start_round_if_ready()
{
    DuelDrawingArea& drawing = *parts_.drawing;
    if (!drawing.spell_applied || !drawing.is_hint_idle())
        return;
    if (drawing.shown) {
        // Hiding begins only at a full fade; until then the method returns and tries again in the
        // next frame.
        if (drawing.fade() == 1.0f)
            drawing.shown = false;
        return;
    }
    if (drawing.fade() != 0.0f)
        return;
    // The flags below are cleared only after this call, because it takes the applied spell and the
    // hint from them; left set, they would start another round.
    resolve_duel_round(*this, choose_opponent_spell(*this), drawing.applied_spell, drawing.hint_used);
    drawing.spell_applied = false;
    drawing.applied_spell.clear();
    drawing.hint_used = false;
    // Not reset here but made invisible, so that update_spell_icon can let it fade out.
    if (spell_icon_)
        spell_icon_->visible = false;
}

math::Dimensions2<int> DuelScreenControl2::screen_size() const
{
    return dimensions();
}

// Top left corner that puts a box of this size in the middle: on a screen of 1024 by 768, a box of
// 400 by 200 goes to 312, 284. A box larger than the screen gets negative coordinates.
math::Point2<int> DuelScreenControl2::centred(const math::Dimensions2<int>& size) const
{
    const math::Dimensions2<int> screen = screen_size();
    return {(screen.width - size.width) / 2, (screen.height - size.height) / 2};
}

// The action carries a raw pointer, so the caller keeps the box in a member and detaches it before
// letting go. Without a game session the action is dropped and the box is not attached.
void DuelScreenControl2::attach_box(const std::shared_ptr<gui::MessageBoxControl>& box)
{
    const math::Dimensions2<int> size = box->box_dimensions();
    box->set_dimensions(size);
    box->set_position(centred(size));
    dispatch(logic::AttachControlAction(box.get(), 2, 0));
}

void DuelScreenControl2::show_result()
{
    std::u16string text;
    if (won_) {
        quobel::Skin::Replacements replacements;
        // Without a name this replacement is left out, and the character table is not asked.
        if (!opponent_name_.empty())
            replacements[u"%opponent_name%"] = scene_.characters().get_character_name(opponent_name_);
        // The text shows the prize as a whole number; prize_ itself is not changed.
        replacements[u"%prize%"] = widen(std::to_string(round_to_int(prize_)));
        if (quobel::Skin* skin = quobel::Skin::instance())
            text = skin->format_text("root/messages/@duel_win", replacements);
    } else {
        text = duel_screen_skin_text("root/messages/@duel_lose");
    }
    result_box_ = make_message_box("duel_result", "ok", scene_, text, nullptr);
    attach_box(result_box_);
    play_scene_sound(won_ ? "duel_win" : "duel_lose", scene_);
}

// Ends the screen's work: closed_ is set before the prize is paid, so later frames return at the
// top of on_update.
void DuelScreenControl2::close_result()
{
    result_box_->detach();
    result_box_.reset();
    closed_ = true;
    if (won_)
        pay_prize();
}

// Can be reached from close_result and from the callback left with the opponents object, so
// prize_paid_ makes sure the hero is paid once.
void DuelScreenControl2::pay_prize()
{
    if (prize_paid_)
        return;
    // Set before anything else is called, so a second call arriving in the meantime finds it and
    // returns.
    prize_paid_ = true;
    // Takes back the callback left by finish_duel, as nothing is owed any more.
    if (DuelOpponentsSceneObject* duels = opponents())
        duels->owe_prize(nullptr);
    pay_duel_prize(*this);
}

// Offers the skip button between rounds when the mana check finds a spell out of reach. That check
// stands last in the condition, so it runs only while the button is hidden and the area is ready.
void DuelScreenControl2::offer_skip()
{
    const DuelDrawingArea& drawing = *parts_.drawing;
    if (!round_ && drawing.is_fully_shown() && drawing.is_hint_idle() && arrive_->is_hidden(skip_button_key) &&
        any_spell_not_enough_mana())
        arrive_->show(skip_button_key);
}

// Walks through the tutorial with one flag per dialog. Steps 2, 3 and 4 hold back the ones after
// them until their flag is set, while 0 and 1 are passed over as long as their control is not on
// screen.
void DuelScreenControl2::update_hints()
{
    DuelTutorialFlags& flags = *hints_;
    DuelDrawingArea& drawing = *parts_.drawing;
    const auto show = [&](std::size_t hint) {
        // The flag is set along with the dialog, so the step is not repeated in the next frame.
        flags[hint] = true;
        show_dialog(hint_dialogs[hint], scene_, 0.0f);
    };
    if (!flags[0] && arrive_->is_shown(book_button_key)) {
        show(0);
        // Drawing is locked until step 2, so the hero has to open the book and pick a spell first.
        drawing.enabled = false;
        return;
    }
    if (!flags[1] && arrive_->is_shown(book_key)) {
        show(1);
        return;
    }
    if (!flags[2]) {
        // Becomes true in select_book_spell when the picked spell's hint is shown.
        if (drawing.hint_used) {
            show(2);
            drawing.enabled = true;
        }
        return;
    }
    if (!flags[3]) {
        // hint_used is cleared when the drawn spell's round starts, so together with the missing
        // round this means that the first cast has been played out.
        if (!round_ && !drawing.hint_used && drawing.is_hint_idle()) {
            show(3);
            // Locked again until the dialog just opened is closed, which step 4 waits for.
            drawing.enabled = false;
        }
        return;
    }
    if (!flags[4]) {
        if (scene_.dialog_manager().current() == nullptr) {
            const auto* game = dynamic_cast<const Game*>(scene_.game());
            if (game != nullptr && game->difficulty == 1)
                flags[4] = true; // hardcore shows no opponent spell before the cast
            else
                show(4);
            drawing.enabled = true;
        }
        return;
    }
    if (!flags[5] && arrive_->is_shown(skip_button_key))
        show(5);
    // With all flags set the pointer is dropped and on_update no longer calls this method.
    if (hints_->all_set())
        hints_ = nullptr;
}

// Paints from back to front: background, figures or round, bars, items, spell icon and finally the
// damage numbers, which therefore lie on top.
void DuelScreenControl2::on_draw(Kivo::Graphics& g)
{
    background_.draw(g);
    if (round_) {
        // The round can hide the idle figure while it plays its own, so that the opponent isn't
        // drawn twice.
        if (round_->show_idle())
            opponent_idle_.draw(g);
        round_->draw(g);
    } else {
        opponent_idle_.draw(g);
    }
    for (Bar& bar : bars_)
        bar.panel.draw(g);
    for (const auto& item : items_)
        item->draw(g);
    if (spell_icon_)
        spell_icon_->draw(g);
    if (hero_value_)
        hero_value_->draw(g);
    if (opponent_value_)
        opponent_value_->draw(g);
}

// ---- the actions ---------------------------------------------------------------------

bool DuelScreenControl2::round_input_blocked() const
{
    // won_ and lost_ are needed besides finished_, which is already cleared when the result box
    // opens.
    return round_ != nullptr || !parts_.drawing->is_hint_idle() || finished_ || won_ || lost_ ||
           result_box_ != nullptr || closed_;
}

void DuelScreenControl2::open_spells_book()
{
    arrive_->show(book_key);
}

// Plays a round in which the hero casts nothing: an empty spell name is passed on while the
// opponent acts as usual. The area is hidden at once, without the fade that a drawn spell waits
// for.
void DuelScreenControl2::skip_round()
{
    if (round_input_blocked())
        return;
    DuelDrawingArea& drawing = *parts_.drawing;
    drawing.shown = false;
    // The hint picked before the skip stays over the area, and so does its
    // price for the spell drawn with it.
    resolve_duel_round(*this, choose_opponent_spell(*this), std::string(), drawing.hint_used);
    if (spell_icon_)
        spell_icon_->visible = false;
    play_scene_sound("hero_duel_skip", scene_);
}

void DuelScreenControl2::open_game_menu()
{
    dispatch(logic::BaseAction(want_game_menu_id));
}

void DuelScreenControl2::cheat_win()
{
    if (round_input_blocked())
        return;
    cheat_duel_win(*this);
}

bool DuelScreenControl2::any_spell_not_enough_mana() const
{
    vanto::ScopeProfiler scope("DuelScreenControl2::any_spell_not_enough_mana");
    // The namespace is needed because this method hides the free function of the same name.
    return vor_lane::any_spell_not_enough_mana(*this, parts_.book->spells());
}

// Turns a pick in the book into a hint over the drawing area. A spell not learned or without a
// known cost is ignored, and one that is too expensive opens a message and leaves the book where
// it is.
void DuelScreenControl2::select_book_spell(const std::string& group, const std::string& spell)
{
    if (!parts_.catalogue->spell_learned(group, spell))
        return;
    const std::optional<float> units = parts_.catalogue->spell_use_units(spell);
    if (!units)
        return;
    const float cost =
        duel_spell_cost(*units, hero_stat(discipline_stat), hero_stat_max(discipline_stat), true);
    // Mana equal to the cost is enough: at a cost of 12, 12 units pass and 11.9 open the message.
    if (hero_magic_units() < cost) {
        if (mana_box_)
            return;
        mana_box_ = make_message_box("cant_continue", "ok", scene_, duel_screen_skin_text("root/messages/@not_enough_mana"),
                                     nullptr);
        attach_box(mana_box_);
        return;
    }
    DuelDrawingArea& drawing = *parts_.drawing;
    // Stores whether a hint really appeared; the value is passed on when the round is resolved.
    drawing.hint_used = drawing.show_hint(group, spell, 0.5f);
    arrive_->hide(book_key);
}

// Returns the first item under the point, or null. The pointer is valid only until rebuild_items
// replaces the list.
DuelScreenControl2::ItemData* DuelScreenControl2::item_at(const math::Point2<int>& point)
{
    for (const auto& item : items_) {
        const math::Point2<int> from = item->top_left();
        const math::Point2<int> to = item->extent();
        // The right and lower edges don't belong to the item: one reaching from x 10 to 50 is hit
        // from 10 to 49, so neighbours that touch never both match.
        if (point.x >= from.x && point.y >= from.y && point.x < to.x && point.y < to.y)
            return item.get();
    }
    return nullptr;
}

} // namespace vanto::quobel_game::vor_lane
