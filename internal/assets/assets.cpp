/*
 * Finds the game's files by path and picks, for an image key, the file that best fits the settings
 * of the moment. Set indexes the archive once: aliases_ leads from a short key to the path with
 * the size suffix, and sizeInfo_ holds what that suffix says. An image lookup then walks Folders
 * from first to last and, within a folder, tries the key with one attribute after another; the
 * first hit wins. Device, language and censored flag are read anew at each lookup, so a change
 * needs no new Set.
 */
#include "internal/assets/assets.h"

#include <utility>

#include "base/current.h"
#include "base/fatal.h"
#include "internal/assets/names.h"
#include "internal/lang/lang.h"

namespace assets {
namespace {

std::string WithAttribute(std::string key, std::string_view attribute) {
  // An empty attribute gives the bare key without '@', which is how the last entry of
  // VariantAttributes reaches the plain image.
  if (attribute.empty()) return key;
  key += '@';
  key += attribute;
  return key;
}

// The pad-specific prefix of the gamepad variants.
std::string_view PadPrefix(input::GamepadType type) {
  switch (type) {
    case input::GamepadTypeNintendoSwitch:
      return "ns";
    case input::GamepadTypePlayStation:
      return "ps";
    case input::GamepadTypeXbox:
      return "xb";
    default:
      return "";
  }
}

// The normalised interface language: its full text and its base language.
std::pair<std::string, std::string> LanguageAttributes() {
  const languagetag::Language normalized = lang::Normalize(lang::Get());
  return {normalized.String(), normalized.Base()};
}

}  // namespace

base::Result<> Store::Set(Archive assets, const MetadataByPath& metadata) {
  // The new maps are built aside and moved in after the last point of failure, so a bad metadata
  // path leaves the old contents whole.
  std::map<std::string, data::AssetMetadata, std::less<>> imageMetadata;
  for (const auto& [path, record] : metadata) {
    std::optional<std::string> name = MetadataImageName(path);
    if (!name) return base::Fail("assets: invalid image metadata: %s", path);
    imageMetadata[*name] = record;
  }
  // Of two files with the same short key, the later path in byte order wins.
  std::map<std::string, std::string, std::less<>> aliases;
  std::map<std::string, SizeAndRepeatInfo, std::less<>> sizeInfo;
  for (const auto& [path, bytes] : assets) {
    std::optional<ImageFileName> parsed = ParseSizeSuffixWithExt(path);
    // A file without a size suffix gets no alias; VariantPath finds it by adding ".png" to the
    // key.
    if (!parsed) continue;
    const std::string key = WithAttribute(parsed->Name, parsed->Attribute);
    aliases[key] = path;
    sizeInfo[key] = {parsed->Width, parsed->Height, parsed->Loop ? RepeatTypeLoop : RepeatTypePingPong};
  }
  assets_ = std::move(assets);
  aliases_ = std::move(aliases);
  sizeInfo_ = std::move(sizeInfo);
  imageMetadata_ = std::move(imageMetadata);
  // Both caches go by archive path, and the same path may hold another image in the new archive.
  images_.clear();
  failedImages_.clear();
  return {};
}

const FileBytes& Store::GetResource(std::string_view path) const {
  auto it = assets_.find(path);
  if (it == assets_.end()) base::Fatalf("assets: resource not found: %s", path);
  return it->second;
}

bool Store::Exists(std::string_view path) const { return assets_.contains(path); }

std::vector<std::string> Store::Folders() const {
  std::vector<std::string> folders;
  if (!altImageDir_.empty()) folders.push_back(altImageDir_);
  folders.emplace_back(ImagesFolder);
  return folders;
}

input::State& Store::Input() const { return input_ ? *input_ : input::TheInput(); }

std::vector<std::string> Store::VariantAttributes() const {
  // The order is the priority. For an uncensored build with a PlayStation pad in the bottom-action
  // style and a normalised language of en-US it gives psgamepad_bottom_action,
  // gamepad_bottom_action, psgamepad, gamepad, en-US, en and the empty attribute. A pad type
  // without a prefix only has the same names tried twice.
  std::vector<std::string> attributes;
  if (censored_) attributes.emplace_back("censored");
  input::State& in = Input();
  const input::Device keyDevice = in.LastKeyDevice();
  if (keyDevice == input::DeviceKeyboard) attributes.emplace_back("keyboard");
  if (keyDevice == input::DeviceGamepad) {
    const std::string prefix(PadPrefix(in.GetGamepadType()));
    const input::GamepadStyle style = in.CurrentGamepadStyle();
    if (style == input::GamepadStyleRightAction) {
      attributes.push_back(prefix + "gamepad_right_action");
      attributes.emplace_back("gamepad_right_action");
    } else if (style == input::GamepadStyleBottomAction) {
      attributes.push_back(prefix + "gamepad_bottom_action");
      attributes.emplace_back("gamepad_bottom_action");
    }
    attributes.push_back(prefix + "gamepad");
    attributes.emplace_back("gamepad");
  }
  auto [full, base] = LanguageAttributes();
  attributes.push_back(full);
  attributes.push_back(base);
  attributes.emplace_back();
  return attributes;
}

std::optional<std::string> Store::VariantPath(std::string_view folder, std::string_view key) const {
  for (const std::string& attribute : VariantAttributes()) {
    const std::string candidate = WithAttribute(JoinPath(folder, key), attribute);
    auto alias = aliases_.find(candidate);
    std::string path = alias != aliases_.end() ? alias->second : candidate + ".png";
    if (images_.contains(path) || assets_.contains(path)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> Store::LocalizedImagePath(std::string_view key) const {
  // The folder outranks the attribute: a plain image in the alternative folder is taken before a
  // language variant in "images".
  for (const std::string& folder : Folders()) {
    if (std::optional<std::string> path = VariantPath(folder, key)) return path;
  }
  return std::nullopt;
}

std::optional<SizeAndRepeatInfo> Store::SizeInfoIn(std::string_view folder, std::string_view key) const {
  const std::string joined = JoinPath(folder, key);
  auto [full, base] = LanguageAttributes();
  // Device attributes are not tried here, and only size-suffixed files are in sizeInfo_, so a key
  // can have an image but no size.
  std::vector<std::string> candidates;
  if (censored_) candidates.push_back(WithAttribute(joined, "censored"));
  candidates.push_back(WithAttribute(joined, full));
  candidates.push_back(WithAttribute(joined, base));
  candidates.push_back(joined);
  for (const std::string& candidate : candidates) {
    if (auto it = sizeInfo_.find(candidate); it != sizeInfo_.end()) return it->second;
  }
  return std::nullopt;
}

std::optional<SizeAndRepeatInfo> Store::GetLocalizedSizeAndRepeatInfo(std::string_view key) const {
  // The alternative folder answers only when it has the key; otherwise "images".
  for (const std::string& folder : Folders()) {
    if (std::optional<SizeAndRepeatInfo> info = SizeInfoIn(folder, key)) return info;
  }
  return std::nullopt;
}

bool Store::ExistsIn(std::string_view folder, std::string_view key) const {
  const std::string joined = JoinPath(folder, key);
  const std::string full = LanguageAttributes().first;
  // Only the plain key and the full language count here, so the search is narrower than
  // VariantPath's: an image present just as a gamepad variant is reported absent.
  return aliases_.contains(joined) || aliases_.contains(WithAttribute(joined, full)) ||
         assets_.contains(joined + ".png") || assets_.contains(WithAttribute(joined, full) + ".png");
}

bool Store::ImageExists(std::string_view key) const {
  for (const std::string& folder : Folders()) {
    if (ExistsIn(folder, key)) return true;
  }
  return false;
}

const data::AssetMetadata& Store::GetMetadata(std::string_view imageName) const {
  const data::AssetMetadata* found = FindMetadata(imageName);
  if (found == nullptr) base::Fatalf("assets: image metadata not found: %s", imageName);
  return *found;
}

const data::AssetMetadata* Store::FindMetadata(std::string_view imageName) const {
  // The returned pointer, like the reference GetMetadata returns, is into the map and holds only
  // until the next successful Set.
  auto it = imageMetadata_.find(imageName);
  return it == imageMetadata_.end() ? nullptr : &it->second;
}

namespace {
base::Current<State> current;
}  // namespace

PLAYER_CURRENT_STATE_FUNCTIONS(State, current)

}  // namespace assets
