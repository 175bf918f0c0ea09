// What Windows reads from Kordava.scr itself: its version information and icon.
#include <gtest/gtest.h>

#include <vector>

#include "Driver.h"

namespace kordava::e2e {
namespace {

TEST(ProgramFile, CarriesItsVersionInformationAndIcon) {
  const std::wstring path = ProgramPath();
  DWORD ignored = 0;
  // The result is 0 when the file carries no version resource, which would leave nothing to size
  // the buffer by.
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

  // The query hands back a pointer into `info`, not a copy, so the buffer must outlive it and
  // nothing is freed.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Each half packs two numbers, the more significant in the high word: MAKELONG(0, 1) is 1.0 and
  // MAKELONG(30, 0) is 0.30, together 1.0.0.30.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(30, 0));
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(30, 0));

  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"FileVersion", L"1.00.0030"},
      {L"ProductVersion", L"1.00.0030"},
      {L"ProductName", L"Kordava"},
      {L"InternalName", L"Kordava"},
  };
  for (auto [name, expected] : strings) {
    wchar_t* text = nullptr;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    ASSERT_TRUE(
        VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
        << testing::PrintToString(std::wstring(name));
    EXPECT_EQ(std::wstring(text), expected);
  }
  for (const wchar_t* name : {L"Comments", L"CompanyName", L"LegalCopyright"}) {
    wchar_t* text = nullptr;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    // For a string, `length` includes the terminating null, so more than 1 means the text is not
    // empty. A failed query ends the test before `length`, still set from an earlier query, is
    // looked at.
    EXPECT_TRUE(
        VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) &&
        length > 1);
  }

  // Mapped as a data file, the program gives access to its resources without any of its code
  // running.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
  EXPECT_NE(icon, nullptr);
  if (icon) DestroyIcon(icon);
  FreeLibrary(module);
}

}  // namespace
}  // namespace kordava::e2e
