#include "internal/load/load.h"

#include <functional>
#include <utility>

#include "base/task.h"
#include "internal/easymsgpack/reader.h"
#include "internal/languagetag/languagetag.h"
#include "internal/load/json.h"
#include "internal/osfile/osfile.h"
#include "internal/steamworks/steamworks.h"
#include "internal/storage/storage.h"

namespace load {

namespace {

struct RawData {
  // Handed over to the project's read, whose maps view it.
  easymsgpack::SharedBytes Project;
  std::string Assets;
  std::optional<Bytes> Progress, Settings, Permanent;
  std::string Tags, Params;
};

base::Result<std::string> ReadWhole(const std::string& folder, const char* name) {
  std::string path = osfile::Join(folder, name);
  auto bytes = osfile::ReadFile(path);
  if (!bytes) return std::unexpected(bytes.error());
  if (!bytes->has_value()) return base::Fail("load: %s does not exist", path.empty() ? name : path);
  return std::string((*bytes)->begin(), (*bytes)->end());
}

base::Result<RawData> LoadRawData(const Sources& sources) {
  RawData raw;
  auto project = ReadWhole(sources.data_folder, "project.msgpack");
  if (!project) return std::unexpected(project.error());
  raw.Project = easymsgpack::SharedBytes::Own(std::move(*project));
  auto progress = storage::LoadProgress(sources.Checks.Progress);
  if (!progress) return std::unexpected(progress.error());
  raw.Progress = std::move(*progress);
  auto settings = storage::LoadSettings(sources.Checks.Settings);
  if (!settings) return std::unexpected(settings.error());
  raw.Settings = std::move(*settings);
  auto permanent = storage::LoadPermanent(sources.Checks.Permanent);
  if (!permanent) return std::unexpected(permanent.error());
  raw.Permanent = std::move(*permanent);
  auto assets = ReadWhole(sources.data_folder, "assets.msgpack");
  if (!assets) return std::unexpected(assets.error());
  raw.Assets = std::move(*assets);
  raw.Tags = MarshalJSON(sources.tags);
  std::map<std::string, std::string> params;
  auto lang = GetLang(sources);
  if (!lang) return std::unexpected(lang.error());
  if (!lang->empty()) params["lang"] = *lang;
  raw.Params = MarshalJSON(params);
  return raw;
}

// What a parsing task hands the collector: units of work done, or a failure.
struct Piece {
  int units = 0;
  std::optional<base::Error> error;
};

}  // namespace

Sources DefaultSources(std::string data_folder) {
  return Sources{std::move(data_folder), steamworks::CurrentGameLanguage, {}};
}

std::string SteamLanguageTag(std::string_view steam_name) {
  static constexpr std::pair<std::string_view, std::string_view> kTags[] = {
      {"arabic", "ar"},     {"brazilian", "pt"}, {"bulgarian", "bg"},  {"czech", "cs"},     {"danish", "da"},
      {"dutch", "nl"},      {"english", "en"},   {"finnish", "fi"},    {"french", "fr"},    {"german", "de"},
      {"greek", "el"},      {"hungarian", "hu"}, {"italian", "it"},    {"japanese", "ja"},  {"koreana", "ko"},
      {"latam", "es"},      {"norwegian", "no"}, {"polish", "pl"},     {"portuguese", "pt"}, {"romanian", "ro"},
      {"russian", "ru"},    {"schinese", "zh-Hans"}, {"spanish", "es"}, {"swedish", "sv"},  {"tchinese", "zh-Hant"},
      {"thai", "th"},       {"turkish", "tr"},   {"ukrainian", "uk"},  {"vietnamese", "vi"},
  };
  for (const auto& [name, tag] : kTags) {
    if (name == steam_name) return std::string(tag);
  }
  return "";
}

namespace {

// An empty file is no damage: it leaves the choice to the Steam client.
base::Result<void> CheckLanguageTag(std::span<const uint8_t> text) {
  if (text.empty()) return {};
  auto tag = languagetag::Language::Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  if (!tag) return base::Fail(tag.error());
  return {};
}

}  // namespace

base::Result<std::string> GetLang(const Sources& sources) {
  auto stored = storage::LoadLanguage(CheckLanguageTag);
  if (!stored) return std::unexpected(stored.error());
  if (!stored->empty()) return *stored;
  return SteamLanguageTag(sources.steam_language ? sources.steam_language() : "");
}

namespace {

// Runs `parse` on a task of its own and counts `ended` down once the task
// has let go of what `parse` holds.
void GoCounted(const std::shared_ptr<base::Latch>& ended, std::function<void()> parse) {
  base::Go([ended, parse = std::move(parse)]() mutable {
    std::exchange(parse, nullptr)();
    ended->CountDown();
  });
}

}  // namespace

void Load(base::Chan<LoadProgress>& progress, const Sources& sources) {
  auto raw = LoadRawData(sources);
  if (!raw) {
    progress.Send({0, nullptr, base::Errorf("data: loadRawData failed: %s", raw.error().Message())});
    progress.Close();
    return;
  }
  // Each task fills its own members of `loaded` and then reports on
  // `pieces`, which has room for every report: a task never waits, so the
  // tasks still running after an error end by themselves, and Load waits
  // for them before it closes `progress`.
  auto shared_raw = std::make_shared<const RawData>(std::move(*raw));
  auto loaded = std::make_shared<LoadedData>();
  auto pieces = std::make_shared<base::Chan<Piece>>(5);
  auto parsersEnded = std::make_shared<base::Latch>(4);
  GoCounted(parsersEnded, [shared_raw, loaded, pieces] {
    if (auto read = data::ReadProject(shared_raw->Project, loaded->Project); !read) {
      pieces->Send({0, base::Errorf("data: parsing project data failed (Msgpack): %s", read.error().Message())});
      return;
    }
    pieces->Send({3, std::nullopt});
  });
  GoCounted(parsersEnded, [shared_raw, loaded, pieces] {
    if (auto parsed = ParseAssets(shared_raw->Assets, loaded.get()); !parsed) {
      pieces->Send({0, parsed.error()});
      return;
    }
    pieces->Send({1, std::nullopt});  // the assets
    pieces->Send({1, std::nullopt});  // the metadata
  });
  GoCounted(parsersEnded, [shared_raw, loaded, pieces] {
    if (auto parsed = UnmarshalJSON(shared_raw->Tags, &loaded->Tags); !parsed) {
      pieces->Send({0, base::Errorf("data: parsing tags data failed: %s", parsed.error().Message())});
      return;
    }
    pieces->Send({1, std::nullopt});
  });
  GoCounted(parsersEnded, [shared_raw, loaded, pieces] {
    if (auto parsed = UnmarshalJSON(shared_raw->Params, &loaded->Params); !parsed) {
      pieces->Send({0, base::Errorf("data: parsing params data failed: %s", parsed.error().Message())});
      return;
    }
    pieces->Send({1, std::nullopt});
  });

  constexpr int kUnits = 7;
  for (int units = 0; units < kUnits;) {
    Piece piece = *pieces->Recv();
    if (piece.error) {
      progress.Send({0, nullptr, piece.error});
      break;
    }
    units += piece.units;
    LoadProgress record{0.5 + units / 14.0, nullptr, std::nullopt};
    if (units == kUnits) {
      loaded->Progress = shared_raw->Progress;
      loaded->Settings = shared_raw->Settings;
      loaded->Permanent = shared_raw->Permanent;
      record.LoadedData = loaded;
    }
    progress.Send(std::move(record));
  }
  parsersEnded->Wait();
  progress.Close();
}

}  // namespace load
