// The file system on Win32: renames that never replace, what Windows knows about a file (its
// attribute bits and 8.3 names), and names that are not ASCII.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "platform/CFile.h"
#include "platform/Failure.h"
#include "platform/win32/AnsiText.h"
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32FileSystem.h"
#include "win32/Win32TestSupport.h"

namespace palvero::win32 {
namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = test::NewTempFolder(L"files"); }
  void TearDown() override {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path Put(const std::wstring& name, const std::string& content) {
    std::filesystem::path p = folder_ / name;
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  static std::string Program(const std::filesystem::path& p) { return Narrow(p.wstring()); }
  template <typename F>
  static int32_t Raised(F&& call) {
    try {
      call();
    } catch (const RuntimeError& e) {
      return e.number();
    }
    return 0;
  }

  Win32FileSystem files_;
  std::filesystem::path folder_;
};

TEST_F(FileSystemTest, MoveNeverReplacesAndNamesItsFailures) {
  const auto a = Put(L"a.txt", "a"), b = Put(L"b.txt", "b");
  EXPECT_EQ(Raised([&] { Win32FileSystem::MoveNoReplace(a, b); }), kErrFileAlreadyExists);
  EXPECT_TRUE(std::filesystem::exists(a));
  EXPECT_EQ(std::filesystem::file_size(b), 1u);
  EXPECT_EQ(Raised([&] { Win32FileSystem::MoveNoReplace(folder_ / L"none", folder_ / L"c"); }),
            kErrFileNotFound);
  EXPECT_EQ(Raised([&] { Win32FileSystem::MoveNoReplace(a, folder_ / L"no" / L"c"); }),
            kErrPathNotFound);
  EXPECT_EQ(Raised([&] { Win32FileSystem::MoveNoReplace(a, folder_ / L"c.txt"); }), 0);
  EXPECT_TRUE(std::filesystem::exists(folder_ / L"c.txt"));
}

TEST_F(FileSystemTest, AttributesAreWhatWindowsKeeps) {
  const auto f = Put(L"settings.ini", "x");
  EXPECT_EQ(files_.GetAttributes(Program(f)), kAttrArchive);
  SetFileAttributesW(f.c_str(),
                     FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  const uint32_t kept = kAttrHidden | kAttrSystem | kAttrReadOnly | kAttrDirectory;
  EXPECT_EQ(files_.GetAttributes(Program(f)) & kept, kAttrHidden | kAttrSystem | kAttrReadOnly);
  EXPECT_EQ(files_.GetAttributes(Program(folder_)) & kAttrDirectory, kAttrDirectory);
  EXPECT_EQ(Raised([&] { files_.GetAttributes(Program(folder_ / L"none")); }), kErrFileNotFound);
}

TEST_F(FileSystemTest, ALongNameHasAnEightDotThreeForm) {
  const auto f = Put(L"a rather long file name.text", "x");
  const FileDetails details = files_.GetFile(Program(f));
  EXPECT_EQ(details.name, "a rather long file name.text");
  EXPECT_LE(details.shortName.size(), 12u);
  EXPECT_NE(details.shortName.find('~'), std::string::npos) << details.shortName;
  EXPECT_EQ(details.shortName, details.shortPath.substr(details.shortPath.rfind('\\') + 1));
  // The short path names the same file.
  EXPECT_NE(GetFileAttributesW(Widen(details.shortPath).c_str()), INVALID_FILE_ATTRIBUTES);
}

// An installation folder whose name is not ASCII: the launcher's own files must be found there.
TEST_F(FileSystemTest, AccentedNamesAreTheNamesOnDisk) {
  const std::filesystem::path folder = folder_ / L"Configuraci\u00F3n";
  const std::string programFolder = Program(folder);  // UTF-8, as the program holds it
  files_.CreateFolder(programFolder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));  // the real name, not its UTF-8 bytes
  Put(L"Configuraci\u00F3n\\Palvero.ini", "[load]\r\n");
  EXPECT_TRUE(files_.FileExists(programFolder + "\\Palvero.ini"));
  EXPECT_EQ(files_.Search(Program(folder_), "*", true),
            std::vector<std::string>{"Configuraci\xC3\xB3n"});
  files_.Rename(programFolder + "\\Palvero.ini", programFolder +
                                                     "\\Ma\xC3\xB1"
                                                     "ana.ini");
  EXPECT_TRUE(std::filesystem::exists(folder / L"Ma\u00F1ana.ini"));
  const FileDetails details = files_.GetFile(programFolder +
                                             "\\Ma\xC3\xB1"
                                             "ana.ini");
  EXPECT_EQ(details.name,
            "Ma\xC3\xB1"
            "ana.ini");
  EXPECT_EQ(details.parentFolder, programFolder);
}

// What the Java executable refresh and the settings checks do through CFile, on Windows.
TEST_F(FileSystemTest, TheFileClassRenamesCopiesAndDeletesOnWindows) {
  Win32Desktop desktop;
  CFile file(files_, desktop);
  const std::string java = Program(Put(L"java.exe", "old")),
                    backup = Program(folder_ / L"java_.exe");
  const std::string source = Program(Put(L"private.exe", "new"));
  EXPECT_EQ(file.ficheroExists(java), kTrue);
  EXPECT_EQ(file.renombrar(backup, java), 0);
  EXPECT_EQ(file.copiarFichero(java, source, kTrue), 0);
  EXPECT_EQ(file.renombrar(backup, java), -21);  // the backup is there already
  Put(L"other.exe", "other");
  EXPECT_EQ(file.copiarFichero(java, Program(folder_ / L"other.exe"), kTrue), 0);  // replaces
  std::ifstream in(folder_ / L"java.exe");
  std::string content;
  in >> content;
  EXPECT_EQ(content, "other");
  SetFileAttributesW((folder_ / L"java_.exe").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(file.borrarFichero(backup, kTrue), 0);
  EXPECT_EQ(file.ficheroExists(backup), kFalse);
}

}  // namespace
}  // namespace palvero::win32
