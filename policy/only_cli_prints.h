// Only the command line prints. Every library but frontends/cli/ hands its messages to a sink its
// caller gives (a std::function, an Outcome's line) and writes data only to the files it is handed
// (a trace, the show's standard output), so that the command line decides what reaches the person
// and how it reads ("intro: " first, control bytes written as \xHH).
//
// CMakeLists.txt force-includes this header into every library but the command line's
// (intro_only_cli_prints), so there the standard streams are a compile error: std::cout, std::cerr,
// std::clog (and their wide twins), stdout, stderr (and so fprintf(stderr, ...)), printf, vprintf,
// puts, putchar and perror. Programs of their own that print (fontgen, make_builtin_show, tests,
// benchmarks, fuzz targets) are built without it.
//
// How: the streams are declared once more, marked unavailable, before any file includes the header
// that declares them; a later declaration keeps the mark, in a system header too. The functions
// are macros instead, because clang does not carry a mark added after <cstdio> to their std::
// names. It holds for GCC and clang, with libstdc++ and glibc or libc++ and musl (emscripten).
#pragma once

#include <cstdio>
#include <iosfwd>
#include <type_traits>

#if __has_attribute(unavailable)
#define INTRO_ONLY_CLI_PRINTS __attribute__((unavailable("only frontends/cli/ prints: use a sink")))
#else  // an older compiler: a warning, an error with -Werror
#define INTRO_ONLY_CLI_PRINTS [[deprecated("only frontends/cli/ prints")]]
#endif

#ifdef _LIBCPP_BEGIN_NAMESPACE_STD  // libc++ keeps the standard library in an inline namespace
_LIBCPP_BEGIN_NAMESPACE_STD
#else
namespace std {
#endif
extern ostream cout INTRO_ONLY_CLI_PRINTS;
extern ostream cerr INTRO_ONLY_CLI_PRINTS;
extern ostream clog INTRO_ONLY_CLI_PRINTS;
extern wostream wcout INTRO_ONLY_CLI_PRINTS;
extern wostream wcerr INTRO_ONLY_CLI_PRINTS;
extern wostream wclog INTRO_ONLY_CLI_PRINTS;
#ifdef _LIBCPP_END_NAMESPACE_STD
_LIBCPP_END_NAMESPACE_STD
#else
}  // namespace std
#endif

// glibc declares them FILE*, musl FILE* const (and its macros put them in parentheses).
extern "C" {
extern std::remove_reference_t<decltype(stdout)> stdout INTRO_ONLY_CLI_PRINTS;
extern std::remove_reference_t<decltype(stderr)> stderr INTRO_ONLY_CLI_PRINTS;
}

#undef printf
#undef vprintf
#undef puts
#undef putchar
#undef perror
#define printf(...) printf_is_for_frontends_cli_only(__VA_ARGS__)
#define vprintf(...) vprintf_is_for_frontends_cli_only(__VA_ARGS__)
#define puts(...) puts_is_for_frontends_cli_only(__VA_ARGS__)
#define putchar(...) putchar_is_for_frontends_cli_only(__VA_ARGS__)
#define perror(...) perror_is_for_frontends_cli_only(__VA_ARGS__)
