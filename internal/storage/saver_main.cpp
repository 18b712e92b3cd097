// Saves progress, one version after the other: COUNT versions, or until
// killed when no count is given. The crash test runs it with the cloud
// folder and the first version and kills it; the two-savers test runs two
// of them with a count into one folder.
#include <cstdio>
#include <cstdlib>

#include "internal/storage/crash_payload.h"
#include "internal/storage/storage.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: storage_saver CLOUD_FOLDER FIRST_VERSION [COUNT]\n");
    return 2;
  }
  storage::SetCloudStoragePath(argv[1]);
  const int64_t first = std::atoll(argv[2]);
  const int64_t count = argc == 4 ? std::atoll(argv[3]) : -1;
  for (int64_t version = first; count < 0 || version < first + count; ++version) {
    std::string payload = storage::crash::Payload(version);
    auto saved = storage::SaveProgress(std::span(reinterpret_cast<const uint8_t*>(payload.data()), payload.size()));
    if (!saved) {
      std::fprintf(stderr, "%s\n", saved.error().Message().c_str());
      return 1;
    }
    if (version == first) {  // tell the crash test that this run has saved once
      std::fputs("saved\n", stdout);
      std::fflush(stdout);
    }
  }
  return 0;
}
