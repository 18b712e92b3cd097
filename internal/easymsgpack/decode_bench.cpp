// Decoding a large project-shaped document (about 13 MB: maps of rooms with
// tile layers, events, pages and commands with dynamic arguments) with our
// readers, into the fixture's records and into records of the data model's
// kinds, and with msgpack-cxx unpacking the same bytes where it is installed
// (libmsgpack-cxx-dev).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <span>
#include <string>

#include "internal/easymsgpack/codec.h"
#include "internal/easymsgpack/fixture_records.h"
#include "internal/easymsgpack/model_records.h"

#if defined(EASYMSGPACK_BENCH_MSGPACK_CXX)
#include <msgpack.hpp>

// msgpack-cxx conversions into the same records, so that both libraries
// deliver the same result: records by their field tables, enums by name
// or number, Command by its keys, Value from msgpack-cxx's object tree.
namespace msgpack {
// The specialisations have to stand in the library's versioned namespace, the one in which convert
// is declared.
MSGPACK_API_VERSION_NAMESPACE(MSGPACK_DEFAULT_API_NS) {
  namespace adaptor {

  template <class T>
    requires easymsgpack::detail::HasFields<T>
  struct convert<T, void> {
    // Goes through the map in document order and looks each key up in the record's field table. A
    // field whose key does not occur keeps the value it had, and an unknown key is passed over
    // without an error.
    const msgpack::object& operator()(const msgpack::object& o, T& record) const {
      if (o.type != msgpack::type::MAP) throw msgpack::type_error();
      static constexpr auto kSpec = T::MsgpackFields();
      for (const msgpack::object_kv& kv : std::span(o.via.map.ptr, o.via.map.size)) {
        const std::string_view key(kv.key.via.str.ptr, kv.key.via.str.size);
        // The fold over || tries the fields in turn. The comma makes a matching operand true once
        // its value is converted, so the search stops there; without it the result of convert
        // would decide whether to go on.
        std::apply([&](const auto&... field) { ((field.key == key && (kv.val.convert(record.*(field.member)), true)) || ...); },
                   kSpec.fields);
      }
      return o;
    }
  };

  template <class E>
    requires std::is_enum_v<E>
  struct convert<E, void> {
    // Enums with a name table are matched by text and throw when the name is not in it. Other
    // enums take the number through their underlying type, without a check that an enumerator has
    // it.
    const msgpack::object& operator()(const msgpack::object& o, E& value) const {
      if constexpr (easymsgpack::NamedEnum<E>) {
        // A nil has no text members in the object's union, so its name must not be read from
        // there.
        const std::string_view name = o.type == msgpack::type::NIL ? "" : std::string_view(o.via.str.ptr, o.via.str.size);
        for (const auto& entry : MsgpackEnumNames(E{}).entries) {
          if (entry.name == name) {
            value = entry.value;
            return o;
          }
        }
        throw msgpack::type_error();
      } else {
        value = static_cast<E>(o.as<std::underlying_type_t<E>>());
        return o;
      }
    }
  };

  template <>
  struct convert<easymsgpack::Value, void> {
    const msgpack::object& operator()(const msgpack::object& o, easymsgpack::Value& value) const {
      using easymsgpack::Value;
      switch (o.type) {
        case msgpack::type::NIL: value = Value(); break;
        case msgpack::type::BOOLEAN: value = o.via.boolean; break;
        // The object keeps a number's sign class but not its width in the bytes, so a positive
        // integer becomes a uint64_t and a negative one an int64_t: a 5 stored in one byte arrives
        // as uint64_t.
        case msgpack::type::POSITIVE_INTEGER: value = o.via.u64; break;
        case msgpack::type::NEGATIVE_INTEGER: value = o.via.i64; break;
        // The library holds both float kinds as a double; the cast back makes the Value hold a
        // float again.
        case msgpack::type::FLOAT32: value = static_cast<float>(o.via.f64); break;
        case msgpack::type::FLOAT64: value = o.via.f64; break;
        case msgpack::type::STR: value = std::string(o.via.str.ptr, o.via.str.size); break;
        case msgpack::type::BIN: value = easymsgpack::Bytes(o.via.bin.ptr, o.via.bin.ptr + o.via.bin.size); break;
        case msgpack::type::ARRAY: {
          // The array is created at its final size inside value, and each element is then
          // converted in its place, so no finished subtree is copied or moved.
          Value::Array& array = value.data().emplace<Value::Array>(o.via.array.size);
          for (uint32_t i = 0; i < o.via.array.size; ++i) o.via.array.ptr[i].convert(array[i]);
          break;
        }
        case msgpack::type::MAP: {
          Value::Map& map = value.data().emplace<Value::Map>();
          map.reserve(o.via.map.size);
          for (const msgpack::object_kv& kv : std::span(o.via.map.ptr, o.via.map.size)) {
            // emplace_back returns the new pair, whose still empty Value is filled in place. The
            // reserve above keeps earlier entries from being moved while the map grows.
            kv.val.convert(map.emplace_back(kv.key.as<std::string>(), Value()).second);
          }
          break;
        }
        // Extension types end here, as no case above takes them.
        default: throw msgpack::type_error();
      }
      return o;
    }
  };

  template <>
  struct convert<easymsgpack::fixture::Command, void> {
    // Unlike the general record conversion, this one rejects unknown keys. "isFolded" is accepted
    // but its value is dropped.
    const msgpack::object& operator()(const msgpack::object& o, easymsgpack::fixture::Command& command) const {
      if (o.type != msgpack::type::MAP) throw msgpack::type_error();
      for (const msgpack::object_kv& kv : std::span(o.via.map.ptr, o.via.map.size)) {
        const std::string_view key(kv.key.via.str.ptr, kv.key.via.str.size);
        if (key == "name") {
          kv.val.convert(command.name);
        } else if (key == "args") {
          kv.val.convert(command.args);
        } else if (key == "branches") {
          kv.val.convert(command.branches);
        } else if (key != "isFolded") {
          throw msgpack::type_error();
        }
      }
      return o;
    }
  };

  }  // namespace adaptor
}  // MSGPACK_API_VERSION_NAMESPACE
}  // namespace msgpack
#endif

namespace easymsgpack {
namespace {

using fixture::Command;
using fixture::Event;
using fixture::Page;
using fixture::Project;
using fixture::Room;

// Together these give 400 rooms. With four layers of 40 * 30 tiles each that makes 1,920,000 tile
// numbers, and with 18 * 2 * 4 commands a room 57,600 commands. Changing one changes the document,
// so timings before and after cannot be compared.
constexpr int kMaps = 40;
constexpr int kRoomsPerMap = 10;
constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr int kEventsPerRoom = 18;
constexpr int kPagesPerEvent = 2;
constexpr int kCommandsPerPage = 4;

// The seed alone decides the content, so every run decodes the same document. The remainder by 4
// picks one of four kinds of command, and the casts pick the number type that each argument has in
// its Value.
std::shared_ptr<Command> MakeCommand(int seed) {
  auto command = std::make_shared<Command>();
  switch (seed % 4) {
    case 0:
      command->name = "show_message";
      command->args = Value::Map{{"eventId", int8_t{-1}},
                                 {"eventIdValueType", std::string("constant")},
                                 {"content", Bytes(16, static_cast<uint8_t>(seed))},
                                 {"background", std::string("dim")},
                                 {"positionType", std::string("auto")},
                                 {"messageStyleId", static_cast<uint16_t>(seed % 1000)}};
      break;
    case 1:
      command->name = "wait";
      // The remainder by 100 keeps the number within int8_t.
      command->args = Value::Map{{"time", static_cast<int8_t>(seed % 100)}, {"timeValueType", std::string("")}};
      break;
    case 2:
      command->name = "set_variable";
      command->args = Value::Map{{"id", static_cast<uint16_t>(seed % 4096)},
                                 {"op", std::string("+")},
                                 {"valueType", std::string("constant")},
                                 {"value", static_cast<int32_t>(seed * 7)},
                                 {"anchor", 0.5}};
      break;
    default:
      command->name = "if";
      command->args = Value::Map{{"matchType", std::string("and")}, {"conditions", Value::Array{}}};
      // One branch that is present but empty and one that is absent, so the document has both
      // cases.
      command->branches = {std::vector<std::shared_ptr<Command>>{}, std::nullopt};
      break;
  }
  return command;
}

Room MakeRoom(int id) {
  Room room;
  room.id = id;
  room.name = "room " + std::to_string(id);
  for (int layer = 0; layer < 4; ++layer) {
    auto& tiles = room.tiles.emplace_back();
    for (int i = 0; i < kWidth * kHeight; ++i) {
      // Every second tile is 0, shifted by one from layer to layer. The others pack three numbers
      // that do not overlap: 1..7 in the low bits, i % 16 from bit 15 and i % 8 from bit 23. In
      // layer 0, i = 9 gives 3 | 9 << 15 | 1 << 23 = 8683523.
      const int64_t word = (i + layer) % 2 == 0 ? 0 : (1 + i % 7) | int64_t{i % 16} << 15 | int64_t{i % 8} << 23;
      tiles.push_back(word);
    }
  }
  for (int e = 0; e < kEventsPerRoom; ++e) {
    Event& event = room.events.emplace_back();
    event.id = e + 1;
    event.x = e % kWidth;
    // With 18 events and a width of 40 all events stand in row 0.
    event.y = e / kWidth;
    for (int p = 0; p < kPagesPerEvent; ++p) {
      Page& page = event.pages.emplace_back();
      page.image = "characters/npc" + std::to_string(e % 9) + ".png";
      page.frame = p;
      page.walking = true;
      page.trigger = static_cast<fixture::Trigger>(p % 5);
      page.tint = {0, 0, 0, 0};
      // Since 1000 is a multiple of 4, four seeds in a row give each page every kind of command
      // once: in room 1, event index 1 has seeds 1010 to 1013 and thus kinds 2, 3, 0, 1. The page
      // number is not part of the seed, so both pages of an event hold the same commands.
      for (int c = 0; c < kCommandsPerPage; ++c) page.commands.push_back(MakeCommand(id * 1000 + e * 10 + c));
    }
  }
  room.background = std::make_shared<fixture::Sprite>(fixture::Sprite{"backgrounds/sky.png", 1});
  return room;
}

}  // namespace

// Builds and packs the document on the first call and returns the same string from then on. It
// lives until the process ends, so views into it stay valid across iterations.
const std::string& Document() {
  static const std::string document = [] {
    Project project;
    project.version = 3;
    project.game_key = "benchmark";
    for (int m = 0; m < kMaps; ++m) {
      fixture::Map& map = project.maps.emplace_back();
      map.id = m + 1;
      map.name = "map " + std::to_string(m + 1);
      // Room ids run on across the maps, from 1 to 400, which also keeps the command seeds of
      // different rooms apart.
      for (int r = 0; r < kRoomsPerMap; ++r) map.rooms.push_back(MakeRoom(m * kRoomsPerMap + r + 1));
    }
    base::Result<std::string> bytes = Marshal(project);
    // Without the document no benchmark has anything to measure.
    if (!bytes) std::abort();
    return *std::move(bytes);
  }();
  return document;
}

namespace {

// Turns the iteration count into a throughput figure, so it is called after the loop, when that
// count is final.
void Report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Document().size()));
}

void BM_GenericRecords(benchmark::State& state) {
  // The record is created and destroyed within each iteration, so the time includes freeing it as
  // well as decoding.
  for (auto _ : state) {
    Project project;
    if (!Unmarshal(Document(), project)) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(project);
  }
  Report(state);
}
BENCHMARK(BM_GenericRecords)->Unit(benchmark::kMillisecond);

// The same document in the data model's kinds of members (model_records.h):
// texts as Text, command lists in the read's arena, commands by value.
void BM_ModelRecords(benchmark::State& state) {
  for (auto _ : state) {
    model::Project project;
    if (!Unmarshal(Document(), project)) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(project);
  }
  Report(state);
}
BENCHMARK(BM_ModelRecords)->Unit(benchmark::kMillisecond);

void BM_LazyRecords(benchmark::State& state) {
  // The same loop and bytes as BM_GenericRecords; only the record type differs, so the two times
  // can be set against each other.
  for (auto _ : state) {
    fixture::LazyProject project;
    if (!Unmarshal(Document(), project)) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(project);
  }
  Report(state);
}
BENCHMARK(BM_LazyRecords)->Unit(benchmark::kMillisecond);

void BM_DynamicTree(benchmark::State& state) {
  for (auto _ : state) {
    Value value;
    if (!Unmarshal(Document(), value)) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(value);
  }
  Report(state);
}
BENCHMARK(BM_DynamicTree)->Unit(benchmark::kMillisecond);

// Walks over the whole document without building a result, which gives a base line for the
// decoding benchmarks. The Reader is made anew each time because Skip uses it up.
void BM_Skip(benchmark::State& state) {
  for (auto _ : state) {
    Reader reader(Document());
    if (!reader.Skip()) state.SkipWithError("skipping failed");
    benchmark::DoNotOptimize(reader);
  }
  Report(state);
}
BENCHMARK(BM_Skip)->Unit(benchmark::kMillisecond);

#if defined(EASYMSGPACK_BENCH_MSGPACK_CXX)
// msgpack-cxx builds its object tree in a zone and copies texts into it.
void BM_MsgpackCxxUnpack(benchmark::State& state) {
  for (auto _ : state) {
    msgpack::object_handle handle = msgpack::unpack(Document().data(), Document().size());
    benchmark::DoNotOptimize(handle.get());
  }
  Report(state);
}
BENCHMARK(BM_MsgpackCxxUnpack)->Unit(benchmark::kMillisecond);

// Unpacking and converting into the same records as BM_GenericRecords.
void BM_MsgpackCxxRecords(benchmark::State& state) {
  for (auto _ : state) {
    msgpack::object_handle handle = msgpack::unpack(Document().data(), Document().size());
    Project project;
    // The handle owns the zone that the objects point into, so it has to live until the conversion
    // is done.
    handle.get().convert(project);
    benchmark::DoNotOptimize(project);
  }
  Report(state);
}
BENCHMARK(BM_MsgpackCxxRecords)->Unit(benchmark::kMillisecond);

// Unpacking and converting into the same dynamic tree as BM_DynamicTree.
void BM_MsgpackCxxDynamicTree(benchmark::State& state) {
  for (auto _ : state) {
    msgpack::object_handle handle = msgpack::unpack(Document().data(), Document().size());
    Value value;
    handle.get().convert(value);
    benchmark::DoNotOptimize(value);
  }
  Report(state);
}
BENCHMARK(BM_MsgpackCxxDynamicTree)->Unit(benchmark::kMillisecond);

// The same with texts and byte strings referring into the input.
void BM_MsgpackCxxUnpackReferenced(benchmark::State& state) {
  // Answering true for every type makes the library refer to the input instead of copying. That
  // needs the input to outlive the handle, which the static document does.
  auto always = [](msgpack::type::object_type, std::size_t, void*) { return true; };
  for (auto _ : state) {
    msgpack::object_handle handle = msgpack::unpack(Document().data(), Document().size(), always);
    benchmark::DoNotOptimize(handle.get());
  }
  Report(state);
}
BENCHMARK(BM_MsgpackCxxUnpackReferenced)->Unit(benchmark::kMillisecond);
#endif

// Counts the document's containers and texts for the report.
void BM_DocumentShape(benchmark::State& state) {
  int64_t maps = 0, arrays = 0, texts = 0;
  for (auto _ : state) {
    Value value;
    if (!Unmarshal(Document(), value)) state.SkipWithError("decoding failed");
    // Reset in each iteration, so that the counters describe one document and not a sum over
    // several.
    maps = arrays = texts = 0;
    // A lambda cannot call itself by name, so it is passed in as self. The return type is written
    // out because the recursive calls come before one could be deduced.
    auto count = [&](const auto& self, const Value& v) -> void {
      if (const Value::Map* map = v.Get<Value::Map>()) {
        ++maps;
        // Keys are counted here by the map's size, and string or byte string values when they are
        // visited: {"a": "x"} gives one map and two texts.
        texts += static_cast<int64_t>(map->size());
        for (const auto& [key, element] : *map) self(self, element);
      } else if (const Value::Array* array = v.Get<Value::Array>()) {
        ++arrays;
        for (const Value& element : *array) self(self, element);
      } else if (v.Get<std::string>() != nullptr || v.Get<Bytes>() != nullptr) {
        ++texts;
      }
    };
    count(count, value);
  }
  state.counters["bytes"] = static_cast<double>(Document().size());
  state.counters["maps"] = static_cast<double>(maps);
  state.counters["arrays"] = static_cast<double>(arrays);
  state.counters["texts"] = static_cast<double>(texts);
}
// One pass is enough, as the counters matter here and not the time.
BENCHMARK(BM_DocumentShape)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace easymsgpack

int main(int argc, char** argv) {
  // Keep freed memory in the process: otherwise every iteration pays the
  // kernel for fresh pages, which measures the machine rather than the
  // readers (and hits whichever allocates more).
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  // -1 turns trimming off. It is set before the document is built, so memory freed by that build
  // also stays for the first iterations to use.
  mallopt(M_TRIM_THRESHOLD, -1);
  easymsgpack::Document();  // built once, before any timing
  benchmark::Initialize(&argc, argv);
  // An unknown flag ends the program before any benchmark runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
