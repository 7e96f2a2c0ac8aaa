// samplegen: draws the pictures and synthesises the click, the button
// sounds, the coins of spent money and the dialog's voice line of the
// sample content (the music comes from samplemusic).
//
//   samplegen <folder>              writes <folder>/images/*.png, <folder>/gui/*/*.png
//                                   (the menu background and the cursors among them),
//                                   <folder>/gui/icon.png
//                                   <folder>/sounds/*.wav and the town level's
//                                   pictures under <folder>/game/levels/main,
//                                   the hero's figure under <folder>/gui/character/hero,
//                                   the pet shop's pets under the level's character/zooshop
//   samplegen --localized <folder>  writes the language's copies into <folder>/images
//   samplegen --language-gui <folder>
//                                   writes the language's own gui pictures into <folder>
//   samplegen --language-level <folder>
//                                   writes the language's level pictures into <folder>
//   samplegen --logos <folder>      writes the start-up logos into <folder>
//   samplegen --voices <folder>     writes the trophy room's voices into <folder>
//   samplegen --intro <folder>      writes the story intro's pictures into <folder>
//
// The output depends on nothing but this program, so the packed content is
// the same on every machine.

#include "SampleMedia.h"

#include "platform/text/CodePage.h"
#include "platform/files/FileSystem.h"

#include <cstdio>
#include <string>

// Turns the command line into one run: a switch with a folder writes one small set of files and
// returns, while a folder alone writes the main sample content. The folder is converted to code
// page 1251 once, and the paths handed to the writers are built from that converted string. The
// main run makes its base folders first and then calls the writers in groups, each group with its
// own error message. A writer reports failure by returning false, and the first failure ends the
// program. The exit code is 0 when everything was written, 1 when a folder or file could not be
// made and 2 for a wrong call.
int main(int argc, char** argv)
{
    // The argument count is tested first, so argv[1] is compared only when there are exactly two
    // arguments. The six switches are different words, so at most one of these flags is true and
    // the order of the branches below does not matter.
    const bool localized = argc == 3 && std::string(argv[1]) == "--localized";
    const bool logos = argc == 3 && std::string(argv[1]) == "--logos";
    const bool language_gui = argc == 3 && std::string(argv[1]) == "--language-gui";
    const bool language_level = argc == 3 && std::string(argv[1]) == "--language-level";
    const bool voices = argc == 3 && std::string(argv[1]) == "--voices";
    const bool intro = argc == 3 && std::string(argv[1]) == "--intro";
    // This turns away a call with no arguments, one with more than two, and one with two whose
    // first is not a known switch. It comes before any folder is made, so a wrong call leaves the
    // disk untouched.
    if (argc != 2 && !localized && !logos && !language_gui && !language_level && !voices && !intro) {
        std::fprintf(stderr,
                     "usage: samplegen [--localized | --language-gui | --language-level | --logos | --voices | --intro] "
                     "<folder>\n");
        return 2;
    }
    // The folder is the last argument in both forms: argv[1] for "samplegen out", argv[2] for
    // "samplegen --intro out". Error messages print the argument itself, not this converted copy,
    // which would show wrongly for non-ASCII names on a UTF-8 console.
    const std::string folder = platform::Utf8ToCp1251(argv[argc - 1]);
    if (logos) {
        // The order of the two calls matters: the folder has to exist before the writer opens
        // files in it, and the || skips the writer when the folder cannot be made. The other
        // switches follow the same pattern.
        if (!platform::MakeFolders(folder) || !samplegen::WriteLogoPictures(folder)) {
            std::fprintf(stderr, "samplegen: cannot write the logos under %s\n", argv[argc - 1]);
            return 1;
        }
        return 0;
    }
    if (voices) {
        if (!platform::MakeFolders(folder) || !samplegen::WriteTrophyRoomVoices(folder)) {
            std::fprintf(stderr, "samplegen: cannot write the voices under %s\n", argv[argc - 1]);
            return 1;
        }
        return 0;
    }
    if (intro) {
        if (!platform::MakeFolders(folder) || !samplegen::WriteIntroPictures(folder)) {
            std::fprintf(stderr, "samplegen: cannot write the intro's pictures under %s\n", argv[argc - 1]);
            return 1;
        }
        return 0;
    }
    if (language_level) {
        if (!platform::MakeFolders(folder) || !samplegen::WriteLanguageLevelPictures(folder)) {
            std::fprintf(stderr, "samplegen: cannot write the pictures under %s\n", argv[argc - 1]);
            return 1;
        }
        return 0;
    }
    if (language_gui) {
        // Two writers share this folder, the credits following the gui pictures, and a failure of
        // either gives the same message.
        if (!platform::MakeFolders(folder) || !samplegen::WriteLanguageGuiPictures(folder) ||
            !samplegen::WriteCreditsPictures(folder)) {
            std::fprintf(stderr, "samplegen: cannot write the pictures under %s\n", argv[argc - 1]);
            return 1;
        }
        return 0;
    }
    if (localized) {
        // Here alone among the switches a subfolder is added: "--localized out" writes into
        // out/images, where the others hand over the given folder as it is.
        if (!platform::MakeFolders(folder + "/images") || !samplegen::WriteLocalizedPictures(folder + "/images")) {
            std::fprintf(stderr, "samplegen: cannot write the pictures under %s\n", argv[argc - 1]);
            return 1;
        }
        return 0;
    }
    // Only a call with a single argument gets this far, which is why the messages from here on can
    // print argv[1] as the folder.
    const std::string images = folder + "/images", sounds = folder + "/sounds", gui = folder + "/gui";
    // The town's own sounds lie in its level folder, where the scene's
    // resources find them.
    const std::string level_sounds = folder + "/game/levels/main/sounds";
    // These must exist before the groups below, which pass them on as they are. Deeper folders are
    // not listed here; WriteWindowPictures, for one, makes its own under the level folder.
    for (const std::string& f : {images, sounds, gui, level_sounds}) {
        if (!platform::MakeFolders(f)) {
            // The path was built from the converted folder, so it is turned back to UTF-8 for the
            // message.
            std::fprintf(stderr, "samplegen: cannot make the folder %s\n", platform::Cp1251ToUtf8(f).c_str());
            return 1;
        }
    }
    // The chain runs from left to right and stops at the first writer that returns false. The
    // later ones are then not called, and files already written stay on disk.
    if (!samplegen::WritePictures(images) || !samplegen::WriteScreenPictures(images) ||
        !samplegen::WriteRoute(images) || !samplegen::WriteControlsPictures(images) ||
        !samplegen::WriteDialogPictures(images) || !samplegen::WriteGameDialogPictures(gui) ||
        !samplegen::WriteClick(sounds) ||
        !samplegen::WriteMoneySpent(level_sounds) ||
        !samplegen::WriteTownIconPictures(folder + "/game/levels/main") ||
        !samplegen::WriteButtonSounds(sounds) || !samplegen::WriteDefaultButtonSounds(sounds) ||
        !samplegen::WriteCheckBoxSounds(sounds) ||
        !samplegen::WriteVoice(sounds) || !samplegen::WriteGuiPictures(gui) || !samplegen::WriteMenuPictures(gui) ||
        !samplegen::WriteMainMenuPictures(gui) ||
        !samplegen::WriteLevelPictures(folder + "/game/levels/main") ||
        !samplegen::WriteDuelControlPictures(folder + "/game/levels/main") ||
        !samplegen::WriteDuelPictures(folder + "/game/levels/main") ||
        !samplegen::WriteTownBuildingPictures(folder + "/game/levels/main") ||
        !samplegen::WriteMarketPictures(folder + "/game/levels/main") ||
        !samplegen::WriteMapCharacterPictures(folder + "/game/levels/main") ||
        !samplegen::WriteCharacterPictures(gui + "/character/hero") ||
        !samplegen::WritePetPictures(folder + "/game/levels/main/character/zooshop")) {
        std::fprintf(stderr, "samplegen: cannot write the media under %s\n", argv[1]);
        return 1;
    }
    // The message stands for the whole group, so it also appears when the sounds or the wand
    // cursor fail.
    if (!samplegen::WriteMainScreenPictures(folder + "/game/levels/main") ||
        !samplegen::WriteWorkSounds(level_sounds) || !samplegen::WriteMapAndDuelSounds(level_sounds) ||
        !samplegen::WriteWandCursor(gui)) {
        std::fprintf(stderr, "samplegen: cannot write the building screen's pictures under %s\n", argv[1]);
        return 1;
    }
    if (!samplegen::WriteTooltipPictures(folder + "/game/levels/main") || !samplegen::WriteCommonTooltipPicture(gui)) {
        std::fprintf(stderr, "samplegen: cannot write the tooltip pictures under %s\n", argv[1]);
        return 1;
    }
    if (!samplegen::WriteHudPictures(folder + "/game/levels/main") || !samplegen::WriteLoadingPictures(folder + "/loading") ||
        !samplegen::WriteHudButtonPictures(gui)) {
        std::fprintf(stderr, "samplegen: cannot write the HUD pictures under %s\n", argv[1]);
        return 1;
    }
    if (!samplegen::WriteDuelRoadPictures(folder + "/game/levels/main")) {
        std::fprintf(stderr, "samplegen: cannot write the duel road pictures under %s\n", argv[1]);
        return 1;
    }
    if (!samplegen::WriteColourCustomizerPictures(gui) || !samplegen::WriteParlourPictures(folder + "/game/levels/main")) {
        std::fprintf(stderr, "samplegen: cannot write the customizer's and the parlour's pictures under %s\n", argv[1]);
        return 1;
    }
    // Three different roots are in use here: the hero's folder under gui, the level folder itself
    // and the level's character/home. Each writer must get the root that its own relative paths
    // start from.
    if (!samplegen::WriteClothingVariantPictures(gui + "/character/hero") ||
        !samplegen::WriteClothingShopPictures(folder + "/game/levels/main") ||
        !samplegen::WriteHomePictures(folder + "/game/levels/main/character/home") ||
        !samplegen::WriteHomeRoomParts(folder + "/game/levels/main/character/home") ||
        !samplegen::WritePetShopPictures(folder + "/game/levels/main")) {
        std::fprintf(stderr, "samplegen: cannot write the atelier's and the pet shop's pictures under %s\n", argv[1]);
        return 1;
    }
    // This takes the level folder and appends gui/windows and gui/icons/job itself. For "samplegen
    // out" the night sky lands in out/game/levels/main/gui/windows/sleep/anims/sleep_sky.png.
    if (!samplegen::WriteWindowPictures(folder + "/game/levels/main")) {
        std::fprintf(stderr, "samplegen: cannot write the day-end and task windows' pictures under %s\n", argv[1]);
        return 1;
    }
    if (!samplegen::WriteJobListPictures(folder + "/game/levels/main")) {
        std::fprintf(stderr, "samplegen: cannot write the job list's pictures under %s\n", argv[1]);
        return 1;
    }
    if (!samplegen::WriteTrophyRoomPictures(folder + "/game/levels/main")) {
        std::fprintf(stderr, "samplegen: cannot write the trophy room's pictures under %s\n", argv[1]);
        return 1;
    }
    if (!samplegen::WriteFurniturePictures(folder + "/game/levels/main")) {
        std::fprintf(stderr, "samplegen: cannot write the furniture shop's pictures under %s\n", argv[1]);
        return 1;
    }
    if (!samplegen::WriteMenuScreens2Pictures(gui) || !samplegen::WriteFinalPictures(folder + "/game/levels/main")) {
        std::fprintf(stderr, "samplegen: cannot write the menu screens' pictures under %s\n", argv[1]);
        return 1;
    }
    if (!samplegen::WriteMakeCharacterPictures(gui)) {
        std::fprintf(stderr, "samplegen: cannot write the character wizard's pictures under %s\n", argv[1]);
        return 1;
    }
    // The pictures go by the level folder, but the lesson sounds need level_sounds, made at the
    // start of the run.
    if (!samplegen::WriteLearningListPictures(folder + "/game/levels/main") ||
        !samplegen::WriteLessonSounds(level_sounds)) {
        std::fprintf(stderr, "samplegen: cannot write the learning lists' pictures and sounds under %s\n", argv[1]);
        return 1;
    }
    if (!samplegen::WriteShops2Pictures(folder + "/game/levels/main") || !samplegen::WriteShops2Sounds(level_sounds)) {
        std::fprintf(stderr, "samplegen: cannot write the food places' and shops' media under %s\n", argv[1]);
        return 1;
    }
    if (!samplegen::WriteHomeScreenPictures(folder + "/game/levels/main") ||
        !samplegen::WriteHomeSounds(level_sounds)) {
        std::fprintf(stderr, "samplegen: cannot write the home screen's pictures under %s\n", argv[1]);
        return 1;
    }
    if (!samplegen::WriteWindowIcon(gui)) {
        std::fprintf(stderr, "samplegen: cannot write the icon under %s\n", argv[1]);
        return 1;
    }
    // Reached only after every group above has succeeded, so a build step can take 0 to mean the
    // content is complete.
    return 0;
}
