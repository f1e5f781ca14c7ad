// What each script command does: the operations that the command table (kCommands in
// script_language.h) names, one a command. The script reader reads a command's arguments by the
// table (a byte argument already cut to its low 8 bits, Tg's colours after its pattern number),
// hands them to the operation and reads the closing "]" after it.
#pragma once

#include <cstdint>
#include <span>

#include "context/show_context.h"

namespace intro::scroller {

using CommandArguments = std::span<const std::uint16_t>;
using CommandOperation = void (*)(ShowContext&, CommandArguments arguments);

namespace operation {
void cycleColours(ShowContext& ctx, CommandArguments a);      // Cc slot, first, last, mode, delay
void cycleDelay(ShowContext& ctx, CommandArguments a);        // Cs slot, delay
void cycleMode(ShowContext& ctx, CommandArguments a);         // Cd slot, mode
void cycleFirst(ShowContext& ctx, CommandArguments a);        // Cf slot, first colour
void cycleLast(ShowContext& ctx, CommandArguments a);         // Cl slot, last colour
void music(ShowContext& ctx, CommandArguments a);             // M switch
void paletteColour(ShowContext& ctx, CommandArguments a);     // Pc colour, red, green, blue
void paletteRestore(ShowContext& ctx, CommandArguments a);    // Pr first colour, count
void textFont(ShowContext& ctx, CommandArguments a);          // Tf font
void textDoubleHeight(ShowContext& ctx, CommandArguments a);  // Td on
void textStep(ShowContext& ctx, CommandArguments a);          // Ts speed
void textColour(ShowContext& ctx, CommandArguments a);        // Tc colour
void textIncreasingColours(ShowContext& ctx, CommandArguments a);  // Ti pattern, start
void textGivenColours(ShowContext& ctx, CommandArguments a);       // Tg pattern, colours
void textBounce(ShowContext& ctx, CommandArguments a);             // Tw bounce
void textLeft(ShowContext& ctx, CommandArguments a);               // Tl column
void textRight(ShowContext& ctx, CommandArguments a);              // Tr column
void textTop(ShowContext& ctx, CommandArguments a);                // Tt row
void textBottom(ShowContext& ctx, CommandArguments a);             // Tb row
void textMask(ShowContext& ctx, CommandArguments a);               // Tm eight colours
void textGlyphTop(ShowContext& ctx, CommandArguments a);           // Tv row
void screenBlank(ShowContext& ctx, CommandArguments a);            // Sb on
void screenWait(ShowContext& ctx, CommandArguments a);             // Sw hundredths
}  // namespace operation

}  // namespace intro::scroller
