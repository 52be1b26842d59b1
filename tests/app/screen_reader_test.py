"""The whole drill with Debian's screen reader, keyboard only, as a child who
cannot see the screen does it.

Runs inside a session bus of its own on a private X server, with a home of its
own (see screen_reader_test.sh). Starts openbox, a speech server whose log at
level 5 records every text it is asked to say, then Orca, and once Orca has
said that it is on, the program. Then it plays by ear: it reads what Orca
sent to speech, chooses the first course with Tab and Space, reads the
problem from what was said, answers wrongly twice, asks for the hint, answers
rightly, ends the drill with 終わり and closes the selection window with its
close box. What the screen reader said of the program's sentences must be
the program's announcements, in order, each once (the wrong answer twice).
"""

import html
import os
import re
import shutil
import signal
import subprocess
import sys
import time

import program_texts
from checklist import check, failures, summary

TEXTS = program_texts.load(sys.argv[2])
ALOUD = TEXTS["aloud"]
SELECTION_TITLE = TEXTS["selection"]["title"]
DRILL_TITLE = TEXTS["drill"]["title"]
# The problem's sentence with placeholders for its two numbers.
PROBLEM = re.compile(re.escape(ALOUD["problem"]).replace("1001", r"(\d+)").replace("2002", r"(\d+)"))
COURSES = TEXTS["courses"]
# How Orca presents an announcement: the role's name, then the words.
NOTICE = re.compile(r"(?:notification|通知) (.*)")
SCRATCH = sys.argv[3]
# Where to copy Orca's debug log and the speech server's log, for a developer.
DEBUG_COPY = os.environ.get("FUWAPOMU_ORCA_DEBUG")
DEADLINE = 60
# A command given while the mascot talks is dropped; it is given again when
# nothing came of it for this long.
RETRY = 6
# A Japanese desktop: Orca takes its voice's language from it, and the
# program's role names ("通知") come from Qt's Japanese texts.
JAPANESE = dict(os.environ, LANG="ja_JP.UTF-8")


class Speech:
    """What the screen reader asked the speech server to say, in order, read
    from the server's log as it grows."""

    def __init__(self, log_path):
        self.path = log_path
        self.lines = []
        self._offset = 0
        self._partial = b""

    def _read(self):
        if not os.path.exists(self.path):
            return
        with open(self.path, "rb") as f:
            f.seek(self._offset)
            data = f.read()
        self._offset += len(data)
        data = self._partial + data
        *complete, self._partial = data.split(b"\n")
        for raw in complete:
            # At level 5 the server logs each message as it queues it,
            # marked up in SSML with an index mark before every word.
            m = re.search(r"speechd: +Queueing message \|(.*)\| with priority", raw.decode("utf-8", "replace"))
            if m:
                text = html.unescape(re.sub(r"<[^>]*>", "", m.group(1)))
                self.lines.append(text.strip())

    def said(self):
        self._read()
        # Orca 43 sends the role's name and the words as one message; later
        # versions send the role's name as a message of its own, just before.
        merged = []
        for line in self.lines:
            if merged and merged[-1] in ("notification", "通知"):
                merged[-1] += " " + line
            else:
                merged.append(line)
        return merged

    def wait(self, what, predicate, seconds=DEADLINE, then=None):
        """Waits until predicate(lines) holds, calling then() every few seconds
        (a key pressed again when the program dropped it); returns its value."""
        end = time.monotonic() + seconds
        retry = time.monotonic() + RETRY
        while time.monotonic() < end:
            result = predicate(self.said())
            if result:
                return result
            if then and time.monotonic() > retry:
                then()
                retry = time.monotonic() + RETRY
            time.sleep(0.05)
        check(False, "in time: " + what)
        raise Failed()


class Failed(Exception):
    pass


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)


def typed(text):
    subprocess.run(["xdotool", "type", "--delay", "80", text], check=True)


def wait_for_process(what, predicate, seconds=DEADLINE):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.05)
    check(False, "in time: " + what)
    raise Failed()


def start_sound_server():
    # The speech server hangs on a message it cannot play: it gets a sound
    # server of its own with a sink that plays into nothing.
    server = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=false",
         "--load=module-native-protocol-unix", "--load=module-null-sink sink_name=speech"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_for_process("the sound server", lambda: server.poll() is not None or subprocess.run(
        ["pactl", "info"], capture_output=True).returncode == 0)
    check(server.poll() is None, "the sound server runs")
    return server


def start_speech_server():
    conf = os.path.join(SCRATCH, "speechd")
    shutil.copytree("/etc/speech-dispatcher", conf)
    with open(os.path.join(conf, "speechd.conf"), "a") as f:
        f.write('\nDefaultLanguage "ja"\nDefaultModule espeak-ng\n')
    logs = os.path.join(SCRATCH, "speechd-log")
    os.mkdir(logs)
    server = subprocess.Popen(["speech-dispatcher", "-s", "-t", "0", "-l", "5", "-C", conf, "-L", logs],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
    wait_for_process("the speech server listening", lambda: os.path.exists(socket) or server.poll() is not None)
    check(server.poll() is None, "the speech server runs")
    return server, os.path.join(logs, "speech-dispatcher.log")


def main():
    if subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True).returncode == 0:
        # Orca refuses to start beside another Orca of the same user.
        print("another Orca of this user is running: stop it first")
        return 1
    children = []
    speech = Speech(os.path.join(SCRATCH, "speechd-log", "speech-dispatcher.log"))
    try:
        children.append(subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for_process("the window manager",
                         lambda: subprocess.run(["wmctrl", "-m"], capture_output=True).returncode == 0)
        children.append(start_sound_server())
        server, log_path = start_speech_server()
        children.append(server)
        speech.path = log_path

        orca_log = open(os.path.join(SCRATCH, "orca.log"), "w")
        # Braille off: without a braille display Orca spends seconds looking for one.
        command = ["orca", "--disable", "braille", "--disable", "braille-monitor"]
        if DEBUG_COPY:
            # Orca's debug log asks every event's source for its name as the
            # event arrives, which changes what it reads when.
            command += ["--debug", "--debug-file", os.path.join(SCRATCH, "orca-debug.txt")]
        orca = subprocess.Popen(command, stdout=orca_log, stderr=subprocess.STDOUT, env=JAPANESE)
        children.append(orca)
        # Orca says it is on once it listens to the accessibility bus.
        speech.wait("Orca on", lambda lines: len(lines) > 0)
        started_at = len(speech.said())

        run_dir = os.path.join(SCRATCH, "program")
        os.mkdir(run_dir, 0o700)
        program_log = open(os.path.join(SCRATCH, "program.log"), "w")
        env = dict(JAPANESE, XDG_RUNTIME_DIR=run_dir, QT_QPA_PLATFORM="xcb")
        env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        program = subprocess.Popen([os.path.abspath(sys.argv[1])], cwd=run_dir, env=env,
                                   stdout=program_log, stderr=subprocess.STDOUT)
        children.append(program)

        def announced():
            """The program's announcements Orca sent to speech, in order."""
            out = []
            for line in speech.said()[started_at:]:
                m = NOTICE.match(line)
                if m:
                    out.append(m.group(1))
            return out

        def heard(count):
            return lambda lines: len(announced()) >= count and announced()

        # The selection: the greeting, then Tab to the second course and Space.
        speech.wait("the greeting", heard(1))
        key("Tab")
        speech.wait("the second course button", lambda lines: any(COURSES[1] in l for l in lines[started_at:]))
        key("space")
        # The drill: the confirmation, then the problem in words.
        said = speech.wait("the first problem", heard(3), then=lambda: key("space"))
        m = PROBLEM.fullmatch(said[2])
        check(m is not None, "the problem is said in words: " + said[2])
        if m is None:
            raise Failed()
        dividend, divisor = int(m.group(1)), int(m.group(2))
        # A wrong answer, twice.
        typed("0")
        key("Return")
        speech.wait("the first wrong answer", heard(4), then=lambda: key("Return"))
        key("Return")
        speech.wait("the second wrong answer", heard(5), then=lambda: key("Return"))
        # The hint: Tab past the remainder box and the answer button.
        key("Tab", "Tab", "Tab", "space")
        speech.wait("the hint", heard(6), then=lambda: key("space"))
        # The right answer, typed over the wrong one.
        key("ctrl+a")
        typed(str(dividend // divisor))
        key("Tab")
        typed(str(dividend % divisor))
        key("Return")
        speech.wait("the praise and the next problem", heard(8), then=lambda: key("Return"))
        # 終わり, four Tabs from the quotient box, then the selection again.
        key("Tab", "Tab", "Tab", "Tab", "space")
        speech.wait("the ending and the greeting", heard(10), then=lambda: key("space"))
        # The close box of the selection window: the goodbye, then the end.
        key("alt+F4")
        speech.wait("the goodbye", heard(11), then=lambda: key("alt+F4"))
        wait_for_process("the program to end", lambda: program.poll() is not None)
        check(program.returncode == 0, "the program ended with status 0 (%s)" % program.returncode)

        hint = subprocess.run([sys.argv[2], "hint", "2", str(dividend), str(divisor), "0"], check=True,
                              capture_output=True).stdout.decode("utf-8")
        problem = ALOUD["problem"].replace("1001", str(dividend)).replace("2002", str(divisor))
        expected = [ALOUD["greeting"], ALOUD["choices"][1], problem, ALOUD["wrong"], ALOUD["wrong"], hint,
                    ALOUD["right"], None, ALOUD["ending"], ALOUD["greeting"], ALOUD["goodbye"]]
        got = announced()
        print("what Orca sent to speech of the program's announcements:")
        for line in got:
            print("    " + line)
        check(len(got) == len(expected), "%d announcements were spoken, %d expected" % (len(got), len(expected)))
        for i, (want, line) in enumerate(zip(expected, got)):
            if want is None:
                check(PROBLEM.fullmatch(line) is not None, "%d: the next problem in words: %s" % (i + 1, line))
            else:
                check(line == want, "%d: %s" % (i + 1, want))
    except Failed:
        print("---- what Orca sent to speech\n" + "\n".join(speech.said()))
        for name in ("orca.log", "program.log"):
            path = os.path.join(SCRATCH, name)
            if os.path.exists(path):
                print("---- %s (end)" % name)
                with open(path, errors="replace") as f:
                    print("".join(f.readlines()[-60:]))
    finally:
        for child in reversed(children):
            if child.poll() is None:
                child.send_signal(signal.SIGTERM)
                try:
                    child.wait(10)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
    if DEBUG_COPY:
        # Orca writes its debug file in blocks: it is complete once Orca has ended.
        shutil.copy(os.path.join(SCRATCH, "orca-debug.txt"), DEBUG_COPY)
        shutil.copy(speech.path, DEBUG_COPY + ".speechd")
        shutil.copy(os.path.join(SCRATCH, "program.log"), DEBUG_COPY + ".program")
    return summary()


if __name__ == "__main__":
    sys.exit(main())
