"""What the end-to-end tests share: sessions of the tests' own (an X server with a window manager, a
headless sway or weston, a session bus and the accessibility bus), the program's windows in them,
synthetic input, the screen's pixels, faulty peers, and bounded waits."""
