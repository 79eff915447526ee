#pragma once

// The GUI toolkit: immediate-mode widgets drawn through the renderer. Scenes
// describe their widgets every frame, draw them, and react to what each one
// reports in the same frame. Only a little state lives on in the renderer
// (RlBackend), under names the scenes choose: slider and checkbox values,
// text-input contents, scroll offsets, the open windows, and the GUI layer in
// which each widget was first seen.
//
// GUI layers. gui_layer counts the open modal windows. A widget reacts to the
// mouse only while the layer it was first drawn in is the current one, so
// whatever was on screen before a modal window opened goes inert until the
// window closes, and what is first drawn inside the window reacts. Sliders
// and checkboxes react at any layer.
//
// Index                                                         header
//   1. Widgets as values: GuiEntity, GuiText, GuiResult,        gui_entity.h
//      constructors (gui_text, gui_big_button, ...), identity
//   2. Laying widgets out: gui_render_entity,                   gui_layout.h
//      gui_render_entities, layers, wrapping, right-to-left
//   3. How each widget draws and reacts                         gui_widgets.h
//   4. Windows: AnimatedWindow, gui_render_window               gui_window.h
//      (gui_create_window, gui_remove_window: RlBackend)
//   5. Text inputs: gui_render_text_input, editing              gui_text_input.h
//   6. Scroll panels: gui_render_scroll_panel, the wheel        gui_scroll.h
//   7. State kept between frames: TextInputState,               gui_state.h
//      ScrollPanelState, HoveredItem (held by RlBackend)
//
// Everything here runs on the window's thread, like the renderer itself.

#include "render/gui_entity.h"
#include "render/gui_layout.h"
#include "render/gui_scroll.h"
#include "render/gui_state.h"
#include "render/gui_text_input.h"
#include "render/gui_widgets.h"
#include "render/gui_window.h"
