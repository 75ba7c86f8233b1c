#pragma once

// Tests that need the window system run on Qt's offscreen platform unless another one is chosen.
// Call before the window system starts.
void UseOffscreenPlatformUnlessChosen();
