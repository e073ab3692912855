// The keys of the settings file "Palvero.ini" that the launcher touches, with who writes and who
// reads each. The file is the whole contract with the Java side; code names a key by its
// SettingId and takes section and key from here, so each name is spelled once.
#pragma once

#include <cstdint>
#include <span>

namespace palvero {

// Who writes or reads a key (bit flags).
enum SettingsParty : uint32_t {
  kPartyNone = 0,
  kPartyPublish = 1u << 0,           // environment publish (modGestionarVarEntorno)
  kPartyReload = 1u << 1,            // environment reload (modGestionarVarEntorno)
  kPartyJavaSide = 1u << 2,          // the database controller and the application
  kPartyLoadEvent = 1u << 3,         // frmIcono's load event
  kPartyMonitor = 1u << 4,           // the monitor on tmrApagado
  kPartyLanguageProbe = 1u << 5,     // the language probe
  kPartyDatabaseDirProbe = 1u << 6,  // the database directory probe
};

// One entry per key, in the order of the layout table.
enum class SettingId {
  RegisterJava,
  RegisterMysql,
  RegisterService,
  RegisterExistBin,
  OsWinos,
  OsWindir,
  OsSystemdir,
  MemoryTotmem,
  MemoryAvimem,
  MemoryTotmemvir,
  MemoryAvimemvir,
  LoadActivated,
  LoadDb,
  LoadColors,
  LoadLng,
  ResolutionResx,
  ResolutionResy,
  ConnectionHttpPort,
  ConnectionProxyPort,
  ConnectionHttpHost,
  ConnectionProxyHost,
  NetHttpport,
  NetHttpdir,
  NetShockport,
  NetShockdir,
  SystemNumhd,
};

struct SettingKey {
  SettingId id;
  const char* section;
  const char* key;
  uint32_t writtenBy;  // SettingsParty bits
  uint32_t readBy;     // SettingsParty bits; the launcher's own reads only
};

// Every key, in SettingId order.
std::span<const SettingKey> SettingsLayout();
const SettingKey& Setting(SettingId id);

}  // namespace palvero
