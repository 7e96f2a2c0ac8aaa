// Arbitrary bytes read as a character folder's layer_positions.xml and,
// after the first NUL byte, as the "subjects" property file; the subject
// data is built with a loader that answers a small picture for every name,
// then every part of the set "boy_set" is chosen and drawn alone and the
// whole picture is drawn.  Nothing may read out of bounds, leak, or take
// memory or time beyond the picture's bounds.
#include "game/subject/SubjectCreater.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/gui/ResourceLoaders.h"

#include "framework/display/MemoryImage.h"
#include "quobel/PropertyManagers.h"
#include "quobel/xml/Document.h"

#include <cstdint>
#include <memory>
#include <string>

#include "FuzzScratch.h"

namespace {

using namespace vanto::quobel_game::vor_lane;

class SmallPictures : public vanto::quobel_game::BaseImageLoader {
public:
    std::shared_ptr<Kivo::Image> load(const std::string& name) override
    {
        auto image = std::make_shared<Kivo::MemoryImage>();
        const int side = 1 + static_cast<int>(name.size() % 7);
        image->Create(side, side);
        std::uint32_t* bits = image->GetBits();
        for (int i = 0; i < side * side; ++i)
            bits[i] = 0xFFFFFFFFu - static_cast<std::uint32_t>(i);
        return image;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FuzzScratch scratch("vorlane-fuzz-character-layers-");
    std::size_t split = 0;
    while (split < size && data[split] != 0)
        ++split;
    const std::string layers = scratch.Write("layer_positions.xml", data, split);
    const std::size_t rest = split < size ? split + 1 : size;
    const std::string subjects = scratch.Write("subjects.xml", data + rest, size - rest);
    if (layers.empty() || subjects.empty())
        return 0;

    vanto::quobel::PropertyManagers managers;
    vanto::quobel::PropertyManagers::set_instance(&managers);
    managers.disable_saving();
    managers.add(subjects_property_manager_id, subjects);
    {
        auto creater = std::make_shared<SubjectCreater>([&](const std::string&) {
            auto document = std::make_shared<vanto::quobel::xml::Document>();
            return document->load(layers) ? std::shared_ptr<const vanto::quobel::xml::Document>(document) : nullptr;
        });
        set_subject_data_provider(creater);
        {
            SubjectImage image;
            if (image.create("boy_set", "hero", "fuzz", std::make_shared<SmallPictures>())) {
                const std::shared_ptr<const SubjectData> subject = creater->subject_data("fuzz", "hero", "boy_set");
                for (const std::string& part : subject->part_names()) {
                    for (std::uint32_t n = 0; n < subject->variant_count(part) && n < 4; ++n) {
                        image.set_part_set(part, n);
                        image.render_parts({part}, true);
                    }
                }
                for (const auto& [name, members] : creater->links("fuzz", "hero", "boy_set")) {
                    image.set_part_set(name, 0);
                    image.set_part_colors(name, {PartColor{0.5f, 0.5f, 0.5f}});
                    image.get_part_set(name);
                }
                image.create_image();
            }
        }
        set_subject_data_provider(nullptr);
    }
    vanto::quobel::PropertyManagers::set_instance(nullptr);
    return 0;
}
