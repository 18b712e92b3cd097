// The loader: reads the project file and the asset archive from the data
// folder and the three save files from the storage folders, decodes them on
// parallel background tasks and reports progress on a queue; the last record
// carries the loaded data. It also builds the loading parameters, of which
// this build fills only "lang": the stored language, else the Steam client's.
// The files are read once into memory that the decoded project's maps and
// the archive's entries view, never copied.
//
//   auto progress = std::make_shared<base::Chan<load::LoadProgress>>(4);
//   base::Go([=] { load::Load(*progress, sources); });
//   while (auto p = progress->Recv()) { ... p->Progress, p->LoadedData, p->Error }
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/chan.h"
#include "base/error.h"
#include "internal/load/file_bytes.h"
#include "internal/data/project.h"
#include "internal/storage/storage.h"

namespace load {

struct LoadedData {
  data::Project Project;
  // Archive path to file contents, the tile-set metadata files left out.
  std::map<std::string, FileBytes, std::less<>> Assets;
  std::map<std::string, data::AssetMetadata, std::less<>> AssetsMetadata;
  // The raw save files, absent when missing.
  std::optional<Bytes> Progress, Settings, Permanent;
  std::vector<std::string> Tags;
  std::map<std::string, std::string> Params;
};

struct LoadProgress {
  double Progress = 0;
  std::shared_ptr<load::LoadedData> LoadedData;  // only in the last record
  std::optional<base::Error> Error;              // only in an error record
  // A record of its own, before the others: the files have not all been
  // read within LateReadNotice, and the loader waits for them (a late read
  // is no damage: a disk that spins up, a network or synced folder).
  bool Waiting = false;
};

inline constexpr std::chrono::seconds LateReadNotice{3};

// How the save files are decoded where they are used: the loader reads
// each through its check, so that a damaged file falls back to its backup
// or is kept aside (storage.h) instead of stopping the start. None: the
// file is taken as it is.
struct SaveChecks {
  storage::Check Progress, Permanent, Settings;
};

// Where the loader reads from.
struct Sources {
  std::string DataFolder;                      // "" is the working folder
  std::function<std::string()> SteamLanguage;  // the Steam client's language name
  std::vector<std::string> Tags;               // the build's tag list
  SaveChecks Checks;
};

// The sources of this build: the data folder, the Steam client, no tags.
Sources DefaultSources(std::string dataFolder);

// Reads, decodes and reports, then closes `progress`. Runs on the loading
// task; the parsing tasks it starts never wait on anyone, and Load returns
// only once they have all ended, after an early error too.
void Load(base::Chan<LoadProgress>& progress, const Sources& sources);

// The language tag of a Steam language name ("japanese" -> "ja"); "" for a
// name outside the table.
std::string SteamLanguageTag(std::string_view steamName);
// The stored language, else the Steam client's; possibly "". A stored text
// that is no language tag is damage: logged, kept aside and passed over.
base::Result<std::string> GetLang(const Sources& sources);

// Splits the asset archive into its files, which view `archive`, and its
// tile-set metadata. Errors name "assets.msgpack" and the entry, its path
// escaped.
base::Result<void> ParseAssets(const FileBytes& archive, LoadedData* out);
// True for "<top>/tilesets/<folder>/<name>.json" paths.
bool IsTileSetMetadataPath(std::string_view path);

}  // namespace load
