#!/usr/bin/python3
"""window_capture.visible_windows while other windows come and go, as
Wine's do while a program starts or ends under it: a window named for the
test stays up, and a second client makes and destroys windows all the
while; every search must find the named window and no other (a plain
xdotool search stopped at an X error in about one search in twelve here).

  window_search_test.py

Needs DISPLAY (a private Xvfb) and xdotool.
"""

import ctypes
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(__file__))
import window_capture  # noqa: E402

TITLE = "window search test"
SEARCHES = 60
# The churn: this many windows made, then destroyed, then a short pause.
# Without the pause nearly every second search stopped at an X error here.
CHURN_WINDOWS, CHURN_PAUSE = 50, 0.001


def xlib():
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    for name in ("XMapWindow", "XDestroyWindow", "XStoreName"):
        getattr(x11, name).argtypes = [ctypes.c_void_p, ctypes.c_ulong] + ([ctypes.c_char_p] if name == "XStoreName"
                                                                         else [])
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def churn(x11, stop):
    """Makes and destroys windows until `stop` is set."""
    display = x11.XOpenDisplay(None)
    root = x11.XDefaultRootWindow(display)
    while not stop.is_set():
        windows = [x11.XCreateSimpleWindow(display, root, 0, 0, 8, 8, 0, 0, 0) for _ in range(CHURN_WINDOWS)]
        x11.XSync(display, 0)
        for window in windows:
            x11.XDestroyWindow(display, window)
        x11.XSync(display, 0)
        time.sleep(CHURN_PAUSE)
    x11.XCloseDisplay(display)


def main():
    if not os.environ.get("DISPLAY"):
        print(__doc__)
        return 2
    x11 = xlib()
    display = x11.XOpenDisplay(None)
    if not display:
        print("window_search: cannot open the display %r" % os.environ["DISPLAY"])
        return 1
    named = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0)
    x11.XStoreName(display, named, TITLE.encode())
    x11.XMapWindow(display, named)
    x11.XSync(display, 0)
    stop = threading.Event()
    churner = threading.Thread(target=churn, args=(x11, stop))
    churner.start()
    failures = []
    try:
        for _ in range(SEARCHES):
            try:
                found = window_capture.visible_windows(TITLE)
            except RuntimeError as e:
                failures.append(str(e))
                continue
            if found != [str(named)]:
                failures.append("the search found %s, not the window %d" % (found, named))
    finally:
        stop.set()
        churner.join()
        x11.XDestroyWindow(display, named)
        x11.XCloseDisplay(display)
    for failure in failures:
        print(failure)
    if not failures:
        print("window_search: %d searches found the window" % SEARCHES)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
