// The registry functions the program uses (RegOpenKeyEx, RegQueryValueEx, RegCloseKey).
#pragma once

#include <cstdint>
#include <string>

namespace palvero {

using RegKey = uint64_t;  // an open key handle; 0 is no key

inline constexpr RegKey kHkeyClassesRoot = 0x80000000u;
inline constexpr RegKey kHkeyCurrentUser = 0x80000001u;
inline constexpr RegKey kHkeyLocalMachine = 0x80000002u;
inline constexpr RegKey kHkeyUsers = 0x80000003u;
inline constexpr RegKey kHkeyPerformanceData = 0x80000004u;

inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

// Access rights of a key. KEY_READ is what reading needs: KEY_QUERY_VALUE,
// KEY_ENUMERATE_SUB_KEYS, KEY_NOTIFY and READ_CONTROL.
inline constexpr uint32_t kKeyQueryValue = 0x0001;
inline constexpr uint32_t kKeySetValue = 0x0002;
inline constexpr uint32_t kKeyCreateSubKey = 0x0004;
inline constexpr uint32_t kKeyCreateLink = 0x0020;
inline constexpr uint32_t kKeyRead = 0x20019;
// The rights that change a key or its security: the three above, DELETE, WRITE_DAC,
// WRITE_OWNER, GENERIC_ALL and GENERIC_WRITE.
inline constexpr uint32_t kKeyWriteRights =
    kKeySetValue | kKeyCreateSubKey | kKeyCreateLink | 0x00010000u | 0x00040000u | 0x00080000u |
    0x10000000u | 0x40000000u;

inline constexpr int32_t kErrorSuccess = 0;
inline constexpr int32_t kErrorFileNotFound = 2;
inline constexpr int32_t kErrorAccessDenied = 5;
inline constexpr int32_t kErrorInvalidHandle = 6;
inline constexpr int32_t kErrorMoreData = 234;

class Registry {
 public:
  virtual ~Registry() = default;
  // RegOpenKeyExA(root, subKey, 0, samDesired, &key): 0 and the key on success, else the
  // platform's error code with key left 0.
  virtual int32_t OpenKeyEx(RegKey root, const std::string& subKey, uint32_t samDesired,
                            RegKey& key) = 0;
  // RegQueryValueExA. With data null: reports the value's type and the size of its data in
  // bytes (a text's terminating zero included). With data: reads at most byteCount bytes into
  // *data and sets byteCount to the number written. Text data comes back as program text and is
  // counted in characters, one for each character of the text (its terminating zero included),
  // whatever its encoding in the store; a REG_DWORD as its four bytes, low byte first. Returns 0 or
  // the platform's error code (ERROR_MORE_DATA when byteCount is too small).
  virtual int32_t QueryValueEx(RegKey key, const std::string& valueName, uint32_t& type,
                               std::string* data, uint32_t& byteCount) = 0;
  virtual int32_t CloseKey(RegKey key) = 0;
};

}  // namespace palvero
