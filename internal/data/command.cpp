#include "internal/data/command.h"

#include <atomic>
#include <string_view>
#include <thread>

#include "internal/data/command_args_bytes.h"
#include "internal/easymsgpack/decoder.h"
#include "internal/easymsgpack/encoder.h"

namespace data {


namespace {

std::atomic<uint64_t> commandUnmarshalingCount{0};

void YieldThread() { std::this_thread::yield(); }
std::atomic<CommandReadYield> commandReadYield{&YieldThread};

void CountCommandRead() {
  if ((commandUnmarshalingCount.fetch_add(1, std::memory_order_relaxed) + 1) % 8 == 0) {
    commandReadYield.load(std::memory_order_relaxed)();
  }
}

void DecodeBranches(easymsgpack::Decoder& dec, std::vector<CommandList>& branches) {
  branches.clear();
  if (dec.SkipCodeIfNil()) return;
  const int n = dec.DecodeArrayLen();
  for (int i = 0; i < n && !dec.Error(); ++i) {
    CommandList& branch = branches.emplace_back();
    if (dec.SkipCodeIfNil()) continue;
    const int m = dec.DecodeArrayLen();
    for (int j = 0; j < m && !dec.Error(); ++j) {
      if (dec.SkipCodeIfNil()) {
        branch.emplace_back();
        continue;
      }
      auto command = std::make_shared<Command>();
      dec.DecodeInterface(command.get());
      branch.push_back(std::move(command));
    }
  }
}

base::Result<std::shared_ptr<const CommandArgs>> DecodeArgs(CommandName name, std::string_view bytes) {
  if (CommandHasNoArgs(name)) return nullptr;
  const CommandArgsDecoder decoder = CommandArgsRegistry().Find(name);
  if (decoder == nullptr) {
    return base::Fail("data: no argument record registered for command: %s", CommandNameText(name));
  }
  return decoder(bytes);
}

}  // namespace

CommandReadYield SetCommandReadYield(CommandReadYield yield) { return commandReadYield.exchange(yield); }

base::Result<> Command::EncodeMsgpack(easymsgpack::Writer& writer) const {
  easymsgpack::Encoder enc = easymsgpack::NewEncoder(writer);
  enc.BeginMap();
  enc.EncodeString("name");
  enc.EncodeInterface(&Name);
  enc.EncodeString("args");
  enc.EncodeInterface(Args.get());
  enc.EncodeString("branches");
  enc.BeginArray();
  for (const CommandList& branch : Branches) {
    enc.BeginArray();
    for (const std::shared_ptr<Command>& command : branch) enc.EncodeInterface(command.get());
    enc.EndArray();
  }
  enc.EndArray();
  enc.EncodeString("isFolded");
  enc.EncodeBool(IsFolded);
  enc.EndMap();
  return enc.Flush();
}

base::Result<> Command::DecodeMsgpack(easymsgpack::Reader& reader) {
  *this = Command{};
  easymsgpack::Decoder dec = easymsgpack::NewDecoder(reader);
  CommandArgsBytes args;
  const int n = dec.DecodeMapLen();
  for (int i = 0; i < n; ++i) {
    const std::string_view key = dec.DecodeStringView();
    if (key == "name") {
      dec.DecodeInterface(&Name);
    } else if (key == "args") {
      // A key read means no failure is recorded yet.
      if (base::Result<> read = args.Read(reader); !read) {
        return base::Fail("data: Command.DecodeMsgpack failed: %w", read.error());
      }
    } else if (key == "branches") {
      DecodeBranches(dec, Branches);
    } else if (key == "isFolded") {
      dec.DecodeBool();
    } else if (dec.Error()) {
      break;
    } else {
      return base::Fail("data: Command.DecodeMsgpack: invalid command structure: %s", key);
    }
  }
  if (dec.Error()) return base::Fail("data: Command.DecodeMsgpack failed: %w", *dec.Error());

  base::Result<std::shared_ptr<const CommandArgs>> decoded = DecodeArgs(Name, args.bytes());
  if (!decoded) return base::Fail(decoded.error());
  Args = *std::move(decoded);
  CountCommandRead();
  return {};
}

bool operator==(const Command& a, const Command& b) {
  if (a.Name != b.Name || a.IsFolded != b.IsFolded || a.Branches.size() != b.Branches.size()) return false;
  if ((a.Args == nullptr) != (b.Args == nullptr)) return false;
  if (a.Args != nullptr && !a.Args->Equals(*b.Args)) return false;
  for (size_t i = 0; i < a.Branches.size(); ++i) {
    if (!SameCommands(a.Branches[i], b.Branches[i])) return false;
  }
  return true;
}

bool SameCommands(const CommandList& a, const CommandList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if ((a[i] == nullptr) != (b[i] == nullptr)) return false;
    if (a[i] != nullptr && !(*a[i] == *b[i])) return false;
  }
  return true;
}

}  // namespace data
