#include "settings/SettingsLayout.h"

#include <array>
#include <cstddef>

namespace palvero {
namespace {

constexpr uint32_t kJavaAndPublish = kPartyPublish | kPartyJavaSide;

// Everything the publish writes is written for the Java application; a reader of kPartyNone
// means that no part of the launcher reads the key back.
constexpr std::array kLayout = {
    SettingKey{SettingId::RegisterJava, "register", "java", kPartyPublish, kPartyReload},
    SettingKey{SettingId::RegisterMysql, "register", "mysql", kPartyPublish,
               kPartyDatabaseDirProbe},
    SettingKey{SettingId::RegisterService, "register", "service", kPartyPublish, kPartyNone},
    SettingKey{SettingId::RegisterExistBin, "register", "exist_bin", kPartyPublish, kPartyNone},
    SettingKey{SettingId::OsWinos, "os", "winos", kPartyPublish, kPartyReload},
    SettingKey{SettingId::OsWindir, "os", "windir", kPartyPublish, kPartyReload},
    SettingKey{SettingId::OsSystemdir, "os", "systemdir", kPartyPublish, kPartyNone},
    SettingKey{SettingId::MemoryTotmem, "memory", "totmem", kPartyPublish, kPartyNone},
    SettingKey{SettingId::MemoryAvimem, "memory", "avimem", kPartyPublish, kPartyNone},
    SettingKey{SettingId::MemoryTotmemvir, "memory", "totmemvir", kPartyPublish, kPartyNone},
    SettingKey{SettingId::MemoryAvimemvir, "memory", "avimemvir", kPartyPublish, kPartyNone},
    SettingKey{SettingId::LoadActivated, "load", "activated", kJavaAndPublish,
               kPartyLoadEvent | kPartyMonitor},
    SettingKey{SettingId::LoadDb, "load", "db", kJavaAndPublish, kPartyMonitor},
    SettingKey{SettingId::LoadColors, "load", "colors", kPartyPublish, kPartyNone},
    SettingKey{SettingId::LoadLng, "load", "lng", kPartyNone, kPartyLanguageProbe},
    SettingKey{SettingId::ResolutionResx, "resolution", "resx", kPartyPublish, kPartyNone},
    SettingKey{SettingId::ResolutionResy, "resolution", "resy", kPartyPublish, kPartyNone},
    SettingKey{SettingId::ConnectionHttpPort, "connection", "http_port", kPartyPublish, kPartyNone},
    SettingKey{SettingId::ConnectionProxyPort, "connection", "proxy_port", kPartyPublish,
               kPartyNone},
    SettingKey{SettingId::ConnectionHttpHost, "connection", "http_host", kPartyPublish, kPartyNone},
    SettingKey{SettingId::ConnectionProxyHost, "connection", "proxy_host", kPartyPublish,
               kPartyNone},
    SettingKey{SettingId::NetHttpport, "net", "httpport", kPartyPublish, kPartyReload},
    SettingKey{SettingId::NetHttpdir, "net", "httpdir", kPartyPublish, kPartyReload},
    SettingKey{SettingId::NetShockport, "net", "shockport", kPartyPublish, kPartyReload},
    SettingKey{SettingId::NetShockdir, "net", "shockdir", kPartyPublish, kPartyReload},
    SettingKey{SettingId::SystemNumhd, "system", "numhd", kPartyPublish, kPartyNone},
};

constexpr bool InIdOrder() {
  for (size_t i = 0; i < kLayout.size(); ++i)
    if (static_cast<size_t>(kLayout[i].id) != i) return false;
  return true;
}
static_assert(InIdOrder(), "the layout table must list the keys in SettingId order");
static_assert(kLayout.size() == static_cast<size_t>(SettingId::SystemNumhd) + 1);

}  // namespace

std::span<const SettingKey> SettingsLayout() { return kLayout; }

const SettingKey& Setting(SettingId id) { return kLayout[static_cast<size_t>(id)]; }

}  // namespace palvero
