// Where a glTF buffer's URI may lead: a file inside the model's folder, never anywhere else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kordava {

// The URI of a buffer file (not a "data:" URI), percent-decoded, as a path relative to the
// model's folder: its segments joined by '/', "." and ".." resolved. Nothing when it could lead
// anywhere else or name something other than a file on any system: an absolute path, a drive
// letter, a server name, any scheme (every ':'), a ".." above the folder, a device name (CON,
// NUL.bin, COM1, CONIN$, ... in any segment, any case), a name Windows would change (ending in a
// dot or a blank) or cannot hold (<>"|?* and control characters), and text that is not UTF-8.
// Only the text is looked at; nothing on disk. `why`, when given, is told why a URI is refused,
// as words that follow the URI ("is outside the model's folder").
std::optional<std::string> BufferPathOf(std::string_view uri, std::string* why = nullptr);

}  // namespace kordava
