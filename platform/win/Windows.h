#pragma once
// Everything of the window layer in one include.

#include "WinTypes.h"
#include "Input.h"
#include "Message.h"
#include "Paint.h"
#include "Process.h"
#include "Region.h"
#include "Screen.h"
#include "Window.h"
#include "menu/Menu.h"
#include "shell/ShellNotify.h"
#include "clipboard/Clipboard.h"
#include "edit/AcceleratorTable.h"
#include "edit/Edit.h"
#include "resources/Resources.h"
// gdi: the gdi layer's umbrella header goes on the next line.
#include "gdi/Gdi.h"
