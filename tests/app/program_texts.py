"""The program's window titles, course captions and the mascot's sentences,
as its windows define them (printed by the program_texts tool)."""

import json
import subprocess


def load(tool):
    return json.loads(subprocess.run([tool], check=True, capture_output=True).stdout.decode("utf-8"))
