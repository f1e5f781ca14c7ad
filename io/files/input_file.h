// Reading a whole input file (a show, a text screen, a description and the files it names)
// without ever blocking, running out of memory or taking a read error for an empty file.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace intro::files {

struct ReadError {
  std::string reason;  // for a person, without the file's name: "no such file"
  bool tooLarge = false;
  std::uint64_t size = 0;  // the file's size when tooLarge
};

// What a file is read for: an input of the command (never written by it: isInput), or the
// program's own settings (written again when they change).
enum class ReadFor { Input, Settings };

// The bytes of the regular file at path, at most maxBytes of them. The file is opened so that a
// pipe or a device cannot block (and is then refused unread), its size is checked before
// anything is read, and a read error is an error, never fewer bytes.
std::variant<std::vector<std::uint8_t>, ReadError> readFile(const std::string& path,
                                                            std::uint64_t maxBytes,
                                                            ReadFor use = ReadFor::Input);

// Whether path names (through any symbolic link or hard link) a file this program has read with
// readFile: such a file is never written.
bool isInput(const std::string& path);
// Forgets the files read so far (for tests, whose folders come and go and whose inode numbers
// are reused).
void forgetInputs();

}  // namespace intro::files
