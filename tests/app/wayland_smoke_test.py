"""The real program on a Wayland desktop, under weston's headless backend.

On a Wayland session the program goes through XWayland when it can (it places
its own windows, which a Wayland client cannot), and falls back to Wayland
itself when there is no XWayland. Two runs:

1. weston with XWayland, the program started as a desktop launcher would
   start it (WAYLAND_DISPLAY and DISPLAY set, no platform named): the course
   selection window shows on XWayland's display, a close request from there
   (the WM_DELETE_WINDOW message weston's window manager sends for the close
   box) makes the program say goodbye and end with status 0, and it prints
   nothing but the missing sound server.
2. weston without XWayland, DISPLAY unset: the program runs on Wayland itself
   and is still running, silent, after the demo.
"""

import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, error, protocol

import program_texts
from checklist import check, failures, summary

SELECTION_TITLE = program_texts.load(sys.argv[2])["selection"]["title"]

def unexpected_output(log_path):
    with open(log_path, encoding="utf-8", errors="replace") as f:
        # Without a sound server the jingle is silent, and the program says nothing.
        return [line.rstrip() for line in f if line.strip()]


class Weston:
    def __init__(self, runtime, xwayland):
        self.socket = "fuwapomu-smoke-%d" % os.getpid()
        self.log_path = os.path.join(runtime, "weston-%s.log" % ("xwayland" if xwayland else "plain"))
        args = ["weston", "--backend=headless-backend.so", "--socket=" + self.socket, "--idle-time=0"]
        if xwayland:
            args.append("--xwayland")
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        for name in ("WAYLAND_DISPLAY", "DISPLAY"):
            env.pop(name, None)
        if not xwayland:
            # Without an X display the windows are seen only in what the
            # clients ask of weston: its log of the protocol.
            env["WAYLAND_DEBUG"] = "server"
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(args, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.x_display = None
        end = time.monotonic() + 20
        while time.monotonic() < end and self.process.poll() is None:
            ready = os.path.exists(os.path.join(runtime, self.socket))
            if xwayland:
                m = re.search(r"xserver listening on display (:\d+)", open(self.log_path).read())
                self.x_display = m.group(1) if m else None
                ready = ready and self.x_display is not None
            if ready:
                return
            time.sleep(0.1)
        self.stop()
        print(open(self.log_path).read())
        sys.exit("weston does not start")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)


def start_program(binary, runtime, weston):
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=weston.socket, XDG_SESSION_TYPE="wayland")
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("DISPLAY", None)
    if weston.x_display:
        env["DISPLAY"] = weston.x_display
    work = tempfile.mkdtemp(dir=runtime)
    log_path = os.path.join(work, "program.log")
    log = open(log_path, "w")
    return subprocess.Popen([binary], cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT), log_path


def find_window(conn, title):
    net_wm_name = conn.intern_atom("_NET_WM_NAME")
    utf8 = conn.intern_atom("UTF8_STRING")
    stack = [conn.screen().root]
    while stack:
        w = stack.pop()
        try:
            prop = w.get_full_property(net_wm_name, utf8)
            if prop and prop.value.decode("utf-8", "replace") == title \
                    and w.get_attributes().map_state == X.IsViewable:
                return w
            stack.extend(w.query_tree().children)
        except error.XError:
            continue
    return None


def send_close_request(conn, window):
    wm_protocols = conn.intern_atom("WM_PROTOCOLS")
    wm_delete = conn.intern_atom("WM_DELETE_WINDOW")
    message = protocol.event.ClientMessage(window=window, client_type=wm_protocols,
                                           data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    conn.flush()


@contextlib.contextmanager
def program_on_weston(binary, runtime, xwayland):
    """The program started on a weston of its own; both go at the end."""
    weston = Weston(runtime, xwayland=xwayland)
    program = None
    try:
        program, log_path = start_program(binary, runtime, weston)
        yield weston, program, log_path
    finally:
        if program and program.poll() is None:
            program.kill()
            program.wait()
        weston.stop()


def through_xwayland(binary, runtime):
    with program_on_weston(binary, runtime, xwayland=True) as (weston, program, log_path):
        conn = display.Display(weston.x_display)
        window = None
        end = time.monotonic() + 60
        while window is None and time.monotonic() < end and program.poll() is None:
            time.sleep(0.5)
            window = find_window(conn, SELECTION_TITLE)
        if not check(window is not None, "XWayland: the course selection window shows on XWayland's display"):
            return
        send_close_request(conn, window)
        try:
            status = program.wait(30)
        except subprocess.TimeoutExpired:
            status = None
        check(status == 0, "XWayland: the close request ends the program with status 0 (got %s)" % status)
        extra = unexpected_output(log_path)
        check(not extra, "XWayland: the program prints no error: %s" % extra)


def without_xwayland(binary, runtime):
    with program_on_weston(binary, runtime, xwayland=False) as (weston, program, log_path):
        # Past the demo (about six seconds) and into the course selection.
        asked = 'set_title("%s")' % SELECTION_TITLE
        end = time.monotonic() + 60
        shown = False
        while not shown and time.monotonic() < end and program.poll() is None:
            time.sleep(0.2)
            with open(weston.log_path, encoding="utf-8", errors="replace") as f:
                shown = asked in f.read()
        check(shown, "Wayland alone: the course selection window is asked for after the demo")
        check(program.poll() is None, "Wayland alone: the program runs (status %s)" % program.poll())
        extra = unexpected_output(log_path)
        check(not extra, "Wayland alone: the program prints no error: %s" % extra)


def main():
    binary = os.environ.get("FUWAPOMU_BINARY") or sys.argv[1]
    runtime = tempfile.mkdtemp(prefix="fuwapomu-wayland-")
    os.chmod(runtime, 0o700)
    try:
        through_xwayland(binary, runtime)
        without_xwayland(binary, runtime)
    finally:
        if failures:
            for folder, _, files in os.walk(runtime):
                for name in files:
                    if name.endswith(".log"):
                        print("---", name)
                        print(open(os.path.join(folder, name), errors="replace").read()[-3000:])
        shutil.rmtree(runtime, ignore_errors=True)
    sys.exit(summary())


if __name__ == "__main__":
    main()
