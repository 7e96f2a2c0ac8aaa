#pragma once

// Where the build packed the sample content, and how the start-up adds its
// archives. Without the game the content is not packed and the tests skip.

#include "framework/pak/PakInterface.h"
#include "support/TestPaths.h"

#include <string>
#include <vector>

namespace sample_content {

inline const char* const& kPackages = test_paths::packages_dir;
inline const char* const& kLanguage = test_paths::language;

inline std::string Archive(const std::string& name) { return std::string(kPackages) + "/" + name + ".pak"; }

// The five archives in the order the start-up adds them.
inline std::vector<std::string> ArchiveNames()
{
    const std::string lang = kLanguage;
    return {"xml", "xml_" + lang, "data", "data_" + lang, "data_logo"};
}

} // namespace sample_content
