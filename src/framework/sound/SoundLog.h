#pragma once
// Where the sound and music code reports why it runs silent.  Lines go to
// the platform's host log until the application sets a sink (its own log).

#include <functional>
#include <string_view>

namespace Kivo {

void SoundLog(std::string_view line);
// An empty function restores standard error.
void SetSoundLogSink(std::function<void(std::string_view)> sink);

} // namespace Kivo
