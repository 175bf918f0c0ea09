// Where a glTF buffer's URI may lead, by its text alone.
#include <gtest/gtest.h>

#include "engine/models/BufferPath.h"

namespace kordava {
namespace {

TEST(BufferPathOf, OnlyFilesInsideTheModelsFolder) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;  // nothing: refused
  };
  const std::optional<std::string> refused;
  const Case cases[] = {
      // Inside the folder, subfolders too.
      {"mesh.bin", "mesh.bin"},
      {"the%20buffer.bin", "the buffer.bin"},
      {"parts/mesh.bin", "parts/mesh.bin"},
      {"parts\\mesh.bin", "parts/mesh.bin"},
      {"./parts//mesh.bin", "parts/mesh.bin"},
      {"parts/../mesh.bin", "mesh.bin"},
      {"%C5%99%C3%AD%C5%A1e.bin",
       "\xC5\x99\xC3\xAD\xC5\xA1"
       "e.bin"},
      {"50%.bin", "50%.bin"},  // a '%' without two hex digits is itself
      {"console.bin", "console.bin"},
      {"com10.bin", "com10.bin"},
      {"nul_mesh.bin", "nul_mesh.bin"},
      {".hidden.bin", ".hidden.bin"},
      // Absolute, drive, server, scheme.
      {"/etc/passwd", refused},
      {"%2Fetc%2Fpasswd", refused},
      {"\\windows\\win.ini", refused},
      {"%5C%5Cserver%5Cshare%5Cx.bin", refused},
      {"//server/share/x.bin", refused},
      {"\\\\?\\C:\\x.bin", refused},
      {"C:x.bin", refused},
      {"C:\\x.bin", refused},
      {"c%3A%5Cx.bin", refused},
      {"file:///etc/passwd", refused},
      {"http://example.invalid/x.bin", refused},
      {"mesh.bin:stream", refused},
      // Leaving the folder.
      {"../x.bin", refused},
      {"..%2Fx.bin", refused},
      {"..\\x.bin", refused},
      {"parts/../../x.bin", refused},
      {"%2E%2E/x.bin", refused},
      // Devices, in any case, with an extension, in any segment.
      {"CON", refused},
      {"con.bin", refused},
      {"NUL.bin", refused},
      {"nul.tar.gz", refused},
      {"Aux", refused},
      {"PRN.txt", refused},
      {"COM1", refused},
      {"com9.bin", refused},
      {"LPT3.bin", refused},
      {"COM%C2%B9.bin", refused},
      {"CONIN$", refused},
      {"conout$.bin", refused},
      {"CON .bin", refused},
      {"parts/CON/mesh.bin", refused},
      {"parts/aux.bin", refused},
      // Names Windows changes or cannot hold, folders, nothing.
      {"mesh.bin.", refused},
      {"mesh.bin ", refused},
      {"... /x.bin", refused},
      {"a%00b.bin", refused},
      {"a%0Ab.bin", refused},
      {"mesh?.bin", refused},
      {"mesh*.bin", refused},
      {"a<b.bin", refused},
      {"a%22b.bin", refused},
      {"a|b.bin", refused},
      {"%FF.bin", refused},  // no UTF-8
      {"parts/", refused},
      {"parts/..", refused},
      {".", refused},
      {"", refused},
  };
  for (const Case& c : cases) EXPECT_EQ(BufferPathOf(c.uri), c.path) << c.uri;
}

}  // namespace
}  // namespace kordava
