// The version resource that Explorer's Details page shows for Palvero.exe (the test program
// carries the same resources): the product's version, its maker and the copyright line.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Trace.h"
#include "platform/win32/AnsiText.h"

namespace palvero::win32 {
namespace {

std::string VersionString(const std::vector<char>& block, const wchar_t* name) {
  std::wstring query = std::wstring(L"\\StringFileInfo\\040904E4\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return "";
  return Narrow(std::wstring_view(static_cast<const wchar_t*>(value), length - 1));
}

TEST(VersionResource, NamesTheProductItsVersionAndItsCopyright) {
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

  const struct {
    const wchar_t* name;
    std::string expected;
  } cases[] = {
      {L"ProductName", "Palvero"},
      {L"CompanyName", "Palvero"},
      {L"ProductVersion", kProductVersion},  // the version the trace's first line names
      {L"FileVersion", kProductVersion},
      {L"LegalCopyright", "Copyright (C) 2026 Palvero"},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionString(block, c.name), c.expected) << Narrow(c.name);
}

}  // namespace
}  // namespace palvero::win32
