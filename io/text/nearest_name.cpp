#include "text/nearest_name.h"

#include <algorithm>
#include <cctype>

namespace intro::text {

namespace {

// Optimal string alignment distance: insertions, deletions, substitutions and swaps of two
// neighbouring letters ("sacle" for "scale") each count one.
std::size_t editDistance(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

std::string lowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string nearestName(const std::string& word, const std::vector<std::string>& candidates) {
  auto bare = [](const std::string& s) {
    return s.substr(std::min(s.find_first_not_of('-'), s.size()));
  };
  const std::string w = bare(word);
  if (w.empty()) return "";
  for (const auto& c : candidates)
    if (lowerCase(bare(c)) == lowerCase(w) && bare(c) != w) return c;
  const std::size_t allowed = w.size() >= 5 ? 2 : w.size() >= 2 ? 1 : 0;  // "-o" is near nothing
  std::string best;
  std::size_t bestDistance = allowed + 1;
  bool tie = false;
  for (const auto& c : candidates) {
    const std::string b = bare(c);
    // A beginning of a longer name counts as near ("--no-aspect").
    const std::size_t d = w.size() >= 3 && b.rfind(w, 0) == 0 ? 1 : editDistance(w, b);
    if (d < bestDistance) {
      best = c;
      bestDistance = d;
      tie = false;
    } else if (d == bestDistance && c != best) {
      tie = true;
    }
  }
  // Two names as near as each other: either guess could mislead.
  return tie ? std::string() : best;
}

}  // namespace intro::text
