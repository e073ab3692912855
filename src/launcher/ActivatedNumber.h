// How the monitor's guide test reads ActivatedAtLoad as a number: decimal text alone, with the
// user's decimal separator as well as ".". It takes blanks around the number, a sign, digits with
// at most one decimal separator and an exponent ("e" or "E", a sign, digits); no hexadecimal, no
// "inf" or "nan", no thousands separators. A text that is not such a number gives nothing.
#pragma once

#include <optional>
#include <string>

namespace palvero {

std::optional<double> ActivatedNumber(const std::string& text, const std::string& decimalSeparator);

}  // namespace palvero
