# Turns a payload image into a C++ source that holds its bytes: cmake -DIN=show.bin -DOUT=x.cpp -P
file(SIZE "${IN}" size)
if(NOT size EQUAL 128464)
  message(FATAL_ERROR "${IN}: a payload image has 128464 bytes, this file ${size}")
endif()
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Made at build time from ${IN}.\n#include <cstdint>\n\nnamespace intro::builtin_show {\nextern const std::uint8_t kBuiltinShowBytes[128464];\nconst std::uint8_t kBuiltinShowBytes[128464] = {\n${bytes}};\n}  // namespace intro::builtin_show\n")
