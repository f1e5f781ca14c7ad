#include "cli/option_values.h"

#include <charconv>
#include <cstdlib>

namespace intro::cli {

namespace {

std::string numberText(double v) {
  std::string text = std::to_string(v);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

std::string takes(const std::string& what, const std::string& value) {
  return "takes " + what + ", not \"" + value + "\"";
}

CLI::Validator wholeNumber(std::int64_t lo, std::int64_t hi) {
  const std::string what =
      "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  return CLI::Validator(
      [lo, hi, what](std::string& text) {
        std::int64_t v = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
        const bool whole = error == std::errc() && end == text.data() + text.size();
        return whole && v >= lo && v <= hi ? std::string() : takes(what, text);
      },
      "");
}

CLI::Validator seconds(double lo, double hi) {
  const std::string what = "a time in seconds from " + numberText(lo) + " to " + numberText(hi);
  return CLI::Validator(
      [lo, hi, what](std::string& text) {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        const bool number = !text.empty() && end == text.c_str() + text.size() &&
                            text.find_first_of("xXnN") == std::string::npos;  // no hex, inf, nan
        return number && v >= lo && v <= hi ? std::string() : takes(what, text);
      },
      "");
}

CLI::Validator oneOf(std::vector<std::string> words) {
  std::string what;
  for (std::size_t i = 0; i < words.size(); ++i)
    what += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return CLI::Validator(
      [words, what](std::string& text) {
        for (const auto& w : words)
          if (text == w) return std::string();
        return takes(what, text);
      },
      "");
}

}  // namespace intro::cli
