// PulseAudio output over the asynchronous API: the server asks for data in
// the write callback, which mixes exactly what it asks for.
#include <pulse/pulseaudio.h>

#include "veskel/audio/output/internal/system_linux.h"

namespace veskel::audio::output {

namespace {

// The server keeps about 40 ms queued and asks for 10 ms at a time.
constexpr int64_t kTargetMs = 40;
constexpr int64_t kRequestMs = 10;

// The main loop's thread runs the three callbacks with the loop lock held. Open, cork and the
// destructor take the same lock before they touch a running stream, and it also guards ready_.
// err_ has a mutex of its own, so Err() never waits for the loop.
class Pulse final : public Backend {
 public:
  explicit Pulse(std::shared_ptr<Mixer> mixer) : mixer_(std::move(mixer)) {}
  ~Pulse() override;

  base::Result<> Open();
  base::Result<> Suspend() override { return cork(1); }
  base::Result<> Resume() override { return cork(0); }
  std::optional<base::Error> Err() override {
    std::lock_guard lock(errM_);
    return err_;
  }

 private:
  static void OnContextState(pa_context*, void* self);
  static void OnStreamState(pa_stream*, void* self);
  static void OnWrite(pa_stream*, size_t nbytes, void* self);
  base::Result<> cork(int b);
  base::Error failure(std::string_view what);
  // Later failures are dropped, so Err() keeps reporting the first one.
  void setErr(base::Error err) {
    std::lock_guard lock(errM_);
    if (!err_) err_ = std::move(err);
  }

  std::shared_ptr<Mixer> mixer_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool ready_ = false;  // both connected; later failures are asynchronous
  std::mutex errM_;
  std::optional<base::Error> err_;
};

// Takes the reason from the context's last error; before there is a context it falls back to the
// unknown error code.
base::Error Pulse::failure(std::string_view what) {
  const int code = context_ ? pa_context_errno(context_) : PA_ERR_UNKNOWN;
  return base::Errorf("audio: pulse: %s: %s", what, pa_strerror(code));
}

// While Open waits, this only wakes it, and Open judges the state itself. Once ready_ is set
// nobody waits any more, so a lost connection is stored for Err().
void Pulse::OnContextState(pa_context* c, void* self) {
  auto* p = static_cast<Pulse*>(self);
  const pa_context_state_t s = pa_context_get_state(c);
  if (p->ready_ && (s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED)) {
    p->setErr(p->failure("the connection to the server was lost"));
  }
  pa_threaded_mainloop_signal(p->loop_, 0);
}

void Pulse::OnStreamState(pa_stream* st, void* self) {
  auto* p = static_cast<Pulse*>(self);
  if (p->ready_ && pa_stream_get_state(st) == PA_STREAM_FAILED) p->setErr(p->failure("the stream failed"));
  pa_threaded_mainloop_signal(p->loop_, 0);
}

void Pulse::OnWrite(pa_stream* st, size_t nbytes, void* self) {
  auto* p = static_cast<Pulse*>(self);
  while (nbytes >= static_cast<size_t>(stream::BytesPerSample)) {
    void* data = nullptr;
    // In and out: the wanted size goes in, and the size of the buffer granted comes back, which
    // may be smaller. With 7680 bytes asked and 4096 granted, this pass mixes 1024 frames and the
    // next one asks for the remaining 3584 bytes.
    size_t n = nbytes;
    if (pa_stream_begin_write(st, &data, &n) < 0 || !data) {
      p->setErr(p->failure("no output buffer"));
      return;
    }
    const size_t frames = n / stream::BytesPerSample;
    if (frames == 0) {
      // A begun write has to be either written or cancelled; a buffer smaller than one frame can
      // only be given back.
      pa_stream_cancel_write(st);
      return;
    }
    // The span counts single samples, two to a frame.
    p->mixer_->Mix(std::span(static_cast<int16_t*>(data), frames * 2));
    // No free callback, because the memory came from pa_stream_begin_write and belongs to the
    // library.
    if (pa_stream_write(st, data, frames * stream::BytesPerSample, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
      p->setErr(p->failure("writing failed"));
      return;
    }
    nbytes -= frames * stream::BytesPerSample;
  }
}

base::Result<> Pulse::Open() {
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return base::Fail("audio: pulse: no main loop");
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "veskel");
  if (!context_) return base::Fail("audio: pulse: no context");
  pa_context_set_state_callback(context_, OnContextState, this);
  // Without autospawn a missing server is an error here instead of being started, which lets the
  // caller try another output.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return base::Fail(failure("cannot connect to the server"));
  }
  // Up to here no other thread runs the loop, so the setup above needs no lock; from here on it
  // does.
  if (pa_threaded_mainloop_start(loop_) < 0) return base::Fail("audio: pulse: the main loop did not start");

  pa_threaded_mainloop_lock(loop_);
  // Releases the lock on every return below, including the failures.
  struct Unlock {
    pa_threaded_mainloop* l;
    ~Unlock() { pa_threaded_mainloop_unlock(l); }
  } unlock{loop_};
  for (;;) {
    const pa_context_state_t s = pa_context_get_state(context_);
    if (s == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(s)) return base::Fail(failure("cannot connect to the server"));
    // Waiting gives up the lock, so the loop's thread can run the state callback that signals it.
    // The state is read again after each wakeup, since a signal does not say what changed.
    pa_threaded_mainloop_wait(loop_);
  }
  const int64_t rate = mixer_->sampleRate();
  const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(rate), 2};
  stream_ = pa_stream_new(context_, "veskel", &spec, nullptr);
  if (!stream_) return base::Fail(failure("cannot make a stream"));
  pa_stream_set_state_callback(stream_, OnStreamState, this);
  pa_stream_set_write_callback(stream_, OnWrite, this);
  // Divides down to whole frames before multiplying by the frame size, so the result never splits
  // a frame. At 48000 Hz, 40 ms is 1920 frames or 7680 bytes, and 10 ms is 480 frames or 1920
  // bytes.
  const auto bytesOf = [&](int64_t ms) { return static_cast<uint32_t>(rate * ms / 1000 * stream::BytesPerSample); };
  pa_buffer_attr attr{};
  // The largest value leaves a field to the server's default.
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = bytesOf(kTargetMs);
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = bytesOf(kRequestMs);
  attr.fragsize = static_cast<uint32_t>(-1);
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                    PA_STREAM_INTERPOLATE_TIMING);
  if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
    return base::Fail(failure("cannot connect the stream"));
  }
  for (;;) {
    const pa_stream_state_t s = pa_stream_get_state(stream_);
    if (s == PA_STREAM_READY) break;
    if (!PA_STREAM_IS_GOOD(s)) return base::Fail(failure("cannot connect the stream"));
    pa_threaded_mainloop_wait(loop_);
  }
  // Set under the loop lock, so the callbacks see it only after both waits are over.
  ready_ = true;
  return {};
}

// Pauses the stream for 1 and restarts it for 0. Success means that the request was issued; its
// completion is not awaited, and dropping the operation reference does not cancel it.
base::Result<> Pulse::cork(int b) {
  pa_threaded_mainloop_lock(loop_);
  pa_operation* op = pa_stream_cork(stream_, b, nullptr, nullptr);
  pa_threaded_mainloop_unlock(loop_);
  if (!op) return base::Fail(failure(b ? "cannot suspend" : "cannot resume"));
  pa_operation_unref(op);
  return {};
}

// Also cleans up after an Open that failed halfway, hence the null checks. The lock must be
// released before the loop is stopped, because stopping joins the loop's thread, which may need
// the lock to finish.
Pulse::~Pulse() {
  if (loop_) pa_threaded_mainloop_lock(loop_);
  // Keeps the state changes caused by the disconnects below from being recorded as failures.
  ready_ = false;
  if (stream_) {
    // Removed first, so the mixer is not called during the teardown.
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
  if (context_) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_) {
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }
}

}  // namespace

base::Result<std::unique_ptr<Backend>> OpenPulse(std::shared_ptr<Mixer> mixer) {
  auto p = std::make_unique<Pulse>(std::move(mixer));
  // On failure p is destroyed on return, which releases whatever Open had made.
  if (auto r = p->Open(); !r) return std::unexpected(r.error());
  return std::unique_ptr<Backend>(std::move(p));
}

}  // namespace veskel::audio::output
