#include "description/description_text.h"

#include <charconv>

namespace intro::description {

std::vector<DescriptionLine> descriptionLines(std::string_view text) {
  std::vector<DescriptionLine> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back({static_cast<int>(lines.size()) + 1, text.substr(start, end - start)});
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

std::optional<long> parseNumber(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  int base = 10;
  const char* digits = "0123456789";
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
    digits = "0123456789abcdefABCDEF";
  }
  if (text.empty() || text.find_first_not_of(digits) != std::string_view::npos) return std::nullopt;
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::string canonicalKey(std::string_view key) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    at = key.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) return out;
    const std::size_t end = std::min(key.find_first_of(" \t", at), key.size());
    const std::string_view word = key.substr(at, end - at);
    if (!out.empty()) out += ' ';
    const auto number = parseNumber(word);
    out += number ? std::to_string(*number) : std::string(word);
    at = end;
  }
}

std::size_t controlByteIn(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return i;
  }
  return std::string_view::npos;
}

}  // namespace intro::description
