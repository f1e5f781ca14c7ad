// Checks of option values that name what the value should be: "--scale takes a whole number
// from 1 to 16, not "two"". Each message starts with "takes"; the command line puts the option's
// name in front (cli/command_line_errors).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace intro::cli {

// A whole number from lo to hi, written in decimal digits.
CLI::Validator wholeNumber(std::int64_t lo, std::int64_t hi);
// A number of seconds from lo to hi (a decimal fraction is allowed).
CLI::Validator seconds(double lo, double hi);
// One of the given words.
CLI::Validator oneOf(std::vector<std::string> words);

// The text a value check gave back, in the form "takes ..., not "VALUE"".
std::string takes(const std::string& what, const std::string& value);

}  // namespace intro::cli
