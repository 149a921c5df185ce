// Identifiers of the program's Windows resources (logwright.rc).
#pragma once

#define LW_ICON_PROGRAM 1
#define LW_BITMAP_QUILL 2
#define LW_ICON_VIEW 3
#define LW_ICON_PROPERTY 4
#define LW_ICON_START 5
#define LW_ICON_CLOSE 6
#define LW_ICON_BROWSE 7
