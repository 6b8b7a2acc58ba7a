#!/usr/bin/env python3
"""A guest window, as tally.c: the first run opens a window that counts the
keys typed in it, kept in the window's private memory; Esc closes it."""
import os
import struct
import sys

here = os.path.dirname(os.path.realpath(__file__))
sys.path[:0] = [here, os.path.join(here, "..", "python")]
import wyndrell_guest as wg  # noqa: E402

TOP, LEFT, BOTTOM, RIGHT = 8, 25, 13, 55
EVENT_KEY, SCAN_ESC = 1, 1
ATTRIBUTE = 0x1E  # yellow on blue, as the program draws guest windows


def draw(guest, count):
    guest.write_text(TOP + 1, LEFT + 2, ATTRIBUTE, " Keys typed: %-10d " % count)
    guest.write_text(TOP + 3, LEFT + 2, ATTRIBUTE, " Esc closes the window ")


def main():
    try:
        guest = wg.start()
    except wg.ChannelError:
        print("pytally: run me from Wyndrell", file=sys.stderr)
        return 2
    window = guest.window.handle
    count = 0
    if window == 0:
        status, window = guest.open_window(TOP, LEFT, BOTTOM, RIGHT, " Tally ", 4)
        if status != wg.OK:
            guest.finish("")
            return 0
        guest.write_memory(window, 0, struct.pack("<i", count))
    else:
        status, data = guest.read_memory(window, 0, 4)
        if status == wg.OK and data and len(data) == 4:
            count = struct.unpack("<i", data)[0]
        kind, scan = guest.window.event[0], guest.window.event[4]
        if guest.window.pending and kind == EVENT_KEY and scan == SCAN_ESC:
            guest.close_window(window)
            guest.finish(str(count))
            return 0
        if guest.window.pending and kind == EVENT_KEY:
            count += 1
            guest.write_memory(window, 0, struct.pack("<i", count))
    draw(guest, count)
    guest.finish("")
    return 0


if __name__ == "__main__":
    sys.exit(main())
