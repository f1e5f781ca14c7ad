// The show that `intro` plays when it is given no file.
#pragma once

#include "payload/payload_image.h"

namespace intro {

const PayloadImage& builtinShow();

}  // namespace intro
