// The system's media sessions for the now-playing reader: the media-transport session
// manager of the Windows Runtime, through its plain COM interfaces, and the cover decoded
// with the Windows Imaging Component.
//
// NOTE: the compiler's headers carry no Windows.Media.Control, so the few interfaces used
//       are declared here, each with its identifier and its methods in the order of the
//       public interface definition (only what comes before the last method called is
//       needed; later methods are left out). Parameterised interfaces (async operations,
//       vector views, references) are reached only through returned pointers, never asked
//       for by identifier, so only their method layout is declared.
// NOTE: the runtime's functions are looked up at run time: older systems lack them, and
//       where the manager class is not registered (Wine) activation fails and the reader
//       stays empty.
//
// [SECTION] interfaces
// [SECTION] runtime
// [SECTION] source
#include <windows.h>
#include <inspectable.h>
#include <asyncinfo.h>
#include <hstring.h>
#include <objidl.h>
#include <wincodec.h>

#include <algorithm>
#include <string>
#include <vector>

#include "com_win32.h"
#include "now_playing.h"
#include "proc_win32.h"
#include "trail.h"

namespace rvapp {

namespace {

// [SECTION] interfaces

// NOTE: interfaces are released through IUnknown::Release, never deleted, so they have no
//       virtual destructor, as the system's own declarations have none.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

struct TimeSpan {
  int64_t duration;  // 100-ns units
};
struct DateTime {
  int64_t universal_time;  // 100-ns units since 1601, as FILETIME
};

// Windows.Foundation.IAsyncOperation<T>
template <class T>
struct IAsyncOp : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResults(T* results) = 0;
};

// Windows.Foundation.Collections.IVectorView<T>
template <class T>
struct IVectorView : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE GetAt(UINT32 index, T* item) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Size(UINT32* size) = 0;
};

// Windows.Foundation.IReference<T>
template <class T>
struct IReference : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Value(T* value) = 0;
};

// Windows.Storage.Streams.IRandomAccessStreamReference
// IID {33EE3134-1DD6-4E3A-8067-D1C162E8642B}
struct IStreamReference : IInspectable {
  // The result is an IRandomAccessStreamWithContentType, used only as IUnknown.
  virtual HRESULT STDMETHODCALLTYPE OpenReadAsync(IAsyncOp<IUnknown*>** operation) = 0;
};

// Windows.Media.Control.IGlobalSystemMediaTransportControlsSessionTimelineProperties
// IID {EDE34136-6F25-588D-8ECF-EA5B6735AAA5}
struct ITimeline : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_StartTime(TimeSpan* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_EndTime(TimeSpan* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MinSeekTime(TimeSpan* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MaxSeekTime(TimeSpan* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Position(TimeSpan* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LastUpdatedTime(DateTime* value) = 0;
};

// Windows.Media.Control.IGlobalSystemMediaTransportControlsSessionPlaybackInfo
// IID {94B4B6CF-E8BA-51AD-87A7-C10ADE106127}
struct IPlaybackInfo : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Controls(IInspectable** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PlaybackStatus(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PlaybackType(IReference<INT32>** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AutoRepeatMode(IReference<INT32>** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PlaybackRate(IReference<double>** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsShuffleActive(IReference<boolean>** value) = 0;
};

// Windows.Media.Control.IGlobalSystemMediaTransportControlsSessionMediaProperties
// IID {68856CF6-ADB4-54B2-AC16-05837907ACB6}
struct IMediaProperties : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Title(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Subtitle(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AlbumArtist(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Artist(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AlbumTitle(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TrackNumber(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Genres(IInspectable** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AlbumTrackCount(INT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PlaybackType(IReference<INT32>** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Thumbnail(IStreamReference** value) = 0;
};

using IBoolOp = IAsyncOp<boolean>;

// Windows.Media.Control.IGlobalSystemMediaTransportControlsSession
// IID {7148C835-9B14-5AE2-AB85-DC9B1C14E1A8}
struct ISession : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE get_SourceAppUserModelId(HSTRING* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryGetMediaPropertiesAsync(IAsyncOp<IMediaProperties*>** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTimelineProperties(ITimeline** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPlaybackInfo(IPlaybackInfo** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryPlayAsync(IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryPauseAsync(IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryStopAsync(IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryRecordAsync(IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryFastForwardAsync(IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryRewindAsync(IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TrySkipNextAsync(IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TrySkipPreviousAsync(IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryChangeChannelUpAsync(IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryChangeChannelDownAsync(IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryTogglePlayPauseAsync(IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryChangeAutoRepeatModeAsync(INT32 mode, IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryChangePlaybackRateAsync(double rate, IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryChangeShuffleActiveAsync(boolean active, IBoolOp** operation) = 0;
  virtual HRESULT STDMETHODCALLTYPE TryChangePlaybackPositionAsync(INT64 position, IBoolOp** operation) = 0;
};

// Windows.Media.Control.IGlobalSystemMediaTransportControlsSessionManager
// IID {CACE8EAC-E86E-504A-AB31-5FF8FF1BCE49}
struct IManager : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE GetCurrentSession(ISession** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSessions(IVectorView<ISession*>** result) = 0;
};

// Windows.Media.Control.IGlobalSystemMediaTransportControlsSessionManagerStatics
// IID {2050C4EE-11A0-57DE-AED7-C97C70338245}
struct IManagerStatics : IInspectable {
  virtual HRESULT STDMETHODCALLTYPE RequestAsync(IAsyncOp<IManager*>** operation) = 0;
};
#pragma GCC diagnostic pop

constexpr GUID kIidManagerStatics = {0x2050C4EE, 0x11A0, 0x57DE, {0xAE, 0xD7, 0xC9, 0x7C, 0x70, 0x33, 0x82, 0x45}};

constexpr wchar_t kManagerClass[] = L"Windows.Media.Control.GlobalSystemMediaTransportControlsSessionManager";

using ravek::release;

// [SECTION] runtime

struct Runtime {
  HRESULT(WINAPI* ro_initialize)(int) = nullptr;
  void(WINAPI* ro_uninitialize)() = nullptr;
  HRESULT(WINAPI* get_factory)(HSTRING, REFIID, void**) = nullptr;
  HRESULT(WINAPI* create_string)(const wchar_t*, UINT32, HSTRING*) = nullptr;
  const wchar_t*(WINAPI* raw_buffer)(HSTRING, UINT32*) = nullptr;
  HRESULT(WINAPI* delete_string)(HSTRING) = nullptr;
  HRESULT(WINAPI* stream_over)(IUnknown*, REFIID, void**) = nullptr;

  bool load() {
    HMODULE combase = LoadLibraryW(L"combase.dll");
    ro_initialize = ravek::find_proc<decltype(ro_initialize)>(combase, "RoInitialize");
    ro_uninitialize = ravek::find_proc<decltype(ro_uninitialize)>(combase, "RoUninitialize");
    get_factory = ravek::find_proc<decltype(get_factory)>(combase, "RoGetActivationFactory");
    create_string = ravek::find_proc<decltype(create_string)>(combase, "WindowsCreateString");
    raw_buffer = ravek::find_proc<decltype(raw_buffer)>(combase, "WindowsGetStringRawBuffer");
    delete_string = ravek::find_proc<decltype(delete_string)>(combase, "WindowsDeleteString");
    stream_over = ravek::find_proc<decltype(stream_over)>(LoadLibraryW(L"shcore.dll"),
                                                          "CreateStreamOverRandomAccessStream");
    return ro_initialize && ro_uninitialize && get_factory && create_string && raw_buffer && delete_string;
  }

  // The text of `h` as UTF-8; the string is deleted.
  std::string take(HSTRING h) const {
    UINT32 n = 0;
    const wchar_t* w = h ? raw_buffer(h, &n) : nullptr;
    std::string out;
    if (w && n > 0) {
      const int len = WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
      out.resize(static_cast<size_t>(std::max(len, 0)));
      if (len > 0) WideCharToMultiByte(CP_UTF8, 0, w, static_cast<int>(n), out.data(), len, nullptr, nullptr);
    }
    if (h) delete_string(h);
    return out;
  }
};

// Waits for an asynchronous operation by polling its status every 5 ms; cancels it at the
// timeout. The operation is released in every case.
template <class T>
bool await(IAsyncOp<T>* op, DWORD timeout_ms, T* result) {
  if (!op) return false;
  IAsyncInfo* info = nullptr;
  bool ok = false;
  if (SUCCEEDED(op->QueryInterface(__uuidof(IAsyncInfo), reinterpret_cast<void**>(&info)))) {
    const ULONGLONG until = GetTickCount64() + timeout_ms;
    AsyncStatus st = Started;
    while (SUCCEEDED(info->get_Status(&st)) && st == Started && GetTickCount64() < until) Sleep(5);
    if (st == Completed) {
      ok = SUCCEEDED(op->GetResults(result));
    } else if (st == Started) {
      info->Cancel();
    }
    info->Release();
  }
  op->Release();
  return ok;
}

// [SECTION] source

class SystemSource final : public MediaSource {
 public:
  SystemSource() {
    loaded_ = rt_.load();
    // S_FALSE and RPC_E_CHANGED_MODE still leave the thread usable.
    ro_init_ = loaded_ && SUCCEEDED(rt_.ro_initialize(1 /* multithreaded */));
  }
  ~SystemSource() override {
    release(props_);
    release(session_);
    release(sessions_);
    release(manager_);
    if (ro_init_) rt_.ro_uninitialize();
  }
  SystemSource(const SystemSource&) = delete;
  SystemSource& operator=(const SystemSource&) = delete;

  bool connect() override {
    release(manager_);
    if (!loaded_) return diag::fell_back(diag::Edge::media, "none", "media session", HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND));
    HSTRING name = nullptr;
    if (FAILED(rt_.create_string(kManagerClass, static_cast<UINT32>(wcslen(kManagerClass)), &name))) return false;
    IManagerStatics* statics = nullptr;
    const HRESULT hr = rt_.get_factory(name, kIidManagerStatics, reinterpret_cast<void**>(&statics));
    rt_.delete_string(name);
    if (FAILED(hr) || !statics) return diag::fell_back(diag::Edge::media, "none", "media session", static_cast<uint32_t>(hr));
    IAsyncOp<IManager*>* op = nullptr;
    const bool ok = SUCCEEDED(statics->RequestAsync(&op)) && await(op, 5000, &manager_) && manager_;
    statics->Release();
    diag::note_path(diag::Edge::media, ok ? "media session" : "none", ok ? "" : "media session (no answer)");
    return ok;
  }

  bool session_ids(std::vector<std::string>& ids) override {
    release(sessions_);
    ids.clear();
    UINT32 n = 0;
    if (!manager_) return false;
    if (FAILED(manager_->GetSessions(&sessions_)) || !sessions_ || FAILED(sessions_->get_Size(&n))) {
      // NOTE: a manager whose service went away (RPC_E_DISCONNECTED and the like) never
      //       answers again; only a new one, asked for afresh, sees the players.
      release(sessions_);
      release(manager_);
      return false;
    }
    for (UINT32 i = 0; i < n; ++i) {
      ISession* s = nullptr;
      HSTRING id = nullptr;
      if (SUCCEEDED(sessions_->GetAt(i, &s)) && s) s->get_SourceAppUserModelId(&id);
      ids.push_back(rt_.take(id));
      release(s);
    }
    return true;
  }

  bool pick(int index) override {
    release(session_);
    if (!manager_) return false;
    if (index >= 0) {
      if (sessions_) sessions_->GetAt(static_cast<UINT32>(index), &session_);
    } else {
      manager_->GetCurrentSession(&session_);
    }
    return session_ != nullptr;
  }

  std::string app_id() override {
    HSTRING id = nullptr;
    if (session_) session_->get_SourceAppUserModelId(&id);
    return rt_.take(id);
  }

  bool send(Cmd cmd, int64_t arg) override {
    IBoolOp* op = nullptr;
    HRESULT hr = E_FAIL;
    switch (cmd) {
      case Cmd::toggle_play: hr = session_->TryTogglePlayPauseAsync(&op); break;
      case Cmd::next: hr = session_->TrySkipNextAsync(&op); break;
      case Cmd::previous: hr = session_->TrySkipPreviousAsync(&op); break;
      case Cmd::shuffle: hr = session_->TryChangeShuffleActiveAsync(arg != 0, &op); break;
      case Cmd::repeat: hr = session_->TryChangeAutoRepeatModeAsync(static_cast<INT32>(arg), &op); break;
      case Cmd::seek: hr = session_->TryChangePlaybackPositionAsync(arg, &op); break;
    }
    boolean done = false;
    return SUCCEEDED(hr) && await(op, 1500, &done) && done;
  }

  bool playback(int& status, int& shuffle, int& repeat) override {
    IPlaybackInfo* info = nullptr;
    const HRESULT got = session_->GetPlaybackInfo(&info);
    if (FAILED(got) || !info) return false;
    INT32 st = 0;
    const bool ok = SUCCEEDED(info->get_PlaybackStatus(&st));
    status = st;
    IReference<INT32>* mode = nullptr;
    INT32 m = 0;
    repeat = SUCCEEDED(info->get_AutoRepeatMode(&mode)) && mode && SUCCEEDED(mode->get_Value(&m)) ? m : -1;
    release(mode);
    IReference<boolean>* shuf = nullptr;
    boolean on = false;
    shuffle = SUCCEEDED(info->get_IsShuffleActive(&shuf)) && shuf && SUCCEEDED(shuf->get_Value(&on)) ? (on ? 1 : 0) : -1;
    release(shuf);
    info->Release();
    return ok;
  }

  bool timeline(Timeline& t) override {
    ITimeline* tl = nullptr;
    const HRESULT got = session_->GetTimelineProperties(&tl);
    if (FAILED(got) || !tl) return false;
    TimeSpan start{}, end{}, pos{};
    DateTime updated{};
    const bool ok = SUCCEEDED(tl->get_StartTime(&start)) && SUCCEEDED(tl->get_EndTime(&end)) &&
                    SUCCEEDED(tl->get_Position(&pos));
    if (FAILED(tl->get_LastUpdatedTime(&updated))) updated.universal_time = 0;
    tl->Release();
    t = {start.duration, end.duration, pos.duration, updated.universal_time};
    return ok;
  }

  bool properties(std::string& title, std::string& artist) override {
    release(props_);
    IAsyncOp<IMediaProperties*>* op = nullptr;
    if (FAILED(session_->TryGetMediaPropertiesAsync(&op)) || !await(op, 1500, &props_) || !props_) return false;
    HSTRING t = nullptr, a = nullptr;
    props_->get_Title(&t);
    props_->get_Artist(&a);
    title = rt_.take(t);
    artist = rt_.take(a);
    return true;
  }

  bool cover(std::vector<uint8_t>& bgra) override {
    IStreamReference* thumb = nullptr;
    if (!props_ || !rt_.stream_over || FAILED(props_->get_Thumbnail(&thumb)) || !thumb) return false;
    IAsyncOp<IUnknown*>* op = nullptr;
    IUnknown* ras = nullptr;
    IStream* stream = nullptr;
    const bool opened = SUCCEEDED(thumb->OpenReadAsync(&op)) && await(op, 1500, &ras) && ras &&
                        SUCCEEDED(rt_.stream_over(ras, IID_IStream, reinterpret_cast<void**>(&stream)));
    const bool ok = opened && decode(stream, bgra);
    release(stream);
    release(ras);
    thumb->Release();
    return ok;
  }

  int64_t system_ticks() override {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return static_cast<int64_t>(uint64_t{ft.dwHighDateTime} << 32 | ft.dwLowDateTime);
  }

 private:
  // The centre square of the first frame, scaled to kCoverSide² BGRA.
  static bool decode(IStream* stream, std::vector<uint8_t>& bgra) {
    IWICImagingFactory* wic = nullptr;
    IWICBitmapDecoder* dec = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICBitmapClipper* clip = nullptr;
    IWICBitmapScaler* scale = nullptr;
    IWICFormatConverter* conv = nullptr;
    UINT w = 0, h = 0;
    bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&wic))) &&
              SUCCEEDED(wic->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &dec)) &&
              SUCCEEDED(dec->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(&w, &h)) && w > 0 && h > 0;
    if (ok) {
      const UINT side = std::min(w, h);
      const WICRect square{static_cast<INT>((w - side) / 2), static_cast<INT>((h - side) / 2), static_cast<INT>(side),
                           static_cast<INT>(side)};
      bgra.assign(size_t{kCoverSide} * kCoverSide * 4, 0);
      ok = SUCCEEDED(wic->CreateBitmapClipper(&clip)) && SUCCEEDED(clip->Initialize(frame, &square)) &&
           SUCCEEDED(wic->CreateBitmapScaler(&scale)) &&
           SUCCEEDED(scale->Initialize(clip, kCoverSide, kCoverSide, WICBitmapInterpolationModeFant)) &&
           SUCCEEDED(wic->CreateFormatConverter(&conv)) &&
           SUCCEEDED(conv->Initialize(scale, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                      WICBitmapPaletteTypeCustom)) &&
           SUCCEEDED(conv->CopyPixels(nullptr, kCoverSide * 4, static_cast<UINT>(bgra.size()), bgra.data()));
    }
    release(conv);
    release(scale);
    release(clip);
    release(frame);
    release(dec);
    release(wic);
    return ok;
  }

  Runtime rt_;
  bool loaded_ = false, ro_init_ = false;
  IManager* manager_ = nullptr;
  IVectorView<ISession*>* sessions_ = nullptr;
  ISession* session_ = nullptr;
  IMediaProperties* props_ = nullptr;
};

}  // namespace

std::unique_ptr<MediaSource> make_media_source() { return std::make_unique<SystemSource>(); }

}  // namespace rvapp
