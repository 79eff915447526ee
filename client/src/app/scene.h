#pragma once

// What changes per frame: every scene, the application object and the
// animated objects implement some of these.

#include "app/app_state.h"

namespace client::app {

// Advances one frame; dt in seconds. The object is shared, so it guards its
// own state.
class Update {
  public:
    virtual ~Update() = default;
    virtual void update(float dt) = 0;
};

// Draws the object's share of the frame through the renderer, between
// BeginDrawing and EndDrawing.
class Render {
  public:
    virtual ~Render() = default;
    virtual void render() = 0;
};

// Advances one frame an object with a single owner.
class MutUpdate {
  public:
    virtual ~MutUpdate() = default;
    virtual void update(float dt) = 0;
};

// A screen: on display while is_applied accepts the application state.
class Scene : public Update, public Render {
  public:
    virtual bool is_applied(const AppState& state) const = 0;
};

}  // namespace client::app
