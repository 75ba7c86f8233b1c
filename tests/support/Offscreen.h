#pragma once

// Tests that need the window system run on Qt's offscreen platform unless another one is chosen,
// with one screen of a desktop's size, 1920 by 1200 (DesktopScreen.json), on which the stored
// place of the main window lies whole at scale 1 and 2; the platform's own screen, 800 by 600,
// is smaller. Call before the window system starts.
void UseOffscreenPlatformUnlessChosen();
