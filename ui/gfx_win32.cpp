// Graphics of the window host: the Direct3D 11 device (hardware, else WARP), the swap chain
// and the PNG capture of its back buffer through the Windows Imaging Component.
//
// NOTE: pixels reach the screen through DirectComposition where the system has it. Where it
// does not (older systems, Wine answers E_NOTIMPL), a flip-model swap chain on the window
// itself shows the same opaque frames.
#include <windows.h>
#include <d3d11.h>
#include <dcomp.h>
#include <dxgi1_2.h>
#include <wincodec.h>

#include <vector>

#include "com_win32.h"
#include "host_state_win32.h"
#include "proc_win32.h"
#include "trail.h"
#include "utf16_win32.h"

namespace ui::host {

namespace {

using ravek::release;

ID3D11Device* g_device = nullptr;
ID3D11DeviceContext* g_ctx = nullptr;
IDXGIFactory2* g_factory = nullptr;
IDXGISwapChain1* g_swap = nullptr;
ID3D11RenderTargetView* g_rtv = nullptr;
IDCompositionDevice* g_dcomp = nullptr;
IDCompositionTarget* g_dcomp_target = nullptr;
IDCompositionVisual* g_dcomp_visual = nullptr;
// The frame drawn off-screen while a transition runs, then placed on the chain's surface.
ID3D11Texture2D* g_off = nullptr;
ID3D11RenderTargetView* g_off_rtv = nullptr;
ID3D11ShaderResourceView* g_off_srv = nullptr;

using DCompCreateDeviceFn = HRESULT(WINAPI*)(IDXGIDevice*, REFIID, void**);

bool create_device() {
  const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_0};
  for (D3D_DRIVER_TYPE type : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP}) {
    if (SUCCEEDED(D3D11CreateDevice(nullptr, type, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels, 2,
                                    D3D11_SDK_VERSION, &g_device, nullptr, &g_ctx)))
      return true;
  }
  return false;
}

DXGI_SWAP_CHAIN_DESC1 chain_desc(UINT w, UINT h, DXGI_ALPHA_MODE alpha) {
  DXGI_SWAP_CHAIN_DESC1 d{};
  d.Width = w ? w : 1;
  d.Height = h ? h : 1;
  d.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  d.SampleDesc.Count = 1;
  d.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  d.BufferCount = 2;
  d.Scaling = DXGI_SCALING_STRETCH;
  d.SwapEffect = DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL;
  d.AlphaMode = alpha;
  return d;
}

// `code` receives the failing call's result.
bool create_composition_chain(HWND hwnd, IDXGIDevice* dxgi, UINT w, UINT h, HRESULT& code) {
  auto create = ravek::find_proc<DCompCreateDeviceFn>(LoadLibraryW(L"dcomp.dll"), "DCompositionCreateDevice");
  code = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  if (!create) return false;
  DXGI_SWAP_CHAIN_DESC1 d = chain_desc(w, h, DXGI_ALPHA_MODE_PREMULTIPLIED);
  if (FAILED(code = g_factory->CreateSwapChainForComposition(g_device, &d, nullptr, &g_swap))) return false;
  const auto step = [&code](HRESULT hr) { return SUCCEEDED(code = hr); };
  const bool ok =
      step(create(dxgi, __uuidof(IDCompositionDevice), reinterpret_cast<void**>(&g_dcomp))) &&
      step(g_dcomp->CreateTargetForHwnd(hwnd, TRUE, &g_dcomp_target)) &&
      step(g_dcomp->CreateVisual(&g_dcomp_visual)) && step(g_dcomp_visual->SetContent(g_swap)) &&
      step(g_dcomp_target->SetRoot(g_dcomp_visual)) && step(g_dcomp->Commit());
  if (!ok) {
    release(g_dcomp_visual);
    release(g_dcomp_target);
    release(g_dcomp);
    release(g_swap);
  }
  return ok;
}

bool create_window_chain(HWND hwnd, UINT w, UINT h) {
  // A window without a redirection surface shows nothing of a chain bound to it on systems
  // that still draw such windows through GDI; the fallback wants an ordinary one.
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_NOREDIRECTIONBITMAP));
  DXGI_SWAP_CHAIN_DESC1 d = chain_desc(w, h, DXGI_ALPHA_MODE_IGNORE);
  if (SUCCEEDED(g_factory->CreateSwapChainForHwnd(g_device, hwnd, &d, nullptr, nullptr, &g_swap))) return true;
  d.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;  // last resort: a blit-model chain
  d.Scaling = DXGI_SCALING_STRETCH;
  return SUCCEEDED(g_factory->CreateSwapChainForHwnd(g_device, hwnd, &d, nullptr, nullptr, &g_swap));
}

void create_rtv() {
  ID3D11Texture2D* back = nullptr;
  if (g_swap && SUCCEEDED(g_swap->GetBuffer(0, IID_PPV_ARGS(&back)))) {
    g_device->CreateRenderTargetView(back, nullptr, &g_rtv);
    back->Release();
  }
}

void drop_offscreen() {
  release(g_off_srv);
  release(g_off_rtv);
  release(g_off);
}

bool create_offscreen() {
  ID3D11Texture2D* back = nullptr;
  if (!g_swap || FAILED(g_swap->GetBuffer(0, IID_PPV_ARGS(&back)))) return false;
  D3D11_TEXTURE2D_DESC back_desc;
  back->GetDesc(&back_desc);
  back->Release();
  const D3D11_TEXTURE2D_DESC d = texture_desc(back_desc.Width, back_desc.Height, D3D11_USAGE_DEFAULT,
                                              D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
  const bool ok = SUCCEEDED(g_device->CreateTexture2D(&d, nullptr, &g_off)) &&
                  SUCCEEDED(g_device->CreateRenderTargetView(g_off, nullptr, &g_off_rtv)) &&
                  SUCCEEDED(g_device->CreateShaderResourceView(g_off, nullptr, &g_off_srv));
  if (!ok) drop_offscreen();
  return ok;
}

// The chain in use and the adapter drawing it (its name is the graphics card's, nothing
// of the user's).
void note_graphics_path(IDXGIAdapter* adapter, HRESULT dcomp_code) {
  DXGI_ADAPTER_DESC a{};
  const std::string card = adapter && SUCCEEDED(adapter->GetDesc(&a)) ? ravek::utf8(a.Description) : "unknown adapter";
  if (g_dcomp)
    diag::note_path(diag::Edge::graphics, "DirectComposition", "", 0, card);
  else
    diag::note_path(diag::Edge::graphics, "plain swap chain", "DirectComposition", static_cast<uint32_t>(dcomp_code), card);
}

}  // namespace

D3D11_TEXTURE2D_DESC texture_desc(UINT w, UINT h, D3D11_USAGE usage, UINT bind, UINT misc) {
  D3D11_TEXTURE2D_DESC d{};
  d.Width = w;
  d.Height = h;
  d.MipLevels = 1;
  d.ArraySize = 1;
  d.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
  d.SampleDesc.Count = 1;
  d.Usage = usage;
  d.BindFlags = bind;
  d.MiscFlags = misc;
  return d;
}

ID3D11Device* device() { return g_device; }
ID3D11DeviceContext* context() { return g_ctx; }

bool create_graphics(HWND hwnd, UINT w, UINT h) {
  if (!create_device()) return false;
  IDXGIDevice1* dxgi = nullptr;
  IDXGIAdapter* adapter = nullptr;
  bool ok = SUCCEEDED(g_device->QueryInterface(IID_PPV_ARGS(&dxgi)));
  if (ok) {
    dxgi->SetMaximumFrameLatency(1);
    ok = SUCCEEDED(dxgi->GetAdapter(&adapter)) && SUCCEEDED(adapter->GetParent(IID_PPV_ARGS(&g_factory)));
  }
  HRESULT dcomp_code = S_OK;
  if (ok) ok = create_composition_chain(hwnd, dxgi, w, h, dcomp_code) || create_window_chain(hwnd, w, h);
  if (ok) note_graphics_path(adapter, dcomp_code);
  if (adapter) adapter->Release();
  if (dxgi) dxgi->Release();
  if (ok) create_rtv();
  return ok && g_rtv;
}

void destroy_graphics() {
  if (g_ctx) {
    // Nothing may still be queued for the device when its objects go.
    g_ctx->ClearState();
    g_ctx->Flush();
  }
  drop_offscreen();
  release(g_rtv);
  release(g_dcomp_visual);
  release(g_dcomp_target);
  release(g_dcomp);
  release(g_swap);
  release(g_factory);
  release(g_ctx);
  release(g_device);
}

void resize_graphics(UINT w, UINT h) {
  if (!g_swap) return;
  drop_offscreen();
  release(g_rtv);
  g_swap->ResizeBuffers(0, w ? w : 1, h ? h : 1, DXGI_FORMAT_UNKNOWN, 0);
  create_rtv();
}

void begin_draw() {
  const float black[4] = {0, 0, 0, 1};
  g_ctx->OMSetRenderTargets(1, &g_rtv, nullptr);
  g_ctx->ClearRenderTargetView(g_rtv, black);
}

bool begin_offscreen_draw() {
  if (!g_off && !create_offscreen()) return false;
  const float black[4] = {0, 0, 0, 1};
  g_ctx->OMSetRenderTargets(1, &g_off_rtv, nullptr);
  g_ctx->ClearRenderTargetView(g_off_rtv, black);
  return true;
}

void* offscreen_image() { return g_off_srv; }

bool composited() { return g_dcomp != nullptr; }

void begin_composed_draw() {
  // NOTE: only a composition chain shows what lies behind the window; a chain on the
  //       window itself ignores alpha, so there the image is placed on black.
  const float clear[4] = {0, 0, 0, composited() ? 0.0f : 1.0f};
  g_ctx->OMSetRenderTargets(1, &g_rtv, nullptr);
  g_ctx->ClearRenderTargetView(g_rtv, clear);
}

void present() {
  if (g_swap) g_swap->Present(1, 0);
}

// [capture]

// Rows of a texture as tight BGRA, through a CPU-readable staging copy.
bool read_pixels(ID3D11Texture2D* tex, std::vector<uint8_t>& out, UINT& w, UINT& h) {
  D3D11_TEXTURE2D_DESC d;
  tex->GetDesc(&d);
  d.Usage = D3D11_USAGE_STAGING;
  d.BindFlags = 0;
  d.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  d.MiscFlags = 0;
  ID3D11Texture2D* staging = nullptr;
  if (FAILED(g_device->CreateTexture2D(&d, nullptr, &staging))) return false;
  g_ctx->CopyResource(staging, tex);
  D3D11_MAPPED_SUBRESOURCE map;
  const bool ok = SUCCEEDED(g_ctx->Map(staging, 0, D3D11_MAP_READ, 0, &map));
  if (ok) {
    w = d.Width;
    h = d.Height;
    out.resize(size_t{w} * h * 4);
    for (UINT y = 0; y < h; ++y)
      memcpy(out.data() + size_t{y} * w * 4, static_cast<uint8_t*>(map.pData) + size_t{y} * map.RowPitch, size_t{w} * 4);
    g_ctx->Unmap(staging, 0);
  }
  staging->Release();
  return ok;
}

bool write_png(const std::string& path, const std::vector<uint8_t>& bgra, UINT w, UINT h) {
  const HRESULT co = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  IWICImagingFactory* wic = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* enc = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  // The path is widened byte by byte: capture paths are plain ASCII.
  std::wstring wpath(path.begin(), path.end());
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic))) &&
            SUCCEEDED(wic->CreateStream(&stream)) &&
            SUCCEEDED(stream->InitializeFromFilename(wpath.c_str(), GENERIC_WRITE)) &&
            SUCCEEDED(wic->CreateEncoder(GUID_ContainerFormatPng, nullptr, &enc)) &&
            SUCCEEDED(enc->Initialize(stream, WICBitmapEncoderNoCache)) &&
            SUCCEEDED(enc->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
            SUCCEEDED(frame->SetSize(w, h)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
            IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) &&
            SUCCEEDED(frame->WritePixels(h, w * 4, static_cast<UINT>(bgra.size()), const_cast<BYTE*>(bgra.data()))) &&
            SUCCEEDED(frame->Commit()) && SUCCEEDED(enc->Commit());
  release(frame);
  release(enc);
  release(stream);
  release(wic);
  if (SUCCEEDED(co)) CoUninitialize();
  return ok;
}

bool save_back_buffer_png(const std::string& path) {
  ID3D11Texture2D* back = nullptr;
  if (!g_swap || FAILED(g_swap->GetBuffer(0, IID_PPV_ARGS(&back)))) return false;
  std::vector<uint8_t> px;
  UINT w = 0, h = 0;
  const bool ok = read_pixels(back, px, w, h);
  back->Release();
  if (!ok) return false;
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;  // opaque
  return write_png(path, px, w, h);
}

}  // namespace ui::host

namespace ui {

void* make_texture(const void* bgra, int w, int h) {
  ID3D11Device* dev = host::device();
  if (!dev || !bgra || w <= 0 || h <= 0) return nullptr;
  const D3D11_TEXTURE2D_DESC d = host::texture_desc(static_cast<UINT>(w), static_cast<UINT>(h),
                                                    D3D11_USAGE_IMMUTABLE, D3D11_BIND_SHADER_RESOURCE);
  D3D11_SUBRESOURCE_DATA init{bgra, static_cast<UINT>(w) * 4, 0};
  ID3D11Texture2D* tex = nullptr;
  if (FAILED(dev->CreateTexture2D(&d, &init, &tex))) return nullptr;
  ID3D11ShaderResourceView* srv = nullptr;
  dev->CreateShaderResourceView(tex, nullptr, &srv);
  tex->Release();
  return srv;
}

void free_texture(void* texture) {
  if (texture) static_cast<ID3D11ShaderResourceView*>(texture)->Release();
}

}  // namespace ui
