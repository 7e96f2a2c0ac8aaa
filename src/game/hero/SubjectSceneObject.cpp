/*
 * Ties a town character's saved fields, its walker and its map renderable together. Activating
 * applies the stored vehicle again, which gives the walker its speed; each update moves the
 * walker; loaded resources bring a new renderable. Deactivating and destruction both drop that
 * renderable. The saved form is a version, the base class's part, three strings and then the
 * walker's own record.
 */
#include "game/hero/SubjectSceneObject.h"

#include "game/catalogues/Catalogues.h"
#include "game/scene/Scene.h"
#include "game/town/SubjectRenderable.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseScene.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

namespace vanto::quobel_game::vor_lane {

SubjectSceneObject::SubjectSceneObject(std::string key) : subject_key_(std::move(key)) {}

// The walker's copy constructor leaves its owner null, so it must be pointed at this object, or it
// would find no scene and no way points.
SubjectSceneObject::SubjectSceneObject(const SubjectSceneObject& other)
    : SceneObject(other),
      walker(other.walker),
      subject_key_(other.subject_key_),
      vehicle_group_(other.vehicle_group_),
      vehicle_(other.vehicle_)
{
    walker.set_owner(this);
}

SubjectSceneObject::~SubjectSceneObject()
{
    drop_renderable();
}

void SubjectSceneObject::write(vanto::io::OStream& stream) const
{
    stream << version;
    SceneObject::write(stream);
    write_subject_part(stream);
}

void SubjectSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t read_version = 0;
    stream >> read_version;
    if (!stream.good())
        return;
    SceneObject::read(stream);
    read_subject_part(stream);
}

void SubjectSceneObject::write_subject_part(vanto::io::OStream& stream) const
{
    stream << subject_key_ << vehicle_group_ << vehicle_;
    walker.write(stream);
}

void SubjectSceneObject::read_subject_part(vanto::io::IStream& stream)
{
    // The order must match write_subject_part. Each string goes through a temporary, so a failed
    // read keeps the old value of that field and of the later ones and leaves the walker
    // untouched.
    for (std::string* field : {&subject_key_, &vehicle_group_, &vehicle_}) {
        std::string text;
        stream >> text;
        if (!stream.good())
            return;
        *field = std::move(text);
    }
    walker.read(stream);
}

void SubjectSceneObject::on_update(float dt)
{
    check_resources_loaded();
    walker.update(dt);
}

void SubjectSceneObject::activate()
{
    SceneObject::activate();
    // The arguments are this object's own fields, so the names stay the same; the call matters for
    // the speed it sets on the walker.
    set_vehicle(vehicle_group_, vehicle_);
}

void SubjectSceneObject::deactivate()
{
    SceneObject::deactivate();
    drop_renderable();
}

void SubjectSceneObject::on_resources_loaded()
{
    rebuild_renderable();
}

void SubjectSceneObject::set_vehicle(const std::string& group, const std::string& name)
{
    const Scene* scene = dynamic_cast<const Scene*>(this->scene());
    const VehiclesSceneObject* vehicles = scene ? scene->vehicles().get() : nullptr;
    const VehiclesSceneObject::VehicleDataProp* found = vehicles ? vehicles->find_item(group, name) : nullptr;
    if (found == nullptr)
        return;
    vehicle_group_ = group;
    vehicle_ = name;
    walker.set_speed(found->speed);
    if (renderable_)
        rebuild_renderable();
}

void SubjectSceneObject::rebuild_renderable()
{
    // The old renderable goes first, so two are never held. Without a running session the new one
    // is kept but not posted.
    drop_renderable();
    renderable_ = std::make_shared<SubjectRenderable>(*this);
    if (scene() != nullptr && scene()->game() != nullptr && scene()->game()->session() != nullptr)
        dispatcher().dispatch(logic::AddRenderableAction(renderable_, 0, 0));
}

void SubjectSceneObject::drop_renderable()
{
    if (!renderable_)
        return;
    renderable_->detach();
    renderable_->kill();
    renderable_.reset();
}

} // namespace vanto::quobel_game::vor_lane
