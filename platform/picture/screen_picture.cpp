// The picture a host shows of the machine's screen (see screen_picture.h).
#include "platform/picture/screen_picture.h"

#include <algorithm>
#include <cstddef>

#include "platform/machine.h"

namespace pc {
namespace {

// Renders into a spare buffer, compares it with the picture on show and swaps the two on a
// difference; both buffers hold 640x400 pixels, so either mode fits without reallocating.
constexpr std::size_t kPixels = std::size_t{kTextPixelWidth} * kTextPixelHeight;
static_assert(kPixels >= std::size_t{kGfxWidth} * kGfxHeight);

}  // namespace

ScreenPicture::ScreenPicture(PixelOrder order)
    : order_(order), shown_(new std::uint32_t[kPixels]), next_(new std::uint32_t[kPixels]) {}

bool ScreenPicture::update(const Machine& m, bool graphics) {
  const int w = graphics ? kGfxWidth : kTextPixelWidth, h = graphics ? kGfxHeight : kTextPixelHeight;
  if (graphics)
    graphicsFrame(m, next_.get(), order_);
  else
    textFrame(m, next_.get(), true, order_);
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // The size test comes first: after forget() it fails, so even identical pixels count as a
  // change.
  if (w == w_ && h == h_ && std::equal(next_.get(), next_.get() + n, shown_.get())) return false;
  std::swap(shown_, next_);
  w_ = w, h_ = h;
  return true;
}

}  // namespace pc
