#pragma once

// The four setter controllers stored in a3d files.

#include "quobel/animation/A3dModel.h"

namespace vanto::quobel::a3d {

using AlphaController = g::MethodLinearController<Material, float, &Material::set_alpha>;
using MorphTimeController = g::MethodLinearController<MeshMorph, float, &MeshMorph::set_morph_time>;
using DiffuseColorController = g::MethodLinearController<Material, g::RgbaF, &Material::set_diffuse_color>;
using FovController = g::MethodLinearController<Camera, float, &Camera::set_fov>;

} // namespace vanto::quobel::a3d
