// The windows' design, whatever toolkit draws them: sizes in pixels at 96
// dots per inch, which each toolkit scales to the screen.
#pragma once

namespace lw {

// frmMain: the status list above a bar of three buttons.
namespace main_design {
inline constexpr int kInitialWidth = 328;  // outer size when first shown
inline constexpr int kInitialHeight = 252;
inline constexpr int kMargin = 8;
inline constexpr int kButtonBar = 34;
inline constexpr int kButtonWidth = 97;
inline constexpr int kButtonHeight = 25;
// The status list never shrinks below a few rows.
inline constexpr int kMinimumListHeight = 48;
}  // namespace main_design

// frmProperty: four pages on a tab control above the OK and Cancel buttons.
namespace property_design {
inline constexpr int kClientWidth = 369;
inline constexpr int kClientHeight = 411;
inline constexpr int kMargin = 8;
inline constexpr int kButtonBar = 41;
inline constexpr int kShortEditWidth = 64;  // the extension edits
}  // namespace property_design

}  // namespace lw
