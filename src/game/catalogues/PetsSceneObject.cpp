/*
 * Saves and restores the owned pets together with the choices of the shop's layered picture, and
 * binds prices and morale values from the property tree. The picture is built once resources are
 * loaded and released on deactivation. The morale bonus is a level setting and is not written to
 * the save.
 */
#include "game/catalogues/PetsSceneObject.h"

#include "game/base/GamePaths.h"
#include "game/scene/Helpers.h"
#include "game/scene/SceneResources.h"
#include "game_framework/logic/BaseScene.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

namespace vanto::quobel_game::vor_lane {

using vanto::properties::make_value_updater;

std::string pets_picture_folder(const std::string& scene)
{
    return level_data_path(scene) + "/character/zooshop";
}

PetsSceneObject::PetsSceneObject(const PetsSceneObject& other)
    : OwnedGroupedCatalogue(other), morale_bonus_(other.morale_bonus_),
      pets_image_(other.pets_image_)
{
}

PetsSceneObject::~PetsSceneObject() = default;

void PetsSceneObject::write(vanto::io::OStream& stream) const
{
    stream << version;
    SceneObject::write(stream);
    write_group_name_sets(stream, owned_);
    pets_image_.write(stream);
}

void PetsSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    if (!read_version_and_object(stream, read_version))
        return;
    read_group_name_sets(stream, owned_);
    // A version 0 block ends after the owned sets, so reading on would consume data that belongs
    // to whatever follows.
    if (read_version < 1 || !stream.good())
        return;
    // The picture's part opens with its own version number, separate from the catalogue's, and it
    // must be consumed before the choices.
    std::uint32_t picture_version = 0;
    stream >> picture_version;
    if (stream.good())
        read_subject_parts(stream, pets_image_.choices());
}

void PetsSceneObject::deactivate()
{
    pets_image_.release();
    GroupedCatalogue::deactivate();
}

void PetsSceneObject::on_resources_loaded()
{
    // The picture's folder is derived from the scene's name, so nothing can be built without a
    // scene.
    if (scene() == nullptr)
        return;
    pets_image_.create("pets", "zooshop", pets_picture_folder(scene()->name()),
                       make_scene_image_loader(get_scene_resources(*this)));
}

void PetsSceneObject::bind_settings()
{
    morale_bonus_ = holder()->get_float("morale_bonus", 0.0f, make_value_updater(morale_bonus_));
}

void PetsSceneObject::bind_record(const std::shared_ptr<PetDataProp>& r)
{
    quobel::QuobelPropertyHolder& h = *r->holder;
    r->sub_group = h.text("sub_group", r->sub_group, make_value_updater(r->sub_group));
    r->price = h.get_float("price", r->price, make_value_updater(r->price));
    r->morale = h.get_float("morale", r->morale, make_value_updater(r->morale));
}

} // namespace vanto::quobel_game::vor_lane
