#pragma once

// Where a test program finds the fixtures of the sources, the built tools,
// its own output folder and the packed sample content.  The paths are
// compiled into one generated file of each program, so no test source holds
// a path of the checkout or of the build, and a test's object is the same
// for every checkout of the same sources (the compiler cache keeps it).

namespace test_paths {

extern const char* const fixtures_dir;
extern const char* const tools_dir;
extern const char* const output_dir;
// Null where the build packs no content (the game is not built).
extern const char* const packages_dir;
// The language of the packed content; empty without it.
extern const char* const language;

} // namespace test_paths

#define VORLANE_FIXTURES_DIR (::test_paths::fixtures_dir)
#define VORLANE_TOOLS_DIR (::test_paths::tools_dir)
#define VORLANE_TEST_OUTPUT_DIR (::test_paths::output_dir)
#define VORLANE_PACKAGES_DIR (::test_paths::packages_dir)
#define VORLANE_LANGUAGE (::test_paths::language)
