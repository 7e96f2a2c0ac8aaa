/*
 * Registers a factory for each animation class listed here under the type name used in stored
 * files, and gives the C++ type that same name. The registrations are namespace-scope constants,
 * so the work happens during static initialization and nothing calls them later. Initialization
 * order between source files is not fixed, so code that needs these names must not run from
 * another file's static initializer.
 */
#include "quobel/animation/AnimationFactories.h"

#include "quobel/animation/MethodControllers.h"
#include "vanto/Factory.h"
#include "vanto/TypeName.h"

namespace vanto::g {

namespace {

using namespace vanto::quobel::a3d;

// A factory under the name the files use; the type answers to it too.
template <class T>
struct Registered {
    // The extra parentheses make this a comma expression: the type is named first, and the string
    // alone becomes the factory's argument. Without them the factory would receive two arguments
    // in no fixed order.
    explicit Registered(const char* name) : factory((set_type_name(typeid(T), name), std::string(name))) {}
    Factory<T, 3> factory;
};

// These are macros because only adjacent string literals are joined at compile time: "class "
// VANTO_A3D_NS "Map" becomes "class vanto::quobel::a3d::Map". The names must match character for
// character, including the space in "> >".
#define VANTO_A3D_NS "vanto::quobel::a3d::"
#define VANTO_VEC3 "class vanto::math::Vector3<float>"
#define VANTO_QUAT "class vanto::math::Quaternion<float>"

// The name spells out the target class, the value type and the setter, so renaming a setter in C++
// must not change this text.
const Registered<AlphaController> alpha_controller(
    "class vanto::g::MethodLinearController<class vanto::quobel::a3d::Material,float,{public: void __thiscall "
    "vanto::quobel::a3d::Material::set_alpha(float),0}>");
const Registered<Material> material("class " VANTO_A3D_NS "Material");
const Registered<FloatTrack> float_track("class vanto::g::LinearInterpolator<struct vanto::g::LinearKey<float> >");
const Registered<MeshMorph> mesh_morph("class " VANTO_A3D_NS "MeshMorph");
const Registered<MorphTimeController> morph_time_controller(
    "class vanto::g::MethodLinearController<class vanto::quobel::a3d::MeshMorph,float,{public: void __thiscall "
    "vanto::quobel::a3d::MeshMorph::set_morph_time(float),0}>");
const Registered<TextureTransformationController> texture_transformation(
    "class " VANTO_A3D_NS "TextureTransformationController");
const Registered<TextureAnimationController> texture_animation_controller(
    "class " VANTO_A3D_NS "TextureAnimationController");
const Registered<TextureSequence> texture_sequence("class " VANTO_A3D_NS "TextureSequence");
const Registered<TextureSwitcher> texture_switcher("class " VANTO_A3D_NS "TextureSwitcher");
const Registered<VectorTrack> vector_track("class vanto::g::LinearInterpolator<struct vanto::g::LinearKey<" VANTO_VEC3
                                           " > >");
const Registered<RotationTrack> rotation_track(
    "class vanto::g::LinearInterpolator<struct vanto::g::LinearKey<" VANTO_QUAT " > >");
const Registered<DiscreteTextureTransformationController> discrete_texture_transformation(
    "class " VANTO_A3D_NS "DiscreteTextureTransformationController");
// TransformationController::read still needs the step tracks to get past those in older records.
const Registered<StepVectorTrack> step_vector_track(
    "class vanto::g::DiscreteInterpolator<struct vanto::g::DiscreteKey<" VANTO_VEC3 " > >");
const Registered<StepRotationTrack> step_rotation_track(
    "class vanto::g::DiscreteInterpolator<struct vanto::g::DiscreteKey<" VANTO_QUAT " > >");
const Registered<ColorTrack> color_track(
    "class vanto::g::LinearInterpolator<struct vanto::g::LinearKey<struct vanto::g::RgbaF> >");
const Registered<DiffuseColorController> diffuse_color_controller(
    "class vanto::g::MethodLinearController<class vanto::quobel::a3d::Material,struct vanto::g::RgbaF,{public: void "
    "__thiscall vanto::quobel::a3d::Material::set_diffuse_color(struct vanto::g::RgbaF),0}>");
const Registered<VisibilityController> visibility_controller("class vanto::g::VisibilityController");
// LinearFloatKey is a separate key type from the LinearKey<float> of FloatTrack, so the two tracks
// keep separate names.
const Registered<VisibilityTrack> visibility_track(
    "class vanto::g::LinearInterpolator<struct vanto::g::LinearFloatKey>");
const Registered<Map> map("class " VANTO_A3D_NS "Map");
const Registered<FovController> fov_controller(
    "class vanto::g::MethodLinearController<class vanto::quobel::a3d::Camera,float,{public: void __thiscall "
    "vanto::quobel::a3d::Camera::set_fov(float),0}>");
const Registered<StepTextTrack> step_text_track(
    "class vanto::g::DiscreteInterpolator<struct vanto::g::DiscreteKey<class std::basic_string<char,struct "
    "std::char_traits<char>,class std::allocator<char> > > >");
const Registered<Camera> camera("class " VANTO_A3D_NS "Camera");

} // namespace

// Everything above has internal linkage, so this is the one symbol other files can refer to.
// Controller.cpp calls it, which makes a linker pull this object file out of a static library.
bool animation_factories_linked()
{
    return true;
}

} // namespace vanto::g
