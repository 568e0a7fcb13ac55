// The key-sound player's Windows edge: XAudio2 voices and the packs in the program's
// resources (RCDATA 201 variants, 202 per-key recordings). Only translation lives here;
// the choices are click_sounds.cpp's.
//
// NOTE: XAudio2Create is resolved at run time from xaudio2_9.dll, else xaudio2_8.dll: a
//       static import would keep the program from starting on a system without either,
//       and without sound the program must still run.
#include <windows.h>
#include <objbase.h>
#include <xaudio2.h>

#include <atomic>
#include <cstdio>

#include "click_sounds.h"
#include "trail.h"

namespace ravek {

namespace {

using CreateFn = HRESULT(WINAPI*)(IXAudio2**, UINT32, XAUDIO2_PROCESSOR);

// Runs on XAudio2's thread and only signals the stream's event.
// NOTE: XAudio2 never deletes a callback, so its interface has no virtual destructor; this
//       one is a plain member of the device.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class StreamCallback final : public IXAudio2VoiceCallback {
 public:
  HANDLE event = nullptr;
  void STDMETHODCALLTYPE OnVoiceProcessingPassStart(UINT32) override {}
  void STDMETHODCALLTYPE OnVoiceProcessingPassEnd() override {}
  void STDMETHODCALLTYPE OnStreamEnd() override {}
  void STDMETHODCALLTYPE OnBufferStart(void*) override {}
  void STDMETHODCALLTYPE OnBufferEnd(void*) override {
    if (event) SetEvent(event);
  }
  void STDMETHODCALLTYPE OnLoopEnd(void*) override {}
  void STDMETHODCALLTYPE OnVoiceError(void*, HRESULT) override {}
};

// Runs on XAudio2's thread: a critical error means the engine's device is gone for good
// (the endpoint was removed); the player makes a new engine on its next sound.
class EngineCallback final : public IXAudio2EngineCallback {
 public:
  std::atomic<bool> lost{false};
  void STDMETHODCALLTYPE OnProcessingPassStart() override {}
  void STDMETHODCALLTYPE OnProcessingPassEnd() override {}
  void STDMETHODCALLTYPE OnCriticalError(HRESULT) override { lost = true; }
};
#pragma GCC diagnostic pop

WAVEFORMATEX format(uint32_t rate, bool float_samples) {
  WAVEFORMATEX f{};
  f.wFormatTag = float_samples ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
  f.nChannels = 1;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = float_samples ? 32 : 16;
  f.nBlockAlign = float_samples ? 4 : 2;
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

class XAudioDevice final : public SoundDevice {
 public:
  ~XAudioDevice() override {
    close();
    if (dll_) FreeLibrary(dll_);
    if (com_) CoUninitialize();
  }

  bool open(uint32_t rate) override {
    if (!tried_com_) com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    tried_com_ = true;
    const char* version = "XAudio2 2.9";
    if (!dll_) dll_ = LoadLibraryW(L"xaudio2_9.dll");
    if (!dll_) {
      version = "XAudio2 2.8";
      dll_ = LoadLibraryW(L"xaudio2_8.dll");
    }
    if (!dll_) return diag::fell_back(diag::Edge::audio, "silence", "XAudio2", HRESULT_FROM_WIN32(GetLastError()));
    auto create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(dll_, "XAudio2Create")));
    HRESULT hr = create ? create(&xaudio_, 0, XAUDIO2_ANY_PROCESSOR) : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    if (FAILED(hr) || !xaudio_) return diag::fell_back(diag::Edge::audio, "silence", version, static_cast<uint32_t>(hr));
    engine_.lost = false;
    xaudio_->RegisterForCallbacks(&engine_);
    // The default device, whichever it is now: after a loss, the one the system took instead.
    hr = xaudio_->CreateMasteringVoice(&master_, XAUDIO2_DEFAULT_CHANNELS, XAUDIO2_DEFAULT_SAMPLERATE, 0, nullptr,
                                       nullptr, AudioCategory_GameEffects);
    if (FAILED(hr)) return diag::fell_back(diag::Edge::audio, "silence", "the default sound device", static_cast<uint32_t>(hr));
    const WAVEFORMATEX f = format(rate, false);
    for (IXAudio2SourceVoice*& v : voices_)
      if (FAILED(hr = xaudio_->CreateSourceVoice(&v, &f, 0, 2.0f)))
        return diag::fell_back(diag::Edge::audio, "silence", version, static_cast<uint32_t>(hr));
    closed_ = false;
    // The device's own name may carry the user's (a headset named after its owner).
    XAUDIO2_VOICE_DETAILS device{};
    master_->GetVoiceDetails(&device);
    char detail[64];
    std::snprintf(detail, sizeof detail, "default device, %u channels at %u Hz", device.InputChannels,
                  device.InputSampleRate);
    diag::note_path(diag::Edge::audio, version, "", 0, detail);
    return true;
  }

  // Closed after a loss and not opened again yet (no device to take): still lost.
  bool lost() override { return engine_.lost || closed_; }

  void close() override {
    closed_ = true;
    // Reverse order of creation: the stream, its event, the voices, the engine.
    if (stream_) stream_->DestroyVoice();
    stream_ = nullptr;
    if (callback_.event) CloseHandle(callback_.event);
    callback_.event = nullptr;
    for (IXAudio2SourceVoice*& v : voices_) {
      if (v) v->DestroyVoice();
      v = nullptr;
    }
    if (master_) master_->DestroyVoice();
    master_ = nullptr;
    if (xaudio_) {
      xaudio_->UnregisterForCallbacks(&engine_);
      xaudio_->Release();
    }
    xaudio_ = nullptr;
  }

  bool open_stream(uint32_t rate) override {
    callback_.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!callback_.event) return false;
    const WAVEFORMATEX f = format(rate, true);
    if (FAILED(xaudio_->CreateSourceVoice(&stream_, &f, 0, 2.0f, &callback_))) {
      stream_ = nullptr;
      return false;
    }
    stream_->Start(0);
    return true;
  }

  bool voice_free(int voice) override {
    XAUDIO2_VOICE_STATE st{};
    voices_[voice]->GetState(&st, XAUDIO2_VOICE_NOSAMPLESPLAYED);
    return st.BuffersQueued == 0;
  }

  void voice_play(int voice, const int16_t* samples, uint32_t count, float volume, float ratio) override {
    IXAudio2SourceVoice* v = voices_[voice];
    XAUDIO2_BUFFER b{};
    b.Flags = XAUDIO2_END_OF_STREAM;
    b.AudioBytes = count * 2;
    b.pAudioData = reinterpret_cast<const BYTE*>(samples);
    if (FAILED(v->SubmitSourceBuffer(&b))) return;
    v->SetVolume(volume);
    v->SetFrequencyRatio(ratio);
    v->Start(0);
  }

  int stream_queued() override {
    XAUDIO2_VOICE_STATE st{};
    stream_->GetState(&st, XAUDIO2_VOICE_NOSAMPLESPLAYED);
    return static_cast<int>(st.BuffersQueued);
  }

  void stream_wait(int ms) override { WaitForSingleObject(callback_.event, static_cast<DWORD>(ms)); }

  void stream_submit(const float* samples, uint32_t count) override {
    XAUDIO2_BUFFER b{};
    b.AudioBytes = count * 4;
    b.pAudioData = reinterpret_cast<const BYTE*>(samples);
    stream_->SubmitSourceBuffer(&b);
  }

  void sleep_ms(int ms) override { Sleep(static_cast<DWORD>(ms)); }

 private:
  bool com_ = false, tried_com_ = false;
  std::atomic<bool> closed_{false};
  HMODULE dll_ = nullptr;
  IXAudio2* xaudio_ = nullptr;
  IXAudio2MasteringVoice* master_ = nullptr;
  IXAudio2SourceVoice* voices_[kVoices] = {};
  IXAudio2SourceVoice* stream_ = nullptr;
  StreamCallback callback_;
  EngineCallback engine_;
};

// A resource of the program as bytes; empty when it is missing.
void resource(int id, const uint8_t*& data, size_t& size) {
  data = nullptr;
  size = 0;
  HRSRC r = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!r) return;
  HGLOBAL h = LoadResource(nullptr, r);
  if (!h) return;
  data = static_cast<const uint8_t*>(LockResource(h));
  size = data ? SizeofResource(nullptr, r) : 0;
}

}  // namespace

std::unique_ptr<SoundDevice> make_platform_sound_device() { return std::make_unique<XAudioDevice>(); }

SoundResources platform_sound_resources() {
  SoundResources res;
  resource(201, res.variants, res.variants_size);
  resource(202, res.keys, res.keys_size);
  return res;
}

}  // namespace ravek
