/*
 * Keeps the registered flags in a map by name and hands out pointers to the values it owns, which
 * Parse later writes through. Flags must therefore be registered before Parse, and the pointers
 * last as long as the set. Parse stops at the first error, leaving the flags before it already
 * changed and the remaining arguments not stored.
 */
#include "internal/flags/flags.h"

#include "base/fatal.h"

namespace flags {

const base::Error ErrHelp = base::Error::New("flag: help requested");

namespace {

// Text outside both lists, the empty text of "-name=" included, gives nullopt, which Parse turns
// into an error.
std::optional<bool> ParseBool(const std::string& text) {
  static const char* const kTrue[] = {"1", "t", "T", "true", "TRUE", "True"};
  static const char* const kFalse[] = {"0", "f", "F", "false", "FALSE", "False"};
  for (const char* t : kTrue) {
    if (text == t) return true;
  }
  for (const char* f : kFalse) {
    if (text == f) return false;
  }
  return std::nullopt;
}

}  // namespace

FlagSet::Flag& FlagSet::Add(const std::string& name, std::string usage) {
  if (flags_.contains(name)) base::Fatalf("flag redefined: %s", name);
  Flag& flag = flags_[name];
  flag.usage = std::move(usage);
  return flag;
}

bool* FlagSet::Bool(const std::string& name, bool value, std::string usage) {
  Flag& flag = Add(name, std::move(usage));
  flag.b = std::make_unique<bool>(value);
  if (value) flag.default_text = "true";
  return flag.b.get();
}

std::string* FlagSet::String(const std::string& name, std::string value, std::string usage) {
  Flag& flag = Add(name, std::move(usage));
  // The default is quoted before the next line moves the value away.
  if (!value.empty()) flag.default_text = base::Sprintf("%q", value);
  flag.s = std::make_unique<std::string>(std::move(value));
  return flag.s.get();
}

base::Result<void> FlagSet::Parse(std::span<const std::string> args) {
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument or a lone "-" counts as an ordinary argument and ends the flags.
    if (arg.size() < 2 || arg[0] != '-') break;
    size_t hyphens = arg[1] == '-' ? 2 : 1;
    if (hyphens == 2 && arg.size() == 2) {  // "--" ends the flags
      // Steps past the "--" so that it does not appear in Args().
      ++i;
      break;
    }
    std::string name = arg.substr(hyphens);
    if (name.empty() || name[0] == '-' || name[0] == '=') return base::Fail("bad flag syntax: %s", arg);
    std::optional<std::string> value;
    // Only the first "=" splits: "-trace=a=b" gives "trace" and "a=b". "-trace=" gives an empty
    // value, which differs from none and so does not take the next argument.
    if (size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    auto it = flags_.find(name);
    if (it == flags_.end()) {
      // Help is tested only after the lookup fails, so a registered "h" or "help" acts as a normal
      // flag.
      if (name == "help" || name == "h") return std::unexpected(ErrHelp);
      return base::Fail("flag provided but not defined: -%s", name);
    }
    Flag& flag = it->second;
    if (flag.b) {
      // A bare bool flag does not look at the next argument: "-skip-splash false" sets true and
      // leaves "false" as the first ordinary argument.
      if (!value) {
        *flag.b = true;
        continue;
      }
      auto parsed = ParseBool(*value);
      if (!parsed) return base::Fail("invalid boolean value %q for -%s: parse error", *value, name);
      *flag.b = *parsed;
      continue;
    }
    if (!value) {
      if (i + 1 == args.size()) return base::Fail("flag needs an argument: -%s", name);
      // Takes the next argument whatever it looks like, even with a leading hyphen, and advances i
      // so that it is not parsed again.
      value = args[++i];
    }
    *flag.s = *value;
  }
  args_.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return {};
}

void FlagSet::SetArgumentsUsage(std::string synopsis, std::string details) {
  argumentsSynopsis_ = std::move(synopsis);
  argumentsDetails_ = std::move(details);
}

std::string FlagSet::Usage() const {
  std::string out = base::Sprintf("Usage of %s:\n", program_);
  if (!argumentsSynopsis_.empty()) {
    out = base::Sprintf("Usage: %s [flags] %s\n%s\nFlags:\n", program_, argumentsSynopsis_, argumentsDetails_);
  }
  for (const auto& [name, flag] : flags_) {
    std::string line = "  -" + name;
    // Two spaces, the hyphen and one letter make four characters. The " string" suffix counts too,
    // so a one-letter text flag still wraps.
    if (flag.s) line += " string";
    // A one-letter flag without a value keeps its usage on the same line.
    line += line.size() <= 4 ? "\t" : "\n    \t";
    line += flag.usage;
    if (!flag.default_text.empty()) line += " (default " + flag.default_text + ")";
    out += line + "\n";
  }
  return out;
}

FlagSet& CommandLine() {
  // Created on the first call, so static initialisers elsewhere can register flags, and not
  // deleted, so their pointers stay valid until the process ends.
  static FlagSet* set = new FlagSet("player");
  return *set;
}

}  // namespace flags
