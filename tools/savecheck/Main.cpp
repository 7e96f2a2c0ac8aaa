// savecheck [FOLDER]: prints, as plain text, what the game has saved: the
// user list and each user's flags, each user's "game.sav" and
// "last_game_info.sav", and the high-score table with its head pictures.
// The saves are those of the user folder of the environment (XDG_DATA_HOME
// as the game reads it, named through the packed identity of the game's
// installation, by default the folder above this tool's).  FOLDER is
// either another installation (it holds packages/xml.pak) or the saves to
// read: a data folder that holds the game's user folder (as XDG_DATA_HOME
// does), or the game's user folder itself (it holds "profiles").
// Every file is read through the game's own readers, so the text shows what
// a start of the game would find.  Exit status 1 when a file is there but
// cannot be read.
#include "framework/imagelib/ImageLib.h"
#include "framework/pak/PakInterface.h"
#include "game/base/AppIdentity.h"
#include "game/base/GamePaths.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/duel/DuelOpponentsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/session/Game.h"
#include "game/session/HighScores.h"
#include "game/session/SavedClasses.h"
#include "game/session/SavedGames.h"
#include "game/subject/SubjectImage.h"
#include "game/tasks/TasksSceneObject.h"
#include "game_framework/logic/User.h"
#include "game_framework/logic/UserManager.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "quobel/AppPaths.h"
#include "vanto/io/FileStream.h"
#include "vanto/util/CodePages.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

using namespace vanto::quobel_game;
using namespace vanto::quobel_game::vor_lane;

// The shared result of the whole run. A print function that finds a file it can't load prints an
// "unreadable" line, raises this counter and returns, so one damaged save does not hide the other
// users or the high scores. main reads it last and turns any non-zero count into status 1. A file
// that does not exist prints "none" and leaves the counter alone.
int failures = 0;

// Names of users, heroes and opponents are held as UTF-16, so each passes through here before it
// reaches the char-based printf.
std::string utf8(const std::u16string& text)
{
    std::string out;
    vanto::wide_to_multibyte(text.c_str(), static_cast<std::int32_t>(text.size()), out, vanto::code_page_utf8);
    return out;
}

// Whole amounts print as integers, others with two decimals.
std::string amount(double value)
{
    char text[64];
    // Below 1e15 a double still holds every whole number exactly, so dropping the decimals loses
    // nothing: 250 prints "250", while 12.5 prints "12.50". Infinities and NaN fail the first test
    // and take the other branch.
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void line(const std::string& key, const std::string& value)
{
    std::printf("%s: %s\n", key.c_str(), value.c_str());
}

// Flattens the two levels into one line: group "a" holding x=1 and y=2.5 gives "a/x=1 a/y=2.50".
// The separator depends on whether anything has been written yet, so there is no leading space. A
// group without items leaves no trace, hence "none" also covers a map of empty groups.
std::string joined_progress(const GroupProgress& progress)
{
    std::string out;
    for (const auto& [group, items] : progress)
        for (const auto& [name, value] : items)
            out += (out.empty() ? "" : " ") + group + "/" + name + "=" + amount(value);
    return out.empty() ? "none" : out;
}

// Both containers are sorted, so the same set of owned items gives the same text and two runs can
// be compared line by line.
std::string joined_owned(const std::map<std::string, std::set<std::string>>& owned)
{
    std::string out;
    for (const auto& [group, names] : owned)
        for (const std::string& name : names)
            out += (out.empty() ? "" : " ") + group + "/" + name;
    return out.empty() ? "none" : out;
}

// The image is only borrowed, and a hero without one is accepted as null. Of each choice just the
// set index is shown.
std::string parts_of(const SubjectImage* image)
{
    if (image == nullptr)
        return "none";
    std::string out;
    for (const auto& [part, choice] : image->choices())
        out += (out.empty() ? "" : " ") + part + "=" + std::to_string(choice.set_index);
    return out.empty() ? "none" : out;
}

// Loads the complete saved game and prints what its scene holds. Except for the hero, a scene
// object that is absent drops its lines entirely, while one that is present but empty prints
// "none", so the text tells the two cases apart.
void print_game(const logic::User& user)
{
    const SavedGameFiles files = saved_game_files(user);
    const std::string title = "[" + user.key() + "/game.sav]";
    // Tested before loading, so that a user who has no saved game is not counted as a failure.
    if (!platform::FileExists(files.game)) {
        std::printf("%s none\n", title.c_str());
        return;
    }
    std::printf("%s\n", title.c_str());
    std::string reason;
    // The cast gives null both for a failed load and for an object that is not a Game, and a Game
    // without a current scene is refused too. When the loader left no reason, the text falls back
    // to "no scene". The shared pointer must stay in scope, because the scene reference below
    // points into this game.
    const auto game = std::dynamic_pointer_cast<Game>(load_game(files, &reason));
    if (!game || !game->current_scene) {
        line("unreadable", reason.empty() ? "no scene" : reason);
        ++failures;
        return;
    }
    const Scene& scene = *game->current_scene;
    line("scene", scene.name());
    // The scene counts days from zero: day_number 0 prints as day 1. The summary in print_info
    // prints its own day unshifted.
    line("day", std::to_string(scene.day_number() + 1));
    line("mode", game_mode_name(game->difficulty));
    line("tutorial", game->tutorial ? "on" : "off");
    line("score", std::to_string(game->score));
    if (const HeroSceneObject* hero = scene.hero().get()) {
        line("hero", utf8(hero->name));
        line("look", hero->look_set);
        line("parts", parts_of(hero->image.get()));
        line("faculty", hero->faculty);
        line("job", hero->params.job.empty() ? "none" : hero->params.job);
        line("money", amount(hero->params.money));
        line("money earned", amount(hero->params.money_earned));
        line("high-score place", std::to_string(hero->last_high_score_place));
    } else {
        line("hero", "none");
    }
    if (const JobsSceneObject* jobs = scene.jobs().get()) {
        std::string shifts;
        for (const auto& [job, count] : jobs->shifts_worked)
            shifts += (shifts.empty() ? "" : " ") + job + "=" + std::to_string(count);
        line("shifts", shifts.empty() ? "none" : shifts);
    }
    if (scene.skill_courses())
        line("courses", joined_progress(scene.skill_courses()->course_progress));
    if (scene.spells())
        line("spells", joined_progress(scene.spells()->spell_progress()));
    if (scene.furnitures())
        line("furniture", joined_owned(scene.furnitures()->owned()));
    if (const HomeUpgradeSceneObject* home = scene.home_upgrade().get()) {
        std::string bought;
        for (const std::string& item : home->upgraded_items())
            bought += (bought.empty() ? "" : " ") + item;
        line("home level", std::to_string(home->level()));
        line("home bought", bought.empty() ? "none" : bought);
    }
    // Each past set prints as name@place. Trophies are given only as a count.
    if (const TasksSceneObject* tasks = scene.tasks().get()) {
        std::string sets;
        for (const auto& set : tasks->task_set_history())
            sets += (sets.empty() ? "" : " ") + set.name + "@" + std::to_string(set.place);
        line("task sets", sets.empty() ? "none" : sets);
        line("open set", tasks->current_task_set().empty() ? "none" : tasks->current_task_set());
        line("trophies", std::to_string(tasks->trophies().trophies.size()));
    }
}

// Reads the short summary, a separate file from the full save, so either can be absent or damaged
// without affecting how the other is reported.
void print_info(const logic::User& user)
{
    const SavedGameFiles files = saved_game_files(user);
    const std::string title = "[" + user.key() + "/last_game_info.sav]";
    if (!platform::FileExists(files.info)) {
        std::printf("%s none\n", title.c_str());
        return;
    }
    std::printf("%s\n", title.c_str());
    // No reason text comes back from this call, so the failure line names the file's path instead.
    const auto info = load_last_game_info(nullptr, files.info);
    if (!info) {
        line("unreadable", files.info);
        ++failures;
        return;
    }
    line("hero", utf8(info->hero_name));
    line("look", info->image_set);
    line("faculty", info->faculty);
    // The summary counts the days played: the nights behind the hero.
    line("days played", std::to_string(info->day));
    line("score", std::to_string(info->score));
    line("mode", game_mode_name(static_cast<std::uint32_t>(info->difficulty)));
    // One line per opponent in stored order; an empty list prints nothing.
    for (const LastGameOpponent& opponent : info->opponents)
        line("opponent", utf8(opponent.name) + " " + std::to_string(opponent.score));
}

// Decodes the picture instead of merely looking for the file. An absent file and one that gives no
// usable pixels both return false, so the table shows "missing" for either.
bool head_decodes(const std::string& path)
{
    if (!platform::FileExists(path))
        return false;
    // The reader returns a raw pointer; the unique_ptr takes it over and frees it on every return.
    const std::unique_ptr<Kivo::ImageLib::Image> image(Kivo::ImageLib::ReadPNGImage(path));
    return image && image->GetBits() != nullptr && image->GetWidth() > 0 && image->GetHeight() > 0;
}

void print_high_scores()
{
    const std::string& path = highscores_file_path();
    if (!platform::FileExists(path)) {
        std::printf("[highscores.hs] none\n");
        return;
    }
    std::printf("[highscores.hs]\n");
    HighScoresTable table;
    // An exception while opening or reading and a stream that is no longer good after the last
    // record end in the same handler. Rows are printed only after the whole table was read, so a
    // damaged one never shows part of its rows.
    try {
        vanto::io::IFStream in(path, 0,
                               vanto::io::Stream::bad_bit | vanto::io::Stream::fail_bit | vanto::io::Stream::eof_bit);
        table.read_records(in);
        if (!in.good())
            throw std::runtime_error("a damaged table");
    } catch (const std::exception& e) {
        line("unreadable", e.what());
        ++failures;
        return;
    }
    // The index is zero-based for the head picture and one-based in the text: the first row uses
    // picture 0 and prints as place 1.
    for (std::size_t i = 0; i < table.records.size(); ++i) {
        const HighScoresRecord& row = table.records[i];
        const bool head = head_decodes(head_picture_path(static_cast<int>(i)));
        std::printf("%zu: %s days=%d points=%d %s head=%s\n", i + 1, utf8(row.name).c_str(), row.days, row.points,
                    game_mode_name(static_cast<std::uint32_t>(row.mode)).c_str(), head ? "png" : "missing");
    }
}

} // namespace

// Status 2 means the arguments or folders were unusable and nothing was read; status 1 means
// reading was refused or failed. The data folder and path postfix have to be settled before the
// first save path is requested.
int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: savecheck [game folder | saves folder] (by default the saves of XDG_DATA_HOME)\n");
        return 2;
    }
    std::string folder = argc == 2 ? std::string(argv[1]) : std::string();
    // "/a/b//" becomes "/a/b", which the suffix comparison below relies on. The size test keeps a
    // lone "/" intact.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // This test comes first, so a folder that holds both the pak and saves counts as an
    // installation.
    const bool installation = !folder.empty() && platform::FileExists(folder + "/packages/xml.pak");
    const std::string game_folder = installation ? folder + "/" : platform::ExecutableFolder() + "../";
    Kivo::PakInterface paks;
    // Needed even when the argument names saves; the installation is then the one above the tool's
    // folder.
    if (!paks.LoadPakFile(game_folder + "packages/xml.pak")) {
        std::fprintf(stderr, "savecheck: no packages/xml.pak in %s\n", game_folder.c_str());
        return 2;
    }
    if (!folder.empty() && !installation) {
        // The saves of another data folder, or of the game's user folder
        // below one (the data folder is what lies above the postfix).
        const std::string postfix = user_path_postfix(company_name);
        // With postfix "A/B", the folder "/saves/A/B" ends in the four characters "/A/B" and is
        // cut to the data folder "/saves". Requiring a longer folder than the tail keeps the
        // subtraction from wrapping and the remainder from being empty.
        const std::string tail = "/" + postfix;
        if (platform::IsFolder(folder + tail + "/profiles")) {
            platform::SetUserDataFolder(folder);
        } else if (platform::IsFolder(folder + "/profiles") && folder.size() > tail.size() &&
                   folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0) {
            platform::SetUserDataFolder(folder.substr(0, folder.size() - tail.size()));
        } else {
            std::fprintf(stderr,
                         "savecheck: %s is no game folder (no packages/xml.pak), no data folder with saves "
                         "(no %s/profiles) and no user folder of the game (no profiles, or not ending in %s)\n",
                         folder.c_str(), postfix.c_str(), postfix.c_str());
            return 2;
        }
    }
    if (!saved_game_classes_linked())
        return 1;
    try {
        // The game's own user folder: the identity is read from the
        // installation of the working folder, as the game reads it.
        vanto::quobel::set_path_postfix(user_path_postfix(company_name));
        const std::string& profiles = profiles_folder();
        logic::UserManager users(profiles);
        users.load_names();
        std::printf("[users]\n");
        line("last", utf8(users.last_user_name()));
        for (const std::u16string& name : users.names()) {
            const auto user = users.load_user(name);
            if (!user)
                continue;
            std::string flags;
            for (const std::string& flag : user->flags())
                flags += (flags.empty() ? "" : " ") + flag;
            line("user", utf8(name) + " key=" + user->key() + " flags=" + (flags.empty() ? "none" : flags));
        }
        // A second pass, so the full user list stands before any save. The key printed there
        // matches the bracketed titles here.
        for (const std::u16string& name : users.names()) {
            if (const auto user = users.load_user(name)) {
                print_game(*user);
                print_info(*user);
            }
        }
        print_high_scores();
    } catch (const std::exception& e) {
        // Whatever was printed before the exception stays in the output.
        std::fprintf(stderr, "savecheck: %s\n", e.what());
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
