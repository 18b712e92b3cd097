// WASAPI output in shared mode, event driven: a task of our own waits for
// the system to ask for data and mixes exactly the free part of the
// buffer. All COM calls are made on that task.
//
// An output still open when the program exits (the engine's context lives
// as long as the process) is closed by an exit handler, before the process
// ends its threads. Under Wine, a process that ended with a stream open
// crashed in its exit in about one run in ten, after it had reported
// success: the PulseAudio driver's thread of the stream faulted while the
// process tore the driver down.
#include <audioclient.h>
#include <initguid.h>
#include <mmdeviceapi.h>
#include <windows.h>

#include <condition_variable>
#include <cstdlib>
#include <thread>
#include <vector>

#include "veskel/audio/output/internal/backend.h"

namespace veskel::audio::output {

namespace {

const CLSID kMMDeviceEnumerator = {0xbcde0395, 0xe52f, 0x467c, {0x8e, 0x3d, 0xc4, 0x57, 0x92, 0x91, 0x69, 0x2e}};
const IID kIMMDeviceEnumerator = {0xa95664d2, 0x9614, 0x4f35, {0xa7, 0x46, 0xde, 0x8d, 0xb6, 0x36, 0x17, 0xe6}};
const IID kIAudioClient = {0x1cb9ad4c, 0xdbfa, 0x4c32, {0xb1, 0x78, 0xc2, 0xf5, 0x68, 0xa7, 0x03, 0xb2}};
const IID kIAudioRenderClient = {0xf294acfc, 0x3146, 0x4483, {0xa7, 0xbf, 0xad, 0xdc, 0xa7, 0xc2, 0x60, 0xe2}};

// The system's buffer: 100 ms, in units of 100 ns. Shorter buffers ran
// dry on a loaded machine under Wine.
constexpr REFERENCE_TIME kBufferDuration = 1000000;

template <class T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

class Wasapi;

// The open outputs, closed by the exit handler; an output leaves the list
// before its destructor closes it, so each is closed on one thread only.
std::mutex theOpenLock;
std::vector<Wasapi*>* theOpen = nullptr;  // never destroyed: the exit handler uses it

void CloseOpenOutputs();

class Wasapi final : public Backend {
 public:
  explicit Wasapi(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
  ~Wasapi() override {
    {
      std::lock_guard lock(theOpenLock);
      if (theOpen) std::erase(*theOpen, this);
    }
    close();
    if (wake_) CloseHandle(wake_);
  }

  // Starts the task and waits until the device is open or failed.
  base::Result<> Open() {
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!wake_) return base::Fail("audio: wasapi: no event");
    {
      // Listed with its task, so that an exit meanwhile closes it too.
      std::lock_guard lock(theOpenLock);
      if (!theOpen) {
        theOpen = new std::vector<Wasapi*>;
        std::atexit(CloseOpenOutputs);
      }
      theOpen->push_back(this);
      thread_ = std::thread([this] { run(); });
    }
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return started_; });
    if (openErr_) return base::Fail(*openErr_);
    return {};
  }

  base::Result<> Suspend() override { return command(true); }
  base::Result<> Resume() override { return command(false); }
  std::optional<base::Error> Err() override {
    std::lock_guard lock(m_);
    return err_;
  }

  // Ends the task, which stops the stream and releases the device; the
  // mixer is not called afterwards. Called by the destructor, or earlier by
  // the exit handler.
  void close() {
    {
      std::lock_guard lock(m_);
      stop_ = true;
    }
    if (wake_) SetEvent(wake_);
    if (thread_.joinable()) thread_.join();
  }

 private:
  base::Result<> command(bool suspend) {
    {
      std::lock_guard lock(m_);
      suspended_ = suspend;
    }
    SetEvent(wake_);
    return {};
  }

  static base::Error Failure(const char* what, HRESULT hr) {
    return base::Errorf("audio: wasapi: %s (0x%08x)", what, static_cast<uint32_t>(hr));
  }

  void started(std::optional<base::Error> err) {
    std::lock_guard lock(m_);
    openErr_ = std::move(err);
    started_ = true;
    cv_.notify_all();
  }

  void run() {
    const HRESULT co = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IMMDeviceEnumerator* enumerator = nullptr;
    IMMDevice* device = nullptr;
    IAudioClient* client = nullptr;
    IAudioRenderClient* render = nullptr;
    HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    UINT32 frames = 0;
    HRESULT hr = ready ? S_OK : E_FAIL;
    const int64_t rate = mixer_->sampleRate();
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.nAvgBytesPerSec = static_cast<DWORD>(rate * 4);
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    const char* step = "no event";
    if (SUCCEEDED(hr)) {
      step = "no device enumerator";
      hr = CoCreateInstance(kMMDeviceEnumerator, nullptr, CLSCTX_ALL, kIMMDeviceEnumerator,
                            reinterpret_cast<void**>(&enumerator));
    }
    if (SUCCEEDED(hr)) {
      step = "no default output device";
      hr = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device);
    }
    if (SUCCEEDED(hr)) {
      step = "cannot activate the device";
      hr = device->Activate(kIAudioClient, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client));
    }
    if (SUCCEEDED(hr)) {
      step = "the device refuses 16-bit stereo";
      hr = client->Initialize(AUDCLNT_SHAREMODE_SHARED,
                              AUDCLNT_STREAMFLAGS_EVENTCALLBACK | AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM |
                                  AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY,
                              kBufferDuration, 0, &format, nullptr);
    }
    if (SUCCEEDED(hr)) {
      step = "no buffer";
      hr = client->SetEventHandle(ready);
      if (SUCCEEDED(hr)) hr = client->GetBufferSize(&frames);
      if (SUCCEEDED(hr)) hr = client->GetService(kIAudioRenderClient, reinterpret_cast<void**>(&render));
    }
    if (SUCCEEDED(hr)) {
      step = "cannot start";
      hr = client->Start();
    }
    if (FAILED(hr)) {
      started(Failure(step, hr));
    } else {
      started(std::nullopt);
      loop(client, render, ready, frames);
      client->Stop();
    }
    Release(render);
    Release(client);
    Release(device);
    Release(enumerator);
    if (ready) CloseHandle(ready);
    if (SUCCEEDED(co)) CoUninitialize();
  }

  void loop(IAudioClient* client, IAudioRenderClient* render, HANDLE ready, UINT32 frames) {
    const HANDLE events[2] = {ready, wake_};
    bool running = true;
    for (;;) {
      WaitForMultipleObjects(2, events, FALSE, 200);
      bool suspended;
      {
        std::lock_guard lock(m_);
        if (stop_) return;
        suspended = suspended_;
      }
      if (suspended != !running) {
        running = !suspended;
        running ? client->Start() : client->Stop();
      }
      if (!running) continue;
      UINT32 padding = 0;
      HRESULT hr = client->GetCurrentPadding(&padding);
      if (SUCCEEDED(hr) && padding < frames) {
        const UINT32 n = frames - padding;
        BYTE* data = nullptr;
        hr = render->GetBuffer(n, &data);
        if (SUCCEEDED(hr)) {
          mixer_->Mix(std::span(reinterpret_cast<int16_t*>(data), static_cast<size_t>(n) * 2));
          hr = render->ReleaseBuffer(n, 0);
        }
      }
      if (FAILED(hr)) {
        std::lock_guard lock(m_);
        if (!err_) err_ = Failure("writing failed", hr);
        return;
      }
    }
  }

  std::shared_ptr<Mixer> mixer_;
  HANDLE wake_ = nullptr;
  std::thread thread_;
  std::mutex m_;
  std::condition_variable cv_;
  bool started_ = false;
  bool stop_ = false;
  bool suspended_ = false;
  std::optional<base::Error> openErr_;
  std::optional<base::Error> err_;
};

void CloseOpenOutputs() {
  std::lock_guard lock(theOpenLock);
  for (Wasapi* w : *theOpen) w->close();
}

}  // namespace

base::Result<std::unique_ptr<Backend>> OpenSystemBackend(std::shared_ptr<Mixer> mixer, std::string_view which) {
  if (which != "auto" && which != "wasapi") return base::Fail("audio: unknown output %q", std::string(which));
  auto w = std::make_unique<Wasapi>(std::move(mixer));
  if (auto r = w->Open(); !r) return std::unexpected(r.error());
  return std::unique_ptr<Backend>(std::move(w));
}

}  // namespace veskel::audio::output
