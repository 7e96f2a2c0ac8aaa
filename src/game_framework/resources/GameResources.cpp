/*
 * Runs three resource loaders as one set. load() must come first, as it walks the folders and
 * hands each group its list of entries; load_step() or load_all() then does the loading, in the
 * order fonts, gui, sounds. Lookups by name go straight to the group that holds that kind of
 * resource.
 */
#include "game_framework/resources/GameResources.h"

#include "game_framework/resources/ResourcesWalker.h"

namespace vanto::quobel_game {

GameResources::GameResources(std::string base_folder, std::string language_folder, std::string fonts_folder,
                             std::string gui_folder, std::string sounds_folder)
    : GameResources(std::move(base_folder), std::move(language_folder), std::move(fonts_folder),
                    std::move(gui_folder), std::move(sounds_folder), framework_resource_loaders())
{
}

// The loaders pointer is copied into each group, not moved, because all three share the same
// object.
GameResources::GameResources(std::string base_folder, std::string language_folder, std::string fonts_folder,
                             std::string gui_folder, std::string sounds_folder,
                             std::shared_ptr<ResourceKindLoaders> loaders)
    : base_folder_(std::move(base_folder)), language_folder_(std::move(language_folder)),
      fonts_folder_(std::move(fonts_folder)), gui_folder_(std::move(gui_folder)),
      sounds_folder_(std::move(sounds_folder)), fonts_(loaders), gui_(loaders), sounds_(loaders)
{
}

GameResources::~GameResources() = default;

void GameResources::load()
{
    const std::pair<ResourcesLoader*, const std::string*> groups[] = {
        {&fonts_, &fonts_folder_}, {&gui_, &gui_folder_}, {&sounds_, &sounds_folder_}};
    for (const auto& [group, folder] : groups) {
        // A repeated call leaves groups that are already ready as they are and walks only the
        // others.
        if (group->is_ready())
            continue;
        // With "data" and "fonts" the walk starts at "data/fonts"; the base and language folders
        // are passed as well so that the walker can apply the language folder.
        ResourcesWalkerUseLang walker(base_folder_ + "/" + *folder, base_folder_, language_folder_);
        // The character folders keep their layer files beside their
        // pictures; those are read as documents, never loaded as resources.
        walker.walk("", "layer_positions.xml", "*");
        group->set_resources(walker);
    }
}

bool GameResources::load_step()
{
    // A true result ends the call, so gui is reached only once fonts reports nothing left, and
    // sounds only after gui.
    if (fonts_.load_next())
        return true;
    if (gui_.load_next())
        return true;
    return sounds_.load_next();
}

void GameResources::load_all()
{
    // The condition does the work: each call loads one step, and the loop ends at the first false.
    while (fonts_.load_next()) {
    }
    while (gui_.load_next()) {
    }
    while (sounds_.load_next()) {
    }
}

std::uint32_t GameResources::resource_count() const
{
    return fonts_.resource_count() + gui_.resource_count() + sounds_.resource_count();
}

std::uint32_t GameResources::loaded_count() const
{
    return fonts_.loaded_count() + gui_.loaded_count() + sounds_.loaded_count();
}

void GameResources::get_list(std::vector<ResourceInfo>& out) const
{
    // Earlier contents of out are discarded, and the groups are appended gui first, unlike the
    // loading order.
    out.clear();
    std::vector<ResourceInfo> part;
    for (const ResourcesLoader* group : {&gui_, &fonts_, &sounds_}) {
        group->get_list(part);
        out.insert(out.end(), part.begin(), part.end());
    }
}

} // namespace vanto::quobel_game
