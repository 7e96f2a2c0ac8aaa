// A dialog described by an arbitrary XML property file, driven by a script
// taken from the first bytes: updates, select and context presses, cursor
// moves, skips, draws and balloons aimed at points.  Every spot kind draws
// and is hit with media: pictures and an a3d quad under any name.  Nothing
// may crash, leak or overflow, and a dialog keeps its last page until it is
// destroyed.
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game_framework/dialogs/DialogControl.h"
#include "game_framework/dialogs/DialogPageBaloonSpot.h"
#include "game_framework/dialogs/DialogResources.h"
#include "platform/Backend.h"
#include "platform/files/Folders.h"
#include "quobel/PropertyManagers.h"
#include "quobel/Sound.h"
#include "quobel/animation/A3dModel.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"

#include <cstdint>
#include <memory>
#include <string>

#include "FuzzScratch.h"

namespace {

using namespace vanto::quobel_game::gui;

// Every name gives the same small picture with a transparent corner.
struct Resources : DialogResources {
    // The picture and quad members are declared further down, but their initializers run before
    // this body, so both pointers are already set here.
    Resources()
    {
        picture->Create(24, 16);
        std::uint32_t* bits = picture->GetBits();
        for (int i = 0; i < 24 * 16; ++i)
            bits[i] = 0xFF808080u;
        bits[0] = 0;
        // The pixels were written straight through GetBits, so the image has to be told that they
        // changed.
        picture->BitsChanged();
        // A 12 x 12 quad from the origin (the animation space's y runs up).
        vanto::quobel::a3d::Mesh& mesh = quad->meshes.emplace_back();
        // Corners are given with y running down and negated here: vertex(0, 12, 0, 1) is stored at
        // y = -12.
        auto vertex = [](float x, float y, float u, float v) {
            return vanto::quobel::a3d::MeshVertex{{x, -y, 0}, {u, v}, 0xFFFFFFFFu};
        };
        mesh.static_geometry.vertices = {vertex(0, 0, 0, 0), vertex(12, 0, 1, 0), vertex(0, 12, 0, 1),
                                         vertex(12, 12, 1, 1)};
        // Two triangles share the edge between vertices 1 and 2 and wind the same way round.
        mesh.static_geometry.indices = {0, 1, 2, 1, 3, 2};
        mesh.material.diffuse_color = Kivo::Color(255, 255, 255, 255);
        mesh.material.map1.texture_name = "quad.png";
        mesh.material.map1.current_texture = picture;
    }
    void write(vanto::io::OStream&) const override {}
    void read(vanto::io::IStream&) override {}
    std::shared_ptr<Kivo::Image> image(const std::string& name, bool) override
    {
        // Only an empty name gives null, so a dialog meets both a missing picture and a present
        // one.
        return name.empty() ? nullptr : picture;
    }
    std::shared_ptr<vanto::quobel::a3d::Animation> animation(const std::string& name, bool) override
    {
        return name.empty() ? nullptr : quad;
    }
    // There is never a font, so text has to cope with a null one.
    std::shared_ptr<Kivo::Font> font(const std::string&, bool) override { return nullptr; }
    std::shared_ptr<Kivo::MemoryImage> picture = std::make_shared<Kivo::MemoryImage>();
    std::shared_ptr<vanto::quobel::a3d::Animation> quad = std::make_shared<vanto::quobel::a3d::Animation>();
};

struct Dispatcher : DialogPageActionDispatcher {
    void write(vanto::io::OStream&) const override {}
    void read(vanto::io::IStream&) override {}
    void dispatch(const std::list<vanto::quobel_game::NamedProperties>& actions) override
    {
        // Actions are counted and not carried out.
        dispatched += actions.size();
    }
    std::size_t dispatched = 0;
};

// Process-wide state that is built once and shared by all inputs. The scratch folder is declared
// first because the constructor body writes into it, and it is destroyed last.
struct World {
    FuzzScratch scratch{"vorlane-fuzz-dialog-"};
    vanto::quobel::PropertyManagers managers;
    std::unique_ptr<Kivo::KivoAppBase> app;

    World()
    {
        platform::StartBackend("headless");
        platform::SetCurrentDirectory(scratch.PathOf(""));
        // A skin with a bare root holds no values, so skin lookups find nothing in it. The
        // language and the common skin both use this file.
        const std::string skin = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root/>\n";
        const std::string skin_path =
            scratch.Write("skin.xml", reinterpret_cast<const std::uint8_t*>(skin.data()), skin.size());
        managers.disable_saving();
        managers.add(vanto::quobel::common_property_manager_id, "");
        managers.add(vanto::quobel::lang_property_manager_id, "");
        // The address of a member is registered, so this object must outlive every dialog; being
        // static, it does.
        vanto::quobel::PropertyManagers::set_instance(&managers);
        using vanto::quobel::Skin;
        Skin::set_language_id("en");
        Skin::set_data_folder("");
        Skin::set_layout_size(1024, 768);
        Skin::set_language_properties_path(skin_path);
        Skin::set_common_properties_path(skin_path);
        Skin::set_language_document_path("");
        // The create calls are given no paths or language, so the static settings above have to be
        // in place first.
        Skin::create_instance(nullptr);
        Skin::create_common_instance(nullptr);
        app = std::make_unique<Kivo::KivoAppBase>();
        // The same size as the skin layout set above.
        app->width = 1024;
        app->height = 768;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World world;
    if (size < 1)
        return 0;
    // The first byte asks for 0 to 47 script bytes, cut to what is there; the rest is the XML.
    // With a first byte of 50 and a size of 10, the script is 2 bytes and the XML 7.
    const std::size_t script_size = std::min<std::size_t>(data[0] % 48, size - 1);
    const std::uint8_t* script = data + 1;
    const std::string path = world.scratch.Write("dialog.xml", script + script_size, size - 1 - script_size);
    if (path.empty())
        return 0;
    // Both managers anew: the last run's dialog may have added to them.
    world.managers.add(vanto::quobel::common_property_manager_id, path);
    // Both ids get the same file, so a lookup meets the input's XML through either manager.
    world.managers.add(vanto::quobel::lang_property_manager_id, path);

    auto resources = std::make_shared<Resources>();
    auto dispatcher = std::make_shared<Dispatcher>();
    // Each entry of the list becomes one action; the two other strings are ignored.
    const auto reader = [](const std::string& list, const std::string&, const std::string&, SceneActions& out) {
        for (const std::string& item : vanto::quobel_game::split_list(list))
            out.emplace_back(item);
    };
    // Every request to play answers with the invalid id, as if no sound had started.
    const auto player = [](const std::string&) { return vanto::quobel::invalid_play_id; };
    {
        DialogControl control(resources, dispatcher, "root/dlg", vanto::quobel::common_property_manager_id, reader,
                              player, false);
        // Taken before the script runs, because the XML may describe no pages at all, and then
        // there is no last page to keep.
        const bool has_pages = !control.pages().empty();
        control.set_close_callback([] {});
        vanto::quobel::Input input;
        Kivo::MemoryImage target;
        target.Create(64, 48);
        for (std::size_t i = 0; i < script_size; ++i) {
            // The low three bits choose the step and the upper five give arg, 0 to 31. For
            // example, 0x2B is step 3 with arg 5, a cursor move to (145, 115).
            const std::uint8_t op = script[i];
            const int arg = op >> 3;
            // x runs from -40 to 1107 and y from -30 to 869, so points fall outside the 1024 by
            // 768 layout on every side. The position is set before the switch because the events
            // are built from this input.
            input.set_position({arg * 37 - 40, arg * 29 - 30});
            switch (op & 7) {
            case 0:
                // Steps run from 0 to 1.9375 in sixteenths, so an update without any elapsed time
                // is included.
                control.update(static_cast<float>(arg) / 16.0f);
                break;
            case 1: {
                vanto::quobel::SelectPressEvent event(input);
                control.handle(event);
                break;
            }
            case 2: {
                vanto::quobel::ContextPressEvent event(input);
                control.handle(event);
                break;
            }
            case 3: {
                vanto::quobel::PositionEvent event(input, {1, 1});
                control.handle(event);
                break;
            }
            case 4: {
                // A new Graphics for each draw, so no drawing state carries over from an earlier
                // step. The target is far smaller than the layout, which makes spots cross its
                // edges or miss it.
                Kivo::Graphics g(&target);
                control.on_draw(g);
                break;
            }
            case 5:
                // Only spots of the front page are aimed, and the cast passes over those that are
                // not balloons.
                if (!control.pages().empty())
                    for (const auto& [name, spot] : control.pages().front()->spots())
                        if (auto* balloon = dynamic_cast<DialogPageBaloonSpot*>(spot.get()))
                            balloon->point_at(input.position());
                break;
            case 6:
                control.skip_pages();
                break;
            default:
                control.skip_page();
                break;
            }
            // Checked after each step, so a failure points at the step that just ran.
            if (has_pages && control.pages().empty())
                __builtin_trap();
        }
    }
    // Runs after the block above has destroyed the dialog, so sound state it left behind does not
    // reach the next input.
    vanto::quobel::reset_sound_state();
    return 0;
}
