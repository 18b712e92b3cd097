#include <csetjmp>
#include <cstdio>
#include <string>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "internal/ui2/banner.h"

namespace ui2 {
namespace {

struct ErrorManager {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  info->err->format_message(info, err->Message);
  std::longjmp(err->Jump, 1);
}

void OnMessage(j_common_ptr) {}

// libjpeg reports errors by a long jump back here; nothing with a
// destructor lives in this frame, and the pixels go to memory the caller
// owns. Returns false with `err.Message` set on failure; `declared` gets the
// header's size even then.
bool Decode(std::span<const uint8_t> bytes, ErrorManager& err, std::vector<uint8_t>& pix, int64_t& width,
            int64_t& height, bool& tooLarge) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&err.Manager);
  err.Manager.error_exit = OnError;
  err.Manager.output_message = OnMessage;
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  width = info.image_width;
  height = info.image_height;
  if (width > MaxBannerSide || height > MaxBannerSide) {
    tooLarge = true;
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  pix.resize(static_cast<size_t>(width * height * 4));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pix.data() + static_cast<size_t>(info.output_scanline) * static_cast<size_t>(width) * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

base::Result<veskel::RGBAImage> DecodeJPEG(std::span<const uint8_t> bytes) {
  ErrorManager err{};
  std::vector<uint8_t> pix;
  int64_t width = 0, height = 0;
  bool tooLarge = false;
  if (!Decode(bytes, err, pix, width, height, tooLarge)) {
    if (tooLarge) {
      return base::Fail("ui2: the banner declares %dx%d pixels, more than %d on a side", width, height, MaxBannerSide);
    }
    return base::Fail("ui2: the banner JPEG does not decode: %s", std::string(err.Message));
  }
  return veskel::RGBAImage(std::move(pix), width * 4, veskel::Rectangle{0, 0, width, height});
}

}  // namespace ui2
