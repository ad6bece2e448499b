// Pictures of windows for a person to look at: a top-level window (a
// dialog, a property sheet with its tab row and current page, a message
// box) drawn off-screen with its classic frame and caption, every visible
// child painted through WM_PAINT, and the result encoded as PNG.
#pragma once

#include "platform/user/window.h"

#include <functional>
#include <string>
#include <vector>

namespace zelp::platform {

struct WindowPicture {
    LONG width = 0;
    LONG height = 0;
    std::vector<DWORD> pixels; // 0x00RRGGBB, top row first
};

// Repaints a window and its visible children (WM_ERASEBKGND and WM_PAINT,
// back to front) into its top-level window's surface.
ZELP_PLATFORM_API bool RepaintWindow(HWND window);

// Repaints a top-level window and its visible children and takes the
// picture with the window's frame and caption around it.
ZELP_PLATFORM_API bool PictureOfWindow(HWND window, WindowPicture& out, std::string* why = nullptr);

// A picture as the bytes of a PNG file (8-bit RGB), and back.
ZELP_PLATFORM_API bool EncodePicturePng(const WindowPicture& picture, std::vector<BYTE>& out,
                                        std::string* why = nullptr);
ZELP_PLATFORM_API bool DecodePicturePng(const BYTE* data, size_t size, WindowPicture& out,
                                        std::string* why = nullptr);

// How many pixels of two pictures of one size differ by more than
// tolerance in any channel (every pixel when the sizes differ).
ZELP_PLATFORM_API size_t PictureDifference(const WindowPicture& a, const WindowPicture& b,
                                           int tolerance);

// Called with a modal window when the script has nothing left to play,
// just before it closes (the moment a picture of it shows what the script
// made of it).  An empty function removes the hook.
ZELP_PLATFORM_API void SetWindowStallHook(std::function<void(HWND)> hook);

} // namespace zelp::platform
