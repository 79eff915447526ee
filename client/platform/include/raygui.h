/**********************************************************************************************
*
*   raygui.h - the raygui 4.0 subset of the Brasswick platform layer
*
*   The style table and the scroll panel, over raylib's public drawing and input calls.
*   Property values, defaults and signatures as raygui 4.0 (the companion of raylib 5.5).
*
**********************************************************************************************/
#ifndef RAYGUI_H
#define RAYGUI_H

#include "raylib.h"

#define RAYGUI_VERSION "4.0"

#ifndef RAYGUIAPI
#define RAYGUIAPI
#endif

#define RAYGUI_MAX_CONTROLS 16       // Controls in the style table
#define RAYGUI_MAX_PROPS_BASE 16     // Properties every control has
#define RAYGUI_MAX_PROPS_EXTENDED 8  // Properties specific to a control

typedef enum
{
    STATE_NORMAL = 0,
    STATE_FOCUSED,
    STATE_PRESSED,
    STATE_DISABLED
} GuiState;

typedef enum
{
    TEXT_ALIGN_LEFT = 0,
    TEXT_ALIGN_CENTER,
    TEXT_ALIGN_RIGHT
} GuiTextAlignment;

typedef enum
{
    TEXT_ALIGN_TOP = 0,
    TEXT_ALIGN_MIDDLE,
    TEXT_ALIGN_BOTTOM
} GuiTextAlignmentVertical;

typedef enum
{
    TEXT_WRAP_NONE = 0,
    TEXT_WRAP_CHAR,
    TEXT_WRAP_WORD
} GuiTextWrapMode;

typedef enum
{
    DEFAULT = 0,  // Setting a base property here sets it for every control
    LABEL,
    BUTTON,
    TOGGLE,
    SLIDER,
    PROGRESSBAR,
    CHECKBOX,
    COMBOBOX,
    DROPDOWNBOX,
    TEXTBOX,
    VALUEBOX,
    SPINNER,
    LISTVIEW,
    COLORPICKER,
    SCROLLBAR,
    STATUSBAR
} GuiControl;

typedef enum
{
    BORDER_COLOR_NORMAL = 0,
    BASE_COLOR_NORMAL,
    TEXT_COLOR_NORMAL,
    BORDER_COLOR_FOCUSED,
    BASE_COLOR_FOCUSED,
    TEXT_COLOR_FOCUSED,
    BORDER_COLOR_PRESSED,
    BASE_COLOR_PRESSED,
    TEXT_COLOR_PRESSED,
    BORDER_COLOR_DISABLED,
    BASE_COLOR_DISABLED,
    TEXT_COLOR_DISABLED,
    BORDER_WIDTH,
    TEXT_PADDING,
    TEXT_ALIGNMENT
} GuiControlProperty;

typedef enum
{
    TEXT_SIZE = 16,
    TEXT_SPACING,
    LINE_COLOR,
    BACKGROUND_COLOR,
    TEXT_LINE_SPACING,
    TEXT_ALIGNMENT_VERTICAL,
    TEXT_WRAP_MODE
} GuiDefaultProperty;

typedef enum
{
    ARROWS_SIZE = 16,
    ARROWS_VISIBLE,
    SCROLL_SLIDER_PADDING,
    SCROLL_SLIDER_SIZE,
    SCROLL_PADDING,
    SCROLL_SPEED
} GuiScrollBarProperty;

typedef enum
{
    LIST_ITEMS_HEIGHT = 16,
    LIST_ITEMS_SPACING,
    SCROLLBAR_WIDTH,
    SCROLLBAR_SIDE
} GuiListViewProperty;

#define SCROLLBAR_LEFT_SIDE 0
#define SCROLLBAR_RIGHT_SIDE 1

#if defined(__cplusplus)
extern "C" {
#endif

RAYGUIAPI void GuiLock(void);           // Stop controls reacting to input
RAYGUIAPI void GuiUnlock(void);         // Let controls react again
RAYGUIAPI bool GuiIsLocked(void);       // Controls locked
RAYGUIAPI void GuiSetState(int state);  // State of the following controls (GuiState)
RAYGUIAPI int GuiGetState(void);        // Current control state

RAYGUIAPI void GuiSetStyle(int control, int property, int value);  // Set a style property
RAYGUIAPI int GuiGetStyle(int control, int property);              // Get a style property
RAYGUIAPI void GuiLoadStyleDefault(void);                          // Restore the default style

RAYGUIAPI int GuiScrollPanel(Rectangle bounds, const char *text, Rectangle content, Vector2 *scroll,
                             Rectangle *view);  // Scroll panel: wheel and bars move scroll, view is the visible area

#if defined(__cplusplus)
}
#endif

#endif  // RAYGUI_H
