#include "internal/data/project.h"

namespace data {


namespace {

int64_t MasterVolume(const std::map<std::string, Audio, std::less<>>& volumes, std::string_view name) {
  const auto found = volumes.find(name);
  return found == volumes.end() ? MaxVolume : found->second.Volume;
}

}  // namespace

base::Result<> ReadProject(std::string_view bytes, Project& out) { return easymsgpack::Unmarshal(bytes, out); }

int64_t Game::BGMMasterVolume(std::string_view name) const { return MasterVolume(Audios.BGMs, name); }

int64_t Game::SEMasterVolume(std::string_view name) const { return MasterVolume(Audios.SEs, name); }

std::shared_ptr<MessageStyle> Game::CreateDefaultMessageStyle() const {
  auto style = std::make_shared<MessageStyle>();
  style->TypingEffectDelay = 1;
  return style;
}

std::shared_ptr<MessageStyle> Game::CreateChoicesMessageStyle() const { return std::make_shared<MessageStyle>(); }

std::shared_ptr<const MessageStyle> Game::MessageStyleOrDefault(int64_t id) const {
  if (id > 0) {
    for (const auto& style : MessageStyles) {
      if (style && style->ID == id) return style;
    }
  }
  return CreateDefaultMessageStyle();
}

}  // namespace data

EASYMSGPACK_DEFINE_RECORD(data::TileSet);
EASYMSGPACK_DEFINE_RECORD(data::Audio);
EASYMSGPACK_DEFINE_RECORD(data::Audios);
EASYMSGPACK_DEFINE_RECORD(data::Hint);
EASYMSGPACK_DEFINE_RECORD(data::CommonEvent);
EASYMSGPACK_DEFINE_RECORD(data::Title);
EASYMSGPACK_DEFINE_RECORD(data::InitialPlayerState);
EASYMSGPACK_DEFINE_RECORD(data::VariableItem);
EASYMSGPACK_DEFINE_RECORD(data::VariableData);
EASYMSGPACK_DEFINE_RECORD_READER(data::System);
EASYMSGPACK_DEFINE_RECORD(data::CharacterAnim);
EASYMSGPACK_DEFINE_RECORD(data::PictureAnim);
EASYMSGPACK_DEFINE_RECORD(data::MessageStyle);
EASYMSGPACK_DEFINE_RECORD(data::CreditsSection);
EASYMSGPACK_DEFINE_RECORD(data::Credits);
EASYMSGPACK_DEFINE_RECORD(data::AssetMetadata);
EASYMSGPACK_DEFINE_RECORD_READER(data::Game);
EASYMSGPACK_DEFINE_RECORD_READER(data::Project);
