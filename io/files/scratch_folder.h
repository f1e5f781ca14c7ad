// A hidden folder beside an output for the files a command makes on its way to it (a video's
// sound and the stretches of picture that its encoders write at once). It goes, with everything
// in it, when the command is done, whether it succeeded, failed or was interrupted.
#pragma once

#include <string>

namespace intro::files {

class ScratchFolder {
 public:
  ScratchFolder() = default;
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  // Makes the folder beside target (readable by this user only). Returns an empty string or what
  // went wrong.
  std::string open(const std::string& target);
  // The path of a file in it.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace intro::files
