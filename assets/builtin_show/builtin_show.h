// The show that `intro` plays when it is given no file.
#pragma once

#include "payload/payload_image.h"

namespace intro::builtin_show {

const payload::PayloadImage& builtinShow();

}  // namespace intro::builtin_show
