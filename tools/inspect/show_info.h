// `intro info`: what a show holds, in words or as one JSON document.
#pragma once

#include <string>

#include "payload/payload_image.h"

namespace intro::inspect {

std::string showInfoText(const payload::PayloadImage& image, const std::string& name);
std::string showInfoJson(const payload::PayloadImage& image, const std::string& name);

}  // namespace intro::inspect
