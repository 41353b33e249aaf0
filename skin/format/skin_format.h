#pragma once
// The skin file: the colours and textures of one look of the program's windows.
//
// A skin file (".skn") is plain UTF-8 text, one entry per line:
//
//     BrimvaultSkin 1                 first line: magic word and format version
//     ; a comment                     lines starting with ';' and blank lines are skipped
//     name = Green purple             the skin's display name (any text)
//     window.texture = brushed        a texture: none | brushed | glass
//     window.top = #A9DB93            a colour: '#' and six hexadecimal digits (RRGGBB)
//
// Keys are the members of `Skin` below, written with dots (window.top, button.hot.top ...).
// Every colour key is required, each key may appear once; blanks around keys and values are
// ignored. A file with an unknown key, a bad value, a missing or repeated key, or without
// the first line is refused as a whole, with the line number in the error text.
// Gradients run from top to bottom; "brushed" adds fine horizontal streaks to the window
// and page backgrounds, "glass" a lighter band over their upper part.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bv::skin {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class Texture { None, Brushed, Glass };

// How far the texture moves a background colour at most (each channel, either way).
inline constexpr int kBrushedAmplitude = 8;
inline constexpr int kGlassLift = 24;

struct Gradient {
    Rgb top, bottom;
};

struct Skin {
    std::string name;
    Texture windowTexture = Texture::None;
    Gradient window;          // client area of a top-level window
    Rgb windowText;           // labels and check box texts on the window
    Gradient page;            // body of the tab control and of the pages on it
    Rgb pageText;
    Gradient tab;             // a tab that is not selected
    Rgb tabText;
    Gradient tabActive;       // the selected tab
    Rgb tabActiveText;
    Rgb tabBorder;
    Rgb groupBorder;          // group box frame and caption
    Rgb groupText;
    Gradient button;          // push buttons, the drop-down list face, the spin buttons
    Gradient buttonHot;       // under the mouse
    Gradient buttonPressed;
    Rgb buttonBorder;
    Rgb buttonText;
    Rgb checkBox;             // inside of check boxes
    Rgb checkBorder;
    Rgb checkMark;
    Rgb field;                // edit boxes and list boxes
    Rgb fieldText;
    Rgb fieldBorder;
    Rgb selection;            // selected line of a list, the drop-down list and menus
    Rgb selectionText;
    Rgb progressTrack;
    Gradient progressBar;
    Gradient panel;           // the overlay panels
    Rgb panelBorder;
    Rgb panelText;
    Rgb menu;                 // popup menus
    Rgb menuText;
    Rgb menuBorder;
    Rgb link;                 // a label that opens something
    Rgb linkHot;
    Rgb disabledText;
};

struct ParseResult {
    std::optional<Skin> skin;
    std::string error;        // empty on success
};

ParseResult ParseSkin(std::string_view text);

// Writes a skin back in the file format (ParseSkin of the result gives the same skin).
std::string FormatSkin(const Skin& skin);

// Relative luminance and contrast ratio as the web accessibility guidelines define them.
double RelativeLuminance(Rgb c);
double ContrastRatio(Rgb a, Rgb b);

// Colour between a (t = 0) and b (t = 1).
Rgb Mix(Rgb a, Rgb b, double t);
// Each channel moved by delta, clamped to 0..255.
Rgb Shift(Rgb c, int delta);

}  // namespace bv::skin
