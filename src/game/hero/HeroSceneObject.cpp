/*
 * Holds the hero's state, its save format, and the rules for his stats, prices and looks. The
 * first update in a scene runs initialise(), which fills a new hero from the level's properties; a
 * loaded hero gets that flag from the stream. Three stats live in params, with maxima made of a
 * base and a skill, and other names go to the skills; stat_value(), stat_max() and add_stat()
 * share this split. The picture is created by activate() and released by deactivate(), while the
 * choices behind it stay. Each update then drives the walk and the steps of the day.
 */
#include "game/hero/HeroSceneObject.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/VehiclesSceneObject.h"
#include "game/base/DesignPickers.h"
#include "game/hero/FacultyParams.h"
#include "game/scene/Helpers.h"
#include "game/scene/Scene.h"
#include "game/subject/SubjectImage.h"
#include "game/tasks/SavedParts.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/town/SubjectRenderable.h"
#include "game/town/TownScene.h"
#include "game/ways/SubjectWays.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/logic/BaseScene.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/log/Channels.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/ValueUpdater.h"
#include "quobel/ContentNumbers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

// Key, then the i32 index.
constexpr std::uint32_t atelie_entry_bytes = 8;

// "max" is the maximum; any other text its number (0 for none).
float start_value(const std::string& text, float max)
{
    return text == "max" ? max : text_to_float(text);
}

// Replaces only zero and negative maxima, which would break divisions by them; 0.5 stays 0.5.
float at_least_one(float value)
{
    return value <= 0.0f ? 1.0f : value;
}

float unit_share(float share)
{
    if (!(share > 0.0f))
        return 0.0f; // NaN too
    return share > 1.0f ? 1.0f : share;
}

} // namespace

// Only rises count as earned: from 100 to 150 adds 50 to money_earned, and from 150 down to 80
// leaves it alone.
void HeroParams::set_money(float amount)
{
    if (amount > money)
        money_earned += amount - money;
    money = amount;
}

// read() takes the fields in this same order. money_earned stands last because version 0 lacks it.
void HeroParams::write(vanto::io::OStream& stream) const
{
    stream << version << job << home << money << ate_today << gains_halved << time_units << base_max_time_units
           << magic_units << base_max_magic_units << morale << base_max_morale << money_earned;
}

void HeroParams::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    stream >> read_version >> job >> home >> money >> ate_today >> gains_halved >> time_units >>
        base_max_time_units >> magic_units >> base_max_magic_units >> morale >> base_max_morale;
    // For a version 0 record money_earned keeps the value it had.
    if (read_version >= 1)
        stream >> money_earned;
}

float discounted_price(float price, float charm, float charm_max, const PlaceOffer* offer,
                       const std::string& building)
{
    // Charm takes off up to a quarter: price 100 with charm 50 of 100 becomes 87.5. A maximum of
    // zero gives no reduction instead of a division by zero.
    const float ratio = charm_max > 0.0f ? unit_share(charm / charm_max) : 0.0f;
    float p = price - price * ratio * 0.25f;
    // The offer applies to the price already lowered by charm: 20% off 87.5 leaves 70. The share
    // is held between 0 and 1, so an offer cannot turn a price negative.
    if (offer && offer->place == building)
        p -= p * unit_share(offer->discount);
    // Halves go away from zero, so 87.5 without an offer becomes 88.
    return std::round(p);
}

HeroSceneObject::HeroSceneObject() : SubjectSceneObject("hero")
{
    walker.set_listener(&walk_listener);
}

HeroSceneObject::~HeroSceneObject()
{
    // The listener is a member of this object, so the walker must let go of it before the members
    // are destroyed.
    walker.set_listener(nullptr);
}

// The order and the conditions mirror read(). A new field goes at the end with a higher version,
// or older saves can no longer be told apart.
void HeroSceneObject::write(io::OStream& stream) const
{
    stream.write_u32(version);
    SubjectSceneObject::write(stream);
    params.write(stream);
    skills.write(stream);
    // The flag tells read() whether a picture and its look_set follow.
    stream << (image != nullptr);
    if (image) {
        image->write(stream);
        stream << look_set;
    }
    stream << time_units_k << needs_init << faculty << speed_before_bonus << bonus_speed;
    stream << static_cast<std::uint32_t>(atelie_part_sets.size());
    for (const auto& [part, index] : atelie_part_sets)
        stream << part << index;
    stream << atelie_recorded << std::u16string_view(name) << high_score_place << hunger_check_countdown
           << hunger_check_pending << unspent_time_units << news_notice_pending;
}

void HeroSceneObject::read(io::IStream& stream)
{
    std::uint32_t v = 0;
    stream >> v;
    if (!stream.good())
        return;
    // The layout of a later version is unknown, so the stream is marked failed and nothing more is
    // taken from it.
    if (v > version) {
        stream.setstate(io::Stream::fail_bit);
        return;
    }
    SubjectSceneObject::read(stream);
    if (!stream.good())
        return;
    params.read(stream);
    if (!stream.good())
        return;
    skills.read(stream);
    if (!stream.good())
        return;

    // The old picture gives up its created images before it is replaced. The loaded one holds only
    // choices until activate() creates it.
    if (image && image_created)
        image->release();
    image_created = false;
    // Version 0 has no flag and always holds a picture, hence the starting value.
    bool has_picture = true;
    if (v >= 1)
        stream >> has_picture;
    if (!stream.good())
        return;
    image.reset();
    if (has_picture) {
        auto picture = std::make_shared<SubjectImage>();
        // Read to reach the parts behind it; nothing below depends on its value.
        std::uint32_t picture_version = 0;
        stream >> picture_version;
        read_subject_parts(stream, picture->choices());
        if (!stream.good())
            return;
        // Handed over only after the parts were read whole, so a broken stream leaves the hero
        // without a picture.
        image = std::move(picture);
        if (v >= 1)
            stream >> look_set;
        else
            look_set = "boy_set";
    }
    stream >> time_units_k >> needs_init;
    // Version 0 has one more byte here, which must be consumed to keep the following fields in
    // step.
    if (v == 0) {
        std::uint8_t ignored = 0;
        stream.read_u8(ignored);
    }
    // From here on each version added its fields behind the earlier ones. For an older save the
    // missing fields keep the values the object already has.
    if (v >= 1)
        stream >> faculty;
    if (v >= 2)
        stream >> speed_before_bonus >> bonus_speed;
    if (v >= 3 && stream.good()) {
        atelie_part_sets.clear();
        std::uint32_t count = 0;
        if (stream.read_count(count, false, atelie_entry_bytes)) {
            // The count comes from the save, so at most 64 entries are reserved ahead; a longer
            // table still grows as its entries arrive.
            atelie_part_sets.reserve(std::min<std::uint32_t>(count, 64));
            for (std::uint32_t i = 0; i < count && stream.good(); ++i) {
                // The entry is filled in place and settled only when both key and index were read;
                // a half-read one is dropped again.
                auto& [part, index] = atelie_part_sets.push_back_unsettled();
                stream >> part >> index;
                if (stream.good())
                    atelie_part_sets.settle_back();
                else
                    atelie_part_sets.drop_back();
            }
        }
        stream >> atelie_recorded;
    }
    if (v >= 4)
        stream >> name;
    if (v >= 5)
        stream >> high_score_place;
    if (v >= 6)
        stream >> hunger_check_countdown >> hunger_check_pending;
    if (v >= 7)
        stream >> unspent_time_units >> news_notice_pending;
}

// Initialisation comes first because the steps after it use time_units_k and the stats. The hunger
// check precedes the base update, so a walk it stops is already without a target there.
void HeroSceneObject::on_update(float dt)
{
    vanto::ScopeProfiler scope("HeroSceneObject::on_update");
    if (needs_init && scene() != nullptr)
        initialise(scene()->name(), design_mode_value.value());
    check_hunger(dt);
    SubjectSceneObject::on_update(dt);
    day_step(dt);
    record_atelie_parts();
    day_end_step();
    give_head_picture();
}

// Notes once which part sets the hero wears in the "atelie" groups. The update calls it until the
// picture and the clothings catalogue are both there.
void HeroSceneObject::record_atelie_parts()
{
    const Scene* town = dynamic_cast<const Scene*>(scene());
    if (atelie_recorded || !image_created || !image || town == nullptr || !town->clothings())
        return;
    std::vector<std::string> parts;
    town->clothings()->sub_groups("atelie", parts);
    for (const std::string& part : parts)
        atelie_part_sets[part] = image->get_part_set(part);
    // The flag is saved with the table, so a loaded hero keeps the first record instead of noting
    // his later clothes.
    atelie_recorded = true;
}

void HeroSceneObject::initialise(const std::string& scene_name, bool design_mode)
{
    // Cleared before the early return, so a scene without properties is not tried again every
    // frame.
    needs_init = false;
    scene_name_ = scene_name;
    if (quobel::PropertyManagers::find_by_id(scene_name) == nullptr)
        return;
    // Kept as a member because the skills binding made below lives on this holder; deactivate()
    // ends it.
    hero_node_ = std::make_shared<quobel::QuobelPropertyHolder>(scene_params_path(scene_name), scene_name);
    quobel::QuobelPropertyHolder& node = *hero_node_;
    const std::string hero_point = node.text("hero_point", "");
    const std::string hero_home = node.text("hero_home", "");
    const std::string group = node.text("vehicle_group", "");
    const std::string vehicle = node.text("vehicle", "");
    if (design_selecters_on()) {
        register_selecter(node.name(), "hero_point", make_picker("subject_point"));
        register_selecter(node.name(), "hero_home", make_picker("building"));
    }
    if (design_selecters_on())
        register_selecter(node.name(), "vehicle_group", make_picker("vehicle_groups"));
    if (design_selecters_on())
        register_selecter(node.name(), "vehicle",
                          make_picker("vehicle", {node.name(), "vehicle_group", scene_name, false, false}));
    std::string start_task_set = node.text("start_task_set", "");
    // Reads a value meant for design mode and marks its property as not saved. The fallback is the
    // level's ordinary value.
    const auto design_value = [&](const std::string& key, const std::string& fallback) {
        const std::string text = node.text(key, fallback);
        if (vanto::properties::Properties* own = node.properties())
            if (vanto::properties::Property* property = own->find(key))
                property->set_not_saved(true);
        return text;
    };
    if (design_mode)
        start_task_set = design_value("start_task_set_design", start_task_set);
    const float max_time = node.get_float("max_time_units", params.base_max_time_units);
    // Kept as text for now: "max" can be resolved only when the skills and the faculty have set
    // the final maxima.
    const std::string time_text = node.text("time_units", "max");
    const float max_magic = node.get_float("max_magic_units", params.base_max_magic_units);
    const std::string magic_text = node.text("magic_units", "max");
    const float max_morale_value = node.get_float("max_morale", params.base_max_morale);
    const std::string morale_text = node.text("morale", "max");
    float start_money = node.get_float("start_money", 0.0f);
    if (design_mode)
        start_money = text_to_float(design_value("start_money_design", float_to_text(start_money)));
    time_units_k = node.get_float("time_units_k", 1.0f);

    walker.set_target(hero_point, true);
    // Only a warning: the hero is still set up with his home, money and stats.
    if (!hero_point.empty() && walker.lacks_point(hero_point))
        vanto::warning_log().line() << "hero: the level's hero_point \"" << hero_point
                                    << "\" names no way point; the hero stands nowhere on the roads" << std::endl;
    params.home = hero_home;
    params.base_max_time_units = at_least_one(max_time);
    params.base_max_magic_units = at_least_one(max_magic);
    params.base_max_morale = at_least_one(max_morale_value);
    // Start money above what the hero has counts as earned, as any rise does.
    params.set_money(start_money);
    set_vehicle(group, vehicle);
    // Must come before apply_faculty(), since read_skills() clears the skills and would wipe out
    // what the faculty adds.
    node.text("skills", "",
              vanto::properties::make_property_value_updater<const std::string&>(
                  [this](const std::string& text) { read_skills(text); }));
    apply_faculty();
    // With a base of 100 and discipline 10, "max" starts the day at 120 units, not 100.
    params.time_units = start_value(time_text, max_time_units());
    params.magic_units = start_value(magic_text, max_magic_units());
    params.morale = start_value(morale_text, max_morale());
    if (Scene* town = dynamic_cast<Scene*>(scene()); town != nullptr && town->tasks())
        town->tasks()->activate_task_set(start_task_set);
}

// Replaces all skills. It depends on scene_name_, which initialise() sets before it binds the
// list; without that scene's properties the skills stay empty.
void HeroSceneObject::read_skills(const std::string& text)
{
    skills.clear();
    if (scene_name_.empty() || quobel::PropertyManagers::find_by_id(scene_name_) == nullptr)
        return;
    for (const std::string& skill : split_list(text)) {
        if (skill.empty())
            continue;
        quobel::QuobelPropertyHolder node(scene_params_path(scene_name_) + "/skills/" + skill, scene_name_);
        // A skill without a node of its own values starts at 10 of 100.
        const float value = node.get_float("value", 10.0f);
        const float max = node.get_float("max_value", 100.0f);
        skills.set_value(skill, value);
        skills.set_max_value(skill, max);
    }
}

void HeroSceneObject::give_head_picture()
{
    const std::shared_ptr<SubjectRenderable>& figure = renderable();
    // Called every frame, but works only for a figure that has no head yet. The weak pointer does
    // not keep an old figure alive, and a new one no longer matches it.
    if (!image_created || !image || !figure || headed_.lock() == figure)
        return;
    // Marked before drawing, so a head that cannot be made is not tried again each frame.
    headed_ = figure;
    std::shared_ptr<Kivo::Image> head = image->render_parts({"head"}, true);
    float factor = 1.0f;
    const std::string scene_name = scene() != nullptr ? scene()->name() : scene_name_;
    if (!scene_name.empty() && quobel::PropertyManagers::find_by_id(scene_name) != nullptr) {
        quobel::QuobelPropertyHolder node(scene_params_path(scene_name), scene_name);
        factor = node.get_float("hero_head_k", 1.0f);
    }
    if (head && factor != 1.0f && factor > 0.0f) {
        // The scaled head is a new picture: its sides stay within what
        // content may make the game allocate.
        const int side = std::max(head->GetWidth(), head->GetHeight());
        // The largest factor at which the longer side still fits the limit; the inner maximum
        // avoids a division by zero for an empty picture.
        const float most = static_cast<float>(quobel::content_picture_limit) / static_cast<float>(std::max(side, 1));
        factor = quobel::content_scale(factor, most, 1.0f, scene_params_path(scene_name), "hero_head_k");
        // Adding 0.5 rounds to the nearest pixel: a side of 25 at 1.5 gives 37.5 and becomes 38.
        const int w = static_cast<int>(static_cast<float>(head->GetWidth()) * factor + 0.5f);
        const int h = static_cast<int>(static_cast<float>(head->GetHeight()) * factor + 0.5f);
        // A factor so small that a side rounds to nothing leaves the head unscaled.
        if (w > 0 && h > 0) {
            auto scaled = std::make_shared<Kivo::MemoryImage>();
            scaled->Create(w, h);
            scaled->Clear();
            Kivo::Graphics g(scaled.get());
            g.DrawImage(head.get(), Kivo::Rect(0, 0, w, h), Kivo::Rect(0, 0, head->GetWidth(), head->GetHeight()));
            head = scaled;
        }
    }
    figure->set_image(head);
}

void HeroSceneObject::activate()
{
    SubjectSceneObject::activate();
    // A bonus that was running when the game was saved is put on the walker again.
    if (bonus_speed > 0.0f)
        walker.set_speed(bonus_speed);
    // Skips a picture already created, such as one from set_appearance(). If the creation fails
    // the flag stays false and the next activation tries again.
    if (image && !image_created && !look_set.empty()) {
        std::shared_ptr<BaseImageLoader> loader;
        if (const std::shared_ptr<GameResources> resources = get_game_resources(*this))
            loader = std::make_shared<gui::GameResourcesImageLoader>(resources);
        image_created = image->create(look_set, "hero", character_gui_path("hero"), loader);
    }
    make_screen_mover();
    subscribe_actions();
}

// Releases what activate() and the play built up, and the base class goes last. The picture object
// and look_set stay, so that activate() can create the images anew.
void HeroSceneObject::deactivate()
{
    hero_node_.reset();
    if (image && image_created)
        image->release();
    image_created = false;
    news_prompt.reset();
    news_screen.reset();
    stat_screen.reset();
    night_report.reset();
    // Dropping the registrator ends the handlers, which point to this hero.
    action_registrator.reset();
    map_icons_.drop();
    SubjectSceneObject::deactivate();
}

float HeroSceneObject::stat_value(const std::string& stat) const
{
    if (stat == time_units_stat)
        return params.time_units;
    if (stat == magic_units_stat)
        return params.magic_units;
    if (stat == morale_stat)
        return params.morale;
    // Any name but the three above is looked up as a skill.
    return skills.value(stat);
}

float HeroSceneObject::stat_max(const std::string& stat) const
{
    if (stat == time_units_stat)
        return max_time_units();
    if (stat == magic_units_stat)
        return max_magic_units();
    if (stat == morale_stat)
        return max_morale();
    return skills.max_value(stat);
}

// Worked out at each call, so a change of skill moves the maximum at once but leaves the present
// value alone. Base 100 with discipline 10 gives 120; the two methods below work alike with their
// own skills.
float HeroSceneObject::max_time_units() const
{
    return params.base_max_time_units + 2.0f * skills.value("discipline");
}

float HeroSceneObject::max_magic_units() const
{
    return params.base_max_magic_units + 3.0f * skills.value("magic_strength");
}

float HeroSceneObject::max_morale() const
{
    return params.base_max_morale + skills.value("health");
}

void HeroSceneObject::add_stat(const std::string& stat, float delta_value, float delta_max)
{
    // The member pointer lets one routine serve three stats, each with its own maximum.
    const auto change = [&](float& value, float& base_max, float (HeroSceneObject::*max)() const) {
        const float raised = value + delta_value;
        base_max += delta_max;
        if (base_max <= 0.0f)
            base_max = 1.0f;
        // Asked after the base has changed, so the value is held under the new maximum: 95 of 100
        // with 10 more and a maximum raised by 5 ends at 105. There is no lower limit.
        const float top = (this->*max)();
        value = raised < top ? raised : top;
    };
    if (stat == time_units_stat) {
        change(params.time_units, params.base_max_time_units, &HeroSceneObject::max_time_units);
    } else if (stat == magic_units_stat) {
        change(params.magic_units, params.base_max_magic_units, &HeroSceneObject::max_magic_units);
    } else if (stat == morale_stat) {
        change(params.morale, params.base_max_morale, &HeroSceneObject::max_morale);
    } else {
        // For a skill the stored maximum is itself the limit, with no base or other skill added.
        const float value = skills.value(stat) + delta_value;
        const float top = skills.max_value(stat) + delta_max;
        skills.set_max_value(stat, top);
        skills.set_value(stat, value < top ? value : top);
    }
}

float HeroSceneObject::discounted_price(float price, const std::string& building) const
{
    const Scene* town = dynamic_cast<const Scene*>(scene());
    PlaceOffer offer;
    if (town != nullptr && town->discounts()) {
        const DiscountData* today = town->discounts()->today_discount();
        offer = {today->place, today->discount};
    }
    // An empty place means no offer today; passed on, it would match an empty building name. The
    // qualifier is needed because the plain name finds this method and not the free function.
    return vor_lane::discounted_price(price, skills.value("charm"), skills.max_value("charm"),
                                      offer.place.empty() ? nullptr : &offer, building);
}

// A factor of 1, or a vehicle not in the catalogue, changes nothing. Factor 1.5 at cost 2 gives 1
// morale, and factor 0.8 at cost 10 takes 2.
float HeroSceneObject::vehicle_fun(float cost) const
{
    float fun = 1.0f;
    const Scene* scene = dynamic_cast<const Scene*>(this->scene());
    if (scene && scene->vehicles())
        if (const VehicleDataProp* found = scene->vehicles()->find_item(vehicle_group(), vehicle()))
            fun = found->fun_factor;
    return (fun - 1.0f) * cost;
}

void HeroSceneObject::on_resources_loaded()
{
    SubjectSceneObject::on_resources_loaded();
    if (Scene* map = dynamic_cast<Scene*>(scene()))
        map_icons_.post(*map);
    TownScene* town = town_scene_of(*this);
    // A hero who already stands at a point, as one read from a save may, is not moved to the
    // level's start.
    if (town == nullptr || !walker.from().empty() || scene() == nullptr)
        return;
    const std::optional<std::string> start =
        town->property_text("root/scenes/" + scene()->name() + "/params", "hero_point");
    if (!start)
        return;
    walker.set_target(*start, true);
}

void HeroSceneObject::set_appearance(std::shared_ptr<SubjectImage> picture, const std::string& set_name)
{
    image = std::move(picture);
    look_set = set_name;
    // A picture given here counts as already created, so activate() leaves it alone and
    // deactivate() releases it.
    image_created = image != nullptr;
    if (!image)
        return;
    if (Scene* scene = dynamic_cast<Scene*>(this->scene()))
        scene->characters().insert_used_part_set(look_set, "head", image->get_part_set("head"));
}

// Adds the faculty's skill values, then refills the stats that were full. Time units of 100 out of
// 100 with 10 more discipline become 120 of 120, while 90 of 100 stay 90. An unknown faculty has
// no skills and changes nothing.
void HeroSceneObject::apply_faculty()
{
    // Both sets are taken before the skills change, because the maxima move with the skills and
    // the comparison below needs the old ones.
    const float stats[3] = {params.time_units, params.morale, params.magic_units};
    const float tops[3] = {max_time_units(), max_morale(), max_magic_units()};
    const FacultyParams& table = FacultyParams::instance();
    const unsigned count = table.skills_count(faculty);
    for (unsigned i = 0; i < count; ++i) {
        const std::string& skill = table.skill_name(faculty, i);
        add_stat(skill, table.skill_value(faculty, skill), 0.0f);
    }
    if (stats[0] == tops[0])
        params.time_units = max_time_units();
    if (stats[1] == tops[1])
        params.morale = max_morale();
    if (stats[2] == tops[2])
        params.magic_units = max_magic_units();
}

void HeroSceneObject::set_speed_bonus(float speed)
{
    // end_day() gives this speed back and reads zero as no bonus.
    speed_before_bonus = walker.speed();
    bonus_speed = speed;
    // Only the walker's speed is capped; bonus_speed keeps the number asked for.
    walker.set_speed(speed < WayWalkController::max_speed ? speed : WayWalkController::max_speed);
}

// Leaves index untouched when the part has no record.
bool HeroSceneObject::atelie_part_set(const std::string& part, std::int32_t& index) const
{
    const auto found = atelie_part_sets.find(part);
    if (found == atelie_part_sets.end())
        return false;
    index = found->second;
    return true;
}

} // namespace vanto::quobel_game::vor_lane
