#include "description/show_watch.h"

#include <sys/stat.h>

#include <algorithm>

namespace intro::description {

DescriptionWatch::DescriptionWatch(std::filesystem::path description,
                                   std::vector<std::filesystem::path> files)
    : description_(std::move(description)), files_(std::move(files)) {
  if (files_.empty()) files_.push_back(description_);
  built_ = lastSeen_ = stamps();
}

namespace {

std::int64_t nanosOf(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

}  // namespace

std::vector<DescriptionWatch::Stamp> DescriptionWatch::stamps() const {
  std::vector<Stamp> out;
  for (const auto& f : files_) {
    Stamp s;
    struct stat st {};
    if (::stat(f.c_str(), &st) == 0) {
      s.exists = true;
      s.written_ns = nanosOf(st.st_mtim);
      s.statusChanged_ns = nanosOf(st.st_ctim);
      s.size = static_cast<std::uintmax_t>(st.st_size);
      s.file = static_cast<std::uintmax_t>(st.st_ino);
      s.mode = st.st_mode;
    }
    out.push_back(s);
  }
  return out;
}

bool DescriptionWatch::changed() {
  const auto now = stamps();
  const bool stable = now == lastSeen_;
  lastSeen_ = now;
  return stable && (now != built_ || overtaken_);
}

std::vector<std::filesystem::path> DescriptionWatch::savedFiles() const {
  std::vector<std::filesystem::path> saved;
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (lastSeen_[i] != built_[i]) saved.push_back(files_[i]);
  return saved;
}

LintResult DescriptionWatch::rebuild() {
  const std::vector<Stamp> before = stamps();
  LintResult result = lintDescription(description_);
  overtaken_ = stamps() != before;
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
