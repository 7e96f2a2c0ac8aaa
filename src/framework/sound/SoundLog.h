#pragma once
// Where the sound and music code reports why it runs silent: a warning line
// on the core library's log.

#include <string_view>

namespace Kivo {

void SoundLog(std::string_view line);

} // namespace Kivo
