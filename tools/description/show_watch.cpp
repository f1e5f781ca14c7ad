#include "description/show_watch.h"

#include <algorithm>

namespace intro::description {

DescriptionWatch::DescriptionWatch(std::filesystem::path description,
                                   std::vector<std::filesystem::path> files)
    : description_(std::move(description)), files_(std::move(files)) {
  if (files_.empty()) files_.push_back(description_);
  built_ = lastSeen_ = stamps();
}

std::vector<DescriptionWatch::Stamp> DescriptionWatch::stamps() const {
  std::vector<Stamp> out;
  for (const auto& f : files_) {
    std::error_code ec;
    Stamp s;
    s.written = std::filesystem::last_write_time(f, ec);
    s.exists = !ec;
    if (s.exists) s.size = std::filesystem::file_size(f, ec);
    out.push_back(s);
  }
  return out;
}

bool DescriptionWatch::changed() {
  const auto now = stamps();
  const bool stable = now == lastSeen_;
  lastSeen_ = now;
  return stable && now != built_;
}

std::vector<std::filesystem::path> DescriptionWatch::savedFiles() const {
  std::vector<std::filesystem::path> saved;
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (lastSeen_[i] != built_[i]) saved.push_back(files_[i]);
  return saved;
}

LintResult DescriptionWatch::rebuild() {
  LintResult result = lintDescription(description_);
  // Watch what this build named; a description that did not get as far as its files keeps the
  // old list as well, so that mending any of them is noticed.
  std::vector<std::filesystem::path> files = result.sources.files;
  if (!result.image)
    for (const auto& f : files_)
      if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
  files_ = std::move(files);
  built_ = lastSeen_ = stamps();
  return result;
}

}  // namespace intro::description
