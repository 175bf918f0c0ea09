// The Windows build's way of opening a file for reading, shared by ReadWholeFile and MappedFile.
#pragma once

#include <windows.h>

#include <string>

namespace kordava {

// A handle for reading `path` when it is a file on disk, else INVALID_HANDLE_VALUE: a folder, a
// pipe, a device (COM1, CON) or a link opened as itself (FILE_FLAG_OPEN_REPARSE_POINT in
// `flags`) is closed again unread. `size` is then the file's length.
HANDLE OpenDiskFile(const std::wstring& path, DWORD share, DWORD flags, LARGE_INTEGER& size);

}  // namespace kordava
