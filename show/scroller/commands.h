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
using CommandOperation = void (*)(context::ShowContext&, CommandArguments arguments);

namespace operation {
void cycleColours(context::ShowContext& ctx,
                  CommandArguments a);  // Cc slot, first, last, mode, delay
void cycleDelay(context::ShowContext& ctx, CommandArguments a);      // Cs slot, delay
void cycleMode(context::ShowContext& ctx, CommandArguments a);       // Cd slot, mode
void cycleFirst(context::ShowContext& ctx, CommandArguments a);      // Cf slot, first colour
void cycleLast(context::ShowContext& ctx, CommandArguments a);       // Cl slot, last colour
void music(context::ShowContext& ctx, CommandArguments a);           // M switch
void paletteColour(context::ShowContext& ctx, CommandArguments a);   // Pc colour, red, green, blue
void paletteRestore(context::ShowContext& ctx, CommandArguments a);  // Pr first colour, count
void textFont(context::ShowContext& ctx, CommandArguments a);        // Tf font
void textDoubleHeight(context::ShowContext& ctx, CommandArguments a);       // Td on
void textStep(context::ShowContext& ctx, CommandArguments a);               // Ts speed
void textColour(context::ShowContext& ctx, CommandArguments a);             // Tc colour
void textIncreasingColours(context::ShowContext& ctx, CommandArguments a);  // Ti pattern, start
void textGivenColours(context::ShowContext& ctx, CommandArguments a);       // Tg pattern, colours
void textBounce(context::ShowContext& ctx, CommandArguments a);             // Tw bounce
void textLeft(context::ShowContext& ctx, CommandArguments a);               // Tl column
void textRight(context::ShowContext& ctx, CommandArguments a);              // Tr column
void textTop(context::ShowContext& ctx, CommandArguments a);                // Tt row
void textBottom(context::ShowContext& ctx, CommandArguments a);             // Tb row
void textMask(context::ShowContext& ctx, CommandArguments a);               // Tm eight colours
void textGlyphTop(context::ShowContext& ctx, CommandArguments a);           // Tv row
void screenBlank(context::ShowContext& ctx, CommandArguments a);            // Sb on
void screenWait(context::ShowContext& ctx, CommandArguments a);             // Sw hundredths
}  // namespace operation

}  // namespace intro::scroller
