// A mission scene in a headless game, stepped frame by frame at 60 frames a second, with
// the class-level state of every game class put back to its first-run values.
#pragma once

#include "ads/GoogleAdMobController.h"
#include "aircraft/Aircraft_Handle.h"
#include "aircraft/HeliController.h"
#include "aircraft/rayCast.h"
#include "app/App.h"
#include "app/SceneList.h"
#include "audio/MyAudioSettings.h"
#include "audio/PlaySound.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/scenes/Scenes.h"
#include "frontend/Store_Manager.h"
#include "game/SavedKeys.h"
#include "missions/Game_Manager.h"
#include "missions/getPosition.h"

#include <gtest/gtest.h>

#include "app/GameClasses.h"

#include <memory>
#include <string>
#include <variant>

namespace gametest {

/// A fresh program start for the class-level fields, with a quiet log.
inline void resetClassState() {
    app::resetClassState();
    engine::Log::setEcho(false);
    engine::Log::clear();
}

/// Reads a field of a behaviour by its listed name (private ones too), as scripts do.
template <class T> T* fieldPtr(engine::Component& c, const char* name) {
    engine::FieldFinder f(name);
    c.fields(f);
    return f.as<T>();
}

template <class T> T fieldOf(engine::Component& c, const char* name) {
    T* p = fieldPtr<T>(c, name);
    EXPECT_NE(p, nullptr) << "no field " << name;
    return p ? *p : T{};
}

class MissionTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;
    static constexpr int kLevel1 = 2;

    void SetUp() override {
        resetClassState();
        app::Options o;
        o.headless = true;
        o.prefs = ":memory:";
        o.seedSet = true;
        game = std::make_unique<app::Game>(o, nullptr, sceneList());
    }
    void TearDown() override {
        game.reset();
        engine::TouchInput::resetAll();
        engine::InputFeed::reset();
    }

    /// The scenes in build order; tests may put Level1 at another index. "Level1" starts
    /// parked on the ground here: these tests fly from a standing start.
    virtual std::vector<engine::SceneEntry> sceneList() {
        auto list = app::buildList();
        list[kLevel1].build = app::buildLevel1Parked;
        return list;
    }

    void load(int planeNumber = 0, int index = kLevel1) {
        Store_Manager::plane_number = planeNumber;
        game->loadFirstScene(index);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine::InputFeed::beginFrame();
            game->frame(kFrame);
        }
    }
    void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    /// A press of the back key: down for one frame, up in the next.
    void backKey() {
        engine::InputFeed::beginFrame();
        engine::InputFeed::keyDown(engine::Key::Escape);
        game->frame(kFrame);
        engine::InputFeed::beginFrame();
        engine::InputFeed::keyUp(engine::Key::Escape);
        game->frame(kFrame);
    }

    HeliController& heli() { return *HeliController::instance; }
    Game_Manager& gm() { return *Game_Manager::instance; }
    PlaySound& sound() { return *PlaySound::instance; }
    engine::AudioSystem& audio() { return *engine::AudioSystem::current(); }
    engine::World& world() { return game->world(); }
    bool shown(const char* name) { return world().find(name) != nullptr; }
    engine::Slider& throttle() { return *heli().Throttle; }
    void setThrottle(float v) { throttle().setValueFromUser(v); }
    float height() { return heli().transform().position().y; }
    void setHeight(float y) {
        engine::Vec3 p = heli().transform().position();
        p.y = y;
        heli().transform().setPosition(p);
    }

    std::unique_ptr<app::Game> game;
};

} // namespace gametest
