// Where F12 saves its screenshots: the desktop's pictures folder, as xdg-user-dir names it
// ($XDG_PICTURES_DIR, or XDG_PICTURES_DIR in $XDG_CONFIG_HOME/user-dirs.dirs), when it is set
// and exists; otherwise the working folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace intro::live {

// The pictures folder a user-dirs.dirs file names: the value of its XDG_PICTURES_DIR line,
// "$HOME" replaced by home. None when there is no such line or it names the home folder itself
// (the way the file says a folder is not set).
std::optional<std::string> picturesFolderFromUserDirs(std::string_view userDirs,
                                                      const std::string& home);

// The folder F12 saves into, given how to read the environment.
std::string picturesFolder(const std::function<const char*(const char*)>& environment);

// The path as a person reads it: their home folder written as "~".
std::string withHomeAsTilde(const std::string& path, const char* home);

}  // namespace intro::live
