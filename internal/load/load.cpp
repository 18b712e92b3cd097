#include "internal/load/load.h"

#include <functional>
#include <utility>

#include "base/task.h"
#include "internal/easymsgpack/reader.h"
#include "internal/languagetag/languagetag.h"
#include "internal/osfile/osfile.h"
#include "internal/steamworks/steamworks.h"
#include "internal/storage/storage.h"

namespace load {

namespace {

// What is read from disk. The tags and the parameters stay records: they
// go to the loaded data as they are, with no text form in between.
struct RawData {
  FileBytes Project, Assets;
  std::optional<Bytes> Progress, Settings, Permanent;
  std::vector<std::string> Tags;
  std::map<std::string, std::string> Params;
};

// The whole file, held once: the project's maps and the archive's entries
// view these bytes.
base::Result<FileBytes> ReadWhole(const std::string& folder, const char* name) {
  std::string path = osfile::Join(folder, name);
  auto bytes = osfile::ReadFile(path);
  if (!bytes) return std::unexpected(bytes.error());
  if (!bytes->has_value()) return base::Fail("load: %s does not exist", path.empty() ? name : path);
  return FileBytes(std::move(**bytes));
}

base::Result<RawData> LoadRawData(const Sources& sources) {
  RawData raw;
  auto project = ReadWhole(sources.DataFolder, "project.msgpack");
  if (!project) return std::unexpected(project.error());
  raw.Project = std::move(*project);
  auto progress = storage::LoadProgress(sources.Checks.Progress);
  if (!progress) return std::unexpected(progress.error());
  raw.Progress = std::move(*progress);
  auto settings = storage::LoadSettings(sources.Checks.Settings);
  if (!settings) return std::unexpected(settings.error());
  raw.Settings = std::move(*settings);
  auto permanent = storage::LoadPermanent(sources.Checks.Permanent);
  if (!permanent) return std::unexpected(permanent.error());
  raw.Permanent = std::move(*permanent);
  auto assets = ReadWhole(sources.DataFolder, "assets.msgpack");
  if (!assets) return std::unexpected(assets.error());
  raw.Assets = std::move(*assets);
  raw.Tags = sources.Tags;
  auto lang = GetLang(sources);
  if (!lang) return std::unexpected(lang.error());
  if (!lang->empty()) raw.Params["lang"] = *lang;
  return raw;
}

// The files as LoadRawData reads them, on a task of its own: when they have
// not all been read within LateReadNotice, a waiting record goes out first,
// so that the shell can say so, and the read is waited for.
base::Result<RawData> ReadTelling(const Sources& sources, base::Chan<LoadProgress>& progress) {
  struct Pending {
    base::Latch Done{1};
    base::Result<RawData> Raw;
  };
  auto pending = std::make_shared<Pending>();
  base::Go([pending, sources] {
    pending->Raw = LoadRawData(sources);
    pending->Done.CountDown();
  });
  if (!pending->Done.WaitFor(LateReadNotice)) {
    progress.Send({0, nullptr, std::nullopt, true});
    pending->Done.Wait();
  }
  return std::move(pending->Raw);
}

// What a parsing task hands the collector: units of work done, or a failure.
struct Piece {
  int Units = 0;
  std::optional<base::Error> Error;
};

}  // namespace

Sources DefaultSources(std::string dataFolder) {
  return Sources{std::move(dataFolder), steamworks::CurrentGameLanguage, {}};
}

std::string SteamLanguageTag(std::string_view steamName) {
  static constexpr std::pair<std::string_view, std::string_view> SteamLanguages[] = {
      {"arabic", "ar"},     {"brazilian", "pt"}, {"bulgarian", "bg"},  {"czech", "cs"},     {"danish", "da"},
      {"dutch", "nl"},      {"english", "en"},   {"finnish", "fi"},    {"french", "fr"},    {"german", "de"},
      {"greek", "el"},      {"hungarian", "hu"}, {"italian", "it"},    {"japanese", "ja"},  {"koreana", "ko"},
      {"latam", "es"},      {"norwegian", "no"}, {"polish", "pl"},     {"portuguese", "pt"}, {"romanian", "ro"},
      {"russian", "ru"},    {"schinese", "zh-Hans"}, {"spanish", "es"}, {"swedish", "sv"},  {"tchinese", "zh-Hant"},
      {"thai", "th"},       {"turkish", "tr"},   {"ukrainian", "uk"},  {"vietnamese", "vi"},
  };
  for (const auto& [name, tag] : SteamLanguages) {
    if (name == steamName) return std::string(tag);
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
  return SteamLanguageTag(sources.SteamLanguage ? sources.SteamLanguage() : "");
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
  auto raw = ReadTelling(sources, progress);
  if (!raw) {
    progress.Send({0, nullptr, base::Errorf("data: loadRawData failed: %w", raw.error())});
    progress.Close();
    return;
  }
  // What needs no decoding moves to `loaded` at once (the shell sees it
  // only in the last record): the save files, and the tags and the
  // parameters, whose units count as arrived from the start.
  auto loaded = std::make_shared<LoadedData>();
  loaded->Progress = std::move(raw->Progress);
  loaded->Settings = std::move(raw->Settings);
  loaded->Permanent = std::move(raw->Permanent);
  loaded->Tags = std::move(raw->Tags);
  loaded->Params = std::move(raw->Params);
  auto sharedRaw = std::make_shared<const RawData>(std::move(*raw));
  auto pieces = std::make_shared<base::Chan<Piece>>(5);
  pieces->Send({1, std::nullopt});  // the tags
  pieces->Send({1, std::nullopt});  // the parameters
  // The two parsing tasks fill their own members of `loaded` and then
  // report on `pieces`, which has room for every report: a task never
  // waits, so a task still running after an error ends by itself, and Load
  // waits for both before it closes `progress`.
  auto parsersEnded = std::make_shared<base::Latch>(2);
  GoCounted(parsersEnded, [sharedRaw, loaded, pieces] {
    const FileBytes& project = sharedRaw->Project;
    if (auto read = data::ReadProject(easymsgpack::SharedBytes(project.Owner(), project.Chars()), loaded->Project);
        !read) {
      // The cause names the file, as an archive error names the archive.
      pieces->Send({0, base::Errorf("data: parsing project data failed (Msgpack): %w",
                                    base::Errorf("project.msgpack: %w", read.error()))});
      return;
    }
    pieces->Send({3, std::nullopt});
  });
  GoCounted(parsersEnded, [sharedRaw, loaded, pieces] {
    if (auto parsed = ParseAssets(sharedRaw->Assets, loaded.get()); !parsed) {
      pieces->Send({0, parsed.error()});
      return;
    }
    pieces->Send({1, std::nullopt});  // the assets
    pieces->Send({1, std::nullopt});  // the metadata
  });

  constexpr int AllUnits = 7;
  for (int units = 0; units < AllUnits;) {
    Piece piece = *pieces->Recv();
    if (piece.Error) {
      progress.Send({0, nullptr, piece.Error});
      break;
    }
    units += piece.Units;
    LoadProgress record{0.5 + units / 14.0, nullptr, std::nullopt};
    if (units == AllUnits) record.LoadedData = loaded;
    progress.Send(std::move(record));
  }
  parsersEnded->Wait();
  progress.Close();
}

}  // namespace load
