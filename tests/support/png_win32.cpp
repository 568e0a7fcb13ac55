#include "png_win32.h"

#include <wincodec.h>

#include <algorithm>

namespace ravek::testing {

bool Picture::varied() const {
  for (uint32_t p : px)
    if (p != px[0]) return true;
  return false;
}

double Picture::mean_level(int x0, int y0, int x1, int y1) const {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min<int>(x1, static_cast<int>(w)), y1 = std::min<int>(y1, static_cast<int>(h));
  double sum = 0;
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) {
      const uint32_t p = px[static_cast<size_t>(y) * w + x];
      sum += ((p & 0xff) + ((p >> 8) & 0xff) + ((p >> 16) & 0xff)) / 3.0;
    }
  return n ? sum / static_cast<double>(n) : 0;
}

std::optional<Picture> read_png(const std::filesystem::path& path) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IWICImagingFactory* wic = nullptr;
  IWICBitmapDecoder* dec = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* conv = nullptr;
  Picture pic;
  bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                       IID_PPV_ARGS(&wic))) &&
            SUCCEEDED(wic->CreateDecoderFromFilename(path.wstring().c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &dec)) &&
            SUCCEEDED(dec->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&pic.w, &pic.h)) &&
            SUCCEEDED(wic->CreateFormatConverter(&conv)) &&
            SUCCEEDED(conv->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                       nullptr, 0, WICBitmapPaletteTypeCustom));
  if (ok) {
    pic.px.resize(size_t{pic.w} * pic.h);
    ok = SUCCEEDED(conv->CopyPixels(nullptr, pic.w * 4, static_cast<UINT>(pic.px.size() * 4),
                                    reinterpret_cast<BYTE*>(pic.px.data())));
  }
  if (conv) conv->Release();
  if (frame) frame->Release();
  if (dec) dec->Release();
  if (wic) wic->Release();
  if (!ok) return std::nullopt;
  return pic;
}

}  // namespace ravek::testing
