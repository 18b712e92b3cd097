// The player: plays the game whose data folder is the first argument after
// the flags ("player [flags] [data folder]"; the working folder when none).
#include "main/console.h"
#include "main/entry.h"
#include "main/services.h"

int main(int argc, char** argv) {
  player::AttachParentConsole();
  const player::Startup startup = player::RunStartupStep("3141590");
  player::RunEntry(startup, player::Arguments(argc, argv),
                          [](const std::string& buildVersion, const std::vector<std::string>& args) {
                            return player::NewShell(buildVersion, args, player::GameScenes());
                          });
}
