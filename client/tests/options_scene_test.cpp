// The options screen: which rows it shows to whom, and, in a window with
// input fed through the platform, what its widgets do when clicked: the
// packets the admin buttons send, the frame limit, the debug flag, the
// volume and the way back. Leaves options.png in the build tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "raylib.h"
#include "render/gui.h"
#include "render/renderer.h"
#include "scene/options.h"
#include "scene_window_env.h"

namespace options_scene_test {
namespace {

using namespace client::scene::options;
using client::renderer::GuiEntity;
using client::renderer::GuiText;
using client::renderer::Point;
using client::renderer::rl;
namespace gui = client::renderer::gui;

// Wraps a key in angle brackets, so "fps_limit" comes back as "<fps_limit>". Expected texts can
// then tell translated keys from literal ones: the admin row's "Admin actions" and button labels
// appear unmarked.
std::string marked(std::string_view key) { return "<" + std::string(key) + ">"; }

// Buttons and plain texts give their visible text. Every other widget gives "", which is why the
// slider and checkbox slots read "" in the expected rows.
std::string text_of(const GuiEntity& entity) {
    if (const auto* text = std::get_if<GuiText>(&entity)) return text->text;
    if (const auto* button = std::get_if<gui::Button>(&entity)) return button->label.text;
    return "";
}

// What one row must look like: its kind, its top-left corner, its line height and the texts of its
// widgets in order.
struct ExpectedRow {
    OptionsRowKind kind;
    Point at;
    float line_height;
    std::vector<std::string> texts;  // of the labels and buttons, in order; "" for other widgets
};

TEST(OptionsRows, AdminRowOnlyForAdministrators) {
    // The three settings rows start at y 128 and step down by 64, each 60 high.
    const std::vector<ExpectedRow> settings{
        {OptionsRowKind::Volume, {64, 128}, 60, {"<master_volume>", "", ""}},
        {OptionsRowKind::FpsLimit, {64, 192}, 60, {"<fps_limit>", "", ""}},
        {OptionsRowKind::DebugWindow, {64, 256}, 60, {"<debug_window>", "", ""}},
    };
    // The admin list copies the player list and appends one row, so administrators see the same
    // first three rows plus the admin row at y 384 with a 48 line height.
    std::vector<ExpectedRow> with_admin = settings;
    with_admin.push_back(
        {OptionsRowKind::Admin, {64, 384}, 48, {"Admin actions", "", "Generate 100 cards", "", "Generate 10000 gold"}});

    for (const bool admin : {false, true}) {
        // Names the failing pass, since both passes share the same assertions.
        SCOPED_TRACE(admin ? "admin" : "player");
        const std::vector<OptionsRow> rows = options_rows(0, admin, marked);
        const std::vector<ExpectedRow>& expected = admin ? with_admin : settings;
        // A fatal assertion, so a wrong count never indexes past the end of `expected`.
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].kind, expected[i].kind) << "row " << i;
            EXPECT_EQ(rows[i].at, expected[i].at) << "row " << i;
            EXPECT_EQ(rows[i].line_height, expected[i].line_height) << "row " << i;
            std::vector<std::string> texts;
            for (const GuiEntity& entity : rows[i].entities) texts.push_back(text_of(entity));
            EXPECT_EQ(texts, expected[i].texts) << "row " << i;
        }
    }
}

TEST(OptionsRows, ControlsKeepTheirStateNamesAndStartValues) {
    const std::vector<OptionsRow> rows = options_rows(0, false, marked);
    ASSERT_EQ(rows.size(), 3u);
    // std::get throws if the widget at kRowControl is not a slider, so a wrong widget kind fails
    // the test. The window tests look up this widget's state in the renderer by this name.
    const auto& volume = std::get<gui::Slider>(rows[0].entities[kRowControl]);
    EXPECT_EQ(volume.name, kVolumeSlider);
    const auto& fps = std::get<gui::Checkbox>(rows[1].entities[kRowControl]);
    EXPECT_EQ(fps.name, kFpsLimitCheckbox);
    // The window tests rely on this value: after the first frame the frame-limit box must read
    // true before any click.
    EXPECT_TRUE(fps.initial) << "start-up limits the frame rate";
    const auto& debug = std::get<gui::Checkbox>(rows[2].entities[kRowControl]);
    EXPECT_EQ(debug.name, kDebugCheckbox);
    EXPECT_FALSE(debug.initial);
}

// ---- In a window ---------------------------------------------------------------------

class WindowOptionsScene : public scene_test::WindowSceneTest {
  protected:
    void SetUp() override {
        WindowSceneTest::SetUp();
        // Stops here when the base set-up skipped the test or failed, so no renderer state is
        // touched without a window.
        if (IsSkipped() || HasFatalFailure()) return;
        auto& r = rl();
        // As start-up leaves them.
        r.checkboxes.erase(std::string(kFpsLimitCheckbox));
        r.checkboxes.erase(std::string(kDebugCheckbox));
        // The volume test places the knob from this 0.3 value, so the two must agree.
        r.gui_slider_set(kVolumeSlider, false, 0.3f);
        services_.app->set_state(AppStateKind::Options);
    }
    void TearDown() override {
        // A click in these tests can change the frame limit and the master volume, so both are put
        // back for the tests that follow.
        SetTargetFPS(0);  // the other window tests run unlimited
        SetMasterVolume(1.0f);
    }

    void draw() { scene_.render(); }
    void next_frame() {
        scene_test::frame([this] { draw(); });
    }
    void click(Point at) {
        scene_test::click(at, [this] { draw(); });
    }

    // The centre of the widget at `index` in the row of `kind`, as laid out now.
    Point widget_centre(OptionsRowKind kind, std::size_t index) {
        // Measures with the renderer's own translator rather than `marked`, so the widths match
        // the labels the scene actually draws.
        const auto trans = [](std::string_view key) { return rl().trans(key); };
        // Always lays out the admin row, even when the app's flag is off, so a position can be
        // taken before the grant arrives.
        for (const OptionsRow& row : options_rows(0, true, trans)) {
            if (row.kind != kind) continue;
            // Only the advance of each result is read here; the row is measured from its own
            // corner and line height.
            const auto measured = client::renderer::gui_render_entities(rl(), row.entities, false, true, row.at.x,
                                                                        row.at.y, row.line_height);
            float x = row.at.x;
            // Adds up the widths of the widgets before `index`. With advances 100 and 40, widget
            // 1's centre is at at.x + 100 + 20.
            for (std::size_t i = 0; i < index; ++i) x += measured.results[i].advance;
            // Vertically the centre is half the line height below the row's top, e.g. 128 + 60 / 2
            // = 158 for the volume row.
            return {x + measured.results[index].advance / 2, row.at.y + row.line_height / 2};
        }
        // Reports the miss but still returns the origin, so the calling test goes on and fails on
        // its own checks.
        ADD_FAILURE() << "no such row";
        return {};
    }

    scene_test::SceneServices services_;
    OptionsScene scene_{services_.container};
};

struct GrantCase {
    const char* name;
    std::size_t button;
    std::vector<std::uint8_t> packet;  // variant index, then the compact amount
};

// Each pass expects only its own packet. The gold case therefore depends on the cards packet no
// longer being in the list that sent_packet_bytes returns.
TEST_F(WindowOptionsScene, EachAdminButtonSendsExactlyOneGrant) {
    const GrantCase cases[] = {
        {"Generate 100 cards", kRowGenCards, {0x00, 0x64}},
        {"Generate 10000 gold", kRowGenGold, {0x01, 0xFB, 0x10, 0x27}},
    };
    services_.app->set_admin(true);
    // One frame with the flag set, so the admin row exists before the first click.
    next_frame();
    for (const GrantCase& grant : cases) {
        SCOPED_TRACE(grant.name);
        click(widget_centre(OptionsRowKind::Admin, grant.button));
        next_frame();  // holding nothing: no repeat
        EXPECT_EQ(services_.sent_packet_bytes(), std::vector<std::vector<std::uint8_t>>{grant.packet});
    }
}

TEST_F(WindowOptionsScene, AdminRowAnswersFromTheFrameAfterTheGrant) {
    // The position is taken while the app still has no admin flag.
    const Point gold = widget_centre(OptionsRowKind::Admin, kRowGenGold);
    click(gold);
    EXPECT_TRUE(services_.sent_packet_bytes().empty()) << "a player without the flag has no admin row";

    services_.app->set_admin(true);  // as ServerSettings does, from the network thread
    // The same point after the grant: one packet, so the row answers in the next clicked frame.
    click(gold);
    EXPECT_EQ(services_.sent_packet_bytes().size(), 1u);
}

TEST_F(WindowOptionsScene, FrameLimitCheckboxSwitchesBetweenLimitedAndUnlimited) {
    const Point box = widget_centre(OptionsRowKind::FpsLimit, kRowControl);
    // The first frame writes the box's initial true into the renderer's checkbox map.
    next_frame();
    ASSERT_TRUE(rl().checkboxes.at(std::string(kFpsLimitCheckbox)));

    click(box);
    EXPECT_FALSE(rl().checkboxes.at(std::string(kFpsLimitCheckbox)));
    // Unchecking records an unlimited target of 0; checking again restores kLimitedFps.
    EXPECT_EQ(rl().target_fps, 0) << "F3 reads the renderer's record";

    click(box);
    EXPECT_TRUE(rl().checkboxes.at(std::string(kFpsLimitCheckbox)));
    EXPECT_EQ(rl().target_fps, kLimitedFps);
}

TEST_F(WindowOptionsScene, DebugCheckboxFlipsTheFlagInsteadOfSettingIt) {
    // The flag and the box now disagree. A box that set the flag from its own value would leave it
    // true; the expectations below show it being inverted each click.
    services_.app->toggle_debug();  // F1 turned the overlay on; the box still shows it off
    next_frame();
    click(widget_centre(OptionsRowKind::DebugWindow, kRowControl));
    EXPECT_TRUE(rl().checkboxes.at(std::string(kDebugCheckbox)));
    EXPECT_FALSE(services_.app->debug());

    click(widget_centre(OptionsRowKind::DebugWindow, kRowControl));
    EXPECT_FALSE(rl().checkboxes.at(std::string(kDebugCheckbox)));
    EXPECT_TRUE(services_.app->debug());
}

TEST_F(WindowOptionsScene, VolumeKnobDraggedToTheFarLeftSilences) {
    const Point row = widget_centre(OptionsRowKind::Volume, kRowControl);
    // With the value 0.3 the knob sits 60 px right of the track's left end, at row.x − 40.
    const Point knob{row.x - 100 + 0.3f * 200, row.y};  // 200-wide track, knob centred on the value
    next_frame();
    scene_test::move_mouse(knob);
    scene_test::left_button(true);
    next_frame();
    // The pointer ends 250 px left of the centre, 150 px past the track's left end, so the value
    // clamps to 0.
    scene_test::move_mouse({row.x - 250, row.y});
    next_frame();
    scene_test::left_button(false);
    next_frame();
    EXPECT_EQ(GetMasterVolume(), 0.0f);
    EXPECT_EQ(rl().sliders.at(std::string(kVolumeSlider)).value, 0.0f);
    // Releasing the button ends the drag.
    EXPECT_FALSE(rl().sliders.at(std::string(kVolumeSlider)).dragging);
}

TEST_F(WindowOptionsScene, BackReturnsToTheMainMenu) {
    // Builds and measures the back button as a 70-high widget at x 64, then clicks its centre at y
    // 35.
    const GuiEntity back = client::renderer::gui_big_button_no_border(0, rl().trans("back"));
    const float width = client::renderer::gui_render_entity(rl(), back, false, true, 64, 0, 70).advance;
    click({64 + width / 2, 35});
    EXPECT_EQ(services_.app->get_state().state.kind, AppStateKind::MainMenu);
}

TEST_F(WindowOptionsScene, Screenshot) {
    services_.app->set_admin(true);
    next_frame();
    // Hovering draws the gold button in its hovered state. The check below confirms that hovering
    // alone sends nothing.
    scene_test::move_mouse(widget_centre(OptionsRowKind::Admin, kRowGenGold));  // one button hovered
    scene_test::screenshot("options.png", BLACK, [this] { draw(); });
    EXPECT_TRUE(services_.sent_packet_bytes().empty());
}

}  // namespace
}  // namespace options_scene_test
