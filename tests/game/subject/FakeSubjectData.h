#pragma once

// Subject data that a test fills by hand: per part its variants, per variant
// the four presets of each fill-white layer, and link names.  The provider
// hands out one data for every (folder, subject, set) and counts the holders.

#include "game/subject/SubjectImage.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace subject_test {

using vanto::quobel_game::vor_lane::PartColor;
using vanto::quobel_game::vor_lane::PartColors;

// Preset k of layer v of variant n of a part: a colour no other preset has.
inline PartColor preset_color(int part_seed, std::uint32_t variant, std::uint32_t layer, std::uint32_t preset)
{
    return PartColor{static_cast<float>(part_seed) / 100.0f, static_cast<float>(variant) / 10.0f,
                     static_cast<float>(layer * 4 + preset) / 100.0f};
}

class FakeSubjectData : public vanto::quobel_game::vor_lane::SubjectData {
public:
    // `layers[n]` is the number of fill-white layers of variant n.
    void add_part(const std::string& name, std::vector<std::uint32_t> layers)
    {
        parts_[name] = Part{static_cast<int>(parts_.size()) + 1, std::move(layers)};
    }
    void add_link(const std::string& name, std::vector<std::string> members) { links_[name] = std::move(members); }

    std::uint32_t variant_count(const std::string& part) const override
    {
        const auto found = parts_.find(part);
        return found == parts_.end() ? 0 : static_cast<std::uint32_t>(found->second.layers.size());
    }
    // A stored preset replaces the made-up one, as in the subject's files.
    void set_default_colors(const std::string& part, std::uint32_t variant, std::uint32_t preset,
                            const PartColors& colors) override
    {
        stored_[{part, variant, preset}] = colors;
    }
    PartColors default_colors(const std::string& part, std::uint32_t variant, std::uint32_t preset) const override
    {
        const auto found = parts_.find(part);
        if (found == parts_.end() || variant >= found->second.layers.size())
            return {};
        if (const auto kept = stored_.find({part, variant, preset}); kept != stored_.end())
            return kept->second;
        PartColors colors;
        for (std::uint32_t layer = 0; layer < found->second.layers[variant]; ++layer)
            colors.push_back(preset_color(found->second.seed, variant, layer, preset));
        return colors;
    }
    std::vector<std::string> link_members(const std::string& name) const override
    {
        const auto found = links_.find(name);
        return found == links_.end() ? std::vector<std::string>{} : found->second;
    }

private:
    struct Part {
        int seed = 0;
        std::vector<std::uint32_t> layers;
    };
    std::map<std::string, Part> parts_;
    std::map<std::string, std::vector<std::string>> links_;
    std::map<std::tuple<std::string, std::uint32_t, std::uint32_t>, PartColors> stored_;
};

class FakeSubjectProvider : public vanto::quobel_game::vor_lane::SubjectDataProvider {
public:
    std::shared_ptr<FakeSubjectData> data = std::make_shared<FakeSubjectData>();
    bool fail = false;
    int holders = 0;
    std::vector<std::string> created; // "folder|subject|set"

    std::shared_ptr<vanto::quobel_game::vor_lane::SubjectData>
    create(const std::string& folder, const std::string& subject, const std::string& set_name,
           const std::shared_ptr<vanto::quobel_game::BaseImageLoader>&) override
    {
        if (fail)
            return nullptr;
        ++holders;
        created.push_back(folder + "|" + subject + "|" + set_name);
        return data;
    }
    void release(const std::string&, const std::string&, const std::string&) override { --holders; }
};

// Installs a fresh provider for one test and removes it afterwards.
struct ProviderScope {
    std::shared_ptr<FakeSubjectProvider> provider = std::make_shared<FakeSubjectProvider>();
    ProviderScope() { vanto::quobel_game::vor_lane::set_subject_data_provider(provider); }
    ~ProviderScope() { vanto::quobel_game::vor_lane::set_subject_data_provider(nullptr); }
    ProviderScope(const ProviderScope&) = delete;
    ProviderScope& operator=(const ProviderScope&) = delete;
};

} // namespace subject_test
