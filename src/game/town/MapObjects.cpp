#include "game/town/MapObjects.h"

#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

namespace vanto::quobel_game::vor_lane {

namespace {

std::uint32_t read_version(vanto::io::IStream& stream)
{
    std::uint32_t version = 0;
    stream >> version;
    return version;
}

} // namespace

void BuildingSceneObject::write(vanto::io::OStream& stream) const
{
    stream << std::uint32_t{0};
    MaterialSceneObject::write(stream);
}

void BuildingSceneObject::read(vanto::io::IStream& stream)
{
    read_version(stream);
    MaterialSceneObject::read(stream);
}

void HomeSceneObject::write(vanto::io::OStream& stream) const
{
    stream << std::uint32_t{0};
    BuildingSceneObject::write(stream);
}

void HomeSceneObject::read(vanto::io::IStream& stream)
{
    read_version(stream);
    BuildingSceneObject::read(stream);
}

} // namespace vanto::quobel_game::vor_lane
