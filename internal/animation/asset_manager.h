// The animation files and images of the game's asset store as the Tessivo
// library and its sprite drawer ask for them: documents "animations/" + id +
// ".json", images and their cell layouts "animations/" + id.
//
// Each document is parsed once and kept; it is parsed again only when the
// store's bytes for it change (a new archive). Image answers depend on the
// language, the image folder and the input device, so they are kept only
// while a KeptImageLookups lives (a drawing pass, during which none of these
// change): a pass of many sprites of one image looks it up once.
//
//   animation::AssetManager assets(assets::CurrentState().Assets);
//   auto document = assets.GetAnimation("effects/fire");   // parsed once
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/load/file_bytes.h"
#include "tessivo/screen.h"
#include "tessivo/tree.h"

namespace assets {
class Store;
}

namespace animation {

class AssetManager final : public tessivo::AssetInterface, public tessivo::VeskelAssetInterface {
 public:
  explicit AssetManager(assets::Store& store);
  ~AssetManager() override;
  AssetManager(const AssetManager&) = delete;
  AssetManager& operator=(const AssetManager&) = delete;

  // The document of "animations/" + id + ".json"; null for a missing file
  // (a saved game may name one), and for a file that does not parse, which
  // is logged as "animation: <path>: error=<the reader's text> len=<the
  // file's bytes>".
  std::shared_ptr<const tessivo::AnimationData> GetAnimation(std::string_view id) override;
  // The cell layout of the image "animations/" + id: its size information's
  // cells, else the whole image as one cell (so also for size information of
  // a zero cell width or height). The empty id and a missing or undecodable
  // image answer zeros.
  tessivo::ImageInfo GetImageInfo(std::string_view id) override;
  // The store's image "animations/" + id; null for a missing or undecodable
  // one, which draws nothing.
  veskel::Image* GetImage(std::string_view id) override;
  // Whether the store has the file "animations/" + id + ".json".
  bool AnimationExists(std::string_view id) const;

  // While one lives, GetImageInfo and GetImage keep their answers; when the
  // last one ends they are let go.
  class KeptImageLookups {
   public:
    explicit KeptImageLookups(AssetManager& assets);
    ~KeptImageLookups();
    KeptImageLookups(const KeptImageLookups&) = delete;
    KeptImageLookups& operator=(const KeptImageLookups&) = delete;

   private:
    AssetManager& assets_;
  };

 private:
  struct Document {
    load::FileBytes bytes;  // what it was parsed from (a share of the archive)
    std::shared_ptr<const tessivo::AnimationData> data;
  };
  // The store's image of the id; null where GetImage answers null.
  std::shared_ptr<veskel::Image> FindImage(std::string_view id);

  struct ImageLookup {
    std::shared_ptr<veskel::Image> image;
    tessivo::ImageInfo info;
    bool hasInfo = false;
  };
  // Hashes and compares ids as views, so a lookup makes no text.
  struct IDHash {
    using is_transparent = void;
    size_t operator()(std::string_view id) const { return std::hash<std::string_view>()(id); }
  };
  ImageLookup& Lookup(std::string_view id);

  assets::Store& store_;
  std::unordered_map<std::string, Document, IDHash, std::equal_to<>> documents_;
  std::unordered_map<std::string, ImageLookup, IDHash, std::equal_to<>> images_;
  // The lookup asked for last: the sprites of a pass mostly name one image
  // after another of the same id.
  std::string lastID_;
  ImageLookup* last_ = nullptr;
  int keeping_ = 0;  // KeptImageLookups alive
};

}  // namespace animation
