// Texts a harness draws from its input: a length in a range, each character from an alphabet.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <string_view>

namespace palvero::fuzz {

inline std::string TextOf(FuzzedDataProvider& in, std::string_view alphabet, size_t shortest,
                          size_t longest) {
  std::string out;
  const size_t n = in.ConsumeIntegralInRange<size_t>(shortest, longest);
  for (size_t i = 0; i < n; ++i)
    out += alphabet[in.ConsumeIntegralInRange<size_t>(0, alphabet.size() - 1)];
  return out;
}

}  // namespace palvero::fuzz
