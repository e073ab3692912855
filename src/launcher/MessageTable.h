// The texts the user sees when a start-up stage fails, by result code (0 to 100).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace palvero {

class MessageTable {
 public:
  static constexpr int32_t kSize = 101;
  MessageTable();
  // The code's text; the empty text for a code outside 0 to 100.
  std::string Lookup(int32_t code) const;

 private:
  std::array<std::string, kSize> texts_;
};

}  // namespace palvero
