// A payload and a virtual PC without the driver, for the scroller's tests: the script reader,
// the glyph renderer and the band are driven step by step.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "context/show_context.h"
#include "hw/virtual_pc.h"
#include "payload/payload_builder.h"
#include "recording_host.h"
#include "scroller/script_reader.h"

namespace intro::testing {

struct BareShow {
  payload::PayloadImage image = payload::makeShippedPayload();
  hw::NullHost host;
  hw::VirtualPC pc{host};
  ScriptEndCounter scriptEnds;
  context::ShowContext ctx{image, pc, &scriptEnds};
};

inline std::unique_ptr<BareShow> bareShow(std::string_view script = "[END]") {
  auto show = std::make_unique<BareShow>();
  payload::setScript(show->image, script);
  return show;
}

// The characters the band would be handed for its next n glyphs, as bandStep asks for them;
// "|" stands for the end marker (the band draws a space there and the script starts again).
inline std::string readGlyphs(context::ShowContext& ctx, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    const scroller::ScriptChar c = scroller::processCommands(ctx, scroller::readScriptChar(ctx));
    if (c.end) {
      out += '|';
      ctx.image.setU16(payload::field::textPos, 0xFFFF);
    } else {
      out += static_cast<char>(c.ch);
    }
  }
  return out;
}

}  // namespace intro::testing
