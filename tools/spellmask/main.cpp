// spellmask <level.xml> <scene> <out folder> [group]: writes the mask of
// every spell of the group ("duel" when not given) of the scene,
// "<out folder>/<spell>_mask.png", from the spell's way
// points with the game's own stroke and normalisation, so masks and the
// player's drawings share their geometry.
#include "game/base/GamePaths.h"
#include "game/duel/SpellRecognition.h"
#include "game/ways/SubjectWays.h"
#include "framework/display/MemoryImage.h"
#include "game_framework/render/ImageUtils.h"
#include "quobel/QuobelPropertyManager.h"

#include <cstdio>
#include <exception>
#include <set>
#include <string>

// Turns the way points of one spell group into mask pictures. It loads the level's properties,
// collects the spell names by matching node paths, then strokes each spell's points into a mask
// and saves it as a PNG. The first spell that fails ends the run with status 1, and masks written
// before it stay on disk. Wrong arguments give status 2.
int main(int argc, char** argv)
{
    using namespace vanto::quobel_game::vor_lane;
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: spellmask <level.xml> <scene> <out folder> [group]\n");
        return 2;
    }
    const std::string level = argv[1];
    const std::string scene = argv[2];
    const std::string out = argv[3];
    const std::string spell_group = argc == 5 ? argv[4] : "duel";
    try {
        vanto::quobel::QuobelPropertyManager manager;
        manager.load_file(level);
        // The closing slash keeps a group from matching another whose name merely starts the same,
        // such as "duel" and "duel2".
        const std::string group = spell_group_path(scene, spell_group) + "/";
        // A set, so each spell is drawn once and in name order.
        std::set<std::string> spells;
        for (const auto& [name, node] : manager.nodes()) {
            (void)node;
            if (name.compare(0, group.size(), group) != 0)
                continue;
            // With group "g/", the node "g/fire/points" has its next slash at 6; the rest equals
            // "/points", so "fire" is kept. "g/fire" has no further slash, and "g/fire/points/0"
            // fails because the whole remainder is compared.
            const std::size_t end = name.find('/', group.size());
            if (end != std::string::npos && name.compare(end, std::string::npos, "/points") == 0)
                spells.insert(name.substr(group.size(), end - group.size()));
        }
        // One brush serves every mask and is only lent to the calls, so it must outlive the loop.
        const auto brush = make_spell_brush();
        int written = 0;
        for (const std::string& spell : spells) {
            const auto mask =
                way_points_mask(spell_way_points(manager, spell_points_path(scene, spell_group, spell)), brush.get());
            if (!mask) {
                std::fprintf(stderr, "spellmask: the way points of %s draw no shape\n", spell.c_str());
                return 1;
            }
            const std::string path = out + "/" + spell + "_mask.png";
            if (!vanto::quobel_game::save_png(path, *mask)) {
                std::fprintf(stderr, "spellmask: cannot write %s\n", path.c_str());
                return 1;
            }
            ++written;
        }
        std::printf("spellmask: %d masks in %s\n", written, out.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "spellmask: %s\n", e.what());
        return 1;
    }
    return 0;
}
