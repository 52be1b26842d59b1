"""The Japanese input method in the drill's answer box, as a child with Mozc
switched on meets it: the digits being composed are marked in the box and
look different from committed ones; the first Enter only commits; a
full-width answer is judged right.

Run by input_method_test.sh inside a session of ibus with Mozc.
Usage: input_method_test.py TEXTS_JSON [SHOT]
"""
import json
import os
import subprocess
import sys
import time

TEXTS = json.load(open(sys.argv[1], encoding="utf-8"))
KEEP = sys.argv[2] if len(sys.argv) > 2 else ""
DRILL = TEXTS["drill"]
TWIPS = 15


def fail(message):
    print("FAIL:", message, file=sys.stderr)
    if KEEP:
        subprocess.run(["import", "-window", "root", KEEP + ".failed.png"])
        print("the screen then:", KEEP + ".failed.png", file=sys.stderr)
    sys.exit(1)


def wait_for(what, condition, seconds=30, fatal=True):
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            if not fatal:
                return None
            fail("timed out waiting until " + what)
        time.sleep(0.05)


def window(title):
    """The client area (x, y, w, h) of the window with the title, if shown
    (the program is the only one on its X server)."""
    listing = subprocess.run(["wmctrl", "-l", "-p"], capture_output=True, text=True).stdout
    for line in listing.splitlines():
        parts = line.split(None, 4)
        if len(parts) == 5 and parts[4] == title:
            info = subprocess.run(["xwininfo", "-id", parts[0]], capture_output=True, text=True).stdout
            if "IsViewable" not in info:
                return None
            field = {k.strip(): v.strip() for k, _, v in (l.partition(":") for l in info.splitlines())}
            return (int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"]),
                    int(field["Width"]), int(field["Height"]))
    return None


def area(client, control, inset=0):
    left, top, width, height = DRILL["controls"][control]["rect"]
    return (client[0] + left // TWIPS + inset, client[1] + top // TWIPS + inset,
            width // TWIPS - 2 * inset, height // TWIPS - 2 * inset)


def screen(keep=""):
    png = subprocess.run(["import", "-window", "root", "png:-"], capture_output=True, check=True).stdout
    if keep:
        with open(keep, "wb") as f:
            f.write(png)
    return png


def crop(png, rect):
    """The pixels of a screenshot in rect as RGB bytes."""
    x, y, w, h = rect
    return subprocess.run(["convert", "png:-", "-crop", f"{w}x{h}+{x}+{y}", "+repage", "rgb:-"],
                          input=png, capture_output=True, check=True).stdout


def pixels(rect, keep=""):
    """The screen's pixels in rect as RGB bytes."""
    return crop(screen(keep), rect)


def differing(a, b):
    return sum(1 for i in range(0, min(len(a), len(b)), 3) if a[i:i + 3] != b[i:i + 3])


def dark(data):
    return sum(1 for i in range(0, len(data), 3) if max(data[i:i + 3]) < 90)


def red(data):
    return sum(1 for i in range(0, len(data), 3) if data[i] > 200 and data[i + 1] < 60 and data[i + 2] < 60)


def settled(rect, quiet=0.6, seconds=30):
    """Waits until the area has not changed for longer than any animation step."""
    deadline = time.monotonic() + seconds
    last, since = pixels(rect), time.monotonic()
    while time.monotonic() - since < quiet:
        if time.monotonic() > deadline:
            fail("timed out waiting for the window to come to rest")
        time.sleep(0.1)
        now = pixels(rect)
        if now != last:
            last, since = now, time.monotonic()
    return last


def key(*keys):
    subprocess.run(["xdotool", "key", *keys], check=True)


def main():
    wait_for("the selection window comes", lambda: window(TEXTS["selection"]["title"]), 60)
    # The focus is on the first course button as the window comes.
    key("Return")
    client = wait_for("the drill window comes", lambda: window(DRILL["title"]), 60)
    box = area(client, "syou(0)", inset=3)
    speech = area(client, "PiPiSerif")
    mascot = area(client, "Image1", inset=2)
    # The left arc of the red ring round the quotient box.
    ring = (client[0] + 3720 // TWIPS, client[1] + 960 // TWIPS, 10, 25)
    asking = settled(speech)

    subprocess.run(["xdotool", "type", "--delay", "60", "1"], check=True)
    composing = wait_for("the composed digit shows in the box",
                         lambda: (lambda p: p if dark(p) > 30 else None)(pixels(box, KEEP)))
    key("Return")
    committed = wait_for("the digit is committed",
                         lambda: (lambda p: p if p != composing else None)(pixels(box)))
    marked = differing(composing, committed)
    print(f"pixels of the box that differ between composing and committed: {marked}")
    if marked < 20:
        fail(f"composing text looks like committed text ({marked} pixels differ)")
    if dark(committed) < 30:
        fail("the committed digit is not in the box")
    if settled(speech, quiet=1.0) != asking or red(pixels(ring)) >= 10:
        fail("the first Enter answered: it should only commit the composed digit")

    # Full-width quotients 1 to 9 in turn, each composed, committed and
    # answered: the right one brings up the red ring, a wrong one makes the
    # mascot talk.
    digit, tries = 1, 0
    while digit <= 9:
        if digit > 1 or tries > 0:
            # Mozc's window of suggestions may have taken the focus: a click
            # in the box, as a child would, brings it back.
            x, y, w, h = box
            subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"], check=True)
            key("End", "BackSpace")
            wait_for("the box is empty", lambda: dark(pixels(box)) < 20)
            subprocess.run(["xdotool", "type", "--delay", "60", str(digit)], check=True)
            before = wait_for("the composed digit", lambda: (lambda p: p if dark(p) > 30 else None)(pixels(box)))
            key("Return")
            wait_for("the digit is committed", lambda: pixels(box) != before)
        resting = settled(mascot, quiet=1.5)
        said = pixels(speech)
        key("Return")

        pressed = [time.monotonic()]

        def reaction():
            png = screen()
            if red(crop(png, ring)) >= 10:
                return "right"
            if crop(png, mascot) != resting or crop(png, speech) != said:
                return "wrong"
            # After a few answers Mozc may keep an Enter for itself: it is pressed again.
            if time.monotonic() - pressed[0] > 3:
                key("Return")
                pressed[0] = time.monotonic()
            return None

        verdict = wait_for("the mascot reacts to the answer", reaction, seconds=20, fatal=False)
        if verdict is None:
            # Now and then Mozc keeps the box's digit and every Enter for
            # itself: the child clicks into the box and gives the answer again.
            tries += 1
            print(f"the full-width quotient {digit}: no reaction, given again")
            if tries == 3:
                fail("timed out waiting until the mascot reacts to the answer, three times")
            continue
        tries = 0
        print(f"the full-width quotient {digit}: {verdict}")
        if verdict == "right":
            return
        settled(speech)
        digit += 1
    fail("no full-width quotient from 1 to 9 was judged right")


main()
