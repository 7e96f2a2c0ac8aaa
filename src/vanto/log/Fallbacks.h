#pragma once

// The first time a text key, image, animation or sound is asked for and
// falls back (the key shown as its own text, no picture, no animation, the
// silent sound), one line on the channel "fallback" names it:
//     [fallback] info: text key falls back: root/tutorial/@missing
// The channel stays off unless the log's settings raise it
// ("[fallback] +*" in the ".log.ini"); then the log lists what the content
// lacks.  Later fallbacks of the same kind and name write nothing.

#include <string>
#include <string_view>

namespace vanto {

class LogChannel;

// The program's channel "fallback" (info, level 0).
LogChannel& fallback_log();

// "text key", "image", "animation", "sound".  True when this call was the
// first for the kind and name (whether or not the channel writes); the line
// goes to `channel`.
bool note_fallback(std::string_view kind, std::string_view name, LogChannel& channel = fallback_log());

// Forgets the names noted so far (tests).
void forget_fallbacks();

} // namespace vanto
