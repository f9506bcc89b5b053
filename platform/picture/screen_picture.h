// The picture a host shows of the machine's screen, kept between presents: the 320x200 graphics
// picture, or the 80x25 text screen drawn as 640x400 pixels with its cursor. Each present renders
// it anew; the host draws it only when it differs from the picture on show. The buffers are not
// cleared first: every pixel of a picture is written.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/picture/pixels.h"

namespace pc {

class ScreenPicture {
 public:
  explicit ScreenPicture(PixelOrder order = PixelOrder::kArgb);

  // Renders the machine's graphics picture (graphics) or its text screen; true when it differs
  // from the picture on show, which it then becomes.
  bool update(const Machine& m, bool graphics);
  // The picture on show, width() x height() pixels (0 x 0: none).
  const std::uint32_t* pixels() const { return shown_.get(); }
  int width() const { return w_; }
  int height() const { return h_; }
  // The host shows nothing, or something else, now: the next update is a change.
  void forget() { w_ = h_ = 0; }

 private:
  PixelOrder order_;
  std::unique_ptr<std::uint32_t[]> shown_, next_;
  int w_ = 0, h_ = 0;
};

}  // namespace pc
