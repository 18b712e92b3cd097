#include "main/services.h"

#include <map>

#include "internal/load/load.h"
#include "main/waiting_scenes.h"
#include "veskel/window.h"

namespace player {

std::unique_ptr<veskel::Game> NewShell(const std::string& buildVersion, const std::vector<std::string>& args) {
  const std::string dataFolder = args.empty() ? "" : args.front();
  // The archive's files, kept from the hand-over for the window icons.
  auto files = std::make_shared<std::map<std::string, load::Bytes, std::less<>>>();
  game::Services s;
  s.newManager = [](int64_t w, int64_t h, int64_t, game::TaskPoster&, const std::string&) {
    return std::make_unique<WaitingScenes>(w, h);
  };
  s.load = [sources = load::DefaultSources(dataFolder)](base::Chan<load::LoadProgress>& progress) {
    load::Load(progress, sources);
  };
  s.setAssets = [files](const load::LoadedData& data) -> base::Result<> {
    *files = data.Assets;
    return {};
  };
  s.assetFile = [files](const std::string& path) -> std::optional<std::vector<uint8_t>> {
    auto it = files->find(path);
    if (it == files->end()) return std::nullopt;
    return it->second;
  };
  s.setWindowIcon = [](std::vector<std::shared_ptr<veskel::Image>> icons) { veskel::SetWindowIcon(std::move(icons)); };
  return game::NewWithDefaultRequester(buildVersion, std::move(s));
}

}  // namespace player
