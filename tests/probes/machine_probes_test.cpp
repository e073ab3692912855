#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "ProbeMachine.h"
#include "probes/modHD.h"
#include "probes/modInicializar.h"
#include "probes/modLenguaje.h"
#include "probes/modMemoria.h"
#include "probes/modPantalla.h"
#include "probes/modResolucion.h"

namespace palvero {
namespace {

// --- operating system ------------------------------------------------------------------------

TEST(OsProbe, NamesThePlatformFamily) {
  struct Case {
    std::optional<int32_t> platformId;  // none: the control is missing
    std::string osName;
    int32_t result;
  };
  const Case kCases[] = {
      {0, "sn", 0},     {1, "win95", 0},   {2, "winnt", 0},
      {3, "before", 0}, {-1, "before", 0}, {std::nullopt, "before", kErrObjectRequired},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.platformId ? std::to_string(*c.platformId) : "no control");
    testing::ProbeMachine m;
    if (c.platformId) {
      m.sim.SetOsPlatform(*c.platformId);
    } else {
      m.sim.SetNoSysInfo(kErrObjectRequired);
    }
    m.record.OsName = "before";
    EXPECT_EQ(modInicializar::OsProbe(m.ctx), c.result);
    EXPECT_EQ(m.record.OsName, c.osName);
  }
}

// --- directories -----------------------------------------------------------------------------

// 302 characters, in names short enough for any file system.
std::string LongDirectory() {
  std::string dir = "C:";
  while (dir.size() < 300) dir += "\\" + std::string(29, 'X');
  return dir;
}

TEST(DirectoriesProbe, StoresLowerCaseDirectoriesPaddedTo255) {
  const std::string kLongDir = LongDirectory();
  struct Case {
    const char* name;
    std::string reported;  // what the platform gives; empty: the call failed
    std::string stored;    // the field, trimmed
  };
  const Case kCases[] = {
      {"mixed case", "C:\\WINNT\\System32", "c:\\winnt\\system32"},
      {"failed call", "", ""},
      {"trailing blanks dropped", "C:\\Sys Dir  ", "c:\\sys dir"},
      {"letters beyond ASCII", "C:\\\xC3\x84RGER", "c:\\\xC3\xA4rger"},
      {"cut at 255", kLongDir, text::LCase(kLongDir.substr(0, 255))},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::ProbeMachine m;
    m.sim.SetSystemDirectory(c.reported);
    m.sim.SetWindowsDirectory("C:\\WINNT");
    m.record.SystemDir = "c:\\old\\system";
    EXPECT_EQ(modInicializar::DirectoriesProbe(m.ctx), 0);
    EXPECT_EQ(text::Length(m.record.SystemDir.str()), 255u);
    EXPECT_EQ(m.record.SystemDir.str(), text::FixedLength(c.stored, 255));
    EXPECT_EQ(m.record.WindowsDir.str(), text::FixedLength("c:\\winnt", 255));
  }
}

TEST(DirectoriesProbe, SystemDirectoryIsFollowedByBlanksOnly) {
  testing::ProbeMachine m;
  m.sim.SetSystemDirectory("C:\\WINNT\\System32");
  ASSERT_EQ(modInicializar::DirectoriesProbe(m.ctx), 0);
  EXPECT_EQ(m.record.SystemDir.str(), "c:\\winnt\\system32" + std::string(238, ' '));
}

// --- memory ----------------------------------------------------------------------------------

constexpr uint64_t kKB = 1024;
constexpr uint64_t kGB = 1024 * 1024 * 1024;

TEST(MemoryProbe, RoundsEachReadingToWholeUnitsOf1024Bytes) {
  struct Case {
    const char* name;
    uint64_t bytes;
    int32_t kb;
  };
  const Case kCases[] = {
      {"just below a half", 536330240, 523760},
      {"exactly a half rounds up", 536330752, 523761},
      {"one and a half", 1536, 2},
      {"below one and a half", 1535, 1},
      {"half a unit", 512, 1},
      {"2 GB less 128 KB", 0x7FFE0000, 2097024},
      {"top bit of 32 set", 0xFFFE0000, 4194176},
      {"all 32 bits set", 0xFFFFFFFF, 4194304},
      {"8 GB", 8 * kGB, 8388608},
      {"largest figure exactly", 2147483647ull * kKB, 2147483647},
      {"half a unit beyond the largest", 2147483647ull * kKB + 512, 2147483647},
      {"2 TB saturates", 2048 * kGB, 2147483647},
      {"128 TB of address space saturates", 128 * 1024 * kGB, 2147483647},
      {"largest reading saturates", UINT64_MAX, 2147483647},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::ProbeMachine m;
    m.sim.SetMemory({c.bytes, c.bytes, c.bytes, c.bytes});
    EXPECT_EQ(modMemoria::MemoryProbe(m.ctx), 0);
    EXPECT_EQ(m.record.TotalPhysKB, c.kb);
    EXPECT_EQ(m.record.AvailPhysKB, c.kb);
    EXPECT_EQ(m.record.TotalVirtualKB, c.kb);
    EXPECT_EQ(m.record.AvailVirtualKB, c.kb);
  }
}

// A reading that rounds to 0 units stops the probe with a type mismatch; the fields before it
// keep their new values, the rest their old ones.
TEST(MemoryProbe, ReadingThatRoundsToZeroStopsAtItsField) {
  struct Case {
    const char* name;
    MemoryStatus status;
    int32_t fields[4];
  };
  constexpr int32_t kOld = -7;
  const Case kCases[] = {
      {"total physical 0", {0, 2048, 2048, 2048}, {kOld, kOld, kOld, kOld}},
      {"available physical 511 bytes", {4096, 511, 2048, 2048}, {4, kOld, kOld, kOld}},
      {"available virtual 1 byte", {4096, 3072, 2048, 1}, {4, 3, 2, kOld}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::ProbeMachine m;
    m.record.TotalPhysKB = m.record.AvailPhysKB = kOld;
    m.record.TotalVirtualKB = m.record.AvailVirtualKB = kOld;
    m.sim.SetMemory(c.status);
    EXPECT_EQ(modMemoria::MemoryProbe(m.ctx), kErrTypeMismatch);
    EXPECT_EQ(m.record.TotalPhysKB, c.fields[0]);
    EXPECT_EQ(m.record.AvailPhysKB, c.fields[1]);
    EXPECT_EQ(m.record.TotalVirtualKB, c.fields[2]);
    EXPECT_EQ(m.record.AvailVirtualKB, c.fields[3]);
  }
}

// --- display ---------------------------------------------------------------------------------

TEST(ResolutionProbe, WritesWidthXHeight) {
  testing::ProbeMachine m;
  m.sim.SetDeviceCaps(1280, 1024, 32, 1);
  EXPECT_EQ(modResolucion::ResolutionProbe(m.ctx), 0);
  EXPECT_EQ(m.record.Resolution, "1280X1024");
}

TEST(ColorCountProbe, CountsColoursUpTo2To32InPlainDigits) {
  struct Case {
    int bits, planes;
    const char* colours;
  };
  const Case kCases[] = {
      {8, 1, "256"},         {16, 1, "65536"}, {24, 1, "16777216"},
      {32, 1, "4294967296"}, {1, 4, "16"},     {1, 1, "2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.planes) + " planes");
    testing::ProbeMachine m;
    m.sim.SetDeviceCaps(800, 600, c.bits, c.planes);
    EXPECT_EQ(modPantalla::ColorCountProbe(m.ctx), 0);
    EXPECT_EQ(m.record.ColorCount, c.colours);
  }
}

TEST(DisplayProbes, WithoutADeviceContextPassOnItsNumberAndKeepTheirField) {
  testing::ProbeMachine m;
  m.sim.SetNoDeviceContext(kErrObjectRequired);
  m.record.Resolution = "before";
  m.record.ColorCount = "before";
  EXPECT_EQ(modResolucion::ResolutionProbe(m.ctx), kErrObjectRequired);
  EXPECT_EQ(modPantalla::ColorCountProbe(m.ctx), kErrObjectRequired);
  EXPECT_EQ(m.record.Resolution, "before");
  EXPECT_EQ(m.record.ColorCount, "before");
}

// --- disk serial -----------------------------------------------------------------------------

TEST(DiskSerialProbe, TakesTheSerialBitForBit) {
  struct Case {
    const char* name;
    uint32_t serial;  // of "c:\"; 0 as for a missing drive or one not ready
    int32_t stored;
  };
  const Case kCases[] = {
      {"top bit set", 0xA1B2C3D4, -1582119980},
      {"top bit clear", 0x1234ABCD, 0x1234ABCD},
      {"no drive c", 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::ProbeMachine m;
    m.sim.SetVolumeSerial("c:\\", c.serial);
    m.sim.SetVolumeSerial("d:\\", 0x55555555);
    m.record.DiskSerial = 99;
    EXPECT_EQ(modHD::DiskSerialProbe(m.ctx), 0);
    EXPECT_EQ(m.record.DiskSerial, c.stored);
  }
}

// --- language --------------------------------------------------------------------------------

TEST(LanguageProbe, ReadsTheInstallationLanguage) {
  struct Case {
    const char* name;
    std::optional<std::string> lng;
    int32_t failReads;  // a settings read that raises
    std::string language;
    int32_t result;
  };
  const Case kCases[] = {
      {"english", "eng", 0, "eng", 0},
      {"spanish", "spa", 0, "spa", 0},
      {"no key", std::nullopt, 0, "", 0},
      {"settings file unreadable", "eng", kErrTypeMismatch, "", kErrProgram},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    testing::ProbeMachine m;
    if (c.lng) m.sim.SetSetting("load", "lng", *c.lng);
    if (c.failReads) m.sim.FailReads(c.failReads);
    m.record.Language = "before";
    EXPECT_EQ(modLenguaje::LanguageProbe(m.ctx), c.result);
    EXPECT_EQ(m.record.Language, c.language);
  }
}

}  // namespace
}  // namespace palvero
