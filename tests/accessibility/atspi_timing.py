#!/usr/bin/python3
"""A screen reader hears each digit of a pass as its tone starts.

With the Tone Entry focused, Play is pressed through AT-SPI for the digits of MARY (4197, four
tones of half a second); the Tone Entry's selection changes are taken from the accessibility
bus as they come, and the sound from the tests' pipe sink (SONARITH_TEST_FIFO). Each of the
four changes must come within 50 ms of its tone's start as heard. Exits 77 when there is no
sink to hear.
"""
import os
import sys
import threading
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_walk as walk  # noqa: E402

RATE = 96000
FRAME = 4  # 16-bit stereo
BLOCK = 1024  # the frames the pipe sink writes at a time, each as its time to sound begins
TONE = 0.5


class Recorder(threading.Thread):
    """Reads the pipe sink's FIFO as it is written; when each frame was heard."""

    def __init__(self, fifo):
        super().__init__(daemon=True)
        self.fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:  # what waited in the FIFO before is not this test's
            while os.read(self.fd, 1 << 16):
                pass
        except BlockingIOError:
            pass
        os.set_blocking(self.fd, True)
        self.data = bytearray()
        self.origin = None  # the clock when frame 0 was heard
        self.running = True

    def run(self):
        while self.running:
            chunk = os.read(self.fd, 1 << 16)
            now = time.monotonic()
            self.data += chunk
            frames = len(self.data) // FRAME
            # The last whole block read began to sound no later than now.
            last_block = (frames // BLOCK - 1) * BLOCK
            if last_block >= 0:
                origin = now - last_block / RATE
                self.origin = origin if self.origin is None else min(self.origin, origin)

    def first_sound(self, threshold=1000):
        samples = memoryview(bytes(self.data)).cast("h")
        for i in range(0, len(samples), 2):
            if abs(samples[i]) > threshold:
                return i // 2
        return None


def main():
    fifo = os.environ.get("SONARITH_TEST_FIFO")
    if not fifo or not os.path.exists(fifo):
        print("no test sink set up for the tests (the test command sets one up)")
        return 77
    app = walk.application()
    console = walk.window_named(app, "Sonarith Ver. 1.50")
    if console is None:
        sys.exit("the main window did not show")
    walk.give_focus("Sonarith Ver. 1.50")
    if walk.focus_on(console, "Data Entry", pyatspi.ROLE_TEXT):
        walk.key("ctrl+a")
        walk.type_text("MARY")
        time.sleep(0.5)
    # Loop Play off, so that one pass is heard; then the focus on the Tone Entry.
    loop = [n for n in walk.controls(console)
            if n.name.strip() == "Loop Play" and n.getRole() == pyatspi.ROLE_CHECK_BOX]
    if loop and loop[0].getState().contains(pyatspi.STATE_CHECKED):
        loop[0].queryAction().doAction(0)
    tone_entry = walk.focus_on(console, "Tone Entry", pyatspi.ROLE_TEXT)
    play = [n for n in walk.controls(console)
            if n.name.strip() == "Play" and n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    if tone_entry is None or not play:
        print("PROBLEM: no Tone Entry or Play")
        return 1
    time.sleep(1.0)

    recorder = Recorder(fifo)
    recorder.start()
    changes = []

    def selection_changed(event):
        if event.source is not None and event.source.name.strip() == "Tone Entry":
            changes.append(time.monotonic())

    pyatspi.Registry.registerEventListener(selection_changed, "object:text-selection-changed")
    pressed = []

    def press():
        pressed.append(time.monotonic())
        play[0].queryAction().doAction(0)  # a press that does not move the focus
        return False

    def end():
        pyatspi.Registry.stop()
        return False

    GLib.timeout_add(200, press)
    # The pass starts half a second after the press and lasts two seconds.
    GLib.timeout_add(200 + 500 + 2000 + 800, end)
    pyatspi.Registry.start()
    recorder.running = False

    focused = walk.focused(console)
    start = recorder.first_sound()
    if start is None or recorder.origin is None:
        print("PROBLEM: nothing was heard")
        return 1
    heard = [recorder.origin + start / RATE + k * TONE for k in range(4)]
    changes = [t for t in changes if t > pressed[0]]
    print("tones heard at (ms after the press): "
          + " ".join(f"{(t - pressed[0]) * 1000:.0f}" for t in heard))
    print("selection changes at (ms after the press): "
          + " ".join(f"{(t - pressed[0]) * 1000:.0f}" for t in changes))
    problems = []
    if len(changes) != 4:
        problems.append(f"{len(changes)} selection changes instead of 4")
    for k, (change, tone) in enumerate(zip(changes, heard)):
        if abs(change - tone) > 0.05:
            problems.append(f"digit {k + 1} was told {(change - tone) * 1000:.0f} ms from its tone")
    if focused is None or focused.name.strip() != "Tone Entry":
        problems.append("the Tone Entry lost the focus")
    for problem in problems:
        print(f"PROBLEM: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
