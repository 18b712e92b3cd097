// The loader on the large generated project of the data benchmarks and a
// generated asset archive (2000 images of 16 KB, 300 tile-set metadata
// files), wall time: Load with its parallel parsing tasks against the same
// reading and parsing done one after another on one thread, in one run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "base/task.h"
#include "internal/data/testing/synthetic_project.h"
#include "internal/easymsgpack/reader.h"
#include "internal/easymsgpack/writer.h"
#include "internal/load/load.h"
#include "internal/osfile/osfile.h"
#include "internal/storage/storage.h"

namespace load {
namespace {

// The images alone come to 2000 * 16384 = 32768000 bytes.
constexpr int Images = 2000;
constexpr int ImageBytes = 16 * 1024;
constexpr int MetadataFiles = 300;
constexpr int CellsPerTileSet = 600;

std::string AssetArchive() {
  // The fixed seed gives the same archive on each run, so timings of different runs can be
  // compared.
  std::mt19937 random(7);
  easymsgpack::Writer writer;
  // The header states the number of entries, so it must match what the two loops write.
  writer.WriteMapHeader(Images + MetadataFiles);
  std::string image(ImageBytes, '\0');
  for (int i = 0; i < Images; ++i) {
    // The buffer is refilled for each picture, so no two entries share their content by design.
    for (char& c : image) c = static_cast<char>(random());
    writer.WriteString("images/pictures/picture" + std::to_string(i) + "_16_16.png");
    writer.WriteBinary(image);
  }
  for (int i = 0; i < MetadataFiles; ++i) {
    std::string json = "{\"passageTypes\":[";
    // With 600 cells the list is 600 digits and 599 commas; the text around it adds 38 bytes, so
    // each file has 1237.
    for (int c = 0; c < CellsPerTileSet; ++c) json += (c ? "," : "") + std::to_string(random() % 3);
    json += "],\"isAutoTile\":false}";
    // Four segments with "tilesets" as the second and a .json ending make ParseAssets decode the
    // entry as metadata. The picture paths have three segments and stay plain assets.
    writer.WriteString("images/tilesets/set" + std::to_string(i) + "/set" + std::to_string(i) + "_metadata.json");
    writer.WriteBinary(json);
  }
  return writer.Take();
}

// The data folder with both files and empty storage folders.
class Fixture {
 public:
  // The random folder name keeps runs at the same time apart. The data folder must exist before
  // Put writes to it, and the storage paths are set for the whole process, so that both benchmarks
  // find the empty folders.
  Fixture() {
    root_ = (std::filesystem::temp_directory_path() / ("load-bench-" + std::to_string(std::random_device()()))).string();
    data_ = osfile::Join(root_, "data");
    std::filesystem::create_directories(data_);
    storage::SetLocalStoragePath(osfile::Join(root_, "local"));
    storage::SetCloudStoragePath(osfile::Join(root_, "cloud"));
    Put("project.msgpack", data::SyntheticProjectBytes());
    Put("assets.msgpack", AssetArchive());
  }
  ~Fixture() { std::filesystem::remove_all(root_); }
  Sources LoadSources() const {
    // A fixed language name makes the result independent of a Steam client: with none stored,
    // GetLang gives "en".
    return Sources{data_, [] { return std::string("english"); }, {}};
  }
  // The size of the two files one iteration reads, used for the throughput figure.
  int64_t Bytes() const {
    return static_cast<int64_t>(std::filesystem::file_size(osfile::Join(data_, "project.msgpack")) +
                                std::filesystem::file_size(osfile::Join(data_, "assets.msgpack")));
  }

 private:
  void Put(const char* name, const std::string& bytes) {
    auto written = osfile::WriteFileSynced(osfile::Join(data_, name),
                                           std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // Without its files no benchmark can run, so a failed write ends the program.
    if (!written) std::abort();
  }
  std::string root_, data_;
};

// Built at the first call and shared by both benchmarks. Its destructor removes the folder when
// the program exits normally.
Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_LoadParallel(benchmark::State& state) {
  const Sources sources = TheFixture().LoadSources();
  for (auto _ : state) {
    base::Chan<LoadProgress> progress(4);
    // The task borrows `progress` and `sources` by reference, so both must live until Load is done
    // with them.
    base::Go([&] { Load(progress, sources); });
    std::shared_ptr<LoadedData> loaded;
    // Load can send six records, one for waiting and five for the pieces, into a queue of four, so
    // they must be received while it runs. The loop ends when Load closes the queue.
    while (auto record = progress.Recv()) {
      if (record->Error) state.SkipWithError(record->Error->Message().c_str());
      if (record->LoadedData) loaded = record->LoadedData;
    }
    // The count also shows that the 300 metadata files were kept out of Assets.
    if (!loaded || loaded->Assets.size() != Images) state.SkipWithError("incomplete load");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(state.iterations() * TheFixture().Bytes());
}
// The work happens on other threads, so the CPU time of this one would miss it; wall time is
// measured instead.
BENCHMARK(BM_LoadParallel)->Unit(benchmark::kMillisecond)->UseRealTime();

FileBytes ReadAll(const std::string& folder, const char* name) {
  auto bytes = osfile::ReadFile(osfile::Join(folder, name));
  if (!bytes || !bytes->has_value()) std::abort();
  return FileBytes(std::move(**bytes));
}

// The same files read and parsed in the loader's order on one thread.
void BM_LoadSerial(benchmark::State& state) {
  const Sources sources = TheFixture().LoadSources();
  for (auto _ : state) {
    auto loaded = std::make_shared<LoadedData>();
    // The files are read anew in each iteration, as Load does, so both benchmarks include the disk
    // reads.
    const FileBytes project = ReadAll(sources.DataFolder, "project.msgpack");
    auto progress = storage::LoadProgress();
    auto settings = storage::LoadSettings();
    auto permanent = storage::LoadPermanent();
    const FileBytes archive = ReadAll(sources.DataFolder, "assets.msgpack");
    auto lang = GetLang(sources);
    if (!progress || !settings || !permanent || !lang) state.SkipWithError("reading failed");
    loaded->Params = {{"lang", *lang}};
    loaded->Tags = sources.Tags;
    // The owner goes along with the bytes, so that the project's maps can view the buffer and keep
    // it alive.
    if (!data::ReadProject(easymsgpack::SharedBytes(project.Owner(), project.Chars()), loaded->Project)) {
      state.SkipWithError("project failed");
    }
    if (!ParseAssets(archive, loaded.get())) state.SkipWithError("assets failed");
    if (loaded->Assets.size() != Images) state.SkipWithError("incomplete load");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(state.iterations() * TheFixture().Bytes());
}
// Wall time again, so that the two results can be set side by side.
BENCHMARK(BM_LoadSerial)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace load

// Takes the place of the library's stock main so that the fixture can be built first. Leaving by
// return lets the static fixture's destructor run, also when an argument is refused.
int main(int argc, char** argv) {
  load::TheFixture();  // the files are written once, before any timing
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
