// A scratch folder for one test: named for the test and the process, so that the cases of one run
// (ctest starts each in its own process) and two runs on one machine never share a folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace intro::testing {

inline std::filesystem::path testFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  return std::filesystem::temp_directory_path() /
         (prefix + "-" + name + "-" + std::to_string(::getpid()));
}

}  // namespace intro::testing
