/*
 * Writes the line to the core library's warning log and flushes it immediately.
 */
#include "framework/sound/SoundLog.h"

#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"

#include <ostream>

namespace Kivo {

void SoundLog(std::string_view line)
{
    vanto::warning_log().line() << line << std::endl;
}

} // namespace Kivo
