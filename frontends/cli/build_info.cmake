# Writes cli/build_info.cpp.in to OUT with the commit the sources are at, at every build (also
# from a checkout owned by another user: git only reads); the file changes (and the program is
# linked again) only when a value changed.
#   cmake -DSOURCE_DIR=... -DOUT=... -DINTRO_VERSION=... -DINTRO_BUILD_TYPE=...
#         -DINTRO_LIVE_WINDOW=true|false -P build_info.cmake
set(INTRO_COMMIT "unknown")
find_program(GIT_PROGRAM git)
if(GIT_PROGRAM)
  execute_process(
    COMMAND "${GIT_PROGRAM}" -c safe.directory=* -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND commit)
    set(INTRO_COMMIT "${commit}")
    execute_process(COMMAND "${GIT_PROGRAM}" -c safe.directory=* -C "${SOURCE_DIR}" status --porcelain
                            --untracked-files=no
      OUTPUT_VARIABLE changes ERROR_QUIET)
    if(changes)
      string(APPEND INTRO_COMMIT "+")
    endif()
  endif()
endif()
configure_file("${SOURCE_DIR}/frontends/cli/build_info.cpp.in" "${OUT}" @ONLY)
