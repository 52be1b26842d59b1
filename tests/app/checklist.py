"""The running tally of the display tests written in Python: each check says
ok or FAIL as it is made, and the closing line counts them."""

passed = []
failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    (passed if condition else failures).append(what)
    return condition


def summary():
    """The closing line, and the exit status it stands for."""
    print("%d passed, %d failed" % (len(passed), len(failures)))
    return 1 if failures else 0
