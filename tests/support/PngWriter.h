// PNG pictures of the road tests' screenshots, so that any viewer shows them inline: 8-bit
// RGB, each row filtered by its left neighbour and the whole image deflated with the fixed
// codes of the format (screenshots of dialogs are mostly flat colour, which that compresses
// well enough without a library of its own).
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

// The PNG file of a bottom-up 24-bit picture (blue, green, red bytes; each row starting
// stride bytes after the one below it), as a device-independent bitmap holds it.
std::string PngOfBottomUpBgr(const uint8_t* bits, int width, int height, int stride);

} // namespace testing_support
