/*
 * Puts a scene manager over scripted services so that a test can drive portrait scenes tick by
 * tick. Start builds a new manager and runs its first tick, Tick advances it by one, and Tap arms
 * a button before ticking, so the press can act within that call.
 */
#include "internal/sceneimpl/testing/scene_fixture.h"

#include "internal/data/project.h"

namespace sceneimpl::testing {

PortraitSceneTest::PortraitSceneTest() = default;

PortraitSceneTest::~PortraitSceneTest() {
  // The scenes go before the widgets' registry and the services.
  manager.reset();
}

Services PortraitSceneTest::MakeServices() { return Services{input, sounds, widgets, volumes, titles, cloudSave}; }

void PortraitSceneTest::Start(std::unique_ptr<scene::Scene> first, std::vector<std::string> tags,
                              std::vector<std::pair<std::string, std::string>> names, std::vector<uint8_t> progress,
                              int64_t width, int64_t height) {
  // The old manager goes before the list of its scenes' widgets is cleared. Forget also drops
  // whatever `first` made while it was constructed, so only widgets made later can be found.
  manager.reset();
  widgets.Forget();
  project = scene::TestProject(3, names);
  project.Game->GameKey = "sky isles";
  project.Game->System->Vibration = projectVibration;
  manager = std::make_unique<scene::Manager>(width, height, 0, poster, "1.0.0",
                                             scene::ManagerServices{&host, &input, nullptr, {}});
  manager->Init(requester, project, std::move(progress), std::nullopt, std::nullopt);
  manager->SetLanguage(languagetag::Language::MustParse("en"));
  manager->SetTags(std::move(tags));
  manager->InitScene(std::move(first));
  Tick();
}

void PortraitSceneTest::Tick() {
  devices.Tick();
  manager->UpdateInput();
  // A failure leaves Tick only; the calling test runs on.
  ASSERT_TRUE(manager->Update().has_value());
}

void PortraitSceneTest::Tap(ScriptedButton* button) {
  ASSERT_NE(button, nullptr);
  button->Tapped = true;
  Tick();
}

}  // namespace sceneimpl::testing
