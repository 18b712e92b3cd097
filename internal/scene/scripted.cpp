/*
 * Plays the platform, the task poster, the widgets and a scene for tests of the manager. The
 * requester answers nothing: it writes each call as one line of text and keeps some payloads, and
 * the test sends the answers itself. The widget factory hands the manager ownership of what it
 * makes and keeps plain pointers, through which the test reaches the same objects. Tasks posted
 * from any thread wait in a queue until the test runs them on its own thread. TestProject builds a
 * small project by encoding a text table and decoding it again.
 */
#include "internal/scene/scripted.h"

#include <chrono>

#include "base/fatal.h"
#include "base/format.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "veskel/image.h"

namespace scene {

// Counts the call even when the switch is refused, so a test can tell a window that was never
// asked from one that did not obey.
void ScriptedHost::SetFullscreen(bool on) {
  ++fullscreenSwitches;
  if (!refuseFullscreen) fullscreen = on;
}

void RecordingRequester::RequestChangeLanguage(int64_t requestID, const std::string& lang) {
  Log(base::Sprintf("change language %d %s", requestID, lang));
}
void RecordingRequester::RequestCreditPostPopup(int64_t requestID) {
  Log(base::Sprintf("credit post popup %d", requestID));
}
void RecordingRequester::RequestInterstitialAds(int64_t requestID, bool forceAds) {
  Log(base::Sprintf("interstitial ads %d %t", requestID, forceAds));
}
void RecordingRequester::RequestOpenApp(int64_t requestID, const std::string& appName, const std::string& appData) {
  Log(base::Sprintf("open app %d %s %s", requestID, appName, appData));
}
void RecordingRequester::RequestOpenReview(int64_t requestID) { Log(base::Sprintf("open review %d", requestID)); }
void RecordingRequester::RequestOpenStore(int64_t requestID, std::vector<uint8_t> data) {
  // The payload is logged as text, so that a test can compare the JSON directly.
  Log(base::Sprintf("open store %d %s", requestID, std::string(data.begin(), data.end())));
}
void RecordingRequester::RequestOpenURL(int64_t requestID, const std::string& url) {
  Log(base::Sprintf("open url %d %s", requestID, url));
}
void RecordingRequester::RequestPreloadStore(std::vector<uint8_t> data) {
  Log("preload store " + std::string(data.begin(), data.end()));
}
void RecordingRequester::RequestRewardedAds(int64_t requestID, bool forceAds) {
  Log(base::Sprintf("rewarded ads %d %t", requestID, forceAds));
}
void RecordingRequester::RequestSavePermanent(int64_t requestID, std::vector<uint8_t> data) {
  Log(base::Sprintf("save permanent %d", requestID));
  // The log line names only the id; the bytes are kept here in call order, so that the last entry
  // is the latest save.
  savedPermanent.push_back(std::move(data));
}
void RecordingRequester::RequestSaveProgress(int64_t requestID, std::vector<uint8_t> data) {
  Log(base::Sprintf("save progress %d %d bytes", requestID, static_cast<int64_t>(data.size())));
}
void RecordingRequester::RequestReplaceProgress(int64_t requestID, std::vector<uint8_t> data) {
  // Differs from the line of RequestSaveProgress only by its ending, by which a test tells the two
  // kinds of save apart.
  Log(base::Sprintf("save progress %d %d bytes, backup held", requestID, static_cast<int64_t>(data.size())));
}
void RecordingRequester::RequestSaveSettings(int64_t requestID, std::vector<uint8_t> data) {
  Log(base::Sprintf("save settings %d", requestID));
  savedSettings.push_back(std::move(data));
}
void RecordingRequester::RequestSendAnalytics(const std::string& eventName, const std::string& value) {
  Log(base::Sprintf("send analytics %s %s", eventName, value));
}
void RecordingRequester::RequestShareImage(int64_t requestID, const std::string& title, const std::string& message,
                                           std::vector<uint8_t> image) {
  Log(base::Sprintf("share image %d %s %s %d bytes", requestID, title, message, static_cast<int64_t>(image.size())));
  // Moved only after the line above has read its size; the other order would log the size of a
  // moved-from vector.
  sharedImages.push_back(std::move(image));
}

// Callable from any thread. The notification wakes a RunUntil that is waiting for a task.
void QueuedPoster::PostTask(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  posted_.notify_all();
}

// Runs the tasks on the calling thread in the order they were posted. A task posted by one of them
// goes into the emptied queue and waits for the next call.
void QueuedPoster::RunPending() {
  std::deque<std::function<void()>> tasks;
  {
    // The queue is swapped out so that the tasks run without the lock; a task that calls PostTask
    // would otherwise lock the same mutex again.
    std::lock_guard lock(mutex_);
    tasks.swap(tasks_);
  }
  for (std::function<void()>& task : tasks) task();
}

// Runs tasks until `done` holds, or gives up with false after 20 seconds. If `done` holds from the
// start, it returns true without running a task. The time is checked between rounds, so a task
// that is already running is not cut short.
bool QueuedPoster::RunUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    {
      // Wakes for a task, else looks at `done` again soon (it may change
      // on another thread without a task).
      std::unique_lock lock(mutex_);
      // Waits at most 5 milliseconds and gives up the lock meanwhile, so that other threads can
      // post. The block ends before RunPending, which locks the same mutex.
      posted_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !tasks_.empty(); });
    }
    RunPending();
  }
  return true;
}

// Records and logs the item first, then calls onLoaded, if set, before it returns, so a test's
// hook finds the popup already holding the item.
void ScriptedNewsPopup::SetNews(const data::News& news) {
  item = news;
  itemIDs.push_back(news.ID);
  Log(base::Sprintf("set news %d", news.ID));
  if (onLoaded) onLoaded(news);
}

std::unique_ptr<Overlay> ScriptedWidgets::NewOverlay(texts::TextID question, std::function<void(bool)> closed) {
  auto overlay = std::make_unique<ScriptedOverlay>("overlay", log_);
  overlay->question = question;
  overlay->closed = std::move(closed);
  // The caller owns the overlay, so this pointer is good only while the caller keeps it. The entry
  // is not removed here when the overlay goes away.
  overlays.push_back(overlay.get());
  return overlay;
}

std::unique_ptr<ManagerWidget> ScriptedWidgets::NewSettings(const SettingsStart& start, SettingsCallback& callback) {
  auto overlay = std::make_unique<ScriptedSettingsOverlay>("settings", log_);
  overlay->start = start;
  // Only the address is kept, so the callback has to live as long as the test uses it through this
  // overlay.
  overlay->callback = &callback;
  settings.push_back(overlay.get());
  return overlay;
}

std::unique_ptr<NewsPopup> ScriptedWidgets::NewNewsPopup(int64_t screenWidth, int64_t screenHeight) {
  auto popup = std::make_unique<ScriptedNewsPopup>("news", log_);
  newsPopups.push_back(popup.get());
  popupSizes.push_back({screenWidth, screenHeight});
  return popup;
}

std::unique_ptr<MoreGamesPopup> ScriptedWidgets::NewMoreGamesPopup(int64_t screenWidth, int64_t screenHeight) {
  auto popup = std::make_unique<ScriptedMoreGamesPopup>("more games", log_);
  moreGamesPopups.push_back(popup.get());
  // Both kinds of popup add to this one list, so its entries follow the order in which the popups
  // were made, whatever their kind.
  popupSizes.push_back({screenWidth, screenHeight});
  return popup;
}

void ColourScene::Draw(veskel::Image& screen) {
  screen.Fill(colour_);
  // Remembered so that a test can check the size of the picture the scene was given.
  drawnSize = screen.Size();
}

void ColourScene::Resize(int64_t width, int64_t height) {
  if (log_ != nullptr) log_->push_back(base::Sprintf("%s resize %dx%d", name_, width, height));
}

base::Result<> ColourScene::Update(Manager& manager) {
  // Logged before the hook runs, so an update that returns an error still appears in the log. A
  // scene without a log skips this.
  if (log_ != nullptr) log_->push_back(name_ + " update");
  if (OnUpdate) return OnUpdate(manager);
  return {};
}

}  // namespace scene

namespace scene {

// Makes a project with a game and its system record. With no names it ends early, without a text
// table, and the screenshot messages are ignored.
data::Project TestProject(int64_t version, const std::vector<std::pair<std::string, std::string>>& names,
                          const std::vector<std::pair<std::string, std::string>>& screenshotMessages) {
  data::Project project;
  project.Version = version;
  project.Game = std::make_shared<data::Game>();
  project.Game->System = std::make_shared<data::System>();
  if (names.empty()) return project;
  // The text table {id: {"data": {tag: text}}} with the game's name and,
  // when given, its screenshot message, as a project file holds it.
  const data::UUID nameID(data::UUID::Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  // Differs from nameID in the first byte only, which is enough to make it a second key in the
  // table.
  const data::UUID messageID(data::UUID::Bytes{2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  // Writes one entry of the table, the id and then its nested map. Two languages give a map of
  // one, "data", a map of two, and then tag and text twice.
  const auto writeText = [](easymsgpack::Writer& writer, const data::UUID& id,
                            const std::vector<std::pair<std::string, std::string>>& byLanguage) {
    (void)id.EncodeMsgpack(writer);
    writer.WriteMapHeader(1);
    writer.WriteString("data");
    writer.WriteMapHeader(byLanguage.size());
    for (const auto& [tag, text] : byLanguage) {
      writer.WriteString(tag);
      writer.WriteString(text);
    }
  };
  easymsgpack::Writer writer;
  // The count is written ahead of the entries, so it must agree with the writeText calls below:
  // one for the name, and a second when there are screenshot messages.
  writer.WriteMapHeader(screenshotMessages.empty() ? 1 : 2);
  writeText(writer, nameID, names);
  if (!screenshotMessages.empty()) writeText(writer, messageID, screenshotMessages);
  auto texts = std::make_shared<data::Texts>();
  easymsgpack::Reader reader(writer.bytes());
  // The texts go through their own decoder, as those of a real project do. A failure here means
  // that the test data is wrong, so it stops the program.
  if (base::Result<> read = texts->DecodeMsgpack(reader); !read) base::Fatalf("scene: TestProject: %v", read.error());
  project.Game->Texts = std::move(texts);
  // The system record holds only the id; the name itself is found through the text table.
  project.Game->System->GameName = nameID;
  if (!screenshotMessages.empty()) project.Game->System->ScreenshotMessage = messageID;
  return project;
}

}  // namespace scene
