/*
 * Reads the project tree from msgpack bytes and answers small lookups on the Game inside it. Each
 * MsgpackFields overload ties key strings to the members of one record, and the macro lines at the
 * end define the codecs that the header declares as extern. ReadProject starts at Project, and the
 * nested records are reached through the member types. The lookups are const and change nothing in
 * the Game. The overloads return a deduced type, which cannot be used before the function body is
 * seen, so the macro lines have to stay below them.
 */
#include "internal/data/project.h"

#include "internal/easymsgpack/codec.h"

namespace data {

namespace {

// A listed name gives its stored volume unclamped, an unlisted one gives 100. An entry that is
// listed without a "volume" key counts as 0, not 100, because a missing key leaves the field zero.
// The maps use std::less<>, so the string_view is looked up without building a std::string.
int64_t MasterVolume(const std::map<std::string, Audio, std::less<>>& volumes, std::string_view name) {
  const auto found = volumes.find(name);
  return found == volumes.end() ? MaxVolume : found->second.Volume;
}

}  // namespace

// The caller has to check the result before using `out`. Even after success out.Game can be null,
// since a nil under "data" leaves the pointer null.
base::Result<> ReadProject(std::string_view bytes, Project& out) { return easymsgpack::Unmarshal(bytes, out); }
base::Result<> ReadProject(const easymsgpack::SharedBytes& bytes, Project& out) {
  return easymsgpack::Unmarshal(bytes, out);
}

// Music and sound effects are looked up in separate maps, so the same name can have a different
// volume in each.
int64_t Game::BGMMasterVolume(std::string_view name) const { return MasterVolume(Audios.BGMs, name); }

int64_t Game::SEMasterVolume(std::string_view name) const { return MasterVolume(Audios.SEs, name); }

// Each call makes a new object, so a change to it does not reach the project's styles or an
// earlier default. Its ID stays 0, an id that MessageStyleOrDefault never looks up.
std::shared_ptr<MessageStyle> Game::CreateDefaultMessageStyle() const {
  auto style = std::make_shared<MessageStyle>();
  style->TypingEffectDelay = 1;
  return style;
}

// Differs from the default style only in the typing delay, which is 0 here instead of 1.
std::shared_ptr<MessageStyle> Game::CreateChoicesMessageStyle() const { return std::make_shared<MessageStyle>(); }

std::shared_ptr<const MessageStyle> Game::MessageStyleOrDefault(int64_t id) const {
  // Without this check, an id of 0 would match a style whose "id" key was missing and so was left
  // at 0.
  if (id > 0) {
    for (const auto& style : MessageStyles) {
      // An entry can be null, because a nil in the file's list leaves a null pointer. The result
      // shares ownership with the project, so it stays valid for as long as the caller holds it.
      if (style && style->ID == id) return style;
    }
  }
  // The result is never null, but two calls with an unknown id return different objects, so styles
  // must not be compared by pointer.
  return CreateDefaultMessageStyle();
}

}  // namespace data

namespace data {

// The tag argument only selects the overload; its template argument lets the function be found in
// this namespace. The strings are the file format: a member can be renamed freely, but after
// changing a string the old key is skipped as unknown and the field stays zero without an error.
constexpr auto MsgpackFields(easymsgpack::RecordTag<TileSet>) {
  using easymsgpack::Field;
  return easymsgpack::Record<TileSet>("TileSet", Field("id", &TileSet::ID), Field("name", &TileSet::Name));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<Audio>) {
  return easymsgpack::Record<Audio>("Audio", easymsgpack::Field("volume", &Audio::Volume));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<Audios>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Audios>("Audios", Field("ses", &Audios::SEs), Field("bgms", &Audios::BGMs));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<Hint>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Hint>("Hint", Field("id", &Hint::ID), Field("commands", &Hint::Commands));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CommonEvent>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CommonEvent>("CommonEvent", Field("id", &CommonEvent::ID),
                                          Field("name", &CommonEvent::Name),
                                          Field("commands", &CommonEvent::Commands));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<Title>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Title>("Title", Field("mapId", &Title::MapID), Field("roomId", &Title::RoomID));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<InitialPlayerState>) {
  using easymsgpack::Field;
  using S = InitialPlayerState;
  return easymsgpack::Record<S>("InitialPlayerState", Field("image", &S::Image), Field("imageType", &S::ImageType),
                                Field("mapId", &S::MapID), Field("roomId", &S::RoomID), Field("x", &S::X),
                                Field("y", &S::Y));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<VariableItem>) {
  using easymsgpack::Field;
  return easymsgpack::Record<VariableItem>("VariableItem", Field("id", &VariableItem::ID),
                                           Field("name", &VariableItem::Name));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<VariableData>) {
  using easymsgpack::Field;
  return easymsgpack::Record<VariableData>("VariableData", Field("id", &VariableData::ID),
                                           Field("name", &VariableData::Name), Field("items", &VariableData::Items),
                                           Field("isFolded", &VariableData::IsFolded));
}

// The key "player" fills the member InitialPlayerState; here the key and the member name differ.
constexpr auto MsgpackFields(easymsgpack::RecordTag<System>) {
  using easymsgpack::Field;
  return easymsgpack::Record<System>(
      "System", Field("title", &System::Title), Field("player", &System::InitialPlayerState),
      Field("defaultLanguage", &System::DefaultLanguage), Field("gameName", &System::GameName),
      Field("screenshotMessage", &System::ScreenshotMessage), Field("titleTextColor", &System::TitleTextColor),
      Field("switches", &System::Switches), Field("variables", &System::Variables),
      Field("vibration", &System::Vibration), Field("allowPlayerDiagonalMove", &System::AllowPlayerDiagonalMove),
      Field("defaultInputMode", &System::DefaultInputMode), Field("supportWideMap", &System::SupportWideMap));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CharacterAnim>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CharacterAnim>(
      "CharacterAnim", Field("image", &CharacterAnim::Image), Field("imageType", &CharacterAnim::ImageType),
      Field("speed", &CharacterAnim::Speed), Field("finishTrigger", &CharacterAnim::FinishTrigger));
}

// Unlike CharacterAnim, this record has no "imageType", so such a key is skipped.
constexpr auto MsgpackFields(easymsgpack::RecordTag<PictureAnim>) {
  using easymsgpack::Field;
  return easymsgpack::Record<PictureAnim>("PictureAnim", Field("image", &PictureAnim::Image),
                                          Field("speed", &PictureAnim::Speed),
                                          Field("finishTrigger", &PictureAnim::FinishTrigger));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<MessageStyle>) {
  using easymsgpack::Field;
  return easymsgpack::Record<MessageStyle>(
      "MessageStyle", Field("id", &MessageStyle::ID), Field("name", &MessageStyle::Name),
      Field("typingEffectDelay", &MessageStyle::TypingEffectDelay),
      Field("soundEffect", &MessageStyle::SoundEffect), Field("characterAnim", &MessageStyle::CharacterAnim),
      Field("pictureAnim", &MessageStyle::PictureAnim));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<CreditsSection>) {
  using easymsgpack::Field;
  return easymsgpack::Record<CreditsSection>("CreditsSection", Field("header", &CreditsSection::Header),
                                             Field("headerColor", &CreditsSection::HeaderColor),
                                             Field("body", &CreditsSection::Body));
}

constexpr auto MsgpackFields(easymsgpack::RecordTag<Credits>) {
  return easymsgpack::Record<Credits>("Credits", easymsgpack::Field("sections", &Credits::Sections));
}

// No field of Game or Project leads to this record, so it is read on its own and not by
// ReadProject.
constexpr auto MsgpackFields(easymsgpack::RecordTag<AssetMetadata>) {
  using easymsgpack::Field;
  return easymsgpack::Record<AssetMetadata>("AssetMetadata", Field("passageTypes", &AssetMetadata::PassageTypes),
                                            Field("isAutoTile", &AssetMetadata::IsAutoTile));
}

// A member added to Game needs a line here too, or it silently keeps its default after reading.
constexpr auto MsgpackFields(easymsgpack::RecordTag<Game>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Game>(
      "Game", Field("gameKey", &Game::GameKey), Field("maps", &Game::Maps), Field("texts", &Game::Texts),
      Field("tables", &Game::Tables), Field("tileSets", &Game::TileSets), Field("audios", &Game::Audios),
      Field("hints", &Game::Hints), Field("items", &Game::Items), Field("combines", &Game::Combines),
      Field("commonEvents", &Game::CommonEvents), Field("system", &Game::System),
      Field("messageStyles", &Game::MessageStyles), Field("version", &Game::Version),
      Field("credits", &Game::Credits));
}

// The key "data" holds the Game. "version" occurs at this level and again inside Game, and the two
// are independent values.
constexpr auto MsgpackFields(easymsgpack::RecordTag<Project>) {
  using easymsgpack::Field;
  return easymsgpack::Record<Project>("Project", Field("version", &Project::Version),
                                      Field("data", &Project::Game));
}

}  // namespace data

// Each line pairs with an EXTERN line for the same record in the header. A new record needs both,
// and its MsgpackFields overload above.
EASYMSGPACK_DEFINE_RECORD(data::TileSet);
EASYMSGPACK_DEFINE_RECORD(data::Audio);
EASYMSGPACK_DEFINE_RECORD(data::Audios);
EASYMSGPACK_DEFINE_RECORD(data::Hint);
EASYMSGPACK_DEFINE_RECORD(data::CommonEvent);
EASYMSGPACK_DEFINE_RECORD(data::Title);
EASYMSGPACK_DEFINE_RECORD(data::InitialPlayerState);
EASYMSGPACK_DEFINE_RECORD(data::VariableItem);
EASYMSGPACK_DEFINE_RECORD(data::VariableData);
// System, Game and Project use the READER form of the macro, as they do in the header; the two
// sides must be changed together.
EASYMSGPACK_DEFINE_RECORD_READER(data::System);
EASYMSGPACK_DEFINE_RECORD(data::CharacterAnim);
EASYMSGPACK_DEFINE_RECORD(data::PictureAnim);
EASYMSGPACK_DEFINE_RECORD(data::MessageStyle);
EASYMSGPACK_DEFINE_RECORD(data::CreditsSection);
EASYMSGPACK_DEFINE_RECORD(data::Credits);
EASYMSGPACK_DEFINE_RECORD(data::AssetMetadata);
EASYMSGPACK_DEFINE_RECORD_READER(data::Game);
EASYMSGPACK_DEFINE_RECORD_READER(data::Project);
