#pragma once

// The resource id of the window's icon, shared by the resource script and the window class. The
// lowest icon id is also the one the desktop shows for the program's file.
#define GRVX3_WINDOW_ICON 1
