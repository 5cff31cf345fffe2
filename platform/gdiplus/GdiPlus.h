#pragma once
// The 2-D drawing layer in one include: graphics, bitmaps and images,
// brushes, pens, fonts, string formats, paths and image attributes, all in
// namespace Gdiplus.

#include "gdiplus/Bitmap.h"
#include "gdiplus/Brush.h"
#include "gdiplus/Color.h"
#include "gdiplus/Font.h"
#include "gdiplus/FontFamily.h"
#include "gdiplus/GdiplusStartup.h"
#include "gdiplus/GdiplusTypes.h"
#include "gdiplus/Graphics.h"
#include "gdiplus/GraphicsPath.h"
#include "gdiplus/Image.h"
#include "gdiplus/ImageAttributes.h"
#include "gdiplus/LinearGradientBrush.h"
#include "gdiplus/Pen.h"
#include "gdiplus/SolidBrush.h"
#include "gdiplus/StringFormat.h"
