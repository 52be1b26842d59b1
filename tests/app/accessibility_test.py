"""The real program as a screen reader meets it, through the accessibility bus.

Runs inside a session bus of its own on a private X server (see
accessibility_test.sh): starts the accessibility bus, starts the program with Qt's
accessibility switched on, then plays one drill problem reading only the
accessible tree and the events it sends. It checks that the mascot's
sentences reach the bus as they are said, that the pictures of the mascot and
the answer boxes carry names, and that the buttons and the problem's numbers
are readable, enough to answer a problem without seeing the screen.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import program_texts
from checklist import check, failures, summary

TEXTS = program_texts.load(sys.argv[2])
SELECTION = TEXTS["selection"]
DRILL = TEXTS["drill"]
SELECTION_TITLE = SELECTION["title"]
DRILL_TITLE = DRILL["title"]
PORTRAIT = SELECTION["controls"]["Image1"]["accessibleName"]
MASCOT = DRILL["controls"]["Image1"]["accessibleName"]
QUOTIENT_BOX = DRILL["controls"]["syou(0)"]["accessibleName"]
REMAINDER_BOX = DRILL["controls"]["syou(1)"]["accessibleName"]
ANSWER_BOXES = {QUOTIENT_BOX, REMAINDER_BOX}
DRILL_BUTTONS = {DRILL["controls"][b]["text"] for b in ("Command1", "Command2", "Command3")}
# A line break reaches assistive technology as a bare line feed.
GREETING = TEXTS["greeting"].replace("\r\n", "\n")
COURSES = TEXTS["courses"]
COURSE = COURSES[1]
CHOSEN = COURSE + TEXTS["choiceEnding"]
ASK = TEXTS["asking"]
PRAISE = TEXTS["right"]

def start_bus():
    # Asking the session bus for the accessibility bus's address starts it
    # (at-spi2-core's bus launcher, activated by D-Bus); it ends with the session.
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        probe = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], capture_output=True)
        if probe.returncode == 0:
            return
        time.sleep(0.2)
    sys.exit("the accessibility bus does not start")


def main():
    binary = sys.argv[1]
    start_bus()
    # Imported once the bus is there: pyatspi connects to it on import.
    import pyatspi
    from gi.repository import GLib

    events = []  # (kind, role, text) in the order the bus delivered them

    def on_event(event):
        try:
            role = event.source.getRole()
        except Exception:
            role = None
        if event.type.startswith("object:text-changed:insert"):
            events.append(("insert", role, str(event.any_data)))
        elif event.type.startswith("object:property-change:accessible-name"):
            events.append(("name", role, str(event.any_data)))

    pyatspi.Registry.registerEventListener(
        on_event, "object:text-changed:insert", "object:property-change:accessible-name")
    context = GLib.MainContext.default()

    def pump(seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.pending():
                context.iteration(False)
            time.sleep(0.02)

    def wait_for(what, condition, seconds=60):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            pump(0.1)
            result = condition()
            if result:
                return result
        check(False, "in time: " + what)
        raise SystemExit(finish())

    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == "fuwapomu":
                return app
        return None

    def window(title):
        app = application()
        if app is None:
            return None
        for w in app:
            if w is not None and w.name == title and w.getState().contains(pyatspi.STATE_SHOWING):
                return w
        return None

    def descendants(node):
        out = []
        for child in node:
            if child is not None:
                out.append(child)
                out.extend(descendants(child))
        return out

    # Roles are compared as at-spi's role values: their names change between
    # versions (a "push button" is called "button" from at-spi 2.56 on).
    def showing(nodes, role):
        return [n for n in nodes if n.getRole() == role and n.getState().contains(pyatspi.STATE_SHOWING)]

    def said(text):
        return any(kind == "insert" and role == pyatspi.ROLE_LABEL and t == text for kind, role, t in events)

    def centre(node):
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x + e.width // 2, e.y + e.height // 2

    run_dir = tempfile.mkdtemp(prefix="fuwapomu-a11y-")
    os.chmod(run_dir, 0o700)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_RUNTIME_DIR=run_dir,
               QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(run_dir, "program.log"), "w+")
    program = subprocess.Popen([binary], cwd=run_dir, env=env, stdout=log, stderr=subprocess.STDOUT)

    def finish():
        if program.poll() is None:
            program.terminate()
            program.wait(10)
        if failures:
            log.seek(0)
            print("program output:\n" + log.read())
        log.close()
        shutil.rmtree(run_dir, ignore_errors=True)
        return summary()

    # The course selection: the greeting is announced, the portrait and the
    # three course buttons are readable.
    selection = wait_for("the course selection window on the bus", lambda: window(SELECTION_TITLE), 60)
    wait_for("the greeting announced", lambda: said(GREETING))
    nodes = descendants(selection)
    check(any(n.name == PORTRAIT for n in showing(nodes, pyatspi.ROLE_IMAGE)), "the portrait is the picture " + PORTRAIT)
    buttons = {n.name: n for n in showing(nodes, pyatspi.ROLE_PUSH_BUTTON)}
    check(all(c in buttons for c in COURSES), "the three course buttons read their captions: %s" % sorted(buttons))
    speech = [n for n in showing(nodes, pyatspi.ROLE_LABEL) if n.name == GREETING]
    check(len(speech) == 1 and speech[0].queryText().getText(0, -1) == GREETING,
          "the speech label holds the greeting as its name and its text")

    # Choosing a course through the button's own action, as a screen reader does.
    buttons[COURSE].queryAction().doAction(0)
    wait_for("the choice confirmed aloud", lambda: said(CHOSEN))

    drill = wait_for("the drill window on the bus", lambda: window(DRILL_TITLE))
    wait_for("the first question announced", lambda: said(ASK))
    nodes = descendants(drill)
    boxes = {n.name: n for n in showing(nodes, pyatspi.ROLE_TEXT)}
    check(set(boxes) == ANSWER_BOXES, "the answer boxes are named %s: %s" % (sorted(ANSWER_BOXES), sorted(boxes)))
    check(any(n.name == MASCOT for n in showing(nodes, pyatspi.ROLE_IMAGE)), "the mascot is the picture " + MASCOT)
    check(DRILL_BUTTONS <= {n.name for n in showing(nodes, pyatspi.ROLE_PUSH_BUTTON)}, "the drill's buttons read their captions")

    # The problem as a reader finds it: the two numbers left and right of ÷.
    labels = showing(nodes, pyatspi.ROLE_LABEL)
    numbers = sorted((centre(n)[0], int(n.name)) for n in labels if re.fullmatch(r"[0-9]+", n.name))
    check(len(numbers) == 2, "the problem's two numbers are readable: %s" % numbers)
    if len(numbers) != 2:
        raise SystemExit(finish())
    dividend, divisor = numbers[0][1], numbers[1][1]

    # Answered with the keyboard into the boxes the reader named; Enter may
    # come while the mascot still talks and be dropped, so it is repeated.
    for name, value in ((QUOTIENT_BOX, dividend // divisor), (REMAINDER_BOX, dividend % divisor)):
        x, y = centre(boxes[name])
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)
        wait_for("the focus in the box " + name,
                 lambda: boxes[name].getState().contains(pyatspi.STATE_FOCUSED))
        subprocess.run(["xdotool", "type", str(value)], check=True)
        wait_for("%d typed into the box %s" % (value, name),
                 lambda: boxes[name].queryText().getText(0, -1) == str(value))
    end = time.monotonic() + 60
    while not said(PRAISE) and time.monotonic() < end:
        subprocess.run(["xdotool", "key", "Return"], check=True)
        pump(1.5)
    check(said(PRAISE), "%d ÷ %d answered through the named boxes: the praise is announced" % (dividend, divisor))
    check(program.poll() is None, "the program is still running")
    raise SystemExit(finish())


if __name__ == "__main__":
    main()
