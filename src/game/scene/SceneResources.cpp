/*
 * Turns a scene's level folder into a group of loadable media and reads the layout of its objects.
 * ensure_loader walks the folder and gives the result to a ResourcesLoader, from which images and
 * animations are fetched by name, directly or through two adapters that hold the resources object
 * weakly. LayerPositions works apart from that group: it parses the layout XML into records and
 * can fold shadow records into those of their objects. A scene name has to pass
 * is_valid_scene_name before a path is built from it.
 */
#include "game/scene/SceneResources.h"

#include "game/base/GamePaths.h"
#include "game_framework/logic/BaseScene.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "game_framework/resources/ResourcesWalker.h"
#include "quobel/xml/Document.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/util/CodePages.h"
#include "vanto/util/Text.h"

#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string positions_file = "layer_positions.xml";
const std::string shadow_suffix = "_shadow";

std::string narrow_text(const std::u16string& text)
{
    std::string out;
    if (!text.empty())
        vanto::wide_to_multibyte(text.data(), static_cast<std::int32_t>(text.size()), out);
    return out;
}

// False both for a record without a "position" and for one whose text does not parse, so the
// caller needs a single test.
bool position_of(const NamedProperties& record, vanto::math::Point2<int>& out)
{
    const auto found = record.params().find("position");
    return found != record.params().end() && parse_point2(found->second, out);
}

} // namespace

bool is_valid_scene_name(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name) {
        // Dots, slashes and capitals fail here, so "../x" is refused at its first character and
        // "Town" at its "T".
        const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

SceneResourcesObject::SceneResourcesObject() = default;
SceneResourcesObject::~SceneResourcesObject() = default;

void SceneResourcesObject::write(vanto::io::OStream& stream) const
{
    stream << std::uint32_t{0};
}

void SceneResourcesObject::read(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream >> version;
}

// Attaching and activating both ask for the group; whichever first finds a scene makes it, and
// later calls stop at the loader_ test.
void SceneResourcesObject::on_attached()
{
    ensure_loader();
}

void SceneResourcesObject::activate()
{
    ensure_loader();
}

void SceneResourcesObject::ensure_loader()
{
    if (loader_ || !scene())
        return;
    const std::string& name = scene()->name();
    auto loader = std::make_shared<ResourcesLoader>();
    if (!is_valid_scene_name(name)) {
        vanto::warning_log().line() << "scene resources: the scene name \"" << name
                                    << "\" is not a valid scene name; the scene has no media folder" << std::endl;
        // An empty list instead of no loader, because SceneObject::check_resources_loaded keeps
        // waiting on a null one. Storing it also ends later calls early, so the warning is logged
        // once.
        loader->set_resources(std::vector<ResourceInfo>{});
        loader_ = std::move(loader);
        return;
    }
    ResourcesWalkerUseLang walker(level_data_path(name), data_folder(), data_language_folder());
    walker.walk("", positions_file, "*");
    loader->set_resources(walker);
    // Stored only when its list is filled: if the walk throws, loader_ stays empty and a later
    // call can try again.
    loader_ = std::move(loader);
}

std::shared_ptr<Kivo::Image> SceneResourcesObject::get_image_resource(const std::string& name)
{
    return loader_ ? loader_->get_image(name) : nullptr;
}

std::shared_ptr<quobel::a3d::Animation> SceneResourcesObject::get_animation_resource(const std::string& name)
{
    return loader_ ? loader_->get_animation(name) : nullptr;
}

std::shared_ptr<Kivo::Image> SceneResourcesImageLoader::load(const std::string& name)
{
    // The lock keeps the resources object alive during the lookup; after its last owner has let
    // go, the load gives null.
    const std::shared_ptr<SceneResourcesObject> resources = resources_.lock();
    return resources ? resources->get_image_resource(name) : nullptr;
}

std::shared_ptr<quobel::a3d::Animation> SceneResourcesAnimationLoader::load(const std::string& name)
{
    const std::shared_ptr<SceneResourcesObject> resources = resources_.lock();
    return resources ? resources->get_animation_resource(name) : nullptr;
}

std::shared_ptr<BaseImageLoader> make_scene_image_loader(const std::shared_ptr<SceneResourcesObject>& resources)
{
    return std::make_shared<SceneResourcesImageLoader>(resources);
}

std::shared_ptr<BaseAnimationLoader> make_scene_animation_loader(
    const std::shared_ptr<SceneResourcesObject>& resources)
{
    return std::make_shared<SceneResourcesAnimationLoader>(resources);
}

bool LayerPositions::load(const std::string& folder, bool merge_shadows)
{
    records_.clear();
    quobel::xml::Document document;
    if (!document.load(folder + "/" + positions_file))
        return false;
    const quobel::xml::NodePtr root = quobel::xml::find_node(document, "root");
    if (!root)
        return false;
    for (const quobel::xml::NodePtr& child : root->children()) {
        // Names are lowered here and again in get, so "Tree" in the file and "TREE" in a lookup
        // meet at "tree".
        NamedProperties record(vanto::to_lower(child->name()));
        for (const quobel::xml::Attribute& attribute : child->attributes())
            record.set_string(attribute.name(), narrow_text(attribute.text()));
        // The item list of a "container" child is flattened into the object's own record.
        if (const quobel::xml::NodePtr container = quobel::xml::find_child_node(child->children(), "container")) {
            if (const quobel::xml::Attribute* items = container->attribute("items"))
                record.set_string("container_items", narrow_text(items->text()));
        }
        // Copied first, since the record is moved from in the next statement. Of two nodes with
        // the same name the later one wins.
        const std::string name = record.name();
        records_.insert_or_assign(name, std::move(record));
    }
    if (merge_shadows) {
        for (auto it = records_.begin(); it != records_.end();) {
            const std::string& name = it->first;
            if (name.size() < shadow_suffix.size() || !name.ends_with(shadow_suffix)) {
                ++it;
                continue;
            }
            // Cutting the suffix gives the owner: "tree_shadow" looks for "tree".
            const auto base = records_.find(name.substr(0, name.size() - shadow_suffix.size()));
            vanto::math::Point2<int> shadow;
            vanto::math::Point2<int> origin;
            if (base != records_.end() && position_of(it->second, shadow) && position_of(base->second, origin)) {
                // A shadow at (110, 205) over an object at (100, 200) is stored as "10; 5".
                const vanto::math::Point2<int> offset = shadow - origin;
                base->second.set_string("shadow_offset", std::to_string(offset.x) + "; " + std::to_string(offset.y));
            }
            // The shadow record goes even if its object is absent or a position does not parse;
            // then no offset is set. `name` refers to the erased key and must not be used after
            // this.
            it = records_.erase(it);
        }
    }
    return true;
}

bool LayerPositions::get(const std::string& name, NamedProperties& out) const
{
    const auto found = records_.find(vanto::to_lower(name));
    if (found == records_.end())
        return false;
    out = found->second;
    return true;
}

} // namespace vanto::quobel_game::vor_lane
