// Command-line flags, each written with a leading hyphen ("-skip-splash",
// "--trace=dir", "-trace dir"). Parsing stops at the first argument that is
// not a flag (or after "--"); the rest stay available in order. Flags are
// registered by the packages that own them before the program parses.
//
//   bool* skip = flags::CommandLine().Bool("skip-splash", false, "whether to skip the splash screen");
//   if (auto parsed = flags::CommandLine().Parse(args); !parsed) ...
//
// A bool flag takes no value or "=true"/"=false" (also 1, 0, t, f, T, F,
// TRUE, FALSE, True, False); a text flag takes "=value" or the next argument.
// "-h" and "-help", unless registered, ask for the usage (ErrHelp).
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace flags {

// The error of Parse when the help flag was given.
extern const base::Error ErrHelp;

class FlagSet {
 public:
  explicit FlagSet(std::string program) : program_(std::move(program)) {}

  // Registers a flag and returns where its value lives; a name registered
  // twice stops the program.
  bool* Bool(const std::string& name, bool value, std::string usage);
  std::string* String(const std::string& name, std::string value, std::string usage);

  // Parses the arguments after the program name. An undefined flag or a
  // malformed value gives an error with its message; ErrHelp for help.
  base::Result<void> Parse(std::span<const std::string> args);
  // The arguments after the flags.
  const std::vector<std::string>& Args() const { return args_; }
  // What the arguments after the flags are, for the usage: a synopsis such
  // as "[data folder]" and a line on each.
  void SetArgumentsUsage(std::string synopsis, std::string details);
  // "Usage of <program>:" and every flag with its usage text, by name; with
  // the arguments' usage, "Usage: <program> [flags] <synopsis>", the details
  // and "Flags:" before the flags.
  std::string Usage() const;

 private:
  struct Flag {
    std::string usage;
    std::unique_ptr<bool> b;         // a bool flag
    std::unique_ptr<std::string> s;  // a text flag
    std::string default_text;
  };
  Flag& Add(const std::string& name, std::string usage);

  std::string program_;
  std::string argumentsSynopsis_, argumentsDetails_;
  std::map<std::string, Flag> flags_;
  std::vector<std::string> args_;
};

// The program's own flag set.
FlagSet& CommandLine();

}  // namespace flags
