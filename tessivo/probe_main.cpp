// tessivo_probe: prints an animation's nodes and sprites over a time range.
//
//   tessivo_probe DIR ID [--from T] [--to T] [--step T] [--type oneshot|loop|freeze]
//                 [--image ID=W,H,COUNT,loop|pingpong]...
//
// Documents are read from DIR/<id>.json; images not given by --image are
// one cell of 0 x 0. The animation is updated with the player's step and
// printed at the first update at or past each step from --from to --to.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "tessivo/animation.h"
#include "tessivo/probe.h"

namespace {

class FolderHost : public tessivo::AssetInterface, public tessivo::AnimationManagerInterface {
 public:
  explicit FolderHost(std::string dir) : dir_(std::move(dir)) {}
  std::map<std::string, tessivo::ImageInfo> images;

  std::shared_ptr<const tessivo::AnimationData> GetAnimation(std::string_view id) override {
    std::string path = dir_ + "/" + std::string(id) + ".json";
    std::ifstream file(path, std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "tessivo_probe: cannot open %s\n", path.c_str());
      return nullptr;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto doc = tessivo::ReadAnimation(text.str());
    if (!doc) {
      std::fprintf(stderr, "%s: %s\n", path.c_str(), doc.error().Message().c_str());
      return nullptr;
    }
    return std::make_shared<tessivo::AnimationData>(std::move(*doc));
  }
  tessivo::ImageInfo GetImageInfo(std::string_view id) override {
    auto it = images.find(std::string(id));
    return it != images.end() ? it->second : tessivo::ImageInfo{0, 0, 1, 1, tessivo::kRepeatTypePingPong};
  }
  void AddAnimation(std::unique_ptr<tessivo::Animation> a) override {
    std::printf("  emitted %s\n", a->ID().c_str());
  }
  AssetInterface& Assets() override { return *this; }
  void HandleEvent(tessivo::Animation&, const tessivo::AnimationEvent& e) override {
    std::printf("  event %s at frame %lld\n", e.Name.c_str(), static_cast<long long>(e.FrameNo));
  }
  double UniformRandom() override { return std::uniform_real_distribution<double>(0, 1)(generator_); }

 private:
  std::string dir_;
  std::mt19937_64 generator_{1};
};

bool ParseImage(const std::string& spec, FolderHost* host) {
  size_t eq = spec.find('=');
  if (eq == std::string::npos) return false;
  long long w, h, n;
  char repeat[16] = {0};
  if (std::sscanf(spec.c_str() + eq + 1, "%lld,%lld,%lld,%15s", &w, &h, &n, repeat) != 4) return false;
  std::string r = repeat;
  if (r != "loop" && r != "pingpong") return false;
  host->images[spec.substr(0, eq)] =
      tessivo::ImageInfo{w, h, n, 1, r == "loop" ? tessivo::kRepeatTypeLoop : tessivo::kRepeatTypePingPong};
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: tessivo_probe DIR ID [--from T] [--to T] [--step T] [--type oneshot|loop|freeze] "
               "[--image ID=W,H,COUNT,loop|pingpong]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  FolderHost host(argv[1]);
  std::string id = argv[2], type = "freeze";
  double from = 0, to = 30, step = 0.49;
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--from") {
      from = std::atof(value.c_str());
    } else if (arg == "--to") {
      to = std::atof(value.c_str());
    } else if (arg == "--step") {
      step = std::atof(value.c_str());
    } else if (arg == "--type") {
      type = value;
    } else if (arg == "--image") {
      if (!ParseImage(value, &host)) return Usage();
    } else {
      return Usage();
    }
  }
  if (!(step > 0)) return Usage();
  auto animation = tessivo::Animation::New(host, id, type, {}, tessivo::NewTarget(0, 0), 1);
  if (!animation) {
    std::fprintf(stderr, "%s\n", animation.error().Message().c_str());
    return 1;
  }
  tessivo::Animation& a = **animation;
  try {
    // Laid out after every update, as the player does, so that events and
    // emissions show; printed at each step of the range.
    double next = from;
    std::vector<tessivo::Sprite> sprites = a.CreateSprites(true, 0, 2147483647);
    while (next <= to + 1e-9) {
      if (a.Time() + 1e-9 >= next) {
        std::fputs(tessivo::DescribeLayout(a, sprites).c_str(), stdout);
        while (next <= a.Time() + 1e-9) next += step;
        continue;
      }
      if (!a.IsPlaying()) break;
      a.Update();
      sprites = a.CreateSprites(true, 0, 2147483647);
    }
  } catch (const base::Panic& p) {
    std::fprintf(stderr, "%s\n", p.what());
    return 1;
  }
  return 0;
}
